/*
 * Builds the settings dialog in code, fills it from the engine settings and writes them back on
 * OK. The constructor lays out four groups and the buttons, installs itself as event filter on the
 * two level boxes, and only then calls LoadSettings, which rereads the stored settings. The filter
 * selects a box's text when it gains focus, limits the value when focus leaves, and drops keys the
 * numeric filter rejects. OK reads every control, limits the levels again, saves and accepts.
 * Cancel only rejects, leaving the in-memory settings as LoadSettings read them.
 */
#include "audio/module/frmSettings.h"

#include "audio/base/Fluvane3_FN.h"
#include "audio/base/FluvaneModule.h"
#include "audio/base/FluvaneNumbers.h"
#include "audio/components/MultimediaAPI.h"
#include "common/helpers/Prompter.h"
#include "common/helpers/cqdControlFunctions.h"
#include "common/helpers/cqdFileFunctions.h"
#include "common/helpers/cqdGeneralFunctions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Limits in dB for the two pipe levels. Both share kLevelMin as the lower bound; the analog level
// tops out at 0 and the digital at 18.1, matching the unit labels.
constexpr double kAnalogMax = 0.0;
constexpr double kDigitalMax = 18.1;
constexpr double kLevelMin = -110.0;

// A box followed by its unit label in a row without margins; the row gets its parent when the form
// adds it.
QWidget* LevelRow(QLineEdit* pBox, const QString& strUnit)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pBox);
    layout->addWidget(new QLabel(strUnit));
    return row;
}
} // namespace

frmSettings::frmSettings(QWidget* pOwner) : QDialog(pOwner)
{
    EnsureFluvaneIdentity();
    setWindowTitle(QStringLiteral("Quendra Fluvane Settings"));
    // cFluvSettings::DisplaySettings creates the dialog on its stack, so closing it must not
    // delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    comboSampleRate = new QComboBox;
    comboChannels = new QComboBox;
    comboFadeModePCM = new QComboBox;
    chkFlushBuffers = new QCheckBox(QStringLiteral("'Flush' the Engine with silence before each 'Cue'"));
    txtDigigramAnalogLevel = new QLineEdit;
    txtDigigramDigitalLevel = new QLineEdit;
    lblVersion = new QLabel;
    lblVersion->setAutoFillBackground(true);
    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));

    auto* sound = new QGroupBox(QStringLiteral("Sound Card Settings:"));
    auto* soundForm = new QFormLayout(sound);
    soundForm->addRow(QStringLiteral("Sample Rate:"), comboSampleRate);
    soundForm->addRow(QStringLiteral("Channels:"), comboChannels);

    auto* advanced = new QGroupBox(QStringLiteral("Fluvane(TM) Advanced Settings:"));
    auto* advancedForm = new QFormLayout(advanced);
    advancedForm->addRow(QStringLiteral("Fade Mode:"), comboFadeModePCM);
    advancedForm->addRow(chkFlushBuffers);

    auto* card = new QGroupBox(QStringLiteral("Digigram Options (if Digigram card fitted):"));
    auto* cardForm = new QFormLayout(card);
    cardForm->addRow(QStringLiteral("Analog 'Pipe' Level:"),
                     LevelRow(txtDigigramAnalogLevel, QStringLiteral("dB (-110.0 to 0.0)")));
    cardForm->addRow(QStringLiteral("Digital 'Pipe' Level:"),
                     LevelRow(txtDigigramDigitalLevel, QStringLiteral("dB (-110 to 18.1)")));

    auto* info = new QGroupBox(QStringLiteral("Fluvane(TM) Information:"));
    auto* infoForm = new QFormLayout(info);
    infoForm->addRow(QStringLiteral("Version:"), lblVersion);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sound);
    layout->addWidget(advanced);
    layout->addWidget(card);
    layout->addWidget(info);
    layout->addLayout(buttons);

    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmSettings::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSettings::cmdCancel_Click);
    // Only the two level boxes are filtered; eventFilter passes anything that is not a line edit
    // straight on.
    for (QLineEdit* box : {txtDigigramAnalogLevel, txtDigigramDigitalLevel})
        box->installEventFilter(this);

    // Runs last, once every control it fills exists.
    LoadSettings();
}

// A FileLength below zero means the file is missing and zero means it is corrupt; both set
// *pbProblem, which must point somewhere. Otherwise the line is built from the file version, e.g.
// Major 3, Minor 1, Revision 0 gives " Fluvane v3.1.0 installed".
QString frmSettings::VersionLine(const QString& strPath, bool* pbProblem)
{
    const double length = qdFileFunctions.FileLength(strPath);
    *pbProblem = length <= 0;
    if (length < 0)
        return QStringLiteral(" Fluvane(TM) 3 is not installed!");
    if (length == 0)
        return QStringLiteral(" Fluvane(TM) 3 is corrupted!");
    const FileVersion v = qdFileFunctions.GetFileVersion(strPath);
    return QStringLiteral(" Fluvane v%1.%2.%3 installed").arg(v.Major).arg(v.Minor).arg(v.Revision);
}

void frmSettings::LoadSettings()
{
    ReadEngineSettings();
    const FluvaneEngineSettings& s = EngineSettings();

    bool problem = false;
    lblVersion->setText(VersionLine(FluvaneLibraryPath(), &problem));
    // A problem shows as white text on a red label background.
    if (problem) {
        QPalette palette = lblVersion->palette();
        palette.setColor(QPalette::Window, QColor(255, 0, 0));
        palette.setColor(QPalette::WindowText, QColor(255, 255, 255));
        lblVersion->setPalette(palette);
    }

    FillSampleRateList(comboSampleRate, 190, s.SampleRate);

    comboChannels->clear();
    // Each item carries its channel count as data, which cmdOK_Click reads back.
    comboChannels->addItem(QStringLiteral("Stereo"), 2);
    comboChannels->addItem(QStringLiteral("Mono"), 1);
    comboChannels->setCurrentIndex(qdControlFunctions.FindItemData(comboChannels, s.Channels));

    chkFlushBuffers->setChecked(s.FlushBuffers);

    comboFadeModePCM->clear();
    comboFadeModePCM->addItem(QStringLiteral("Normal Fading"));
    comboFadeModePCM->addItem(QStringLiteral("Start Fading slowly, then speed up"));
    comboFadeModePCM->addItem(QStringLiteral("Start Fading quickly, then slow down"));
    // The stored mode is clamped to 0..2 to fit the three items, so 5 selects the last item. OK
    // saves the selected index as the mode.
    comboFadeModePCM->setCurrentIndex(qdGeneralFunctions.ClampLong(s.FadeModePCM, 0, 2));

    txtDigigramAnalogLevel->setText(FloatText(s.DigigramAnalogPipeLevel));
    txtDigigramDigitalLevel->setText(FloatText(s.DigigramDigitalPipeLevel));
}

bool frmSettings::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    auto* box = qobject_cast<QLineEdit*>(pWatched);
    if (!box)
        return QDialog::eventFilter(pWatched, pEvent);
    switch (pEvent->type()) {
    case QEvent::FocusIn:
        // After the focus change has settled, or the click that gave focus
        // would place the cursor over the selection.
        QTimer::singleShot(0, box, [box] { qdControlFunctions.SelectAllText(box); });
        break;
    // Leaving a box limits it: the analog box to -110..0, the digital box to -110..18.1.
    case QEvent::FocusOut: LevelBoxLeft(box, box == txtDigigramAnalogLevel ? kAnalogMax : kDigitalMax); break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(pEvent);
        const QString text = key->text();
        if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String("-"))
            break; // navigation keys and the two marks of a number pass
        // Only the first character is checked. When FilterNumericKey returns 0 the event is
        // consumed, so the key never reaches the box.
        int32_t code = text.at(0).unicode();
        if (qdGeneralFunctions.FilterNumericKey(code, 1) == 0)
            return true;
        break;
    }
    default: break;
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

// An empty box is first set to -10. Then the leading number is clamped and written back, e.g. a
// digital value of 30 becomes 18.1.
void frmSettings::LevelBoxLeft(QLineEdit* pBox, double dMax)
{
    if (pBox->text().trimmed().isEmpty())
        pBox->setText(QStringLiteral("-10"));
    pBox->setText(FloatText(qdGeneralFunctions.ClampDouble(LeadingNumber(pBox->text()), kLevelMin, dMax)));
}

void frmSettings::cmdOK_Click()
{
    FluvaneEngineSettings& s = EngineSettings();
    const QVariant rateData = comboSampleRate->currentData();
    const QVariant channelData = comboChannels->currentData();
    // A combo with no current item has no valid data, and then the stored value is kept.
    const int32_t rate = rateData.isValid() ? rateData.toInt() : s.SampleRate;
    const int32_t channels = channelData.isValid() ? channelData.toInt() : s.Channels;
    // The prompt must come before the new values are stored, because the comparison needs the old
    // ones. The new values are stored either way.
    if (rate != s.SampleRate || channels != s.Channels)
        Prompter::Current().MessageBox(QStringLiteral("The changes to the Sound Card's samplerate/channels may not "
                                                      "take effect until you restart this application"),
                                       FluvaneAppTitle(), Prompter::Icon::Information, Prompter::Buttons::Ok, true,
                                       this);
    s.SampleRate = rate;
    s.Channels = channels;
    // Any state other than unchecked counts as on.
    s.FlushBuffers = chkFlushBuffers->checkState() != Qt::Unchecked;
    s.FadeModePCM = comboFadeModePCM->currentIndex();
    // The boxes are read as they stand; a box still being edited has not yet
    // been limited, so the limits are applied here too.
    s.DigigramAnalogPipeLevel =
        float(qdGeneralFunctions.ClampDouble(LeadingNumber(txtDigigramAnalogLevel->text()), kLevelMin, kAnalogMax));
    s.DigigramDigitalPipeLevel =
        float(qdGeneralFunctions.ClampDouble(LeadingNumber(txtDigigramDigitalLevel->text()), kLevelMin, kDigitalMax));
    // Saved before accept, so exec in DisplaySettings returns only after the settings are stored.
    SaveEngineSettings();
    accept();
}

void frmSettings::cmdCancel_Click()
{
    reject();
}
