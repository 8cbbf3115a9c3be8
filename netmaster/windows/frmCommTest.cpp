/*
 * Builds the counter window in code: a caption, a boxed count label and an OK button in one row.
 * The window is fixed to at least its design size and centred on the primary screen's free area.
 * IncrementCount reads the number back from the label, so the label text is the only count kept.
 */
#include "netmaster/windows/frmCommTest.h"

#include "netmaster/contracts/WireNumbers.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// 4080 by 975 twips at 15 twips to a pixel.
constexpr int kWidth = 272;
constexpr int kHeight = 65;
} // namespace

frmCommTest::frmCommTest(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCommTest"));
    setWindowTitle(QStringLiteral("Test Command Recieved"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    auto* caption = new QLabel(QStringLiteral("Number of Test Commands Received:"));
    lblCount = new QLabel(QStringLiteral("0"));
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setAlignment(Qt::AlignCenter);
    lblCount->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblCount->setMinimumWidth(48);
    auto* cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(caption);
    layout->addWidget(lblCount);
    layout->addWidget(cmdOK);

    // Fixed to the larger of the design size and what the layout needs, so a larger font is not
    // clipped.
    setFixedSize(qMax(kWidth, sizeHint().width()), qMax(kHeight, sizeHint().height()));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmCommTest::IncrementCount()
{
    // The count is read back from the label's own text; e.g. "12" becomes "13". The double is cut
    // to a whole number before 1 is added.
    const double count = WireNumbers::LeadingNumberValue(lblCount->text());
    lblCount->setText(QString::number(static_cast<qint64>(count) + 1));
}

QString frmCommTest::CountText() const
{
    return lblCount->text();
}
