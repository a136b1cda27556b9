/*
 * Drives a search bar and its results table as a user would, by typing, tapping rows and choosing
 * scopes, and checks the bar's own layout. Typed text reaches NameSearch as the search delegate,
 * which rebuilds its list of hits; the results table then asks the same object, as data source,
 * for rows made from those hits, and reports taps back to it. showSearch wires these together and
 * puts the screen in a key window, which the driver calls need. The search tests end by resetting
 * the shared application, so that their windows do not reach the next test.
 */
#include "platform/ui/search_display_controller.h"

#include "platform/ui/application.h"
#include "platform/ui/driver.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_controller.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

// The names that contain the search text, one row each.
class NameSearch : public UITableViewDataSource, public UITableViewDelegate, public UISearchDisplayDelegate {
public:
    std::vector<std::string> names { "小明", "小红", "大卫" };
    std::vector<std::string> hits;
    std::vector<std::string> picked;
    std::vector<std::string> events;
    std::weak_ptr<UISearchBar> bar;

    int64_t tableViewNumberOfRowsInSection(UITableView&, int64_t) override { return static_cast<int64_t>(hits.size()); }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override
    {
        auto cell = std::make_shared<UITableViewCell>();
        // Rows index straight into hits without a bounds check, so the row count and the cells
        // must come from the same list, and the table has to reload whenever that list changes.
        cell->textLabel()->setText(hits[static_cast<size_t>(indexPath.row)]);
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override
    {
        picked.push_back(hits[static_cast<size_t>(indexPath.row)]);
    }
    bool searchDisplayControllerShouldReloadTableForSearchString(UISearchDisplayController&, const std::string& text) override
    {
        // The hits are built afresh for each text, so nothing from an earlier search remains. The
        // match is a plain substring search over UTF-8 bytes: "小" finds "小明" and "小红", "卫" finds
        // "大卫".
        hits.clear();
        for (const auto& name : names)
            if (name.find(text) != std::string::npos)
                hits.push_back(name);
        // True asks for a reload, without which the table would go on with the row count of the
        // previous hits.
        return true;
    }
    void searchDisplayControllerDidBeginSearch(UISearchDisplayController&) override { events.push_back("begin"); }
    void searchDisplayControllerDidEndSearch(UISearchDisplayController&) override { events.push_back("end"); }
    void searchDisplayControllerDidShowSearchResultsTableView(UISearchDisplayController&, UITableView&) override { events.push_back("show"); }
    void searchDisplayControllerDidHideSearchResultsTableView(UISearchDisplayController&, UITableView&) override { events.push_back("hide"); }
    bool searchDisplayControllerShouldReloadTableForSearchScope(UISearchDisplayController&, int64_t scope) override
    {
        events.push_back("scope " + std::to_string(scope));
        // The hits do not depend on the scope, so there is nothing to reload; the event alone
        // shows that the call came.
        return false;
    }
};

// A search by the bar "搜索" (placed by `place`) over the screen, its
// results from the names, the screen shown in a key window.
struct SearchedScreen {
    // The tests unpack this struct with structured bindings, which go by position: bar, search,
    // names, window. A changed order here must be followed there. Holding the shared pointers also
    // keeps the objects alive until the test ends.
    std::shared_ptr<UISearchBar> bar;
    std::shared_ptr<UISearchDisplayController> search;
    std::shared_ptr<NameSearch> names;
    std::shared_ptr<UIWindow> window;
};

// The callback decides where the bar sits, as a plain subview or as a table's header. It runs
// before this function returns, so lambdas may capture the caller's locals by reference.
SearchedScreen showSearch(const std::shared_ptr<UIViewController>& screen, const std::function<void(const std::shared_ptr<UISearchBar>&)>& place)
{
    SearchedScreen shown;
    shown.bar = std::make_shared<UISearchBar>(CGRect(0, 0, 320, 44));
    // The tests hand this same text to typeInto to say which field to type in.
    shown.bar->setPlaceholder("搜索");
    // The bar is put in its place before the controller is made and before the window shows the
    // screen.
    place(shown.bar);
    shown.search = UISearchDisplayController::make(shown.bar, screen);
    shown.names = std::make_shared<NameSearch>();
    shown.search->setDelegate(shown.names);
    shown.search->setSearchResultsDataSource(shown.names);
    shown.search->setSearchResultsDelegate(shown.names);
    shown.window = std::make_shared<UIWindow>();
    shown.window->setRootViewController(screen);
    shown.window->makeKeyAndVisible();
    return shown;
}

}

TEST(SearchDisplayController, ResultsFollowTheTextAndGoWhenCancelled)
{
    auto screen = std::make_shared<UIViewController>();
    auto [bar, search, names, window] = showSearch(screen, [&](const std::shared_ptr<UISearchBar>& made) { screen->view()->addSubview(made); });

    EXPECT_TRUE(typeInto("搜索", "小"));
    EXPECT_TRUE(search->isActive());
    ASSERT_TRUE(search->isShowingResults());
    // The bar takes the top 44 of the 568 points, which leaves the results 524.
    EXPECT_EQ(search->searchResultsTableView()->frame(), CGRect(0, 44, 320, 568 - 44));
    EXPECT_EQ(search->searchResultsTableView()->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(tapRowWithText("小红"));
    EXPECT_EQ(names->picked, std::vector<std::string> { "小红" });

    // The new text replaces the old one: "卫" matches one name, whereas "小卫" would match none.
    EXPECT_TRUE(typeInto("搜索", "卫"));
    EXPECT_EQ(search->searchResultsTableView()->numberOfRowsInSection(0), 1);
    EXPECT_FALSE(search->tapScopeButton(0)) << "no scopes";
    search->setScopeButtonTitles({ "全部", "老师" });
    // Index 1 is the second title, "老师"; the delegate logs it as "scope 1".
    EXPECT_TRUE(search->tapScopeButton(1));
    EXPECT_EQ(search->selectedScopeButtonIndex(), 1);

    search->setActive(false);
    EXPECT_FALSE(search->isShowingResults());
    EXPECT_EQ(bar->text(), "");
    // The second text adds no further "begin" or "show", since the search was already running, and
    // the refused scope tap left no event. On cancelling, the table is hidden before the search
    // ends.
    EXPECT_EQ(names->events, (std::vector<std::string> { "begin", "show", "scope 1", "hide", "end" }));
    UIApplication::sharedApplication().reset();
}

// A list of many names headed by the search bar, scrolled a little: the
// results cover what shows of it below the bar, on a ground of their own,
// in front of the list's rows and headers.
TEST(SearchDisplayController, ResultsCoverWhatShowsOfTheListBelowTheBarOnAGroundOfTheirOwn)
{
    class Names : public UITableViewController {
    public:
        // Forty rows make the list taller than the screen, so that it can be scrolled.
        int64_t tableViewNumberOfRowsInSection(UITableView&, int64_t) override { return 40; }
        std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override
        {
            auto cell = std::make_shared<UITableViewCell>();
            cell->textLabel()->setText("名字" + std::to_string(indexPath.row));
            return cell;
        }
        // The title gives the list a section header, so the check of what lies in front covers
        // headers as well as rows.
        std::optional<std::string> tableViewTitleForHeaderInSection(UITableView&, int64_t) override { return "全部"; }
    };
    auto screen = std::make_shared<Names>();
    auto list = screen->tableView();
    // As the table's header the bar scrolls with the list, so its foot is not at a fixed height.
    auto [bar, search, names, window] = showSearch(screen, [&](const std::shared_ptr<UISearchBar>& made) { list->setTableHeaderView(made); });
    window->layoutIfNeeded();
    list->setContentOffset({ 0, 20 });
    window->layoutIfNeeded();

    ASSERT_TRUE(typeInto("搜索", "小"));
    ASSERT_TRUE(search->isShowingResults());
    const auto& results = search->searchResultsTableView();
    // With the list back at its start the frame check below would pass without proving anything
    // about a scrolled bar.
    ASSERT_GT(list->contentOffset().y, 0);
    // Measured from the bar rather than assumed: a bar moved up by the full 20 has its foot at 44
    // − 20 = 24, leaving the results 544 high.
    const double barFoot = bar->frameInWindow().maxY();
    EXPECT_EQ(results->frameInWindow(), CGRect(0, barFoot, 320, 568 - barFoot)) << "from the bar's foot as it shows, down to the list's";
    EXPECT_EQ(results->backgroundColor(), std::optional(UIColor::whiteColor()));
    // Later subviews are drawn over earlier ones, so the last is in front.
    EXPECT_EQ(list->subviews().back(), results) << "in front of the rows and headers of the list";
    UIApplication::sharedApplication().reset();
}

TEST(SearchBar, SizedToFitItTakesTheBarHeightAndKeepsItsFieldInside)
{
    struct Case {
        CGRect made;
        CGRect fitted;
    };
    // Fitting changes the height alone: a bar at (10, 20) of 300 by 64 keeps its origin and width
    // and becomes 44 high, and an empty frame stays 0 wide.
    const Case cases[] = {
        { CGRect(), CGRect(0, 0, 0, 44) },
        { CGRect(0, 0, 320, 0), CGRect(0, 0, 320, 44) },
        { CGRect(10, 20, 300, 64), CGRect(10, 20, 300, 44) },
    };
    for (const auto& c : cases) {
        auto bar = std::make_shared<UISearchBar>(c.made);
        bar->sizeToFit();
        EXPECT_EQ(bar->frame(), c.fitted);
        // A table header takes it across its width.
        bar->setFrame(CGRect(0, 0, 375, bar->frame().height()));
        // A margin of 8 on each side leaves a field 359 wide and 28 high, and the field has
        // followed the bar's new width.
        EXPECT_EQ(bar->searchField()->frame(), CGRect(8, 8, 375 - 16, 44 - 16));
    }
}

TEST(SearchBar, ItsFieldKeepsTheSystemHeightCentredInABarOfAnyHeight)
{
    // The navigation bar's search bars are made 64 high, or set 28 high: the
    // field must stay a field's height, neither stretched nor squashed.
    struct Case {
        double barHeight;
        CGRect field;
    };
    // The field's top is half of what the bar has beyond 28: (64 − 28) / 2 = 18 and (44 − 28) / 2
    // = 8. A bar of 20 is lower than the field, so the top stays at 0 and the field shrinks to 20.
    // The width is 320 − 16 = 304 throughout.
    const Case cases[] = {
        { 64, CGRect(8, 18, 304, 28) },
        { 44, CGRect(8, 8, 304, 28) },
        { 28, CGRect(8, 0, 304, 28) },
        { 20, CGRect(8, 0, 304, 20) },
    };
    for (const auto& c : cases) {
        auto bar = std::make_shared<UISearchBar>(CGRect(0, 0, 320, c.barHeight));
        EXPECT_EQ(bar->searchField()->frame(), c.field) << c.barHeight;
    }
}
