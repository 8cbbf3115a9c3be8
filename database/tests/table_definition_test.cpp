// Table definitions: the record's append rules, and bringing a table in line
// with a definition on both kinds of database — create what is missing,
// change nothing that exists, all or nothing.
#include "database/engine/AdoTypes.h"
#include "database/engine/DbBackend.h"
#include "database/tests/support/DbTestKinds.h"
#include "database/tests/support/RecordingPrompter.h"
#include "database/engine/TableDefinition.h"

#include <gtest/gtest.h>

namespace {
// AddFieldDefinition answers the new one-based field count, or 0 when it refuses an empty name, a
// type of 0, or a 101st field.
TEST(DbTableDefinitionRecord, AppendsRefuseWhatTheRecordCannotHold)
{
    TableDefinition def;
    EXPECT_EQ(AddFieldDefinition(def, QString(), AdoTypes::Integer, 0, true), 0);
    EXPECT_EQ(AddFieldDefinition(def, QStringLiteral("a"), 0, 0, true), 0);
    EXPECT_EQ(def.FieldCount, 0);
    for (int i = 1; i <= 100; ++i)
        ASSERT_EQ(AddFieldDefinition(def, QStringLiteral("c%1").arg(i), AdoTypes::Integer, 0, true), i);
    EXPECT_EQ(AddFieldDefinition(def, QStringLiteral("c101"), AdoTypes::Integer, 0, true), 0);
    EXPECT_EQ(def.FieldCount, 100);

    // Empty column names are skipped, so {"a", "", "b"} keeps two columns with "b" second. The
    // index count is returned, and an index without a name is refused.
    EXPECT_EQ(AddIndexDefinition(def, QStringLiteral("ix"), {QStringLiteral("a"), QString(), QStringLiteral("b")}), 1);
    EXPECT_EQ(def.Indexes[0].ColumnCount, 2);
    EXPECT_EQ(def.Indexes[0].Columns[1], QStringLiteral("b"));
    EXPECT_EQ(AddIndexDefinition(def, QString(), {QStringLiteral("a")}), 0);
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("k%1").arg(i);
    // Twelve columns are cut to ten, and the index still counts, as number 2.
    EXPECT_EQ(AddIndexDefinition(def, QStringLiteral("wide"), twelve), 2);
    EXPECT_EQ(def.Indexes[1].ColumnCount, 10) << "an index keeps at most ten columns";
    for (int i = 3; i <= 10; ++i)
        ASSERT_EQ(AddIndexDefinition(def, QStringLiteral("i%1").arg(i), {QStringLiteral("a")}), i);
    EXPECT_EQ(AddIndexDefinition(def, QStringLiteral("eleventh"), {QStringLiteral("a")}), 0);
    EXPECT_EQ(def.IndexCount, 10);
    EXPECT_EQ(def.Indexes[9].Name, QStringLiteral("i10"));
}

// The fixture runs once per engine kind, and its prompter records any box shown during a test.
class DbTableUpdate : public ::testing::TestWithParam<DbKind>
{
protected:
    // The place is emptied first, so each test starts with no tables. The file kind opens Target
    // plus ".qdb" and the server kind opens by name. The helper only uses EXPECT because it
    // returns a value, so callers assert on the connection.
    std::unique_ptr<DbConnection> Open(const DbPlace& place, const QString& strName)
    {
        EXPECT_TRUE(place.MakeEmpty(strName));
        DbError err;
        auto conn = MakeDbBackend(place.Connect())
                        ->Open(place.IsFile() ? place.Target(strName) + ".qdb" : place.Name(strName), err);
        EXPECT_TRUE(conn) << err.Description;
        return conn;
    }
    QStringList Rows(const DbPlace& place, const QString& strName, const QString& strSql)
    {
        QStringList rows;
        EXPECT_TRUE(place.Raw(strName, strSql, &rows)) << rows.join('\n').toStdString();
        return rows;
    }
    // Both engines give "name:notnull" pairs in column order, for example "Id:1,Name:0,Active:1".
    // A query with no row yields an empty string.
    QString Columns(const DbPlace& place, const QString& strName, const QString& strTable)
    {
        const QString strSql = place.IsFile()
            ? QStringLiteral("SELECT group_concat(name || ':' || \"notnull\", ',') FROM pragma_table_info('%1')")
                  .arg(strTable)
            : QStringLiteral("SELECT string_agg(column_name || ':' || CASE is_nullable WHEN 'NO' THEN 1 ELSE 0 END, "
                             "',' ORDER BY ordinal_position) FROM information_schema.columns WHERE table_name = '%1'")
                  .arg(strTable);
        return Rows(place, strName, strSql).value(0);
    }
    RecordingPrompter prompter;
};

// Indexes[1] is ByName because PrimaryKey is added first. With bWithRegion, ByName becomes
// non-unique and three columns plus ByRegion are added.
TableDefinition Stations(bool bWithRegion)
{
    TableDefinition def;
    def.Name = QStringLiteral("Stations");
    AddFieldDefinition(def, QStringLiteral("Id"), AdoTypes::Integer, 0, false);
    AddFieldDefinition(def, QStringLiteral("Name"), AdoTypes::VarWChar, 50, true);
    AddFieldDefinition(def, QStringLiteral("Active"), AdoTypes::Boolean, 0, true);
    if (bWithRegion) {
        AddFieldDefinition(def, QStringLiteral("Region"), AdoTypes::VarWChar, 20, true);
        AddFieldDefinition(def, QStringLiteral("Power"), AdoTypes::Single, 0, false);
        AddFieldDefinition(def, QStringLiteral("Relay"), AdoTypes::Boolean, 0, true);
    }
    def.FirstIndexPrimaryKey = true;
    AddIndexDefinition(def, QStringLiteral("PrimaryKey"), {QStringLiteral("Id")});
    AddIndexDefinition(def, QStringLiteral("ByName"), {QStringLiteral("Name")});
    if (bWithRegion) {
        def.Indexes[1].Unique = false;
        AddIndexDefinition(def, QStringLiteral("ByRegion"), {QStringLiteral("Region"), QStringLiteral("Name")});
    }
    return def;
}

TEST_P(DbTableUpdate, RefusesARecordWithoutNameOrColumnsAndAMissingConnection)
{
    MAKE_DB_PLACE(place, GetParam());
    auto conn = Open(*place, "Refuse");
    ASSERT_TRUE(conn);
    TableDefinition noColumns;
    noColumns.Name = QStringLiteral("T");
    TableDefinition noName = Stations(false);
    noName.Name.clear();
    // -2 marks a record with no columns or no name, and -1 a null connection.
    EXPECT_EQ(UpdateTableFromDefinition(conn.get(), noColumns, place->IsFile()), -2);
    EXPECT_EQ(UpdateTableFromDefinition(conn.get(), noName, place->IsFile()), -2);
    EXPECT_EQ(UpdateTableFromDefinition(nullptr, Stations(false), place->IsFile()), -1);
    // The "x" start value shows that FindTable cleared it, which means no table "T" was made by
    // the refused call.
    std::string strActual = "x";
    DbError err;
    ASSERT_TRUE(conn->FindTable("T", &strActual, err));
    EXPECT_TRUE(strActual.empty());
}

TEST_P(DbTableUpdate, CreatesWhatIsMissingAndChangesNothingThatExists)
{
    MAKE_DB_PLACE(place, GetParam());
    auto conn = Open(*place, "Tables");
    ASSERT_TRUE(conn);
    ASSERT_EQ(UpdateTableFromDefinition(conn.get(), Stations(false), place->IsFile()), 0);
    // Booleans after the first column are never null; Id was defined not null.
    EXPECT_EQ(Columns(*place, "Tables", "Stations"), QStringLiteral("Id:1,Name:0,Active:1"));
    // The row goes in before the definition grows, so the added columns must be filled in an
    // existing row.
    ASSERT_TRUE(place->Raw("Tables", QStringLiteral("INSERT INTO \"Stations\" VALUES (1, 'North', true)")));

    // Twice the same: nothing to do.
    EXPECT_EQ(UpdateTableFromDefinition(conn.get(), Stations(false), place->IsFile()), 0);

    // A definition that gained columns and an index, on a table with a row:
    // the row keeps its values, new nullable columns are empty in it and new
    // NOT NULL ones take their type's zero.
    ASSERT_EQ(UpdateTableFromDefinition(conn.get(), Stations(true), place->IsFile()), 0);
    // The new columns follow the old ones in definition order.
    EXPECT_EQ(Columns(*place, "Tables", "Stations"), QStringLiteral("Id:1,Name:0,Active:1,Region:0,Power:1,Relay:1"));
    EXPECT_EQ(
        Rows(*place, "Tables",
             QStringLiteral("SELECT \"Id\", \"Name\", \"Region\" IS NULL, \"Power\" = 0, \"Relay\" FROM \"Stations\"")),
        QStringList{place->IsFile() ? QStringLiteral("1|North|1|1|0") : QStringLiteral("1|North|t|t|f")});
    const QString strIndexSql = place->IsFile()
        ? QStringLiteral("SELECT name FROM pragma_index_list('Stations') ORDER BY name")
        : QStringLiteral("SELECT indexname FROM pg_indexes WHERE tablename = 'Stations' "
                         "ORDER BY indexname");
    QStringList indexes = Rows(*place, "Tables", strIndexSql);
    EXPECT_TRUE(indexes.contains(QStringLiteral("ByName")));
    EXPECT_TRUE(indexes.contains(QStringLiteral("ByRegion")));

    // An existing column whose definition differs stays as it is.
    TableDefinition changed = Stations(true);
    // FieldTypes[1] is Name, so the existing text column is redefined as Integer.
    changed.FieldTypes[1] = AdoTypes::Integer;
    EXPECT_EQ(UpdateTableFromDefinition(conn.get(), changed, place->IsFile()), 0);
    // The stored text survives, which shows the column was not altered.
    EXPECT_EQ(Rows(*place, "Tables", QStringLiteral("SELECT \"Name\" FROM \"Stations\"")), QStringList{"North"});
    EXPECT_TRUE(prompter.Boxes.isEmpty());
}

TEST_P(DbTableUpdate, AFailingStepChangesNothingAndIsReported)
{
    MAKE_DB_PLACE(place, GetParam());
    auto conn = Open(*place, "AllOrNothing");
    ASSERT_TRUE(conn);
    ASSERT_EQ(UpdateTableFromDefinition(conn.get(), Stations(false), place->IsFile()), 0);
    TableDefinition broken = Stations(true);
    // FieldTypes[4] is Power (Id, Name, Active, Region, Power), so Region comes before the failing
    // column in the same update.
    broken.FieldTypes[4] = 9999; // Power: a type number no engine knows

    // The fourth argument asks for silence, so the failure is reported only by the return value.
    EXPECT_NE(UpdateTableFromDefinition(conn.get(), broken, place->IsFile(), true), 0);
    EXPECT_TRUE(prompter.Boxes.isEmpty()) << "silent";
    EXPECT_EQ(Columns(*place, "AllOrNothing", "Stations"), QStringLiteral("Id:1,Name:0,Active:1"))
        << "Region, added before the failing column, is gone with the rest";

    // Not silent, the same failure shows exactly one box naming the step and the table.
    EXPECT_NE(UpdateTableFromDefinition(conn.get(), broken, place->IsFile(), false), 0);
    ASSERT_EQ(prompter.Boxes.size(), 1);
    EXPECT_TRUE(prompter.Boxes[0].Text.contains(QStringLiteral("adding the Power field to Stations")));

    // The connection is usable afterwards, and a new table also comes whole or not at all.
    broken.Name = QStringLiteral("Fresh");
    // The failing column also stops a new table from being created. FindTable then works on the
    // same connection, which shows the connection survived the failed update.
    EXPECT_NE(UpdateTableFromDefinition(conn.get(), broken, place->IsFile(), true), 0);
    std::string strActual = "x";
    DbError err;
    ASSERT_TRUE(conn->FindTable("Fresh", &strActual, err)) << err.Description;
    EXPECT_TRUE(strActual.empty());
}

TEST_P(DbTableUpdate, NamesThatAreWordsOfTheLanguageOrHoldQuotesWork)
{
    MAKE_DB_PLACE(place, GetParam());
    auto conn = Open(*place, "Words");
    ASSERT_TRUE(conn);
    TableDefinition def;
    def.Name = QStringLiteral("Database");
    AddFieldDefinition(def, QStringLiteral("Select"), AdoTypes::Integer, 0, true);
    // The name holds quotes and a semicolon and must arrive as one column name, unchanged.
    AddFieldDefinition(def, QStringLiteral("Odd \"name\"; DROP TABLE x"), AdoTypes::VarWChar, 10, true);
    AddIndexDefinition(def, QStringLiteral("Order"), {QStringLiteral("Select")});
    // The statements run after the table is made. The invalid first one does not change the result
    // of 0, and the insert after it still runs.
    def.StatementCount = 2;
    def.Statements[0] = QStringLiteral("THIS IS NOT SQL");
    def.Statements[1] = QStringLiteral("INSERT INTO \"Database\" (\"Select\") VALUES (7)");
    ASSERT_EQ(UpdateTableFromDefinition(conn.get(), def, place->IsFile()), 0);
    EXPECT_EQ(Columns(*place, "Words", "Database"), QStringLiteral("Select:0,Odd \"name\"; DROP TABLE x:0"));
    EXPECT_EQ(Rows(*place, "Words", QStringLiteral("SELECT \"Select\" FROM \"Database\"")), QStringList{"7"})
        << "a failing follow-up statement does not stop the next one";
    EXPECT_TRUE(prompter.Boxes.isEmpty());
}

TEST_P(DbTableUpdate, AutoIncrementFirstColumnCountsUp)
{
    MAKE_DB_PLACE(place, GetParam());
    auto conn = Open(*place, "Auto");
    ASSERT_TRUE(conn);
    TableDefinition def;
    def.Name = QStringLiteral("Log");
    // The first field counts up by itself, so rows inserted without an Id get 1 and then 2.
    def.FirstFieldAutoIncrement = true;
    def.FirstIndexPrimaryKey = true;
    AddFieldDefinition(def, QStringLiteral("Id"), AdoTypes::Integer, 0, false);
    AddFieldDefinition(def, QStringLiteral("Text"), AdoTypes::VarWChar, 100, true);
    AddIndexDefinition(def, QStringLiteral("PrimaryKey"), {QStringLiteral("Id")});
    ASSERT_EQ(UpdateTableFromDefinition(conn.get(), def, place->IsFile()), 0);
    // A second run must recognise the existing key as matching and report nothing to do.
    ASSERT_EQ(UpdateTableFromDefinition(conn.get(), def, place->IsFile()), 0) << "the key is found again";
    ASSERT_TRUE(place->Raw("Auto",
                           QStringLiteral("INSERT INTO \"Log\" (\"Text\") VALUES ('a'); "
                                          "INSERT INTO \"Log\" (\"Text\") VALUES ('b')")));
    EXPECT_EQ(Rows(*place, "Auto", QStringLiteral("SELECT \"Id\", \"Text\" FROM \"Log\" ORDER BY \"Id\"")),
              (QStringList{"1|a", "2|b"}));
    EXPECT_TRUE(prompter.Boxes.isEmpty());
}

// Each test runs for the file kind and for the server kind, and DbKindName names the instances.
INSTANTIATE_TEST_SUITE_P(Kinds, DbTableUpdate, ::testing::Values(DbKind::File, DbKind::Server), DbKindName);
} // namespace
