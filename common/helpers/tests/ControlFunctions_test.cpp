// User-interface helpers: window placement kept in the store, item-data
// look-up and enabled state with its colour.
#include "common/helpers/RegistryStore.h"
#include "common/helpers/cqdControlFunctions.h"
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The base key for every placement here; the store read below shows that each window lands under
// WindowPlacement and then its objectName.
const QString kKey = QStringLiteral("Software\\Quendra\\Velmar Network v3");

TEST(FormPlacement, SavedAndRestoredThroughTheStore)
{
    QWidget saved;
    saved.setObjectName(QStringLiteral("frmMain"));
    saved.setGeometry(40, 50, 300, 200);
    // The placement is filed under the widget's objectName, so the widget must be named before it
    // is saved.
    ASSERT_TRUE(qdControlFunctions.SaveFormPlacement(kKey, &saved));
    RegistryStore store;
    // Reading the store directly checks where the width went: user hive, subkey
    // WindowPlacement\frmMain, value Width.
    EXPECT_EQ(store.ReadLong(RegistryHive::User, kKey + QStringLiteral("\\WindowPlacement\\frmMain"),
                             QStringLiteral("Width")),
              300);

    QWidget restored;
    restored.setObjectName(QStringLiteral("frmMain"));
    // A fresh widget with the same objectName picks up the saved rectangle 40,50 300x200.
    ASSERT_TRUE(qdControlFunctions.RestoreFormPlacement(kKey, &restored));
    EXPECT_EQ(restored.geometry(), QRect(40, 50, 300, 200));

    // Nothing saved for another window: nothing changes.
    QWidget other;
    other.setObjectName(QStringLiteral("frmOther"));
    other.setGeometry(1, 2, 30, 40);
    // With no saved entry the restore returns false and leaves the geometry as it was set.
    EXPECT_FALSE(qdControlFunctions.RestoreFormPlacement(kKey, &other));
    EXPECT_EQ(other.geometry(), QRect(1, 2, 30, 40));
}

TEST(FormPlacement, RestoredWindowIsKeptOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget saved;
    saved.setObjectName(QStringLiteral("frmFar"));
    // Saved 5000 pixels beyond the bottom-right corner of the available area, so the restore has
    // to bring it back.
    saved.setGeometry(screen.right() + 5000, screen.bottom() + 5000, 200, 100);
    ASSERT_TRUE(qdControlFunctions.SaveFormPlacement(kKey, &saved));
    QWidget restored;
    restored.setObjectName(QStringLiteral("frmFar"));
    ASSERT_TRUE(qdControlFunctions.RestoreFormPlacement(kKey, &restored));
    // The restored rectangle must lie wholly inside the available area, not merely overlap it.
    EXPECT_TRUE(screen.contains(restored.geometry())) << restored.geometry().x() << "," << restored.geometry().y();
    // Only the position is moved; the 200x100 size is kept.
    EXPECT_EQ(restored.geometry().size(), QSize(200, 100));
}

TEST(ItemData, FindsTheEntryOrMinusOne)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("44100"), 44100);
    combo.addItem(QStringLiteral("48000"), 48000);
    // The result is the index of the item whose data equals the value, so 48000 gives 1; a value
    // no item holds gives -1.
    EXPECT_EQ(qdControlFunctions.FindItemData(&combo, 48000), 1);
    EXPECT_EQ(qdControlFunctions.FindItemData(&combo, 22050), -1);
    QListWidget list;
    auto* item = new QListWidgetItem(QStringLiteral("a"), &list);
    item->setData(Qt::UserRole, 7);
    EXPECT_EQ(qdControlFunctions.FindItemData(&list, 7), 0);
    // A null list pointer is accepted and also gives -1.
    EXPECT_EQ(qdControlFunctions.FindItemData(static_cast<QListWidget*>(nullptr), 7), -1);
}

TEST(ControlEnabled, StateAndBackColour)
{
    QLineEdit box;
    qdControlFunctions.SetControlEnabled(&box, false);
    EXPECT_FALSE(box.isEnabled());
    // Disabling also sets the disabled base colour to the application's button colour, so the box
    // looks greyed.
    EXPECT_EQ(box.palette().color(QPalette::Disabled, QPalette::Base),
              QGuiApplication::palette().color(QPalette::Button));
    qdControlFunctions.SetControlEnabled(&box, true);
    EXPECT_TRUE(box.isEnabled());
    // Enabling sets the active base back to the application's normal base colour.
    EXPECT_EQ(box.palette().color(QPalette::Active, QPalette::Base), QGuiApplication::palette().color(QPalette::Base));
    qdControlFunctions.SetControlEnabled(nullptr, true); // ignored
    box.setText(QStringLiteral("6969"));
    // SelectAllText marks the whole text of the box as selected.
    qdControlFunctions.SelectAllText(&box);
    EXPECT_EQ(box.selectedText(), QStringLiteral("6969"));
}

} // namespace
