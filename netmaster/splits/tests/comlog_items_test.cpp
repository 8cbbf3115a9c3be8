// The current on-air items: taken from the list text of "SET LOG
// CURRENTITEMS" and given back as the list text of the answer.

#include "netmaster/splits/cComLogFile.h"
#include "netmaster/contracts/qdLogItem.h"
#include "netmaster/contracts/qdLogItemHD.h"
#include "netmaster/contracts/qdLogItems.h"

#include <gtest/gtest.h>

namespace {

// Checks cComLogFile's current-items list: SetCurrentZorbaneItems parses a comma-separated list
// whose first element is the keyword, GetCurrentZorbaneItems returns the shared collection, and
// GetCurrentZorbaneItemsSerialisation gives it back. Items as received come back exactly as their
// text; an item created or changed here is written from its field values instead.
TEST(ComLogItems, ListTextsAreTakenAndGivenBack)
{
    struct Case
    {
        const char* name;
        QString list;  // as the command carries it, keyword first
        int32_t count; // items kept
        QString given; // the serialisation
    };
    // Both the plural and the singular keyword are accepted; empty elements and elements such as
    // "garbage" or "Unknown=1" are dropped, so the last case keeps 2 items.
    const Case cases[] = {
        {"empty text", QString(), 0, QString()},
        {"keyword alone", QStringLiteral("CURRENTITEMS"), 0, QString()},
        {"keyword and empty element", QStringLiteral("CURRENTITEMS,"), 0, QString()},
        {"one item", QStringLiteral("CURRENTITEMS,Type=SONG Title=Intro"), 1, QStringLiteral("Type=SONG Title=Intro")},
        {"singular keyword", QStringLiteral("CURRENTITEM,Type=AD"), 1, QStringLiteral("Type=AD")},
        // Received texts come back exactly: unknown names, the peer's number
        // forms, its order and its quoting are all kept.
        {"byte for byte",
         QStringLiteral("CURRENTITEMS,Title=\"The Big{2C} Song\" Type=song Extra=7 Length=205.50 ,"
                        "Type=AD HDInEn=1.50 HDEnType=02 Mood=\"caf\u00E9 \u2013 late\""),
         2,
         QStringLiteral("Title=\"The Big{2C} Song\" Type=song Extra=7 Length=205.50 ,"
                        "Type=AD HDInEn=1.50 HDEnType=02 Mood=\"caf\u00E9 \u2013 late\"")},
        {"non-items left out", QStringLiteral("CURRENTITEMS,garbage,Type=AD,Unknown=1,,Title=Next"), 2,
         QStringLiteral("Type=AD,Title=Next")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cComLogFile log;
        // Seeding an old item first shows that each set replaces the list instead of adding to it.
        log.SetCurrentZorbaneItems(QStringLiteral("CURRENTITEMS,Type=OLD"));
        // The set reports true in every case, even for empty text.
        EXPECT_TRUE(log.SetCurrentZorbaneItems(c.list));
        EXPECT_EQ(log.GetCurrentZorbaneItems()->Count(), c.count);
        EXPECT_EQ(log.GetCurrentZorbaneItemsSerialisation(), c.given);
    }
}

TEST(ComLogItems, ItemsAreReadFromTheirTexts)
{
    cComLogFile log;
    log.SetCurrentZorbaneItems(
        QStringLiteral("CURRENTITEMS,Type=SONG Title=\"A B\" Length=12.5,Type=AD HDInEn=3 HDEnType=2"));
    const auto items = log.GetCurrentZorbaneItems();
    ASSERT_EQ(items->Count(), 2);
    // Items are numbered from 1, and the quoted title is stored without its quotes.
    EXPECT_EQ(items->Item(1)->Title, QStringLiteral("A B"));
    EXPECT_FLOAT_EQ(items->Item(1)->Length, 12.5f);
    // HD stays null when the text has no hard-disk fields.
    EXPECT_FALSE(items->Item(1)->HD);
    ASSERT_TRUE(items->Item(2)->HD);
    // InEn(1) holds the HDInEn value.
    EXPECT_FLOAT_EQ(items->Item(2)->HD->InEn(1), 3.0f);
    EXPECT_EQ(items->Item(2)->HD->EnType, 2);
}

TEST(ComLogItems, TheCollectionIsSharedNotCopied)
{
    cComLogFile log;
    const auto items = log.GetCurrentZorbaneItems();
    log.SetCurrentZorbaneItems(QStringLiteral("CURRENTITEMS,Type=AD"));
    // Setting refills the same collection, so the handle taken before the set still shows the new
    // count, and empty text clears it to 0.
    EXPECT_EQ(log.GetCurrentZorbaneItems(), items);
    EXPECT_EQ(items->Count(), 1);
    log.SetCurrentZorbaneItems(QString());
    EXPECT_EQ(items->Count(), 0);
}

TEST(ComLogItems, ItemsSetOrChangedHereAreWrittenFromTheirValues)
{
    cComLogFile log;
    log.SetCurrentZorbaneItems(QStringLiteral("CURRENTITEMS,Type=SONG Title=Old Extra=7,Type=AD Title=Kept Extra=8"));
    const auto items = log.GetCurrentZorbaneItems();
    // Editing the received item makes it written from its values: Extra=7 is lost and Length
    // becomes 0, because the text carried no length.
    items->Item(1)->Title = QStringLiteral("New");

    auto plain = std::make_shared<qdLogItem>();
    plain->Type = QStringLiteral("LINK");
    // A float of 0.1 comes out as "0.1" and not as a longer decimal.
    plain->Length = 0.1f;
    items->Add(plain);

    auto withHD = std::make_shared<qdLogItem>();
    withHD->Type = QStringLiteral("SONG");
    withHD->Title = QStringLiteral("Has HD");
    withHD->Length = 205.5f;
    withHD->HD = std::make_shared<qdLogItemHD>();
    withHD->HD->SetInEn(1, 12.25f);
    withHD->HD->SetInEn(2, 99.0f); // only mark 1 is passed on
    // A negative EnType is written as it is.
    withHD->HD->EnType = -3;
    items->Add(withHD);

    // An item's own form: Type, Title, Artist, HDReference, Length, empty
    // values in quotes; then HDInEn and HDEnType only for an item with a
    // hard-disk part.
    EXPECT_EQ(log.GetCurrentZorbaneItemsSerialisation(),
              QStringLiteral(
                  "Type=SONG Title=New Artist=\"\" HDReference=\"\" Length=0,"
                  "Type=AD Title=Kept Extra=8,"
                  "Type=LINK Title=\"\" Artist=\"\" HDReference=\"\" Length=0.1,"
                  "Type=SONG Title=\"Has HD\" Artist=\"\" HDReference=\"\" Length=205.5 HDInEn=12.25 HDEnType=-3"));
}

TEST(ComLogItems, AReceivedHardDiskPartChangedHereIsWrittenFromItsValues)
{
    cComLogFile log;
    log.SetCurrentZorbaneItems(QStringLiteral("CURRENTITEMS,Type=AD HDInEn=1.50 HDEnType=2"));
    // Changing only the hard-disk part re-forms the whole item: "1.50" becomes 1.5 and the empty
    // Title, Artist and HDReference appear in quotes.
    log.GetCurrentZorbaneItems()->Item(1)->HD->EnType = 4;
    EXPECT_EQ(log.GetCurrentZorbaneItemsSerialisation(),
              QStringLiteral("Type=AD Title=\"\" Artist=\"\" HDReference=\"\" Length=0 HDInEn=1.5 HDEnType=4"));
}

} // namespace
