/*
 * Runs the show search screens against scripted server replies and checks the rows, labels and
 * requests that result. The helpers build the reply JSON, answer() queues it for a path, and
 * showInStack() puts a controller on screen. After a search or a page request the tests call
 * settle() before they look at the outcome. The highlighting test stands apart, as it calls
 * searchHighlighted() directly and needs no screen or reply.
 */
#include "show_feed_test_support.h"

#include "app/features/show_feed/baby_show_search_controller.h"

#include "platform/ui/refresh_control.h"

namespace sprout {
namespace {

using nlohmann::json;

const platform::UIColor kAccent = platform::UIColor::rgb(248, 102, 66);

json hit(int64_t id, const std::string& name)
{
    return { { "id", id }, { "name", name }, { "picture", "" } };
}

// Only userSearch carries hits and the other four lists stay empty, so rows can be expected in
// section 0 alone.
json combined(json users)
{
    return { { "userSearch", std::move(users) }, { "childSearch", json::array() }, { "mineSearch", json::array() }, { "otherSearch", json::array() },
        { "postSearch", json::array() } };
}

class ShowSearchTest : public ShowFeedScreenTest { };

TEST_F(ShowSearchTest, OnlyTheFirstOccurrenceOfTheExactKeyIsHighlighted)
{
    struct Case {
        std::string text;
        std::string key;
        std::optional<size_t> at; // UTF-16 position of the coloured run
    };
    // "小明和小红" holds the key at 0 and again at 3, and only 0 may be coloured. "tom" must not match
    // "Tom", since case counts, and an empty key colours nothing.
    for (const auto& c : std::vector<Case> { { "小明和小红", "小", 0 }, { "王小明", "小明", 1 }, { "Tom", "tom", std::nullopt }, { "Tom", "", std::nullopt } }) {
        auto attributed = searchHighlighted(c.text, c.key, kAccent);
        // Collecting each coloured index lets the size check catch a second run or one that is too
        // long: "小明" in "王小明" must give exactly 1 and 2.
        std::vector<size_t> coloured;
        for (size_t i = 0; i < attributed.length(); ++i)
            if (attributed.attributesAtIndex(i).foregroundColor == kAccent)
                coloured.push_back(i);
        if (c.at) {
            ASSERT_FALSE(coloured.empty()) << c.text;
            EXPECT_EQ(coloured.front(), *c.at) << c.text;
        }
        EXPECT_EQ(coloured.size(), c.at ? platform::utf16Length(c.key) : 0u) << c.text;
    }
}

TEST_F(ShowSearchTest, SectionsWithHitsEndInAMoreRowAndOnlyTheLatestReplyCounts)
{
    answer("POST", "/rest/search/lumoshow",
        { ScriptedReply::json(combined(json::array({ hit(1, "张伟"), hit(2, "张三") }))), ScriptedReply::json(combined(json::array())) });
    auto search = std::make_shared<BabyShowSearchController>();
    showInStack(search);
    EXPECT_EQ(search->noSearchResultLabel()->text(), BabyShowSearchController::kHint);

    search->searchBabyShow("张");
    settle();
    // The key travels as the bare request body, not wrapped in JSON.
    EXPECT_EQ(requestsTo("POST", "/rest/search/lumoshow").back().body, "张");
    // Two hits plus the closing "more" row make 3, while a section without hits gets no such row
    // and stays at 0.
    EXPECT_EQ(search->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(search->tableView()->numberOfRowsInSection(1), 0);
    EXPECT_FALSE(search->noSearchResultLabel()->superview());

    // Two searches in flight: the first reply (hits) arrives after the
    // second was sent, and is dropped; the second (none) is shown.
    answer("POST", "/rest/search/lumoshow",
        { ScriptedReply::json(combined(json::array({ hit(1, "张伟") }))), ScriptedReply::json(combined(json::array())) });
    // No settle() between these two calls: it would deliver the first reply before the second
    // search starts, and the replies would no longer overlap.
    search->searchBabyShow("张");
    search->searchBabyShow("恐龙");
    settle();
    EXPECT_TRUE(search->isDataSourceNUll());
    EXPECT_EQ(search->noSearchResultLabel()->text(), BabyShowSearchController::kNoResult);
    EXPECT_TRUE(search->noSearchResultLabel()->superview());
}

TEST_F(ShowSearchTest, AnEmptyFieldSearchesNothing)
{
    auto search = std::make_shared<BabyShowSearchController>();
    showInStack(search);
    search->searchBarSearchButtonClicked(*search->searchBar());
    settle();
    EXPECT_TRUE(requestsTo("POST", "/rest/search/lumoshow").empty());
}

TEST_F(ShowSearchTest, MorePagesByOffsetAndAnEmptyFirstPageSaysNothingWasFound)
{
    answer("POST", "/rest/search/user", { ScriptedReply::json(json::array({ hit(1, "张伟"), hit(2, "张三") })), ScriptedReply::json(json::array()) });
    auto more = std::make_shared<BabyShowSearchMoreController>();
    // The section decides which path is searched: 0 uses user, 1 child and 3 childrecord. Section
    // and key must be set before the screen is shown, because showing it already loads the first
    // page.
    more->setSection(0);
    more->setSearchKey("张");
    showInStack(more);
    EXPECT_EQ(more->currentType(), 10);
    EXPECT_EQ(more->hitCount(), 2u);
    more->footerRefresh();
    settle();
    auto sent = requestsTo("POST", "/rest/search/user");
    ASSERT_EQ(sent.size(), 2u);
    // The offset is the number of hits already loaded, so it is 0 for the first page and 2 after
    // two hits. The empty second page then ends the paging.
    EXPECT_EQ(sent[0].queryValue("offset"), "0");
    EXPECT_EQ(sent[1].queryValue("offset"), "2");
    EXPECT_EQ(more->tableView()->refreshFooter()->state(), platform::RefreshState::NoMoreData);

    answer("POST", "/rest/search/child", { ScriptedReply::json(json::array()) });
    auto none = std::make_shared<BabyShowSearchMoreController>();
    none->setSection(1);
    none->setSearchKey("恐龙");
    showInStack(none);
    ASSERT_TRUE(none->tableView()->tableFooterView());
    std::string shown;
    // Gathers the text of the whole footer tree, so the check doesn't depend on which subview
    // holds the message. It is a std::function because the lambda has to call itself.
    std::function<void(const platform::UIView&)> collect = [&](const platform::UIView& view) {
        shown += view.displayedText();
        for (const auto& child : view.subviews())
            collect(*child);
    };
    collect(*none->tableView()->tableFooterView());
    EXPECT_NE(shown.find("抱歉，未找到相关结果~"), std::string::npos);
}

TEST_F(ShowSearchTest, AFailedSearchAfterEmptyingShowsNoStaleRowsAndEndsTheFooter)
{
    answer("POST", "/rest/search/childrecord", { ScriptedReply::json(json::array({ json { { "id", 5 }, { "content", "画画" }, { "picture", "" }, { "create_time", 0 } } })),
                                                ScriptedReply::error(500, 500, "忙") });
    auto more = std::make_shared<BabyShowSearchMoreController>();
    more->setSection(3);
    more->setSearchKey("画");
    showInStack(more);
    // Without a row on screen first, the later count of 0 would prove nothing.
    ASSERT_EQ(more->tableView()->numberOfRowsInSection(0), 1);
    more->searchBar()->searchField()->setText("画画");
    more->searchBarSearchButtonClicked(*more->searchBar());
    settle();
    // The old row must go even though the new search failed, as it belongs to the previous key.
    EXPECT_EQ(more->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_NE(more->tableView()->refreshFooter()->state(), platform::RefreshState::Refreshing);
}

}
}
