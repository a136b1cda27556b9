// The demo school is whole: every id its seed holds (a book on the player's
// list, in a message, a loan or a reading experience; a post, circle or
// show in a web page's link, a banner, the advert, a message or a
// favourite; a child or a school a message opens) names a row that is
// there, and where the reference also carries the thing's name (a message
// quoting a post's title, a favourite's title, a book named in 《》), that
// row has that name. A screen built right shows an error or the wrong thing
// for one that does not, so each kind is checked over the school as it is
// seeded.
#include "demo/demo_backend.h"
#include "demo/demo_support.h"

#include "app/common/web/web_address.h"

#include "support/scratch.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace sprout {
namespace {

// One kind of reference: a query that answers one line for each reference
// of that kind that points at nothing or at a row with another name.
struct ReferenceKind {
    // The rule in words that must hold. The failure message puts it before ", but not:" and the
    // broken lines, so phrase it as a statement that is true of a sound seed.
    const char* what;
    // Must answer no rows when the rule holds, and one text column for each breach; lines() reads
    // only the first column. Many queries left join the row referred to, so "id is null" in the
    // where clause means the reference points at nothing.
    const char* broken;
};

// The text between the first 《 and the first 》 of a column: the book a
// text names.
#define SPROUT_NAMED_BOOK(column) "substr(" column ", instr(" column ", '《') + 1, instr(" column ", '》') - instr(" column ", '《') - 1)"

// The macro above works by character positions counted from 1: in 读《AB》 the marks stand at 2 and
// 5, so it takes 5 - 2 - 1 = 2 characters from position 3, "AB". It only makes sense for text that
// has 《, hence the instr guard beside each use. Shows, notices and albums are quoted by their
// beginning: a quote "abc" fits content "abcdef", because only the first length(quote) characters
// are compared. A favourite of a type the case does not list falls to "else 1" and is reported, so
// a new type needs a join and a branch of its own.
constexpr ReferenceKind kReferenceKinds[] = {
    { "a book of the audio-book player's list is a book of the catalogue with a reading",
      "select 'book ' || a.bookId from audio_books a left join picture_books_books b on b.id = a.bookId and b.audio = 1 where b.id is null" },
    { "a book a message opens is there and is the book its text names",
      "select 'message ' || m.id || ' (' || m.content || ') opens book ' || m.dataId || ' ' || coalesce(b.title, '(none)') "
      "from inbox_messages m left join picture_books_books b on b.id = m.dataId where m.type = 'BOOK_DETAIL' "
      "and (b.id is null or (instr(m.content, '《') > 0 and " SPROUT_NAMED_BOOK("m.content") " <> b.title))" },
    { "a book a message names is a book of the catalogue",
      "select 'message ' || n.id || ' names 《' || n.title || '》' from ("
      "  select id, " SPROUT_NAMED_BOOK("content") " as title from inbox_messages where instr(content, '《') > 0"
      "  union all select id, " SPROUT_NAMED_BOOK("dataContent") " from inbox_messages where instr(dataContent, '《') > 0) n "
      "where not exists (select 1 from picture_books_books b where b.title = n.title)" },
    { "a loan is of a book of the catalogue and of a child",
      "select 'loan ' || l.id || ' of book ' || l.bookId || ' to child ' || l.childId from picture_books_loans l "
      "where not exists (select 1 from picture_books_books b where b.id = l.bookId) "
      "or not exists (select 1 from children c where c.id = l.childId)" },
    { "an application is a guardian's, for a child in no class, to a class that is there",
      "select 'application of child ' || a.childId || ' to class ' || a.classId from class_applications a "
      "where not exists (select 1 from classes c where c.id = a.classId) "
      "or not exists (select 1 from children c where c.id = a.childId and c.classId = 0) "
      "or not exists (select 1 from guardians g where g.childId = a.childId and g.userId = a.parentId)" },
    { "a reading experience, a page and an invitation to borrow are of a book or child that is there",
      "select 'reading experience ' || id || ' of book ' || bookId from picture_books_replies r "
      "  where not exists (select 1 from picture_books_books b where b.id = r.bookId) "
      "union all select 'page ' || idx || ' of book ' || bookId from picture_books_pages p "
      "  where not exists (select 1 from picture_books_books b where b.id = p.bookId) "
      "union all select 'membership of child ' || childId from picture_books_vips v "
      "  where not exists (select 1 from children c where c.id = v.childId) "
      "union all select 'invitation of child ' || childId from picture_books_invites i "
      "  where not exists (select 1 from children c where c.id = i.childId)" },
    { "a child a message opens is there under the name it quotes",
      "select 'message ' || m.id || ' opens child ' || m.dataId || ' ' || coalesce(c.displayName, '(none)') "
      "from inbox_messages m left join children c on c.id = m.dataId where m.type in ('PICTURE_BOOK', 'FAMILY_MERGE_INVITE') "
      "and (c.id is null or (m.type = 'FAMILY_MERGE_INVITE' and (m.dataContent <> c.displayName "
      "or json_extract(m.addition, '$.childId') <> m.dataId or json_extract(m.addition, '$.childName') <> c.displayName)))" },
    { "a topic post a message opens is there under the title it quotes",
      "select 'message ' || m.id || ' opens post ' || m.dataId || ' ' || coalesce(p.title, '(none)') "
      "from inbox_messages m left join topics_posts p on p.id = m.dataId and p.deleted = 0 "
      "where m.type in ('LIKE_TOPIC_POST', 'LIKE_TOPIC_POST_REPLY', 'REPLY_TOPIC_POST', 'REPLY_TOPIC_POST_REPLY') "
      "and (p.id is null or (m.dataContent <> '' and m.dataContent <> p.title))" },
    { "a show a message opens is there with the text it quotes",
      "select 'message ' || m.id || ' opens show ' || m.dataId from inbox_messages m left join show_feed_shows s on s.id = m.dataId "
      "where m.type in ('LIKE_CHILD_RECORD', 'REPLY_CHILD_RECORD', 'REPLY_CHILD_RECORD_REPLY') "
      "and (s.id is null or substr(s.content, 1, length(m.dataContent)) <> m.dataContent)" },
    { "a notice or album a message opens is there, of its kind, with the text it quotes",
      "select 'message ' || m.id || ' opens moment ' || m.dataId from inbox_messages m left join class_moments c on c.id = m.dataId "
      "where m.type in ('CLASS_NOTICE', 'CLASS_ALBUM') "
      "and (c.id is null or c.momentType <> m.type or substr(c.content, 1, length(m.dataContent)) <> m.dataContent)" },
    { "a school an invitation comes from is there under its name",
      "select 'message ' || m.id || ' from school ' || m.dataId from inbox_messages m left join schools s on s.id = m.dataId "
      "where m.type = 'SCHOOL_INVITE' and (s.id is null or (m.senderName <> '' and m.senderName <> s.name))" },
    { "an article a message is about is there and named in its text",
      "select 'message ' || m.id || ' about article ' || m.dataId from inbox_messages m left join web_news w on w.id = m.dataId "
      "where m.type = 'TEACHER_NEWS' and (w.id is null or instr(m.content, w.title) = 0)" },
    { "a topic reply (which a user's comments list) is under a post that is there, an answer inside a reply of that post",
      "select 'reply ' || r.id || ' under post ' || r.postId from topics_replies r left join topics_posts p on p.id = r.postId "
      "left join topics_replies o on o.id = r.parentId where p.id is null or (r.parentId <> 0 and (o.id is null or o.postId <> r.postId))" },
    { "a favourite is a post or show that is there, or an article there under the title it shows",
      "select 'favourite ' || f.id || ' (' || f.type || ' ' || f.favouriteId || ')' from favourites f "
      "left join topics_posts p on f.type = 'TOPIC_POST' and p.id = f.favouriteId and p.deleted = 0 "
      "left join show_feed_shows s on f.type = 'CHILD_RECORD' and s.id = f.favouriteId "
      "left join web_news w on f.type = 'TEACHER_NEWS' and w.id = f.favouriteId "
      "where case f.type when 'TOPIC_POST' then p.id is null "
      "  when 'CHILD_RECORD' then s.id is null "
      "  when 'TEACHER_NEWS' then w.id is null or w.title <> f.title else 1 end" },
    { "a promotion's topic post is there",
      "select 'promotion ' || id || ' opens post ' || data from launch_promotions l where type = 'POST' "
      "and not exists (select 1 from topics_posts p where p.id = cast(l.data as integer) and p.deleted = 0)" },
    { "a circle's banner belongs to a circle that is there",
      "select 'banner of circle ' || circleId from topics_banners b where not exists (select 1 from topics_circles c where c.id = b.circleId)" },
};

#undef SPROUT_NAMED_BOOK

// What a link opens, as the application reads it.
struct LinkTarget {
    const char* table; // null: the link opens nothing of the seed's
    // Stays 0 when no id could be read from the link. It is looked up like any other id, so such a
    // link is reported as broken unless the table has a row 0.
    int64_t id { 0 };
};

// The topic page addresses and native-call links a text holds: what each
// opens.
std::vector<LinkTarget> linkTargetsIn(const std::string& text)
{
    // One text can open several things: each page form found adds one target, and the first native
    // call adds at most one more. An empty list means the text holds no link to check.
    std::vector<LinkTarget> targets;
    // How one page address is recognised: `marker` must occur in the text, `split` is the piece
    // getDataIdFromUrl is given to find the id by, and `table` is where that id must be a row.
    struct PageForm {
        std::string_view marker;
        std::string_view split;
        const char* table;
    };
    // The create page is looked up among the circles, like the group page: its id is that of a
    // circle, not of a post. Only the detail page names a post.
    for (const PageForm& form : { PageForm { "app/topic/post/group_", "group_", "topics_circles" },
             PageForm { "app/topic/post/create_", "create_", "topics_circles" },
             PageForm { "/app/topic/post/detail_", "detail_", "topics_posts" } }) {
        if (text.find(form.marker) == std::string::npos)
            continue;
        // A matching address without a readable id is still pushed, with id 0, so that a malformed
        // link fails the test instead of dropping out of it.
        auto id = getDataIdFromUrl(text, form.split);
        targets.push_back({ form.table, id ? webIdentifierFromText(*id) : 0 });
    }
    // The call is parsed from the prefix to the end of the text, and only the first prefix in the
    // text is followed.
    if (auto at = text.find(kNativeCallPrefix); at != std::string::npos) {
        // If the call cannot be parsed, the action is empty and the id 0. That reaches the last
        // branch below and gives a target without a table, which holds() refuses.
        auto call = nativeCallObject(text.substr(at));
        const std::string action = call ? call->value("action", "") : "";
        // The contains check comes first because operator[] does not report a missing key.
        const int64_t id = call && call->contains("content") ? webIdentifier((*call)["content"]) : 0;
        // The two payment actions add no target, since they name no row of the seed. Any other
        // action not listed gets a null table and so fails, which means a new kind of native link
        // must be given a branch here before the seed may use it.
        if (action == "topicpost")
            targets.push_back({ "topics_posts", id });
        else if (action == "topicgroup" || action == "topiccreate")
            targets.push_back({ "topics_circles", id });
        else if (action == "babyshow")
            targets.push_back({ "show_feed_shows", id });
        else if (action != "payment" && action != "payment_weixin")
            targets.push_back({ nullptr, id });
    }
    return targets;
}

// The school is seeded once and shared by the tests through the static members. They only read it,
// so they may run in any order.
class DemoSeedReferencesTest : public ::testing::Test {
protected:
    // A failed assertion here leaves this function early with `db` possibly still null, which is
    // why each test first asserts `db`.
    static void SetUpTestSuite()
    {
        folder = new std::filesystem::path(testScratchFolder() / "seed-references");
        // Clears what a run that never reached its teardown may have left, so the school is seeded
        // into an empty folder.
        std::filesystem::remove_all(*folder);
        std::filesystem::create_directories(*folder);
        std::string error;
        // Kept in a file: the school exactly as the demo seeds it, read here
        // after the demo has gone.
        auto demo = DemoBackend::start(DemoBackend::defaultFixture(), &error, *folder / "school.sqlite");
        ASSERT_TRUE(demo) << error;
        demo.reset();
        // Opened read-only so that no query can alter the seed, and so that a missing file is an
        // error; SQLite would not create an empty database in its place.
        ASSERT_EQ(sqlite3_open_v2((*folder / "school.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    }
    static void TearDownTestSuite()
    {
        // Closed before its folder is removed. Closing a null handle does nothing, so this also
        // works when the setup stopped before the open.
        sqlite3_close(db);
        db = nullptr;
        std::filesystem::remove_all(*folder);
        delete folder;
        folder = nullptr;
    }

    // Runs a query and answers the first column of its rows as text, in the query's order.
    static std::vector<std::string> lines(const char* sql)
    {
        std::vector<std::string> found;
        sqlite3_stmt* statement = nullptr;
        // A query that does not compile fails the test here; without this its empty answer would
        // look like a rule with no breach. The statement is then null, so the loop is skipped and
        // finalizing it does nothing.
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << "\n" << sql;
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            // In SQL a null joined with || makes the whole line null. It is kept as an empty
            // string, so the breach still counts as a line and the test still fails.
            const unsigned char* text = sqlite3_column_text(statement, 0);
            found.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        // An unfinalized statement would keep sqlite3_close from closing the database in the
        // teardown.
        sqlite3_finalize(statement);
        return found;
    }

    static bool holds(const LinkTarget& target)
    {
        if (!target.table)
            return false;
        // A table name cannot be bound as a parameter, so it is joined into the text; it comes
        // from the literals in linkTargetsIn. A deleted post keeps its row but counts as not
        // there, as in the queries above.
        const std::string sql = std::string("select 1 from ") + target.table + " where id = ?"
            + (std::string_view(target.table) == "topics_posts" ? " and deleted = 0" : "");
        return DemoStatement(db, sql.c_str(), { target.id }).step();
    }

    // Every text the seed holds that carries a link, with where it is.
    static std::vector<std::pair<std::string, std::string>> linksInData()
    {
        std::vector<std::pair<std::string, std::string>> links;
        // The tables are read from the schema, so a table added to the seed is searched without a
        // change here. SQLite's own tables are left out.
        for (const std::string& table : lines("select name from sqlite_master where type = 'table' and name not like 'sqlite_%'")) {
            sqlite3_stmt* rows = nullptr;
            if (sqlite3_prepare_v2(db, ("select * from \"" + table + "\"").c_str(), -1, &rows, nullptr) != SQLITE_OK)
                continue;
            while (sqlite3_step(rows) == SQLITE_ROW)
                for (int column = 0; column < sqlite3_column_count(rows); ++column) {
                    // The type is asked before the text is read, because sqlite3_column_text
                    // converts other values and would make text of numbers and blobs.
                    if (sqlite3_column_type(rows, column) != SQLITE_TEXT)
                        continue;
                    // Copied at once: SQLite's pointer is good only until the next step or
                    // finalize.
                    std::string text = reinterpret_cast<const char*>(sqlite3_column_text(rows, column));
                    // Only texts with a target are kept, so a payment link alone is not listed.
                    // The place is written as table.column for the failure message.
                    if (!linkTargetsIn(text).empty())
                        links.emplace_back(table + "." + sqlite3_column_name(rows, column), text);
                }
            sqlite3_finalize(rows);
        }
        return links;
    }

    // Every link of the web host's pages, with its page.
    static std::vector<std::pair<std::string, std::string>> linksInPages()
    {
        std::vector<std::pair<std::string, std::string>> links;
        // Group 1 is the address between the double quotes.
        const std::regex href("href=\"([^\"]*)\"");
        for (const auto& entry : std::filesystem::directory_iterator(DemoBackend::defaultFixture().parent_path() / "web")) {
            if (entry.path().extension() != ".html")
                continue;
            std::ifstream file(entry.path(), std::ios::binary);
            std::stringstream page;
            page << file.rdbuf();
            // Needs a name of its own: the regex iterators point into this string, and a temporary
            // would be gone while they still read it.
            const std::string html = page.str();
            // Unlike linksInData, this keeps every address, also those that open nothing of the
            // seed's.
            for (auto match = std::sregex_iterator(html.begin(), html.end(), href); match != std::sregex_iterator(); ++match)
                links.emplace_back(entry.path().filename().string(), (*match)[1].str());
        }
        return links;
    }

    // Set first in the setup and deleted last in the teardown, which dereferences it.
    static std::filesystem::path* folder;
    static sqlite3* db;
};

std::filesystem::path* DemoSeedReferencesTest::folder = nullptr;
sqlite3* DemoSeedReferencesTest::db = nullptr;

// Breaches are gathered for each kind and checked with EXPECT, so one run shows every broken
// reference of every kind.
TEST_F(DemoSeedReferencesTest, EveryKindOfReferenceNamesARowThatIsThereUnderItsName)
{
    ASSERT_TRUE(db);
    for (const ReferenceKind& kind : kReferenceKinds) {
        std::string broken;
        for (const std::string& line : lines(kind.broken))
            broken += "\n  " + line;
        EXPECT_TRUE(broken.empty()) << kind.what << ", but not:" << broken;
    }
}

TEST_F(DemoSeedReferencesTest, EveryLinkOfThePagesAndTheDataOpensAPostCircleOrShowThatIsThere)
{
    ASSERT_TRUE(db);
    auto links = linksInPages();
    // The page list holds all addresses, so those with a target are counted. If none were
    // recognised, the loop below would check nothing from the pages and still pass.
    size_t inPages = 0;
    for (const auto& link : links)
        inPages += linkTargetsIn(link.second).empty() ? 0 : 1;
    EXPECT_GT(inPages, 0U) << "the help page's links to a post and a circle are found";
    // Already filtered down to texts with a target, so being non-empty is enough here.
    auto data = linksInData();
    EXPECT_FALSE(data.empty()) << "the banners' and the advert's links are found";
    links.insert(links.end(), data.begin(), data.end());
    // A link without targets adds no check; one with several is checked for each of them.
    for (const auto& [where, link] : links)
        for (const LinkTarget& target : linkTargetsIn(link))
            EXPECT_TRUE(holds(target)) << where << ": " << link << " opens " << (target.table ? target.table : "nothing") << " "
                                       << target.id << ", which is not there";
}

}
}
