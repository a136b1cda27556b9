/*
 * Checks the topic search screen and the longer list behind its "more" rows, using scripted
 * replies for the three search paths. A test scripts the reply, opens the screen on a navigation
 * stack, starts a search or taps a row, and settles before it looks at the sections, the hint line
 * or the screen now on top. Screens from other areas are replaced by plain ones that keep their
 * arguments, so a test can see which post or user was opened. Request bodies and query values are
 * compared as well, because keyword and offset show only there.
 */
#include "show_feed_test_support.h"

#include "app/features/show_feed/topic_search_controller.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/refresh_control.h"

namespace sprout {
namespace {

using nlohmann::json;

const std::string kDiscover = "/rest/search/discover";
const std::string kTopic = "/rest/search/topic";
const std::string kUser = "/rest/search/user";

json post(int64_t id, const std::string& title)
{
    return { { "id", id }, { "title", title }, { "content", "内容" + title }, { "createTime", 0 }, { "picture", "" } };
}

json user(int64_t id, const std::string& name)
{
    return { { "id", id }, { "name", name }, { "picture", "" } };
}

// Every text a view and the views inside it show.
std::string allText(const platform::UIView& view)
{
    // A view's own text comes before that of its subviews, with nothing in between. A header with
    // one label can be compared exactly, while a row with several texts has to be searched for the
    // part wanted.
    std::string shown = view.displayedText();
    for (const auto& child : view.subviews())
        shown += allText(*child);
    return shown;
}

// Both lists are part of the reply even when empty. An empty array is how a test says that a group
// has no hits.
json found(json posts, json users)
{
    return { { "postSearch", std::move(posts) }, { "userSearch", std::move(users) } };
}

// Stand-ins for the screens other areas register, so a test sees what opened.
class OpenedScreen : public platform::UIViewController {
public:
    // The parameter has the same name as the member, so the one inside the parentheses is the
    // parameter. Parentheses matter here too: braces could wrap the JSON value in an array of one
    // element, and lookups by key would then fail.
    explicit OpenedScreen(std::string name, nlohmann::json arguments)
        : m_name(std::move(name))
        , arguments(std::move(arguments))
    {
    }
    std::string className() const override { return m_name; }
    std::string m_name;
    nlohmann::json arguments;
};

class TopicSearchTest : public ShowFeedScreenTest {
protected:
    void SetUp() override
    {
        ShowFeedScreenTest::SetUp();
        // The registry is shared by the whole process while SetUp runs for each test, so a static
        // local limits the registration to the first run. The lambda copies the name pointer,
        // which stays valid because it points to a string literal.
        static const bool registered = [] {
            for (const char* name : { "TopicPostViewController", "ProfileCardHomeViewController" })
                ScreenRegistry::shared().registerScreen(name, [name](const nlohmann::json& arguments) {
                    return std::static_pointer_cast<platform::UIViewController>(std::make_shared<OpenedScreen>(name, arguments));
                });
            return true;
        }();
        (void)registered;
    }

    std::shared_ptr<TopicSearchController> openSearch()
    {
        auto screen = std::dynamic_pointer_cast<TopicSearchController>(ScreenRegistry::shared().instantiate("TopicSearchController"));
        EXPECT_TRUE(screen);
        showInStack(screen);
        return screen;
    }

    std::string topClass() const { return navigation->topViewController()->className(); }

    // Takes the section first, whereas the index path is built from the row first, so the two are
    // swapped in the call.
    void tap(TopicSearchController& screen, int64_t section, int64_t row)
    {
        screen.tableViewDidSelectRowAtIndexPath(*screen.tableView(), platform::NSIndexPath::indexPathForRow(row, section));
        settle();
    }
};

TEST_F(TopicSearchTest, SectionsListPostsBeforeUsersEachEndingInAMoreRow)
{
    struct Case {
        json reply;
        std::vector<std::string> titles;
        std::vector<int64_t> rows;
    };
    // The row counts include the closing "more" row: two posts make three rows, one user makes
    // two. A group without hits gets no section at all, so in the second case the users are
    // section 0.
    const std::vector<Case> cases {
        { found(json::array({ post(1, "青菜"), post(2, "午睡") }), json::array({ user(7, "张伟") })), { "话题", "用户" }, { 3, 2 } },
        { found(json::array(), json::array({ user(7, "张伟") })), { "用户" }, { 2 } },
        { found(json::array({ post(1, "青菜") }), json::array()), { "话题" }, { 2 } },
    };
    for (const auto& c : cases) {
        answer("POST", kDiscover, { ScriptedReply::json(c.reply) });
        auto search = openSearch();
        ASSERT_TRUE(search->shownHint());
        EXPECT_EQ(search->shownHint()->text(), TopicSearchController::kHint);
        search->search("张");
        settle();
        auto table = search->tableView();
        ASSERT_EQ(table->numberOfSections(), static_cast<int64_t>(c.titles.size()));
        for (size_t s = 0; s < c.titles.size(); ++s) {
            EXPECT_EQ(table->numberOfRowsInSection(static_cast<int64_t>(s)), c.rows[s]);
            auto header = search->tableViewViewForHeaderInSection(*table, static_cast<int64_t>(s));
            EXPECT_EQ(allText(*header), c.titles[s]);
            // The "more" row is the last one of its section, hence the count less one.
            auto more = table->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(c.rows[s] - 1, static_cast<int64_t>(s)));
            ASSERT_TRUE(more);
            EXPECT_NE(allText(*more).find(c.titles[s] == "话题" ? "查看更多话题" : "查看更多用户"), std::string::npos);
        }
        EXPECT_FALSE(search->shownHint());
        // The keyword travels as the plain body and not as JSON. Requests pile up over the cases,
        // so the latest one is the one to look at.
        EXPECT_EQ(requestsTo("POST", kDiscover).back().body, "张");
        EXPECT_EQ(requestsTo("POST", kDiscover).back().queryValue("groupId"), "0");
    }
}

TEST_F(TopicSearchTest, HintLineNoResultAnEmptyFieldAndOnlyTheLatestReply)
{
    // The first reply has a post and the second has none. If the older reply were used, a row
    // would show up where the checks below expect an empty list.
    answer("POST", kDiscover, { ScriptedReply::json(found(json::array({ post(1, "青菜") }), json::array())),
                                   ScriptedReply::json(found(json::array(), json::array())) });
    auto search = openSearch();
    // An empty field searches nothing.
    search->searchBarSearchButtonClicked(*search->searchBar());
    settle();
    EXPECT_TRUE(requestsTo("POST", kDiscover).empty());
    // Two searches in flight: the reply to the first is dropped.
    search->search("青菜");
    search->search("恐龙");
    settle();
    EXPECT_TRUE(search->postSearchArr().empty());
    EXPECT_EQ(search->tableView()->numberOfSections(), 0);
    ASSERT_TRUE(search->shownHint());
    EXPECT_EQ(search->shownHint()->text(), TopicSearchController::kNoResult);
    // Emptying the field brings back the opening hint in place of the line for no result, without
    // a new search.
    search->searchBarTextDidChange(*search->searchBar(), "");
    EXPECT_EQ(search->shownHint()->text(), TopicSearchController::kHint);
}

TEST_F(TopicSearchTest, AFailedSearchLeavesNoRowsOfTheOldListAndTheHintAlone)
{
    answer("POST", kDiscover, { ScriptedReply::json(found(json::array({ post(1, "青菜") }), json::array())), ScriptedReply::error(500, 500, "忙") });
    auto search = openSearch();
    search->search("青菜");
    settle();
    ASSERT_EQ(search->tableView()->numberOfSections(), 1);
    // A failed search has no result to speak of, so the old row must go, yet neither the opening
    // hint nor the line for no result may appear. The first search has to succeed, or there would
    // be no old row to lose.
    search->search("青");
    settle();
    EXPECT_EQ(search->tableView()->numberOfSections(), 0);
    EXPECT_FALSE(search->shownHint());
}

TEST_F(TopicSearchTest, AGuestOpensPostsButIsSentToSignInForUsers)
{
    answer("POST", kDiscover, { ScriptedReply::json(found(json::array({ post(11, "青菜") }), json::array({ user(7, "张伟") }))) });
    // The "more" screen asks for its first page as soon as it is shown, so this path needs a reply
    // even though the test only looks at which screen opened.
    answer("POST", kTopic, { ScriptedReply::json(json::array()) });
    auto search = openSearch();
    search->search("张");
    settle();
    tap(*search, 0, 0);
    ASSERT_EQ(topClass(), "TopicPostViewController");
    EXPECT_EQ(std::dynamic_pointer_cast<OpenedScreen>(navigation->topViewController())->arguments["postId"], 11);
    navigation->popToRootViewControllerAnimated(false);
    settle();
    tap(*search, 0, 1);
    EXPECT_EQ(topClass(), "TopicSearchMoreController");
    navigation->popToRootViewControllerAnimated(false);
    settle();
    // Users and their "more" row need an account.
    tap(*search, 1, 0);
    tap(*search, 1, 1);
    EXPECT_FALSE(topClass() == "ProfileCardHomeViewController" || topClass() == "TopicSearchMoreController");
    EXPECT_TRUE(requestsTo("POST", kUser).empty());

    // The search screen and its results are still the ones loaded as a guest. The tap must
    // therefore look at the account when it happens, not when the list was filled.
    signInAs(Who::Parent);
    navigation->popToRootViewControllerAnimated(false);
    settle();
    tap(*search, 1, 0);
    ASSERT_EQ(topClass(), "ProfileCardHomeViewController");
    EXPECT_EQ(std::dynamic_pointer_cast<OpenedScreen>(navigation->topViewController())->arguments["userId"], 7);
}

TEST_F(TopicSearchTest, MorePagesByOffsetWithTheStoredKeywordAndSaysWhenTheFirstPageIsEmpty)
{
    answer("POST", kTopic, { ScriptedReply::json(json::array({ post(1, "青菜"), post(2, "青豆") })), ScriptedReply::json(json::array()) });
    auto more = std::make_shared<TopicSearchMoreController>();
    // Type and keyword have to be set before the screen is shown, because showing it sends the
    // first request with them.
    more->type = TopicSearchMoreController::kPosts;
    more->oldKeyword = "青";
    showInStack(more);
    EXPECT_EQ(more->dataSource().size(), 2u);
    EXPECT_EQ(more->searchBar()->searchField()->placeholder(), "搜索话题");
    // Text typed without searching does not change what the next page asks.
    more->searchBar()->searchField()->setText("豆");
    // The offset is the number of rows already loaded, so two posts lead to offset 2. The body
    // still holds "青", the keyword last searched for, and not the "豆" in the field.
    more->footerRefresh();
    settle();
    auto sent = requestsTo("POST", kTopic);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].queryValue("offset"), "0");
    EXPECT_EQ(sent[1].queryValue("offset"), "2");
    EXPECT_EQ(sent[1].body, "青");
    EXPECT_EQ(more->tableView()->refreshFooter()->state(), platform::RefreshState::NoMoreData);
    // A later empty page only ends the list.
    EXPECT_FALSE(more->tableView()->tableFooterView());

    // Here the very first page is empty, which puts the no-data view under the table. Above, the
    // empty page came after two rows and left that place free.
    answer("POST", kUser, { ScriptedReply::json(json::array()) });
    auto none = std::make_shared<TopicSearchMoreController>();
    none->type = TopicSearchMoreController::kUsers;
    none->oldKeyword = "恐龙";
    showInStack(none);
    EXPECT_EQ(none->searchBar()->searchField()->placeholder(), "搜索用户");
    ASSERT_TRUE(none->tableView()->tableFooterView());
    EXPECT_NE(allText(*none->tableView()->tableFooterView()).find(TopicSearchMoreController::kNoData), std::string::npos);
    // An empty field only hides the keyboard.
    none->searchBar()->searchField()->setText("");
    none->searchBarSearchButtonClicked(*none->searchBar());
    settle();
    // The one request is the page loaded on opening, so the search button added none.
    EXPECT_EQ(requestsTo("POST", kUser).size(), 1u);
}

TEST_F(TopicSearchTest, CellHeightsByKind)
{
    // A hit carries either a post or a user, and the pointer that is set decides the height. With
    // neither set the row takes no space.
    TopicSearchHit postHit { std::make_shared<SabrelTopicPostSearchDTO>(), nullptr };
    TopicSearchHit userHit { nullptr, std::make_shared<SabrelLuMoShowUserSearchDTO>() };
    EXPECT_EQ(TopicSearchCell::heightCellWithModel(postHit), 85);
    EXPECT_EQ(TopicSearchCell::heightCellWithModel(userHit), 65);
    EXPECT_EQ(TopicSearchCell::heightCellWithModel({}), 0);
}

}
}
