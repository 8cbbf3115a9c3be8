/*
 * Qt widget helpers reached through the global qdControlFunctions object. Window placement is
 * stored in the user hive of a default RegistryStore, under the caller's key plus WindowPlacement
 * and a per-window name. Save and restore therefore need the same key and a window with the same
 * object or class name.
 */
#include "common/helpers/cqdControlFunctions.h"

#include "common/helpers/RegistryStore.h"
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QWidget>

cqdControlFunctions qdControlFunctions;

namespace {
// Slashes and backslashes become "_", so the window name stays one key level and passes the
// store's name check; e.g. "a/b" turns into "a_b".
QString PlacementKey(const QString& strKey, const QWidget* pWindow)
{
    QString name = pWindow->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(pWindow->metaObject()->className());
    name.replace(QLatin1Char('\\'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
    return strKey + QStringLiteral("\\WindowPlacement\\") + name;
}
} // namespace

int cqdControlFunctions::FindItemData(const QComboBox* pList, const QVariant& vValue) const
{
    if (!pList)
        return -1;
    // Returns the first row whose data equals vValue, or -1 when the list is null or nothing
    // matches.
    for (int i = 0; i < pList->count(); ++i)
        if (pList->itemData(i) == vValue)
            return i;
    return -1;
}

int cqdControlFunctions::FindItemData(const QListWidget* pList, const QVariant& vValue) const
{
    if (!pList)
        return -1;
    for (int i = 0; i < pList->count(); ++i)
        if (pList->item(i)->data(Qt::UserRole) == vValue)
            return i;
    return -1;
}

void cqdControlFunctions::SelectAllText(QLineEdit* pBox) const
{
    if (pBox)
        pBox->selectAll();
}

void cqdControlFunctions::SetControlEnabled(QWidget* pControl, bool bEnabled) const
{
    if (!pControl)
        return;
    pControl->setEnabled(bEnabled);
    // Enabled controls get the application's base colour and disabled ones its button colour. The
    // colour is set in every colour group, so the look stays the same when the window loses focus.
    QPalette pal = pControl->palette();
    const QPalette app = QGuiApplication::palette();
    const QColor back =
        bEnabled ? app.color(QPalette::Active, QPalette::Base) : app.color(QPalette::Active, QPalette::Button);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Base, back);
        pal.setColor(g, QPalette::Window, back);
    }
    pControl->setPalette(pal);
}

bool cqdControlFunctions::SaveFormPlacement(const QString& strKey, const QWidget* pWindow) const
{
    if (!pWindow)
        return false;
    RegistryStore store;
    const QString key = PlacementKey(strKey, pWindow);
    // A maximised or minimised window saves its normal geometry, so a restore brings back its size
    // before that.
    const QRect r = pWindow->isMaximized() || pWindow->isMinimized() ? pWindow->normalGeometry() : pWindow->geometry();
    bool ok = store.WriteLong(RegistryHive::User, key, QStringLiteral("Left"), r.x());
    // The write comes before "&& ok", so every value is still written after an earlier failure,
    // and one failure makes the result false.
    ok = store.WriteLong(RegistryHive::User, key, QStringLiteral("Top"), r.y()) && ok;
    ok = store.WriteLong(RegistryHive::User, key, QStringLiteral("Width"), r.width()) && ok;
    ok = store.WriteLong(RegistryHive::User, key, QStringLiteral("Height"), r.height()) && ok;
    ok = store.WriteLong(RegistryHive::User, key, QStringLiteral("Maximised"), pWindow->isMaximized() ? 1 : 0) && ok;
    return ok;
}

bool cqdControlFunctions::RestoreFormPlacement(const QString& strKey, QWidget* pWindow) const
{
    if (!pWindow)
        return false;
    RegistryStore store;
    const QString key = PlacementKey(strKey, pWindow);
    const auto left = store.ReadLong(RegistryHive::User, key, QStringLiteral("Left"));
    const auto top = store.ReadLong(RegistryHive::User, key, QStringLiteral("Top"));
    const auto width = store.ReadLong(RegistryHive::User, key, QStringLiteral("Width"));
    const auto height = store.ReadLong(RegistryHive::User, key, QStringLiteral("Height"));
    // A missing value, or a zero or negative size, leaves the window untouched.
    if (!left || !top || !width || !height || *width <= 0 || *height <= 0)
        return false;
    QRect r(*left, *top, *width, *height);
    // Keep the window reachable: inside the screen it lands on, else the primary one.
    QScreen* pScreen = QGuiApplication::screenAt(r.center());
    if (!pScreen)
        pScreen = QGuiApplication::primaryScreen();
    if (pScreen) {
        const QRect avail = pScreen->availableGeometry();
        r.setWidth(qMin(r.width(), avail.width()));
        r.setHeight(qMin(r.height(), avail.height()));
        // Example: for an available area 0 to 1919, a saved left of 2500 and a width of 800, the
        // upper bound is 1919 - 800 + 1 = 1120, so left becomes 1120.
        r.moveLeft(qBound(avail.left(), r.left(), avail.right() - r.width() + 1));
        r.moveTop(qBound(avail.top(), r.top(), avail.bottom() - r.height() + 1));
    }
    pWindow->setGeometry(r);
    // A missing Maximised value counts as 0.
    if (store.ReadLong(RegistryHive::User, key, QStringLiteral("Maximised")).value_or(0) != 0)
        pWindow->setWindowState(pWindow->windowState() | Qt::WindowMaximized);
    return true;
}
