// The text form of on-air log items and their collection.
#include "netmaster/contracts/qdLogItem.h"
#include "netmaster/contracts/qdLogItemHD.h"
#include "netmaster/contracts/qdLogItems.h"

#include <gtest/gtest.h>

namespace {

TEST(OnAirLogItem, TextFormKeepsAwkwardValuesAndHoldsNoComma)
{
    qdLogItem item;
    item.Type = QStringLiteral("SONG");
    // The title holds a comma, quotes, an equals sign, braces and a bar, and each must survive the
    // round trip while the text still holds no comma.
    item.Title = QStringLiteral("Hello, \"World\" = {x} | y");
    item.Artist = QStringLiteral("Ann & Bob");
    // A null string, which must also come back null.
    item.HDReference = QString();
    item.Length = 205.5f;
    const QString strText = item.Serialise(false);
    EXPECT_FALSE(strText.contains(QLatin1Char(','))) << strText.toStdString();
    EXPECT_TRUE(strText.contains(QStringLiteral("Length=205.5"))) << strText.toStdString();

    qdLogItem copy;
    // With true, fields the text does not name are reset before the named ones are applied.
    ASSERT_TRUE(copy.Deserialise(strText, true));
    EXPECT_EQ(copy.Type, item.Type);
    EXPECT_EQ(copy.Title, item.Title);
    EXPECT_EQ(copy.Artist, item.Artist);
    EXPECT_EQ(copy.HDReference, QString());
    EXPECT_FLOAT_EQ(copy.Length, 205.5f);
    EXPECT_FALSE(copy.HD);
}

TEST(OnAirLogItem, HardDiskPartTravelsAsNamedValues)
{
    qdLogItem item;
    item.Title = QStringLiteral("T");
    // With HD null, even Serialise(true) writes no hard-disk values.
    EXPECT_FALSE(item.Serialise(true).contains(QStringLiteral("HDInEn"))) << "no part, nothing written";
    item.HD = std::make_shared<qdLogItemHD>();
    item.HD->SetInEn(1, 12.25f);
    item.HD->EnType = 3;
    // Serialise(false) leaves the hard-disk part out even when one exists.
    EXPECT_FALSE(item.Serialise(false).contains(QStringLiteral("HDInEn")));

    qdLogItem copy;
    ASSERT_TRUE(copy.Deserialise(item.Serialise(true), true));
    ASSERT_TRUE(copy.HD);
    EXPECT_FLOAT_EQ(copy.HD->InEn(1), 12.25f);
    EXPECT_EQ(copy.HD->EnType, 3);
    // The form the network master appends to a plain item text.
    qdLogItem appended;
    // Deserialise creates the hard-disk part when HD values appear, even after the plain fields.
    ASSERT_TRUE(appended.Deserialise(item.Serialise(false) + QStringLiteral(" HDInEn=1.5 HDEnType=2"), true));
    ASSERT_TRUE(appended.HD);
    EXPECT_FLOAT_EQ(appended.HD->InEn(1), 1.5f);
    EXPECT_EQ(appended.HD->EnType, 2);
}

TEST(OnAirLogItem, DeserialiseRefusesTextsThatAreNoItem)
{
    // An empty text, a bare word and names that belong to no item must each be refused without
    // touching the item's Title.
    const QString notItems[] = {QString(), QStringLiteral("CURRENTITEMS"), QStringLiteral("Colour=red Size=2")};
    for (const QString& strText : notItems) {
        qdLogItem item;
        item.Title = QStringLiteral("kept");
        EXPECT_FALSE(item.Deserialise(strText, true)) << strText.toStdString();
        EXPECT_EQ(item.Title, QStringLiteral("kept"));
    }
}

TEST(OnAirLogItem, ResetDecidesWhetherUnnamedValuesStay)
{
    qdLogItem item;
    item.Title = QStringLiteral("Old");
    item.Artist = QStringLiteral("Someone");
    // The lower-case name still sets Title, and with reset false the unnamed Artist stays.
    ASSERT_TRUE(item.Deserialise(QStringLiteral("title=New"), false));
    EXPECT_EQ(item.Title, QStringLiteral("New"));
    EXPECT_EQ(item.Artist, QStringLiteral("Someone"));
    // Quotes let a value hold a space, and with reset true the unnamed Artist is cleared.
    ASSERT_TRUE(item.Deserialise(QStringLiteral("Title=\"Newer one\""), true));
    EXPECT_EQ(item.Title, QStringLiteral("Newer one"));
    EXPECT_EQ(item.Artist, QString());
}

TEST(OnAirLogItem, LengthText)
{
    const std::pair<float, QString> cases[] = {
        {0.0f, QStringLiteral("Length=0")},       {12.5f, QStringLiteral("Length=12.5")},
        {0.1f, QStringLiteral("Length=0.1")},     {-1.0f, QStringLiteral("Length=-1")},
        {3600.0f, QStringLiteral("Length=3600")}, {1234567.0f, QStringLiteral("Length=1234567")},
    };
    for (const auto& [value, text] : cases) {
        qdLogItem item;
        item.Length = value;
        // Length is expected as the last value in the text, written as WireNumbers formats it.
        EXPECT_TRUE(item.Serialise(false).endsWith(text)) << item.Serialise(false).toStdString();
    }
}

TEST(OnAirLogItems, PositionsFromOne)
{
    qdLogItems items;
    EXPECT_EQ(items.Count(), 0);
    EXPECT_FALSE(items.Item(1));
    auto first = std::make_shared<qdLogItem>();
    auto second = std::make_shared<qdLogItem>();
    items.Add(first);
    // The null is ignored, so the count is 2 and second stays at position 2.
    items.Add(nullptr);
    items.Add(second);
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Item(1), first);
    EXPECT_EQ(items.Item(2), second);
    // Position 0 lies outside the one-based range and gives null, just as 3 does.
    EXPECT_FALSE(items.Item(0));
    EXPECT_FALSE(items.Item(3));
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
}

} // namespace
