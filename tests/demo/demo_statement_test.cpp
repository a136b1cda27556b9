// The demo keeps its prepared statements per connection and hands them out
// again: a statement taken again starts from its first row with no values
// of the last use, the same query run inside a loop over its own rows gets
// a statement of its own, and a connection that kept statements closes and
// opens again.
#include "demo/demo_support.h"

#include "support/scratch.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sprout {
namespace {

class DemoStatementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_file = testScratchFolder() / ("statements-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".db");
        std::filesystem::remove(m_file);
        ASSERT_EQ(sqlite3_open(m_file.c_str(), &m_db), SQLITE_OK);
        ASSERT_TRUE(DemoStatement(m_db, "create table kids (id integer primary key, name text)").run());
        for (const char* name : { "安安", "贝贝", "朵朵" })
            ASSERT_TRUE(DemoStatement(m_db, "insert into kids (name) values (?)", { std::string(name) }).run());
    }
    void TearDown() override
    {
        if (m_db) {
            EXPECT_EQ(demoCloseDatabase(m_db), SQLITE_OK);
        }
    }

    std::filesystem::path m_file;
    sqlite3* m_db { nullptr };
};

TEST_F(DemoStatementTest, ATakenAgainStatementStartsFromItsFirstRowWithoutTheLastValues)
{
    {
        DemoStatement firstOnly(m_db, "select name from kids order by id");
        ASSERT_TRUE(firstOnly.step());
        EXPECT_EQ(firstOnly.text(0), "安安");
    }
    DemoStatement again(m_db, "select name from kids order by id");
    ASSERT_TRUE(again.step());
    EXPECT_EQ(again.text(0), "安安");

    {
        DemoStatement named(m_db, "select count(*) from kids where name = ?", { std::string("贝贝") });
        ASSERT_TRUE(named.step());
        EXPECT_EQ(named.integer(0), 1);
    }
    // Without a value the parameter is null: no kid matches.
    DemoStatement unnamed(m_db, "select count(*) from kids where name = ?");
    ASSERT_TRUE(unnamed.step());
    EXPECT_EQ(unnamed.integer(0), 0);
}

TEST_F(DemoStatementTest, TheSameQueryInsideALoopOverItsOwnRowsReadsEveryRowInBoth)
{
    std::vector<std::string> outerNames;
    std::vector<int64_t> innerCounts;
    DemoStatement outer(m_db, "select name from kids order by id");
    while (outer.step()) {
        outerNames.push_back(outer.text(0));
        int64_t count = 0;
        DemoStatement inner(m_db, "select name from kids order by id");
        while (inner.step())
            ++count;
        innerCounts.push_back(count);
    }
    EXPECT_EQ(outerNames, (std::vector<std::string> { "安安", "贝贝", "朵朵" }));
    EXPECT_EQ(innerCounts, (std::vector<int64_t> { 3, 3, 3 }));
}

TEST_F(DemoStatementTest, AConnectionThatKeptStatementsClosesAndOpensAgain)
{
    {
        DemoStatement halfRead(m_db, "select name from kids order by id");
        ASSERT_TRUE(halfRead.step());
    }
    ASSERT_TRUE(DemoStatement(m_db, "insert into kids (name) values (?)", { std::string("小雨") }).run());
    ASSERT_EQ(demoCloseDatabase(m_db), SQLITE_OK);
    m_db = nullptr;

    ASSERT_EQ(sqlite3_open(m_file.c_str(), &m_db), SQLITE_OK);
    // The same texts on the new connection are compiled for it.
    DemoStatement names(m_db, "select name from kids order by id");
    std::vector<std::string> read;
    while (names.step())
        read.push_back(names.text(0));
    EXPECT_EQ(read, (std::vector<std::string> { "安安", "贝贝", "朵朵", "小雨" }));
}

}
}
