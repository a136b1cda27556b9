/*
 * Checks the SQLite store from the SQL text built for a record class up to the files on disk. The
 * first tests turn class descriptions and records into statements without opening a file; later
 * ones save and load through DBManager::sharedInstance() and often read the file again with raw
 * SQL, so a mistake shared by saving and loading still shows. System tables can be used at once,
 * while user tables need signIn first. The manager is one object per process and many tests count
 * rows from zero, so they rely on starting with an empty store. The last test ends a whole process
 * while threads are still saving.
 */
#include "core/store/db_manager.h"

#include "core/model/cached_list_data_model.h"
#include "core/model/json_mapper.h"
#include "core/model/model_description_impl.h" // describes this file's own record class
#include "core/model/informations.h"
#include "core/model/login_result_info.h"
#include "core/model/system_info.h"
#include "core/model/user_tables.h"
#include "store_test_support.h"

#include "platform/foundation/settings.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <atomic>
#include <limits>
#include <optional>
#include <thread>

namespace sprout {
namespace {

using testing::execRaw;
using testing::queryRaw;
using testing::signIn;
using testing::tableSQL;

// Compares the full statement text, so column names, types and order all count. A class with a key
// field of its own, such as itemName or userId, has that column marked PRIMARY KEY where it
// stands; the others get an extra rowid column at the end, after updateTime and deleted.
TEST(TableMapping, TableDefinitionsOfTheStoredRecords)
{
    struct Case {
        const ModelDescription& description;
        const char* sql;
    };
    const Case cases[] = {
        { describeModel<Informations>(),
          "CREATE TABLE IF NOT EXISTS Informations(itemName text PRIMARY KEY,itemValue text,updateTime integer,deleted integer)" },
        { describeModel<SystemInfo>(),
          "CREATE TABLE IF NOT EXISTS SystemInfo(currentVersion text,lastVersionCheckTime integer,latestVersion text,updateTime "
          "integer,deleted integer,rowid integer PRIMARY KEY)" },
        { describeModel<VersionInfo>(),
          "CREATE TABLE IF NOT EXISTS VersionInfo(version text,minSupport text,revision text,buildTime integer,relativePath "
          "text,releaseNote text,updateTime integer,deleted integer,rowid integer PRIMARY KEY)" },
        { describeModel<LoginResultInfo>(),
          "CREATE TABLE IF NOT EXISTS LoginResultInfo(account text,sessionKey text,userProfileJson text,childrenJson text,classesJson "
          "text,userId integer,isLogined integer,updateTime integer,deleted integer,rowid integer PRIMARY KEY)" },
        { describeModel<LoginInfo>(),
          "CREATE TABLE IF NOT EXISTS LoginInfo(userId integer PRIMARY KEY,deviceId integer,teacherInviteId integer,userInviteId "
          "integer,hasChild integer,isLogined integer,inviteStatus integer,sessionKey text,server text,inviteFamilyPhone "
          "text,schoolAdminUrl text,inviteMessage text,updateTime integer,deleted integer)" },
        { describeModel<CachedListDataModel>(),
          "CREATE TABLE IF NOT EXISTS CachedListDataModel(dataId integer,syncTime integer,type text,updateTime integer,deleted "
          "integer,rowid integer PRIMARY KEY)" },
        { describeModel<UserDataSum>(),
          "CREATE TABLE IF NOT EXISTS UserDataSum(attentionMoment integer,myFansAddCount integer,myAttentionCount integer,myFansCount "
          "integer,levelCount integer,levelAddCount integer,updateTime integer,deleted integer,rowid integer PRIMARY KEY)" },
        { describeModel<VipPermission>(),
          "CREATE TABLE IF NOT EXISTS VipPermission(desc text,keyword text,open integer,free integer,keyName text,range "
          "text,indexNum integer,currency integer,todayDone integer,schoolId integer,updateTime integer,deleted integer,rowid integer "
          "PRIMARY KEY)" },
        { describeModel<MuteNotification>(),
          "CREATE TABLE IF NOT EXISTS MuteNotification(value text,keyword text,updateTime integer,deleted integer,rowid integer PRIMARY "
          "KEY)" },
        { describeModel<LaunchAdResponse>(),
          "CREATE TABLE IF NOT EXISTS LaunchAdResponse(launchADId integer,opened integer,picture text,url text,updateTime "
          "integer,deleted integer,rowid integer PRIMARY KEY)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.description.getCreateTableSQL(), c.sql);
}

// Builds the insert text and its values without a database. The key column has to drop out when
// the key is empty: with rowid missing SQLite picks a new one and a row is added, whereas naming
// rowid 3 makes "replace into" overwrite row 3.
TEST(TableMapping, InsertStatementLeavesOutAnEmptyKey)
{
    struct Case {
        const ModelDescription& description;
        const void* record;
        const char* sql;
        std::vector<std::string> values;
    };
    // rowid is left at its default, which counts as an empty key, so the statement for this record
    // names five columns; the copy with rowid 3 names six.
    SystemInfo fresh;
    fresh.currentVersion = "it's";
    SystemInfo loaded = fresh;
    loaded.rowid = 3;
    // itemName stays "", so three columns remain and the values start with the empty itemValue.
    Informations unnamed;
    // A text key is empty only as "", never as "0".
    Informations zero;
    zero.itemName = "0";
    zero.itemValue = "kept";
    const Case cases[] = {
        { describeModel<SystemInfo>(), &fresh,
          "replace into SystemInfo(currentVersion,lastVersionCheckTime,latestVersion,updateTime,deleted) values (?,?,?,?,?)",
          { "it's", "0", "", "0", "0" } },
        { describeModel<SystemInfo>(), &loaded,
          "replace into SystemInfo(currentVersion,lastVersionCheckTime,latestVersion,updateTime,deleted,rowid) values (?,?,?,?,?,?)",
          { "it's", "0", "", "0", "0", "3" } },
        { describeModel<Informations>(), &unnamed, "replace into Informations(itemValue,updateTime,deleted) values (?,?,?)",
          { "", "0", "0" } },
        { describeModel<Informations>(), &zero, "replace into Informations(itemName,itemValue,updateTime,deleted) values (?,?,?,?)",
          { "0", "kept", "0", "0" } },
        { describeModel<Informations>(), &unnamed, "replace into Informations(itemValue,updateTime,deleted) values (?,?,?)",
          { "", "0", "0" } },
    };
    // A batch save reuses one row for every record: nothing of a record
    // (a text it pointed at) may stay in the row for the next.
    InsertRow reused;
    // Each record is laid out twice, in a row made for it and in the shared one. The unnamed
    // record comes again after the one holding "0" and "kept", going from four values back to
    // three, so a text or a count left behind in the shared row would show there.
    for (const auto& c : cases) {
        InsertRow row;
        insertRow(c.description, c.record, row);
        EXPECT_EQ(getInsertDataSQL(c.description, row), c.sql);
        std::vector<std::string> texts;
        for (const auto& value : row.values)
            texts.push_back(value.asText());
        EXPECT_EQ(texts, c.values);

        // Filling the row again must replace its values, not append to them. The message carries
        // the SQL because two of the cases have the same values.
        insertRow(c.description, c.record, reused);
        std::vector<std::string> reusedTexts;
        for (const auto& value : reused.values)
            reusedTexts.push_back(value.asText());
        EXPECT_EQ(reusedTexts, c.values) << c.sql;
    }
}

// Asking for the version is the first use of the store here. It finds none, and afterwards the
// file exists with its tables, although nothing has been saved.
TEST(DBManager, CreatesTheSystemFileWithItsTablesAndOwnerOnlyMode)
{
    EXPECT_FALSE(DBManager::sharedInstance().getCurrentVersion());
    auto path = DBManager::systemDBPathFor();
    EXPECT_EQ(path.filename(), "www.corvil.com_corvil_system.db");
    for (const char* table : { "LoginResultInfo", "SystemInfo", "VersionInfo" })
        EXPECT_FALSE(tableSQL(path, table).empty()) << table;
    EXPECT_EQ(tableSQL(path, "SystemInfo"),
              "CREATE TABLE SystemInfo(currentVersion text,lastVersionCheckTime integer,latestVersion text,updateTime integer,deleted "
              "integer,rowid integer PRIMARY KEY)");
    // The mode is read from the file itself. The mask 0777 drops the file type bits that st_mode
    // also carries, leaving 0600: read and write for the owner, nothing for group or others.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(DBManager, TextsRoundTripAndNoValueIsStoredAsEmptyText)
{
    auto& db = DBManager::sharedInstance();
    VersionInfo version;
    // The apostrophe, the double quotes, the comment dashes and the second statement would each
    // change the meaning of SQL text they were pasted into. The value has to come back unchanged
    // as plain data.
    version.version = "it's \"quoted\" -- ; drop table VersionInfo";
    version.buildTime = -5;
    ASSERT_TRUE(db.saveData(version));
    auto loaded = db.getLatestVersion();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->version, version.version);
    EXPECT_EQ(loaded->buildTime, -5);
    EXPECT_EQ(loaded->revision, "");
    EXPECT_GT(loaded->rowid, 0);

    // Loading gives "" for a stored NULL too, so the check above can't tell the two apart. quote()
    // can: it prints '' for empty text and NULL for no value, and it doubles the apostrophe inside
    // a text.
    auto raw = queryRaw(DBManager::systemDBPathFor(), "select quote(version), quote(revision), typeof(buildTime) from VersionInfo");
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(raw[0], (std::vector<std::string> { "'it''s \"quoted\" -- ; drop table VersionInfo'", "''", "integer" }));
}

// The underlying type is fixed and one value is negative, so a sign lost on the way to the column
// would show.
enum class StoredKind : int32_t { Zero = 0, Far = -7 };

// One field of each kind a record stores, numbers at their edges.
struct EveryColumnType : BaseModel {
    int64_t id = 0;
    int64_t wide = 0;
    int32_t narrow = 0;
    uint64_t huge = 0;
    bool flag = false;
    StoredKind kind = StoredKind::Zero;
    double real = 0;
    float single = 0;
    std::optional<int64_t> maybeInteger;
    std::optional<double> maybeReal;
    std::string text;
    std::vector<int64_t> list;

    // Places the table in the system file, so the test can use it without signing in.
    static bool isInSystemDB() { return true; }
    static std::string getPrimaryKey() { return "id"; }
};
// The columns come from this description. BaseModel is named as the base so that updateTime and
// deleted join the twelve fields listed here, which makes fourteen columns.
BOOST_DESCRIBE_STRUCT(EveryColumnType, (BaseModel),
                      (id, wide, narrow, huge, flag, kind, real, single, maybeInteger, maybeReal, text, list))

// Numbers are bound as numbers; what lands in every column (storage class
// and value) is what binding each value's text gave, the column's type
// converting it.
TEST(DBManager, NumbersAreStoredAsTheirTextsWouldBe)
{
    auto& db = DBManager::sharedInstance();
    const ModelDescription& d = describeModel<EveryColumnType>();
    // A second table with the same columns under another name. The class name is replaced at its
    // first occurrence, which is the table name. Because both tables share their column types,
    // SQLite applies the same conversions to what is put into either.
    std::string twin = d.getCreateTableSQL();
    twin.replace(twin.find("EveryColumnType"), std::string("EveryColumnType").size(), "TextBound");
    {
        // The connection lives just for this block, so the test holds none of its own while
        // saveData runs below.
        Connection connection = db.getSystemDB();
        ASSERT_EQ(connection.exec(d.getCreateTableSQL()), SQLITE_OK);
        ASSERT_EQ(connection.exec(twin), SQLITE_OK);
    }

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::shared_ptr<EveryColumnType>> records;
    // Builds one record from a few numbers and derives the other fields. The id is the position in
    // the list counted from 1, so the order of the add calls below decides which record the later
    // id checks refer to.
    auto add = [&](int64_t wide, double real, std::optional<int64_t> maybeInteger, std::optional<double> maybeReal) {
        auto r = std::make_shared<EveryColumnType>();
        r->id = static_cast<int64_t>(records.size()) + 1;
        r->wide = wide;
        // The remainder keeps the number within 32 bits whatever the input: the largest int64_t,
        // 9223372036854775807, gives 75807.
        r->narrow = static_cast<int32_t>(wide % 100000);
        // Converted before multiplying, so the product wraps as unsigned arithmetic instead of
        // overflowing a signed type. For -5 it is 18446744073709551601, which is beyond the range
        // of int64_t.
        r->huge = static_cast<uint64_t>(wide) * 3;
        // Compared with 0 and not with 1, since -5 % 2 is -1 in C++ and would otherwise count as
        // even.
        r->flag = wide % 2 != 0;
        r->kind = wide < 0 ? StoredKind::Far : StoredKind::Zero;
        r->real = real;
        r->single = static_cast<float>(real);
        r->maybeInteger = maybeInteger;
        r->maybeReal = maybeReal;
        r->text = std::to_string(wide);
        r->list = { wide, -1 };
        r->updateTime = 1702000000123;
        records.push_back(r);
    };
    // These become records 1 to 8. The first has zeros and two missing optionals; records 4 and 5
    // carry the ends of the int64_t range, and record 5 also the smallest double above zero.
    add(0, 0.0, std::nullopt, std::nullopt);
    add(1, 0.1, 0, 1.0 / 3);
    add(-5, -2.5, -9, -0.0);
    add(std::numeric_limits<int64_t>::max(), 1e300, std::numeric_limits<int64_t>::min(), 123456.789);
    add(std::numeric_limits<int64_t>::min(), 4.9e-324, 42, 3.0);
    // Infinity has no text that SQLite reads as a number, so a real column keeps the word as text.
    // Record 6 is expected below as 'inf', not as a real.
    add(7, inf, std::nullopt, -inf);
    // SQLite stores a NaN bound as a double as NULL, while the twin table receives a text for it.
    // The two agree only if the store doesn't bind NaN as a double.
    add(8, nan, 1, nan);
    add(1702000000123, 1702000000123.5, std::nullopt, 2.2250738585072014e-308);
    ASSERT_TRUE(db.saveData(records));

    // The same records as the store bound them before: every value as text.
    {
        Connection connection = db.getSystemDB();
        // The insert names no columns, so values go in by position. This relies on d.properties
        // having the same order as the columns of the created table, with one placeholder for each
        // of the fourteen.
        Statement insert(connection, "insert into TextBound values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        ASSERT_TRUE(insert.isPrepared());
        for (const auto& record : records) {
            std::vector<SqlValue> texts;
            for (const auto& p : d.properties) {
                std::string text;
                // A field with no value, such as an empty optional, is written as empty text and
                // not as NULL. Clearing the string makes sure nothing partly written is used.
                if (!p.valueText(record.get(), text))
                    text.clear();
                texts.emplace_back(std::move(text));
            }
            // SQLite numbers placeholders from 1, so binding fourteen values leaves 15 as the next
            // index. A lower result would mean that a value was not bound.
            ASSERT_EQ(insert.bind(texts), 15);
            ASSERT_EQ(insert.step(), SQLITE_DONE);
            // A statement that has been stepped must be reset before SQLite accepts new values for
            // it.
            insert.reset();
        }
    }

    const auto path = DBManager::systemDBPathFor();
    for (const auto& p : d.properties) {
        const std::string& c = p.name;
        // Finds rows where the two tables disagree. typeof is compared as well as the value
        // because SQLite treats 1 and 1.0 as equal, and "is not" is used because "!=" gives NULL,
        // and so no row, when one side is NULL.
        auto differing = queryRaw(path, "select a.id, typeof(a." + c + "), quote(a." + c + "), typeof(b." + c + "), quote(b." + c
                                      + ") from EveryColumnType a join TextBound b on a.id = b.id where typeof(a." + c
                                      + ") != typeof(b." + c + ") or a." + c + " is not b." + c);
        // Reading differing[0] is fine although the list is normally empty: GoogleTest evaluates
        // the streamed message only when the expectation fails.
        EXPECT_TRUE(differing.empty()) << c << ": record " << differing[0][0] << " stored " << differing[0][1] << " "
                                       << differing[0][2] << " where its text gave " << differing[0][3] << " " << differing[0][4];
    }

    // And the storage classes themselves, for one ordinary record and the
    // edges.
    struct Case {
        const char* column;
        int64_t id;
        const char* type;
        const char* value;
    };
    // The expected values follow from the add calls. Record 3 was made from wide -5, so its kind
    // is Far, -7, and its list reads [-5,-1]; record 1 had no maybeInteger, so that column holds
    // empty text. Quotes around a value mark it as text: '1' in the text column, but 1 in flag.
    const Case cases[] = {
        { "wide", 4, "integer", "9223372036854775807" },
        { "wide", 5, "integer", "-9223372036854775808" },
        { "flag", 2, "integer", "1" },
        { "kind", 3, "integer", "-7" },
        { "real", 2, "real", "0.1" },
        { "real", 1, "real", "0.0" },
        { "real", 6, "text", "'inf'" },
        { "maybeInteger", 1, "text", "''" },
        { "maybeReal", 5, "real", "3.0" },
        { "text", 2, "text", "'1'" },
        { "list", 3, "text", "'[-5,-1]'" },
        { "updateTime", 1, "integer", "1702000000123" },
    };
    for (const auto& c : cases) {
        auto row = queryRaw(path, std::string("select typeof(") + c.column + "), quote(" + c.column + ") from EveryColumnType where id = "
                                + std::to_string(c.id));
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0], (std::vector<std::string> { c.type, c.value })) << c.column << " of record " << c.id;
    }
    // Goes back through the store's own loading. The doubles are compared exactly, so neither 0.1
    // nor 1/3 may lose a digit between saving and loading.
    auto back = db.loadTableData<EveryColumnType>({ " where id = ?", { int64_t(2) } });
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->real, 0.1);
    EXPECT_EQ(back[0]->maybeReal, 1.0 / 3);
}

TEST(DBManager, EmptyTextsAndNullsReadBackAsDefaults)
{
    // The load on the next line is there for its side effect: it brings the file and the
    // VersionInfo table into being, which the raw insert after it needs.
    auto& db = DBManager::sharedInstance();
    (void)db.getLatestVersion();
    // An empty text can't be converted to a number, so SQLite keeps '' as text even in the integer
    // column buildTime. The load has to turn that into 0, and the NULL revision into "".
    testing::execRaw(DBManager::systemDBPathFor(),
                     { "insert into VersionInfo(version, buildTime, revision, rowid) values ('', '', NULL, 4)" });
    auto loaded = db.getLatestVersion();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->version, "");
    EXPECT_EQ(loaded->buildTime, 0);
    EXPECT_EQ(loaded->revision, "");
    EXPECT_EQ(loaded->rowid, 4);
}

TEST(DBManager, ConditionValuesAreBoundNotFormatted)
{
    auto& db = DBManager::sharedInstance();
    SystemInfo info;
    info.currentVersion = "1.0";
    ASSERT_TRUE(db.saveData(info));

    // Pasted between quotes, this value would close the text and add a condition that is true for
    // any row. Bound as a value, it is just a name that no row has, so nothing is found.
    EXPECT_TRUE(db.loadTableData<SystemInfo>({ " where currentVersion = ?", { std::string("x' or '1'='1") } }).empty());
    EXPECT_EQ(db.loadTableData<SystemInfo>({ " where currentVersion = ?", { std::string("1.0") } }).size(), 1u);
    EXPECT_EQ(db.getTableDataCount<SystemInfo>({ "currentVersion = ?", { std::string("1.0") } }), 1);

    // Placeholders and values must pair up, and the count and update take a
    // bare expression: "where" in front is an error, logged, with no effect.
    EXPECT_TRUE(db.loadTableData<SystemInfo>({ " where currentVersion = ?", {} }).empty());
    // The count of 0 here stands for an error and not for an empty table; the line above has just
    // counted one matching row.
    EXPECT_EQ(db.getTableDataCount<SystemInfo>({ "where currentVersion = ?", { std::string("1.0") } }), 0);
    EXPECT_FALSE(db.updateTableData<SystemInfo>({ "currentVersion = ?", { std::string("2.0") } }, { "where rowid > ?", { int64_t(0) } }));
    EXPECT_EQ(db.getCurrentVersion(), "1.0");

    // The first clause is what gets set and the second chooses the rows. Both have their own
    // values, and the apostrophe shows that the new value is bound too.
    EXPECT_TRUE(db.updateTableData<SystemInfo>({ "currentVersion = ?", { std::string("it's 2") } }, { "rowid > ?", { int64_t(0) } }));
    EXPECT_EQ(db.getCurrentVersion(), "it's 2");

    // A column name that is not the class's own is refused before any SQL.
    EXPECT_TRUE(db.loadTableCloumnData<SystemInfo>("currentVersion from SystemInfo; --", true, { " rowid > 0", {} }).empty());
    // The result is still a list of SystemInfo records, with the requested column filled in. The
    // condition is given without "where", unlike the one for loadTableData.
    auto column = db.loadTableCloumnData<SystemInfo>("currentVersion", true, { " rowid > ?", { int64_t(0) } });
    ASSERT_EQ(column.size(), 1u);
    EXPECT_EQ(column[0]->currentVersion, "it's 2");
}

// Uses triggers to make SQLite refuse chosen statements, so that a save or a delete fails while
// the file and the table are in order.
TEST(DBManager, FailingStatementFailsTheSaveAndRollsTheBatchBack)
{
    auto& db = DBManager::sharedInstance();
    {
        Connection connection = db.getSystemDB();
        ASSERT_TRUE(connection);
        // Refuses a row whose version is 'bad' and lets others through, so a batch can be made to
        // fail in its middle.
        ASSERT_EQ(connection.exec("CREATE TRIGGER refuse BEFORE INSERT ON VersionInfo WHEN NEW.version = 'bad' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                  SQLITE_OK);
    }
    auto make = [](const char* text) {
        auto v = std::make_shared<VersionInfo>();
        v->version = text;
        return v;
    };
    // "good" goes in before "bad" is refused. RAISE(ABORT) undoes just the refused statement, so
    // the count of 0 on the next line shows that the whole batch was rolled back and that "later"
    // was not saved on its own.
    EXPECT_FALSE(db.saveData(std::vector { make("good"), make("bad"), make("later") }));
    EXPECT_EQ(db.getTableDataCount<VersionInfo>(), 0);
    EXPECT_FALSE(db.saveData(*make("bad")));

    // An empty batch is a success that writes nothing, so callers need not check for one first.
    EXPECT_TRUE(db.saveData(std::vector<std::shared_ptr<VersionInfo>> {}));
    EXPECT_TRUE(db.saveData(std::vector { make("a"), make("b") }));
    EXPECT_EQ(db.getTableDataCount<VersionInfo>(), 2);

    {
        Connection connection = db.getSystemDB();
        // Deletes are now refused as well. cleanTableData has to report that, and the two rows
        // stay where they are.
        ASSERT_EQ(connection.exec("CREATE TRIGGER keep BEFORE DELETE ON VersionInfo BEGIN SELECT RAISE(ABORT, 'kept'); END"), SQLITE_OK);
    }
    EXPECT_FALSE(db.cleanTableData<VersionInfo>());
    EXPECT_EQ(db.getTableDataCount<VersionInfo>(), 2);

    // A table that was never created: loads are empty, deletes fail.
    EXPECT_FALSE(db.loadOldLoginInfo());
    EXPECT_FALSE(db.cleanTableData<LoginInfo>());
}

// Without a clause the newest key comes first. The three saves carry no row id, so SQLite numbers
// them 1, 2 and 3 in turn, and the load gives "c", "b", "a".
TEST(DBManager, LoadOrdersByKeyAndReplacesByKey)
{
    auto& db = DBManager::sharedInstance();
    for (const char* v : { "a", "b", "c" }) {
        VersionInfo version;
        version.version = v;
        ASSERT_TRUE(db.saveData(version));
    }
    auto all = db.loadTableData<VersionInfo>();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->version, "c");
    EXPECT_EQ(all[2]->version, "a");

    // A loaded record carries its row id, so saving it replaces its row.
    all[1]->version = "B";
    ASSERT_TRUE(db.saveData(*all[1]));
    EXPECT_EQ(db.getTableDataCount<VersionInfo>(), 3);
    // loadDataById looks a record up by its key and gives null when there is none, as for 999.
    EXPECT_EQ(BaseModel::loadDataById<VersionInfo>(all[1]->rowid)->version, "B");
    EXPECT_FALSE(BaseModel::loadDataById<VersionInfo>(999));

    EXPECT_EQ(db.loadTableFirstData<VersionInfo>({ " order by rowid desc", {} })->version, "c");
    // Deletes by key: all[0] is "c", the row with the highest id, so two rows remain.
    EXPECT_TRUE(db.cleanTableDataPrimaryKey<VersionInfo>(all[0]->rowid));
    EXPECT_EQ(db.getTableDataCount<VersionInfo>(), 2);
}

TEST(DBManager, VersionsKeepOneRow)
{
    auto& db = DBManager::sharedInstance();
    // Neither record has a row id, so these plain saves leave two rows. saveCurrentVersion below
    // must bring the table down to one row, not just add or change one.
    for (const char* v : { "1", "2" }) {
        SystemInfo info;
        info.currentVersion = v;
        ASSERT_TRUE(db.saveData(info));
    }
    db.saveCurrentVersion("3");
    EXPECT_EQ(db.getTableDataCount<SystemInfo>(), 1);
    EXPECT_EQ(db.getCurrentVersion(), "3");
    // Saving the check time has to keep what else the row holds: the version is still "3"
    // afterwards.
    db.saveLastVersionCheckTime(77);
    EXPECT_EQ(db.getTableDataCount<SystemInfo>(), 1);
    EXPECT_EQ(db.getLastVersionCheckTime(), 77);
    EXPECT_EQ(db.getCurrentVersion(), "3");

    VersionInfo latest;
    // This record keeps its empty row id through both calls, so two plain saves of it would leave
    // two rows. saveLatestVersion has to leave one.
    latest.revision = "12";
    db.saveLatestVersion(latest);
    db.saveLatestVersion(latest);
    EXPECT_EQ(db.getTableDataCount<VersionInfo>(), 1);
    EXPECT_EQ(db.getLatestVersion()->revision, "12");
}

// With nobody signed in there is no user file to open: a lookup finds nothing, a save reports
// failure and the connection tests false, none of them throwing.
TEST(UserDatabase, NoUserFileBeforeSignIn)
{
    auto& db = DBManager::sharedInstance();
    EXPECT_FALSE(db.getInformationItem("anything"));
    EXPECT_FALSE(db.saveData(Informations {}));
    EXPECT_FALSE(db.getUserDB());
}

// Follows the user file through a first sign-in, a change of account, a sign-out and another
// sign-in, and checks after each step which file holds what.
TEST(UserDatabase, OneFilePerUserAndTheEarlierLayoutIsDeleted)
{
    auto& db = DBManager::sharedInstance();
    auto old42 = DBManager::userDBPathFor(kOldUserDBName, 42);
    // Any database under the old name will do here. What counts is that the file exists before
    // user 42 signs in and is gone afterwards.
    execRaw(old42, { "create table x(a)" });
    ASSERT_TRUE(std::filesystem::exists(old42));

    signIn(42);
    db.saveInformationItem("name", "forty-two");
    auto file42 = DBManager::userDBPathFor(kUserDBName, 42);
    EXPECT_EQ(file42.filename(), "www.corvil.com_corvil_user_v5_42.db");
    EXPECT_TRUE(std::filesystem::exists(file42));
    EXPECT_FALSE(std::filesystem::exists(old42));
    // The creation time is kept in milliseconds. One in seconds would be a number near 1.7 billion
    // and far below this bound.
    EXPECT_GT(db.getLongInformationItem(KEY_DB_CREATE_TIMESTAMP), 1'600'000'000'000);
    auto created = db.getInformationItem(KEY_DB_CREATE_TIMESTAMP);
    ASSERT_TRUE(created);
    // The dot and six digits make 7 characters. Without a dot, find gives npos and the subtraction
    // wraps to the length plus 1, so a missing fraction fails as well.
    EXPECT_EQ(created->size() - created->find('.'), 7u); // "%f": six decimals
    EXPECT_EQ(tableSQL(file42, "Informations"),
              "CREATE TABLE Informations(itemName text PRIMARY KEY,itemValue text,updateTime integer,deleted integer)");

    // The second user sees none of the first user's items, and the first user's file stays on
    // disk.
    signIn(43);
    EXPECT_FALSE(db.getInformationItem("name"));
    EXPECT_TRUE(std::filesystem::exists(DBManager::userDBPathFor(kUserDBName, 43)));
    EXPECT_TRUE(std::filesystem::exists(file42));

    // Signed out: the user's tables are out of reach until the next account
    // is prepared, so a late write cannot land in the previous account's file.
    LoginResultInfo out;
    // Stores a sign-in row that names user 43 just before signing out, so the checks below show
    // that this does not keep the user's file within reach.
    out.userId = 43;
    (void)db.cleanTableData<LoginResultInfo>();
    ASSERT_TRUE(db.saveData(out));
    db.enterLogoffState();
    Informations afterItem;
    afterItem.itemName = "after";
    afterItem.itemValue = "1";
    EXPECT_FALSE(db.saveData(afterItem));
    EXPECT_FALSE(db.getInformationItem("name"));
    EXPECT_EQ(db.getTableDataCount<Informations>(), 0);
    EXPECT_TRUE(queryRaw(DBManager::userDBPathFor(kUserDBName, 43), "select itemValue from Informations where itemName='after'").empty());
    // The record that was refused while signed out is accepted now, and the raw query finds it in
    // the file of user 44.
    signIn(44);
    EXPECT_TRUE(db.saveData(afterItem));
    EXPECT_EQ(queryRaw(DBManager::userDBPathFor(kUserDBName, 44), "select itemValue from Informations where itemName='after'").size(), 1u);

    struct stat info {};
    ASSERT_EQ(::stat(file42.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(UserDatabase, ItemsSavedTwiceLeaveOneRow)
{
    signIn(7);
    auto& db = DBManager::sharedInstance();
    db.saveInformationItem("KEY_X", "first");
    db.saveInformationItem("KEY_X", "it's second");
    EXPECT_EQ(db.getTableDataCount<Informations>({ "itemName = ?", { std::string("KEY_X") } }), 1);
    EXPECT_EQ(db.getInformationItem("KEY_X"), "it's second");
    EXPECT_EQ(Informations::getValueByName("KEY_X"), "it's second");

    struct Case {
        const char* stored; // nullptr: no item
        int64_t expected;
    };
    // The number is read up to the first character that doesn't belong to it:
    // "1702000000000.123456" gives 1702000000000 with the fraction dropped. A text that doesn't
    // start with a number gives 0, the same as a missing item.
    const Case cases[] = { { nullptr, 0 }, { "1702000000000.123456", 1702000000000 }, { "-12", -12 }, { "abc", 0 }, { "", 0 } };
    // The item is deleted at the start of each round, so the case with no item really has none and
    // no number from the round before is read.
    for (const auto& c : cases) {
        (void)db.cleanTableDataWithStringPrimaryKey<Informations>("KEY_N");
        if (c.stored)
            db.saveInformationItem("KEY_N", c.stored);
        EXPECT_EQ(db.getLongInformationItem("KEY_N"), c.expected) << (c.stored ? c.stored : "absent");
    }
    EXPECT_EQ(db.getInformationItem("KEY_ABSENT", "dflt"), "dflt");
    // The lowest int64_t has no positive counterpart in that type, so code that read the digits
    // first and added the sign later would lose it.
    db.saveLongInformationItem("KEY_L", INT64_MIN);
    EXPECT_EQ(db.getLongInformationItem("KEY_L"), INT64_MIN);
}

TEST(UserDatabase, ListSyncTimesKeepOneRowPerListAndOwner)
{
    signIn(7);
    auto& db = DBManager::sharedInstance();
    // A list with no stored time gives a new record that already carries the type and owner asked
    // for, with time 0. Asking doesn't write it, as the row count below shows.
    auto fresh = db.loadCacheListWithKey(Cached_Type_ClassesData, 5);
    EXPECT_EQ(fresh->syncTime, 0);
    EXPECT_EQ(fresh->type, Cached_Type_ClassesData);
    EXPECT_EQ(fresh->dataId, 5);
    EXPECT_EQ(db.getTableDataCount<CachedListDataModel>(), 0);

    // The type and the owner together pick the row. The second call changes 100 to 200 in place,
    // the third is for owner 6 and adds a row, so three saves leave two rows.
    db.saveCachedListSyncTimeWithKey(Cached_Type_ClassesData, 5, 100);
    db.saveCachedListSyncTimeWithKey(Cached_Type_ClassesData, 5, 200);
    db.saveCachedListSyncTimeWithKey(Cached_Type_ClassesData, 6, 300);
    EXPECT_EQ(db.getTableDataCount<CachedListDataModel>(), 2);
    EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_ClassesData, 5), 200);
    EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_ClassesData, 6), 300);
    EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_ChildRecordData, 5), 0);

    db.cleanCachedListTable();
    EXPECT_EQ(db.getTableDataCount<CachedListDataModel>(), 0);
}

TEST(UserDatabase, SmallUserTables)
{
    signIn(7);
    auto& db = DBManager::sharedInstance();
    // With no row there is nothing to update, and none may be created. Once a row exists, the same
    // call changes its time and leaves myFansCount at 3.
    UserDataSum::resetUpdateTime(5);
    EXPECT_EQ(db.getTableDataCount<UserDataSum>(), 0);
    UserDataSum sum;
    sum.myFansCount = 3;
    ASSERT_TRUE(db.saveData(sum));
    UserDataSum::resetUpdateTime(99);
    auto rows = db.loadTableData<UserDataSum>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->updateTime, 99);
    EXPECT_EQ(rows[0]->myFansCount, 3);

    // The number in open decides: 1 counts as open and 2 does not. A keyword without a row, such
    // as "HELP", counts as closed.
    VipPermission open;
    open.keyword = "CLASS_GROUP";
    open.open = 1;
    VipPermission closed;
    closed.keyword = "PICTURE_BOOK";
    closed.open = 2;
    ASSERT_TRUE(db.saveData(std::vector { std::make_shared<VipPermission>(open), std::make_shared<VipPermission>(closed) }));
    EXPECT_TRUE(VipPermission::isVipOpen("CLASS_GROUP"));
    EXPECT_FALSE(VipPermission::isVipOpen("PICTURE_BOOK"));
    EXPECT_FALSE(VipPermission::isVipOpen("HELP"));

    EXPECT_FALSE(LaunchAdResponse::launchADImageIsOpened());
    EXPECT_FALSE(LaunchAdResponse::loadLaunchADImage());
    auto ad = BaseModel::createModelFromDic<LaunchAdResponse>(nlohmann::json { { "id", 9 }, { "opened", "true" }, { "url", "u" } });
    EXPECT_EQ(ad->rowid, 9); // a "rowid" table's key takes "id"
    // The same JSON goes through two mappings that treat "id" differently: createModelFromDic puts
    // it into rowid, objectWithKeyValues into launchADId. The second result is the one saved.
    auto mapped = objectWithKeyValues<LaunchAdResponse>(nlohmann::json { { "id", 9 }, { "opened", "true" }, { "url", "u" } });
    EXPECT_EQ(mapped->launchADId, 9);
    ASSERT_TRUE(db.saveData(*mapped));
    EXPECT_TRUE(LaunchAdResponse::launchADImageIsOpened());
    EXPECT_EQ(LaunchAdResponse::getLaunchADResponse()->url, "u");
}

}
}

namespace sprout {
namespace {

// The host is looked up when a path is asked for, so a changed setting shows in the next name. It
// is cleared at the end because the settings are shared by the whole process.
TEST(DBManagerFiles, FileNamesFollowTheConfiguredWebHost)
{
    platform::Settings::shared().set("webHost", "pages.example.org");
    EXPECT_EQ(DBManager::systemDBPathFor().filename(), "pages.example.org_corvil_system.db");
    EXPECT_EQ(DBManager::userDBPathFor(kOldUserDBName, 5).filename(), "pages.example.org_corvil_user_v4_5.db");
    platform::Settings::shared().clear("webHost");
    EXPECT_EQ(DBManager::systemDBPathFor().filename(), "www.corvil.com_corvil_system.db");
}

// The store is one object for the process and keeps its files open: once
// let go of, it opens them where the data home then is, and writes nothing
// more into the files it had.
TEST(DBManagerFiles, FilesLetGoOfAreOpenedAfreshWhereTheDataHomeThenIs)
{
    auto& db = DBManager::sharedInstance();
    testing::signIn(42);
    db.saveInformationItem("where", "first home");
    // Taken before the move, because userDBPathFor follows the data home and would later name a
    // file in the new one.
    const auto firstUser = DBManager::userDBPathFor(kUserDBName, 42);

    const auto moved = testScratchFolder() / "moved-home";
    std::filesystem::remove_all(moved);
    std::filesystem::create_directories(moved);
    ::setenv("SPROUT_HOME", moved.c_str(), 1);
    // Called after the variable is changed, so the next use of the store opens its files in the
    // new home.
    db.letGoOfFiles();

    EXPECT_FALSE(db.loadLoginInfo()) << "nobody signed in in the new home";
    EXPECT_EQ(db.getInformationItem("where"), std::nullopt);
    testing::signIn(42);
    db.saveInformationItem("where", "second home");
    const auto secondUser = DBManager::userDBPathFor(kUserDBName, 42);
    EXPECT_EQ(secondUser.parent_path(), moved / "Documents");
    const std::string sql = "select itemValue from Informations where itemName = 'where'";
    EXPECT_EQ(queryRaw(secondUser, sql), (std::vector<std::vector<std::string>> { { "second home" } }));
    // The first file still has its own value, so the second save did not go through a connection
    // left open on it.
    EXPECT_EQ(queryRaw(firstUser, sql), (std::vector<std::vector<std::string>> { { "first home" } }));
}

}
}

namespace sprout {

// The process ends (as the terminal's quit does) while pool threads are in
// the middle of saving: the store must still be whole for them, so the exit
// is clean, and what was committed reads back afterwards.
TEST(StoreLifetime, TheProcessExitsCleanlyWhileBackgroundWritesRun)
{
    // In this style GoogleTest starts the test program afresh for the child instead of just
    // forking, so threads of the parent cannot disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit destroys static objects while the writers are still calling the store. If that
    // crashed one of them, the process would end by a signal and not with code 0, and the test
    // would fail.
    EXPECT_EXIT(
        {
            testing::signIn(7);
            auto& db = DBManager::sharedInstance();
            std::atomic<int> saved { 0 };
            for (int writer = 0; writer < 4; ++writer) {
                // The threads capture saved, a local variable, by reference and are not joined.
                // That holds because std::exit doesn't unwind the stack, so saved stays in place
                // until the process is gone.
                std::thread([&db, &saved, writer] {
                    for (int i = 0;; ++i) {
                        Informations item;
                        // Each writer goes round fifty names of its own, so the table stays at 200
                        // rows at most and later saves replace rows instead of adding them.
                        item.itemName = "w" + std::to_string(writer) + "-" + std::to_string(i % 50);
                        item.itemValue = std::string(200, 'x');
                        if (db.saveData(item))
                            ++saved;
                        (void)db.getInformationItem(item.itemName);
                    }
                }).detach();
            }
            while (saved < 200)
                std::this_thread::yield();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}
