// Describes the test records below itself, as they are not among the
// application's stored classes.
#include "core/model/model_description_impl.h"

#include "core/model/system_info.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

// A subclass gets its own class name as table name unless a base declares
// getTableName, which it then inherits like the other declarations.
struct RenamedTable : BaseModel {
    int64_t code = 0;
    static std::string getTableName() { return "Legacy"; }
    // Naming a field here makes its column the primary key, so the table gets no extra rowid
    // column.
    static std::string getPrimaryKey() { return "code"; }
};
BOOST_DESCRIBE_STRUCT(RenamedTable, (BaseModel), (code))

struct BelowRenamed : RenamedTable {
    std::string extra;
};
BOOST_DESCRIBE_STRUCT(BelowRenamed, (RenamedTable), (extra))

struct BelowVersion : VersionInfo {
    double score = 0;
};
BOOST_DESCRIBE_STRUCT(BelowVersion, (VersionInfo), (score))

struct Declared : BaseModel {
    // This constant takes the place of the struct's own name as the table name.
    static constexpr const char* className = "DeclaredName";
    std::vector<int64_t> ids;
    std::optional<std::string> note;
};
BOOST_DESCRIBE_STRUCT(Declared, (BaseModel), (ids, note))

struct OwnFieldsOnly : BelowVersion {
    // Returning false limits the columns to the fields this struct declares. It does not affect
    // the choice of database: the description still reports inSystemDB through the VersionInfo
    // ancestry.
    static constexpr bool isContainParent() { return false; }
    int64_t only = 0;
};
BOOST_DESCRIBE_STRUCT(OwnFieldsOnly, (BelowVersion), (only))

TEST(ModelDescription, NamesKeysAndColumnOrderFollowTheDeclarations)
{
    struct Case {
        const ModelDescription& description;
        const char* table;
        bool system;
        const char* sql;
    };
    // Columns run from the most derived class up to the root, so extra comes before code, and
    // updateTime and deleted follow. A model without a primary key gets "rowid integer PRIMARY
    // KEY" appended at the end. Lists and optional strings are stored as text columns.
    const Case cases[] = {
        { describeModel<RenamedTable>(), "Legacy", false,
          "CREATE TABLE IF NOT EXISTS Legacy(code integer PRIMARY KEY,updateTime integer,deleted integer)" },
        { describeModel<BelowRenamed>(), "Legacy", false,
          "CREATE TABLE IF NOT EXISTS Legacy(extra text,code integer PRIMARY KEY,updateTime integer,deleted integer)" },
        { describeModel<BelowVersion>(), "BelowVersion", true,
          "CREATE TABLE IF NOT EXISTS BelowVersion(score double,version text,minSupport text,revision text,buildTime "
          "integer,relativePath text,releaseNote text,updateTime integer,deleted integer,rowid integer PRIMARY KEY)" },
        { describeModel<Declared>(), "DeclaredName", false,
          "CREATE TABLE IF NOT EXISTS DeclaredName(ids text,note text,updateTime integer,deleted integer,rowid integer PRIMARY KEY)" },
        { describeModel<OwnFieldsOnly>(), "OwnFieldsOnly", true,
          "CREATE TABLE IF NOT EXISTS OwnFieldsOnly(only integer,rowid integer PRIMARY KEY)" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.description.tableName, c.table);
        EXPECT_EQ(c.description.inSystemDB, c.system) << c.table;
        EXPECT_EQ(c.description.getCreateTableSQL(), c.sql);
    }
}

TEST(ModelDescription, ValueTextsAndColumnReadsRoundTrip)
{
    Declared record;
    record.ids = { 3, -4 };
    record.updateTime = 1702000000123;
    record.deleted = true;
    // The rowid column is absent from the insert, which leaves its value to SQLite. Each of the
    // four columns has one placeholder, in the same order as in the table.
    EXPECT_EQ(getInsertDataSQL(record), "replace into DeclaredName(ids,note,updateTime,deleted) values (?,?,?,?)");

    InsertRow row;
    insertRow(describeModel<Declared>(), &record, row);
    std::vector<std::string> texts;
    for (const auto& value : row.values)
        texts.push_back(value.asText());
    // The list is stored as JSON text, the empty optional as empty text and true as "1".
    EXPECT_EQ(texts, (std::vector<std::string> { "[3,-4]", "", "1702000000123", "1" }));
    using Kind = codec::ColumnValue::Kind;
    std::vector<Kind> kinds;
    for (const auto& value : row.values)
        kinds.push_back(value.kind);
    // The empty optional is bound as Text, not as a null, which is why reading it back has to
    // treat '' as no value.
    EXPECT_EQ(kinds, (std::vector<Kind> { Kind::Text, Kind::Text, Kind::Integer, Kind::Integer }));

    Declared back;
    // columns and values run in parallel, so index i names the same property in both. Integer
    // columns are also fed as text here, so setText must parse numbers and booleans.
    for (size_t i = 0; i < row.columns.size(); ++i)
        row.columns[i]->setText(&back, texts[i]);
    EXPECT_EQ(back.ids, record.ids);
    EXPECT_FALSE(back.note); // '' is no value
    EXPECT_EQ(back.updateTime, record.updateTime);
    EXPECT_TRUE(back.deleted);

    // Storage classes that differ from the field's type still land.
    const ModelDescription& d = describeModel<BelowVersion>();
    BelowVersion v;
    // Each setter converts to the field's own type: the integer 2 becomes 2.0, the double 1.5
    // becomes "1.5", empty text becomes 0 in an integer field, and the integer 12 becomes "12".
    d.property("score")->setInteger(&v, 2);
    d.property("version")->setDouble(&v, 1.5);
    d.property("buildTime")->setText(&v, "");
    d.property("revision")->setInteger(&v, 12);
    EXPECT_EQ(v.score, 2.0);
    EXPECT_EQ(v.version, "1.5");
    EXPECT_EQ(v.buildTime, 0);
    EXPECT_EQ(v.revision, "12");
}

}
}
