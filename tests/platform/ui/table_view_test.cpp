/*
 * Drives a table view through its data source, its delegate and simulated touches, then reads back
 * offsets, rectangles, cells, dumps and recorded events. Most tests change the source's data first
 * and tell the table second, since the table counts the source's rows to judge an update. Two
 * sources serve them: one with settable heights, titles and rules, and one whose heights follow
 * from the row names, so that a second table loaded from the same data gives the expected
 * geometry. The driver calls, such as tapRow and scrollToEnd, take no table and act on what the
 * current window shows.
 */
#include "platform/ui/table_view.h"

#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/driver.h"
#include "platform/ui/drawing.h"
#include "platform/ui/dump.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/static_table_data_source.h"
#include "platform/ui/table_view_controller.h"
#include "platform/ui/view_snapshot.h"
#include "platform/ui/window.h"

#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

// A list of sections of rows named "s.r"; heights, header titles and the
// selection rules are set per test. Counts the cells it makes and what the
// delegate hears.
class ListSource : public UITableViewDataSource, public UITableViewDelegate {
public:
    // Indexed by section, then row. The default is one section without rows, not a table without
    // sections.
    std::vector<std::vector<std::string>> rows { {} };
    // Left empty, each row takes the table's own rowHeight.
    std::function<double(const NSIndexPath&)> height;
    // A section missing here answers with the automatic dimension, so its title and the table's
    // style settle the height.
    std::map<int64_t, double> headerHeights;
    std::map<int64_t, std::string> headerTitles;
    // Rows whose selection is turned down; a tap on them still lands.
    std::set<NSIndexPath> refused;
    bool editable { false };
    // Goes up only when no cell could be reused, so it measures reuse, not how many rows were
    // shown.
    int cellsMade { 0 };
    int heightsAsked { 0 };
    // Selections and deselections in the order heard, as "select 0.1"; the touch tests add their
    // own lines to the same list, so the order between the two can be checked.
    std::vector<std::string> events;

    // One section per count: { 2, 1 } gives "0.0", "0.1" and "1.0". The names are fixed here, so
    // after a deletion or insertion a text still tells which original row it is, not where it now
    // stands.
    static std::shared_ptr<ListSource> withRows(std::vector<int> counts)
    {
        auto source = std::make_shared<ListSource>();
        source->rows.clear();
        for (size_t s = 0; s < counts.size(); ++s) {
            source->rows.emplace_back();
            for (int r = 0; r < counts[s]; ++r)
                source->rows.back().push_back(std::to_string(s) + "." + std::to_string(r));
        }
        return source;
    }

    int64_t numberOfSectionsInTableView(UITableView&) override { return static_cast<int64_t>(rows.size()); }
    int64_t tableViewNumberOfRowsInSection(UITableView&, int64_t section) override
    {
        return static_cast<int64_t>(rows[static_cast<size_t>(section)].size());
    }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override
    {
        // Null until a cell made with the same identifier is free again, so the string here and
        // the one given to the constructor must match.
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, "row");
            ++cellsMade;
        }
        // Set for a reused cell too, which otherwise would still show the text of its former row.
        cell->textLabel()->setText(rows[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)]);
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(UITableView&, int64_t section) override
    {
        auto it = headerTitles.find(section);
        return it == headerTitles.end() ? std::nullopt : std::optional(it->second);
    }
    bool tableViewCanEditRowAtIndexPath(UITableView&, const NSIndexPath&) override { return editable; }
    void tableViewCommitEditingStyle(UITableView& table, UITableViewCellEditingStyle, const NSIndexPath& indexPath) override
    {
        // The row leaves the data before the table is told, so that the count the table then asks
        // for agrees with the one deletion.
        auto& section = rows[static_cast<size_t>(indexPath.section)];
        section.erase(section.begin() + indexPath.row);
        table.deleteRowsAtIndexPaths({ indexPath }, UITableViewRowAnimation::Automatic);
    }
    std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return "删除"; }
    // Three titles however many sections there are, so a table on this source has an index even
    // when a test is about something else.
    std::vector<std::string> sectionIndexTitlesForTableView(UITableView&) override { return { "A", "B", "C" }; }

    double tableViewHeightForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override
    {
        // Counted before the choice below, so questions answered with the table's default height
        // count as well.
        ++heightsAsked;
        return height ? height(indexPath) : table.rowHeight();
    }
    double tableViewHeightForHeaderInSection(UITableView&, int64_t section) override
    {
        auto it = headerHeights.find(section);
        return it == headerHeights.end() ? UITableViewAutomaticDimension : it->second;
    }
    std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override
    {
        // An empty answer refuses the selection; returning the path itself lets it go ahead.
        if (refused.contains(indexPath))
            return std::nullopt;
        return indexPath;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override { events.push_back("select " + indexPath.describe()); }
    void tableViewDidDeselectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override { events.push_back("deselect " + indexPath.describe()); }
    // Less endedDisplay, this gives the number of cells on screen at that moment.
    void tableViewWillDisplayCell(UITableView&, UITableViewCell&, const NSIndexPath&) override { ++displayed; }
    void scrollViewDidScroll(UIScrollView&) override { ++scrolled; }
    // One for each scroll the delegate hears of, which the fling tests use as their measure of
    // frames of motion.
    int scrolled { 0 };
    void tableViewDidEndDisplayingCell(UITableView&, UITableViewCell&, const NSIndexPath&) override { ++endedDisplay; }
    int displayed { 0 };
    int endedDisplay { 0 };
};

// A row that notes each touch beginning in it (and whether it began inside
// the row), with a button of its own.
class TouchedCell : public UITableViewCell {
public:
    // Must be set before the cell is touched: calling an empty std::function throws.
    std::function<void(const std::string&)> note;
    // Spans x 250 to 310 and y 5 to 35, inside a row 320 wide and 44 tall and clear of the row's
    // middle.
    std::shared_ptr<UIButton> button = std::make_shared<UIButton>(CGRect(250, 5, 60, 30));

    TouchedCell()
        : UITableViewCell(UITableViewCellStyle::Default, "touched")
    {
        // Holds the bare this, as the cell owns the button; a shared pointer to the cell kept in
        // the button's block would keep both alive.
        button->addTarget([this](UIControl&) { note("button " + textLabel()->text()); }, UIControlEventTouchUpInside);
        contentView()->addSubview(button);
    }
    void touchesBegan(const std::vector<UITouch>& touches) override
    {
        // The location is compared with the cell's own bounds, so it has to arrive in the cell's
        // coordinates. A call without touches is noted as outside.
        const bool inside = !touches.empty() && bounds().contains(touches.front().location);
        note("touch " + textLabel()->text() + (inside ? "" : " outside"));
        // The note comes before the base class handles the touch, so whatever that sets off is
        // listed after it.
        UITableViewCell::touchesBegan(touches);
    }
};

// Makes a new cell for each request instead of reusing one, so cellsMade stays at zero with this
// source. What the cells note goes into the inherited events, between the delegate's lines.
class TouchedRows : public ListSource {
public:
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override
    {
        auto cell = std::make_shared<TouchedCell>();
        const std::string name = rows[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)];
        cell->textLabel()->setText(name);
        cell->button->setTitle("按钮 " + name, UIControlStateNormal);
        // The bare this means the source has to outlive any touch on its cells.
        cell->note = [this](const std::string& event) { events.push_back(event); };
        return cell;
    }
};

// Gives each test a virtual clock and a window of its own. The window is kept here because show
// returns the table alone.
class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override { VirtualClock::install(); }
    void TearDown() override
    {
        // The application and the main run loop are shared by the whole process, so what a test
        // leaves in them would carry over into the next one.
        UIApplication::sharedApplication().reset();
        RunLoop::main().resetForTesting();
    }

    // A 320 x 440 table in a key window, loaded.
    std::shared_ptr<UITableView> show(const std::shared_ptr<ListSource>& source, UITableViewStyle style = UITableViewStyle::Plain)
    {
        // A second call within a test replaces the window of the first; a table from the earlier
        // call is then no longer the one in the fixture's window.
        window = std::make_shared<UIWindow>();
        auto table = UIView::make<UITableView>(CGRect(0, 0, 320, 440), style);
        table->setDataSource(source);
        table->setDelegate(source);
        window->addSubview(table);
        window->makeKeyAndVisible();
        // Lays the rows out at once, so that a test can read cells and rectangles as soon as it
        // has the table.
        window->layoutIfNeeded();
        return table;
    }

    // In the order of visibleCells; the tests count on the topmost row coming first.
    static std::vector<std::string> visibleTexts(const UITableView& table)
    {
        std::vector<std::string> texts;
        for (const auto& cell : table.visibleCells())
            texts.push_back(cell->textLabel()->text());
        return texts;
    }

    std::shared_ptr<UIWindow> window;
};

}

// Walks down a list of uneven rows one view height at a time, then jumps to a row, checking at
// each stop that just the rows in sight have cells.
TEST_F(TableViewTest, ScrollingALongTableRealisesOnlyVisibleRowsAndReusesCells)
{
    auto source = ListSource::withRows({ 5000 });
    // Heights go 30, 40, 50, 60, 70 and start over, so row 7 is 50 tall and five rows make 250
    // points. The 5000 rows are 1000 such rounds, or 250,000 points.
    source->height = [](const NSIndexPath& indexPath) { return 30.0 + static_cast<double>(indexPath.row % 5) * 10; };
    auto table = show(source);
    EXPECT_EQ(source->heightsAsked, 5000) << "each height once";
    EXPECT_EQ(table->contentSize().height, 1000 * (30 + 40 + 50 + 60 + 70));

    size_t mostVisible = 0;
    for (int step = 0; step < 60; ++step) {
        // Sixty steps of 440 make 26,400 points, far short of the end, so no step runs out of
        // rows.
        table->setContentOffset({ 0, table->contentOffset().y + 440 });
        mostVisible = std::max(mostVisible, table->visibleCells().size());
        for (const auto& cell : table->visibleCells()) {
            CGRect frame = cell->frame();
            // Strict on both sides: a row that merely touches the edge of the view must not hold a
            // cell.
            EXPECT_LT(frame.minY(), table->contentOffset().y + 440);
            EXPECT_GT(frame.maxY(), table->contentOffset().y);
            EXPECT_EQ(cell->superview(), table);
        }
    }
    // The allowance of two covers cells not yet free again when a new row needs one.
    EXPECT_LE(source->cellsMade, static_cast<int>(mostVisible) + 2) << "cells are reused, not made per row";
    EXPECT_EQ(source->heightsAsked, 5000) << "scrolling asks no heights";
    EXPECT_EQ(source->displayed - source->endedDisplay, static_cast<int>(table->visibleCells().size()));

    // Rows 1000..1004 sum to 250 points, so row 1000 starts at 50000.
    table->scrollToRowAtIndexPath({ 0, 1000 }, UITableViewScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y, 50000);
    EXPECT_EQ(visibleTexts(*table).front(), "0.1000");
    // Row 1000 is 30 tall and ends at 50030, so a point at 50031 falls in the row after it.
    EXPECT_EQ(table->indexPathForRowAtPoint({ 10, 50031 }), (NSIndexPath { 0, 1001 }));
}

// Sets a title, a missing title and a title with a height of 0.01 side by side, first in the plain
// style, where headers float, then in the grouped style, where they don't.
TEST_F(TableViewTest, SectionHeadersAndFootersTakeTheirHeightsAndNoneAtOneHundredth)
{
    auto source = ListSource::withRows({ 2, 2, 2 });
    source->headerTitles = { { 0, "甲" }, { 2, "丙" } };
    // Section 2 has a title as well, so this also shows that a height given by the delegate wins
    // over the title.
    source->headerHeights = { { 2, 0.01 } };
    auto plain = show(source);
    EXPECT_EQ(plain->rectForHeaderInSection(0).height(), 22) << "a title asks for the default height";
    EXPECT_EQ(plain->rectForHeaderInSection(1).height(), 0) << "no title in the plain style: none";
    EXPECT_EQ(plain->rectForHeaderInSection(2).height(), 0) << "0.01 means none";
    // Section 0 takes a header of 22 and two rows of 44, which puts the first row of section 1 at
    // 110; section 1 has no header to move it further.
    EXPECT_EQ(plain->rectForRowAtIndexPath({ 1, 0 }), CGRect(0, 22 + 88, 320, 44));
    ASSERT_NE(plain->headerViewForSection(0), nullptr);
    EXPECT_NE(dumpViewHierarchy(plain).find("\"甲\""), std::string::npos);

    // Scrolled into section 0, its header floats at the top; near the end of
    // the section the next one pushes it up.
    plain->setContentOffset({ 0, 30 });
    // The whole content is 22 + 6 * 44 = 286 points, less than the view, so this offset lies
    // beyond the usual end. The expectations rest on setContentOffset taking it as given.
    EXPECT_EQ(plain->headerViewForSection(0)->frame(), CGRect(0, 30, 320, 22));
    plain->setContentOffset({ 0, 100 });
    // Floating at 100 the header would reach down to 122, but its section ends at 110, so it
    // stands at 88.
    EXPECT_EQ(plain->headerViewForSection(0)->frame(), CGRect(0, 110 - 22, 320, 22));
    plain->setContentOffset({ 0, 0 });

    auto grouped = show(source, UITableViewStyle::Grouped);
    EXPECT_EQ(grouped->rectForHeaderInSection(1).height(), 18) << "grouped sections are spaced by default";
    EXPECT_EQ(grouped->rectForFooterInSection(2).height(), 18);
    grouped->setContentOffset({ 0, 30 });
    EXPECT_EQ(grouped->headerFrameInView(1, 30), grouped->rectForHeaderInSection(1)) << "grouped headers scroll away";

    // Made 10 wide on purpose: the table stretches it to its own width, while the height of 100
    // stays and moves section 0 down by as much.
    auto header = UIView::make(CGRect(0, 0, 10, 100));
    grouped->setTableHeaderView(header);
    EXPECT_EQ(header->frame().width(), 320);
    EXPECT_EQ(grouped->rectForSection(0).minY(), 100);
}

// Taps under three settings in turn: single selection with a refused row, multiple selection, and
// no selection. The selection is carried from one part into the next.
TEST_F(TableViewTest, TapSelectsByTheRulesAndTellsTheDelegate)
{
    auto source = ListSource::withRows({ 3, 3 });
    source->refused = { { 1, 2 } };
    auto table = show(source);

    EXPECT_TRUE(tapRow(0, 1));
    EXPECT_TRUE(tapRow(1, 0));
    EXPECT_TRUE(tapRow(1, 2)) << "the tap lands, the selection is refused";
    EXPECT_EQ(table->indexPathForSelectedRow(), (NSIndexPath { 1, 0 }));
    EXPECT_TRUE(table->cellForRowAtIndexPath({ 1, 0 })->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath({ 0, 1 })->isSelected());
    // The old row is let go before the new one is reported, and the refused tap adds neither line,
    // so 1.0 stays chosen.
    EXPECT_EQ(source->events, (std::vector<std::string> { "select 0.1", "deselect 0.1", "select 1.0" }));

    source->events.clear();
    // Row 1.0 is still selected from above. Tapping 0.0 adds to it, and tapping 1.0 again takes
    // that one away, which leaves 0.0 alone.
    table->setAllowsMultipleSelection(true);
    tapRow(0, 0);
    tapRow(1, 0);
    EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<NSIndexPath> { (NSIndexPath { 0, 0 }) });
    EXPECT_EQ(source->events, (std::vector<std::string> { "select 0.0", "deselect 1.0" }));

    source->events.clear();
    table->setAllowsSelection(false);
    // The result says whether a row was there to tap, not whether it was selected; with the
    // selection switched off the tap still lands, and no event follows.
    EXPECT_TRUE(tapRowWithText("1.1"));
    EXPECT_TRUE(source->events.empty());
    EXPECT_FALSE(tapRowWithText("9.9"));
}

// Rows are found by their text, so two lists holding the same text compete; the one in sight and
// on top has to win.
TEST_F(TableViewTest, AListFadedOutWithItsBarTakesNoTapFromTheListUnderIt)
{
    auto source = ListSource::withRows({ 3 });
    auto table = show(source);
    // A bar faded out over the list, keeping a list of its own in it.
    auto bar = UIView::make<UIView>(CGRect(0, 380, 320, 60));
    // Two rows, "0.0" and "0.1", against three in the list below: "0.2" is found in one list,
    // "0.1" in both.
    auto barSource = ListSource::withRows({ 2 });
    auto barList = UIView::make<UITableView>(CGRect(0, 0, 320, 60));
    barList->setDataSource(barSource);
    barList->setDelegate(barSource);
    bar->addSubview(barList);
    window->addSubview(bar);
    // Fades the bar, not the list inside it, whose own alpha is untouched; the search for a row
    // has to mind the views above the list as well.
    bar->setAlpha(0);
    window->layoutIfNeeded();

    EXPECT_TRUE(tapRowWithText("0.2")) << "a row only the list under the bar holds";
    EXPECT_TRUE(tapRowWithText("0.1")) << "a row both lists hold";
    EXPECT_EQ(table->indexPathForSelectedRow(), (NSIndexPath { 0, 1 }));
    EXPECT_TRUE(barSource->events.empty()) << "the faded list is not tapped";

    bar->setAlpha(1);
    EXPECT_TRUE(tapRowWithText("0.1"));
    EXPECT_EQ(barSource->events, (std::vector<std::string> { "select 0.1" })) << "seen again, the bar's list is the one on top";
}

TEST_F(TableViewTest, ATouchBeginsInTheRowsCellBeforeTheRowIsChosenButNotInItsControls)
{
    // The tap is a function because it must run after the loop has put that case's table on
    // screen.
    struct Case {
        const char* way;
        std::function<bool()> tap;
        std::vector<std::string> events;
    };
    // In the row cases the touch is noted before the selection, and once. The button case lists
    // neither a touch nor a selection for its row, just the button's own action.
    const Case cases[] = {
        { "a row by its place", [] { return tapRow(0, 1); }, { "touch 0.1", "select 0.1" } },
        { "a row by its text", [] { return tapRowWithText("0.2"); }, { "touch 0.2", "select 0.2" } },
        { "the text in a row", [] { return tapText("0.0"); }, { "touch 0.0", "select 0.0" } },
        { "a finger on the text, touches played once",
            [] { return touchAt(visibleViewWithText("0.1")->frameInWindow().center()); }, { "touch 0.1", "select 0.1" } },
        { "a button in a row keeps its touch", [] { return tapText("按钮 0.2"); }, { "button 0.2" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        // A fresh source for each case, so the events hold one tap and no selection is left over
        // to be deselected.
        auto source = std::make_shared<TouchedRows>();
        source->rows = { { "0.0", "0.1", "0.2" } };
        show(source);
        EXPECT_TRUE(c.tap());
        EXPECT_EQ(source->events, c.events);
        // Clears the shared application between cases, as TearDown does between tests, so that the
        // next case starts from its own window.
        UIApplication::sharedApplication().reset();
    }
}

// Checks that a batch carries cells and selection to their new places, that deleting a section
// drops the selection in it, and that a count which doesn't add up ends in a reload.
TEST_F(TableViewTest, UpdatesMoveVisibleCellsAndSelectionOrReloadOnMismatch)
{
    auto source = ListSource::withRows({ 4, 2 });
    auto table = show(source);
    table->selectRowAtIndexPath({ 0, 3 }, false, UITableViewScrollPosition::None);
    // Held to compare the object itself later: the row must keep this very cell, not get another
    // with the same text.
    auto cellOfLast = table->cellForRowAtIndexPath({ 0, 3 });

    // Delete row 1 and insert two rows at the top, in one batch.
    auto& rows = source->rows[0];
    // The data goes from 0.0, 0.1, 0.2, 0.3 to 新1, 新2, 0.0, 0.2, 0.3 before the table hears of it.
    rows.erase(rows.begin() + 1);
    rows.insert(rows.begin(), { "新1", "新2" });
    table->beginUpdates();
    // Deletions are numbered by the rows before the batch, insertions by the rows after it, so {
    // 0, 1 } names two different rows in these two calls.
    table->deleteRowsAtIndexPaths({ { 0, 1 } }, UITableViewRowAnimation::Fade);
    table->insertRowsAtIndexPaths({ { 0, 0 }, { 0, 1 } }, UITableViewRowAnimation::Fade);
    table->endUpdates();
    EXPECT_EQ(visibleTexts(*table), (std::vector<std::string> { "新1", "新2", "0.0", "0.2", "0.3", "1.0", "1.1" }));
    // The selected row was 3; one row deleted above it and two inserted make it 4.
    EXPECT_EQ(table->indexPathForSelectedRow(), (NSIndexPath { 0, 4 }));
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 4 }), cellOfLast) << "an unchanged row keeps its cell";

    source->rows.erase(source->rows.begin());
    table->deleteSections({ 0 }, UITableViewRowAnimation::None);
    EXPECT_EQ(visibleTexts(*table), (std::vector<std::string> { "1.0", "1.1" }));
    EXPECT_FALSE(table->indexPathForSelectedRow());

    // The data source says one thing, the update another: reload, lose nothing.
    source->rows[0].push_back("多");
    // The table knew two rows and is told to drop one, which would leave one, but the source now
    // has three. The rows shown must be those of the source.
    table->deleteRowsAtIndexPaths({ { 0, 0 } }, UITableViewRowAnimation::None);
    EXPECT_EQ(visibleTexts(*table), (std::vector<std::string> { "1.0", "1.1", "多" }));
}

// Opens the button on a row and closes it by a tap elsewhere, then goes through with a deletion.
// The table's own swipe call leaves the button open, while the driver's swipeToDelete also
// confirms it.
TEST_F(TableViewTest, SwipeToDeleteShowsTheConfirmationTitleAndCommits)
{
    auto source = ListSource::withRows({ 3 });
    auto table = show(source);
    EXPECT_FALSE(swipeToDelete(0, 1)) << "rows are not editable by default";

    source->editable = true;
    // Kept so the same cell can be asked about its button and chevron before and after the swipe.
    auto swiped = table->cellForRowAtIndexPath({ 0, 1 });
    swiped->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    ASSERT_TRUE(table->swipeToDeleteRowAtIndexPath({ 0, 1 }));
    auto button = swiped->deleteConfirmationButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->currentTitle(), "删除");
    EXPECT_FALSE(swiped->accessoryMarks().chevron) << "the button takes the chevron's place";
    tapRow(0, 0);
    EXPECT_FALSE(table->swipedRow()) << "a tap elsewhere hides the button";
    EXPECT_TRUE(swiped->accessoryMarks().chevron) << "and the chevron is back";
    EXPECT_FALSE(table->indexPathForSelectedRow()) << "and selects nothing";

    EXPECT_TRUE(swipeToDelete(0, 1));
    // The row is gone from data and table alike, because the confirmation runs the source's commit
    // method; the texts show that it was 0.1 that went.
    EXPECT_EQ(visibleTexts(*table), (std::vector<std::string> { "0.0", "0.2" }));
}

// Ten rows of 44 and no headers make each section 440 tall, so section 1 starts at 440. Index 3 is
// one past the last title and is refused.
TEST_F(TableViewTest, SectionIndexScrollsItsSectionToTheTop)
{
    auto source = ListSource::withRows({ 10, 10, 10 });
    auto table = show(source);
    EXPECT_EQ(table->sectionIndexTitles(), (std::vector<std::string> { "A", "B", "C" }));
    EXPECT_TRUE(table->tapSectionIndex(1));
    EXPECT_EQ(table->contentOffset().y, 440);
    EXPECT_FALSE(table->tapSectionIndex(3));
}

TEST_F(TableViewTest, TheSectionIndexIsDrawnAlongTheSeenRightEdgeAndChosenByTitle)
{
    auto source = ListSource::withRows({ 10, 10, 10 });
    auto table = show(source);
    EXPECT_NE(outlineLine(*table).find(" index=A,B,C"), std::string::npos) << outlineLine(*table);
    EXPECT_TRUE(chooseSectionIndexTitle("B"));
    EXPECT_EQ(table->contentOffset().y, 440) << "section B at the top";
    EXPECT_FALSE(chooseSectionIndexTitle("D")) << "no such entry";
    EXPECT_EQ(table->contentOffset().y, 440);

    // Drawn over the rows, at the right edge of what is seen however far
    // the list is scrolled, one title under the other.
    CGContext context;
    // Drawn while the list is still scrolled to 440, so titles placed by the top of the content
    // instead of the seen part would fail below.
    renderViewInContext(*table, context);
    std::vector<std::string> titles;
    double lastY = -1;
    for (const auto& operation : context.operations()) {
        // Row texts such as "1.0" are longer than one byte, so the length alone picks out the
        // titles of the index.
        if (operation.name != "text" || operation.text.size() != 1)
            continue;
        titles.push_back(operation.text);
        // The nth title drawn is paired with the nth rectangle, which needs the titles drawn in
        // order and no other text of one byte in the picture.
        const CGRect rect = table->sectionIndexTitleRects()[titles.size() - 1];
        EXPECT_GE(rect.minX(), 320 - UITableView::kSectionIndexWidth) << operation.text;
        EXPECT_GE(rect.minY(), 440) << operation.text << " within the seen part, scrolled 440 down";
        EXPECT_LE(rect.maxY(), 880) << operation.text;
        EXPECT_GT(operation.numbers[1], lastY) << operation.text << " below the one before";
        lastY = operation.numbers[1];
    }
    EXPECT_EQ(titles, (std::vector<std::string> { "A", "B", "C" }));

    // Overrides nothing, so its answers are the base class's defaults, which hold no index titles.
    struct NoIndex : UITableViewDataSource { };
    auto plain = std::make_shared<NoIndex>();
    table->setDataSource(plain);
    EXPECT_TRUE(table->sectionIndexTitleRects().empty());
    EXPECT_EQ(outlineLine(*table).find(" index="), std::string::npos);
}

// Row 50 starts at 50 * 44 = 2200, and ten rows fill the 440 points of the view. Row 60 would
// start exactly at the lower edge, so it is left out, as is row 49 above.
TEST_F(TableViewTest, DumpListsVisibleRowsWithTheirTexts)
{
    auto source = ListSource::withRows({ 100 });
    auto table = show(source);
    table->scrollToRowAtIndexPath({ 0, 50 }, UITableViewScrollPosition::Top, false);
    std::string dump = dumpScreen();
    EXPECT_NE(dump.find("UITableView (0,0,320,440) offset=0,2200 content=320x4400 sections=1 rows=100"), std::string::npos) << dump;
    EXPECT_NE(dump.find("row=0.50 reuse=row \"0.50\""), std::string::npos) << dump;
    EXPECT_EQ(dump.find("row=0.49 "), std::string::npos);
    EXPECT_EQ(dump.find("row=0.60 "), std::string::npos);
}

TEST_F(TableViewTest, PullToRefreshAndLoadMoreThroughTheDriver)
{
    auto source = ListSource::withRows({ 20 });
    auto table = show(source);
    // A short glide, so that one drag loads one page.
    table->setDecelerationRate(UIScrollViewDecelerationRateFast);
    int pages = 0;
    // The blocks are kept by the header and footer, which the table keeps in turn; a shared
    // pointer to the table inside them would never let it go.
    std::weak_ptr<UITableView> weak = table;
    table->setRefreshHeader(RefreshHeader::headerWithRefreshingBlock([&] {
        // A refresh goes back to the first page: whatever the footer appended is cut off again.
        source->rows[0].resize(20);
        weak.lock()->reloadData();
        weak.lock()->refreshHeader()->endRefreshing();
    }));
    table->setRefreshFooter(RefreshFooter::footerWithRefreshingBlock([&] {
        auto list = weak.lock();
        // Pages one and two bring ten rows each; the third call brings none and closes the footer
        // for good.
        if (++pages < 3) {
            for (int i = 0; i < 10; ++i)
                source->rows[0].push_back("p" + std::to_string(pages) + "." + std::to_string(i));
            list->reloadData();
            list->refreshFooter()->endRefreshing();
        } else {
            list->refreshFooter()->endRefreshingWithNoMoreData();
        }
    }));

    EXPECT_TRUE(scrollToEnd());
    EXPECT_TRUE(scrollToEnd());
    // The first 20 rows and two pages of ten.
    EXPECT_EQ(table->numberOfRowsInSection(0), 40);
    EXPECT_TRUE(scrollToEnd()) << "the third load answers with nothing";
    EXPECT_FALSE(scrollToEnd()) << "no more data: nothing loads";
    EXPECT_EQ(table->refreshFooter()->state(), RefreshState::NoMoreData);

    EXPECT_TRUE(pullToRefresh());
    // The pull leaves the list out of its resting place, so the offset is read once the motion has
    // ended.
    table->waitForScrollingToEnd();
    EXPECT_EQ(table->numberOfRowsInSection(0), 20);
    EXPECT_EQ(table->contentOffset().y, 0);
}

// The controller serves as its table's data source and hears its taps without the test connecting
// the two.
TEST_F(TableViewTest, ControllerOwnsItsTableAndClearsSelectionOnAppearing)
{
    class Screen : public UITableViewController {
    public:
        int64_t tableViewNumberOfRowsInSection(UITableView&, int64_t) override { return 3; }
        std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override
        {
            // This form, given an index path, makes a cell of the registered class when none is
            // free, so no null check is needed here. For an identifier that was not registered it
            // answers null, as the last expectation shows.
            auto cell = table.dequeueReusableCellWithIdentifier("cell", indexPath);
            cell->textLabel()->setText("行" + std::to_string(indexPath.row));
            return cell;
        }
    };
    auto screen = std::make_shared<Screen>();
    // Comes before the window shows the screen, since the first layout already asks for cells by
    // this identifier.
    screen->tableView()->registerClass<UITableViewCell>("cell");
    window = std::make_shared<UIWindow>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    EXPECT_TRUE(tapRowWithText("行2"));
    EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), (NSIndexPath { 0, 2 }));
    EXPECT_EQ(screen->tableView()->dequeueReusableCellWithIdentifier("unknown", { 0, 0 }), nullptr);
}

// Cells made beforehand are handed to a ready data source, which must show those same objects
// under their section titles; no delegate is set.
TEST_F(TableViewTest, StaticCellsShowAsLaidOut)
{
    auto content = std::make_shared<StaticTableDataSource>();
    auto cell = [](const std::string& text) {
        auto made = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1);
        made->textLabel()->setText(text);
        made->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
        return made;
    };
    auto clear = cell("清除缓存");
    content->addSection({ cell("关于我们"), cell("给我们评分") }, "设置");
    content->addSection({ clear });
    window = std::make_shared<UIWindow>();
    auto table = UIView::make<UITableView>(CGRect(0, 0, 320, 440), UITableViewStyle::Grouped);
    table->setDataSource(content);
    window->addSubview(table);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();

    EXPECT_EQ(table->cellForRowAtIndexPath({ 1, 0 }), clear) << "the very cell, not a copy";
    // The mark at the end of the line is the disclosure indicator set on each cell.
    EXPECT_NE(dumpScreen().find("row=0.1 \"给我们评分\" >"), std::string::npos);
    // Sections 0 and 1 exist; a place past them answers null.
    EXPECT_EQ(content->cellAt({ 2, 0 }), nullptr);
}

namespace {

// Sections of named rows whose heights, header and footer follow from the
// names alone, so a table freshly loaded from the same data is the measure
// of one brought there by updates. Counts the row heights asked.
class NamedRows : public UITableViewDataSource, public UITableViewDelegate {
public:
    // The name decides the header's height and the number of rows the footer's, so changing either
    // changes the layout.
    struct Part {
        std::string name;
        std::vector<std::string> rows;
    };
    std::vector<Part> parts;
    int heightsAsked { 0 };

    // From 20 to 66 points. The hash may differ between libraries but stays the same within a run,
    // so tests compare two tables and never write such a height down as a number.
    static double heightOf(const std::string& name)
    {
        return 20 + static_cast<double>(std::hash<std::string> {}(name) % 47);
    }
    int64_t numberOfSectionsInTableView(UITableView&) override { return static_cast<int64_t>(parts.size()); }
    int64_t tableViewNumberOfRowsInSection(UITableView&, int64_t section) override
    {
        return static_cast<int64_t>(parts[static_cast<size_t>(section)].rows.size());
    }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "row");
        cell->textLabel()->setText(parts[static_cast<size_t>(indexPath.section)].rows[static_cast<size_t>(indexPath.row)]);
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override
    {
        // A comparison table on the same source raises this count too, which is why the checks
        // below save it and put it back.
        ++heightsAsked;
        return heightOf(parts[static_cast<size_t>(indexPath.section)].rows[static_cast<size_t>(indexPath.row)]);
    }
    // Sections named with "-" have no header; every footer is as tall as
    // the section has rows, so a footer must follow its rows.
    double tableViewHeightForHeaderInSection(UITableView&, int64_t section) override
    {
        const auto& name = parts[static_cast<size_t>(section)].name;
        return name.starts_with("-") ? 0 : heightOf(name);
    }
    double tableViewHeightForFooterInSection(UITableView&, int64_t section) override
    {
        return static_cast<double>(parts[static_cast<size_t>(section)].rows.size());
    }
};

// namedRows("a", 3) gives a0, a1, a2. A different prefix keeps added rows apart from those already
// there, in text and mostly in height.
std::vector<std::string> namedRows(const std::string& prefix, int count)
{
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(prefix + std::to_string(i));
    return rows;
}

// Every rectangle of the updated table against a table loaded afresh from
// the same data, and the cells on screen at the rows that now hold them.
void expectGeometryOfAFreshLoad(UITableView& table, const std::shared_ptr<NamedRows>& source, const std::string& step)
{
    // Takes only the frame of the table under test, not its offset or window; rectangles are
    // measured from the top of the content, so the offset doesn't matter.
    auto fresh = UIView::make<UITableView>(table.frame());
    auto asked = source->heightsAsked;
    fresh->setDataSource(source);
    fresh->setDelegate(source);
    fresh->reloadData();
    // Loading the second table asked every height of the same source; putting the count back
    // leaves just the questions of the table under test.
    source->heightsAsked = asked;
    // A failed ASSERT leaves this function alone and the calling test goes on, so the counts are
    // settled before the loops that index by them.
    ASSERT_EQ(table.numberOfSections(), fresh->numberOfSections()) << step;
    EXPECT_EQ(table.contentSize(), fresh->contentSize()) << step;
    for (int64_t s = 0; s < fresh->numberOfSections(); ++s) {
        ASSERT_EQ(table.numberOfRowsInSection(s), fresh->numberOfRowsInSection(s)) << step << " section " << s;
        EXPECT_EQ(table.rectForHeaderInSection(s), fresh->rectForHeaderInSection(s)) << step << " header " << s;
        EXPECT_EQ(table.rectForFooterInSection(s), fresh->rectForFooterInSection(s)) << step << " footer " << s;
        for (int64_t r = 0; r < fresh->numberOfRowsInSection(s); ++r)
            if (table.rectForRowAtIndexPath({ s, r }) != fresh->rectForRowAtIndexPath({ s, r })) {
                ADD_FAILURE() << step << ": row " << s << "." << r << " is at " << table.rectForRowAtIndexPath({ s, r }).minY()
                              << ", a fresh load puts it at " << fresh->rectForRowAtIndexPath({ s, r }).minY();
                // One wrong height moves all the rows after it, so the first misplaced row is
                // reported and the rest are spared.
                return;
            }
    }
    // The rectangles may be right while a cell on screen was left at its old place or with its old
    // text, so both are checked on the cells themselves.
    for (const auto& indexPath : table.indexPathsForVisibleRows()) {
        auto cell = table.cellForRowAtIndexPath(indexPath);
        EXPECT_EQ(cell->frame(), fresh->rectForRowAtIndexPath(indexPath)) << step << " cell " << indexPath.describe();
        EXPECT_EQ(cell->textLabel()->text(), source->parts[static_cast<size_t>(indexPath.section)].rows[static_cast<size_t>(indexPath.row)])
            << step << " cell " << indexPath.describe();
    }
}

}

// Runs a chain of updates on one table. After each, the count of heights asked must be that of the
// new or reloaded rows, and the layout must equal that of a table loaded afresh.
TEST_F(TableViewTest, UpdatesAskOnlyTheNewRowsAndKeepEveryOffsetOfAFreshLoad)
{
    auto source = std::make_shared<NamedRows>();
    source->parts = { { "甲", namedRows("a", 300) }, { "-", {} }, { "乙", namedRows("b", 200) } };
    window = std::make_shared<UIWindow>();
    auto table = UIView::make<UITableView>(CGRect(0, 0, 320, 440));
    table->setDataSource(source);
    table->setDelegate(source);
    window->addSubview(table);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    ASSERT_EQ(source->heightsAsked, 500);

    // Refers into the first part. Inserting a section at the front moves the parts, so the steps
    // from there on must not use it.
    auto& a = source->parts[0].rows;
    // Changes the data first, then names the places the new rows have afterwards: three names at
    // 150 become rows 150, 151 and 152.
    auto insertRows = [&](int64_t section, int64_t at, std::vector<std::string> names) {
        auto& rows = source->parts[static_cast<size_t>(section)].rows;
        rows.insert(rows.begin() + at, names.begin(), names.end());
        std::vector<NSIndexPath> paths;
        for (size_t i = 0; i < names.size(); ++i)
            paths.push_back({ section, at + static_cast<int64_t>(i) });
        table->insertRowsAtIndexPaths(paths, UITableViewRowAnimation::None);
    };
    // The offset is where the table is scrolled before the change, so that updates happen above,
    // inside and below the rows on screen.
    struct Step {
        std::string name;
        double offset;
        int heightsAsked;
        std::function<void()> change;
    };
    // The order matters: each step starts from the data the one before left, and its row numbers
    // and counts are worked out from that.
    const std::vector<Step> steps {
        { "append at the end", 6000, 10, [&] { insertRows(0, static_cast<int64_t>(a.size()), namedRows("end", 10)); } },
        { "insert at the start", 0, 3, [&] { insertRows(0, 0, namedRows("top", 3)); } },
        { "insert in the middle", 4000, 2, [&] { insertRows(0, 150, namedRows("mid", 2)); } },
        { "delete the first, a middle and the last row", 4000, 0,
            [&] {
                // Erased from the back to the front, so that the positions 100 and 0 still mean
                // the rows as they were before.
                a.erase(a.end() - 1);
                a.erase(a.begin() + 100);
                a.erase(a.begin());
                // The paths count the old rows. There were 315 and 312 are left, so 312 + 2 = 314
                // is the old number of the last one.
                table->deleteRowsAtIndexPaths({ { 0, 0 }, { 0, 100 }, { 0, static_cast<int64_t>(a.size()) + 2 } }, UITableViewRowAnimation::None);
            } },
        { "reload rows that changed height", 0, 3,
            [&] {
                // A new name brings a new height. The three rows named to the table are the three
                // asked, while the rows between them just move.
                a[0] = "taller0";
                a[120] = "taller120";
                source->parts[2].rows.back() = "tallerLast";
                table->reloadRowsAtIndexPaths({ { 0, 0 }, { 0, 120 }, { 2, 199 } }, UITableViewRowAnimation::None);
            } },
        { "delete, insert and reload in one batch", 3000, 3,
            [&] {
                // Before: delete row 5, reload row 10 (of the old rows); after: rows 0 and 7 are new.
                a.erase(a.begin() + 5);
                // Old row 10 is at 9 now that row 5 is gone. The table is still told 10, since
                // reloads go by the rows before the batch.
                a[9] = "again9";
                a.insert(a.begin(), "new0");
                a.insert(a.begin() + 7, "new7");
                table->beginUpdates();
                table->deleteRowsAtIndexPaths({ { 0, 5 } }, UITableViewRowAnimation::None);
                table->reloadRowsAtIndexPaths({ { 0, 10 } }, UITableViewRowAnimation::None);
                table->insertRowsAtIndexPaths({ { 0, 0 }, { 0, 7 } }, UITableViewRowAnimation::None);
                table->endUpdates();
            } },
        { "fill the empty middle section", 9000, 4, [&] { insertRows(1, 0, namedRows("m", 4)); } },
        { "insert a section at the start", 200, 5,
            [&] {
                source->parts.insert(source->parts.begin(), { "丁", namedRows("d", 5) });
                table->insertSections({ 0 }, UITableViewRowAnimation::None);
            } },
        { "delete a middle section", 8000, 0,
            [&] {
                // Section 2 is the once empty one, moved down by the section inserted before it.
                // Its four rows go and no height is asked.
                source->parts.erase(source->parts.begin() + 2);
                table->deleteSections({ 2 }, UITableViewRowAnimation::None);
            } },
        { "reload the last section", 12000, 200,
            [&] {
                // The new name also takes the section's header away, so its rows move up besides
                // being asked again, all 200 of them.
                source->parts.back().name = "-";
                table->reloadSections({ 2 }, UITableViewRowAnimation::None);
            } },
        { "append a section at the end", 12000, 6,
            [&] {
                source->parts.push_back({ "戊", namedRows("e", 6) });
                table->insertSections({ 3 }, UITableViewRowAnimation::None);
            } },
        { "an empty batch asks every row again", 0, 524, [&] {
             // Nothing is announced, so the table can't tell what changed and asks all rows: 5 +
             // 313 + 200 + 6 = 524.
             table->beginUpdates();
             table->endUpdates();
         } },
    };
    for (const auto& step : steps) {
        // Held to the furthest offset, as the content may be shorter than the step's figure.
        table->setContentOffset({ 0, std::min(step.offset, table->maximumContentOffset().y) });
        // Reset after the scroll, so that the count belongs to the change alone.
        source->heightsAsked = 0;
        step.change();
        EXPECT_EQ(source->heightsAsked, step.heightsAsked) << step.name;
        expectGeometryOfAFreshLoad(*table, source, step.name);
        // And still right after scrolling on from there.
        table->setContentOffset({ 0, std::min(table->contentOffset().y + 700, table->maximumContentOffset().y) });
        expectGeometryOfAFreshLoad(*table, source, step.name + ", scrolled on");
    }
}

TEST_F(TableViewTest, AScrollInsideABatchShowsTheRowsOfTheNewDataOnceItEnds)
{
    // A chat pages older rows in at the top and keeps what was on screen
    // where it was, moving the offset inside the batch.
    auto source = ListSource::withRows({ 30 });
    auto table = show(source);
    table->setContentOffset({ 0, 0 });
    auto& rows = source->rows[0];
    rows.insert(rows.begin(), { "旧1", "旧2", "旧3" });
    table->beginUpdates();
    table->insertRowsAtIndexPaths({ { 0, 0 }, { 0, 1 }, { 0, 2 } }, UITableViewRowAnimation::None);
    // At 132 points the old layout has the fourth row on top, the new one the row that used to be
    // first. Cells made here by old numbers from the new data would show wrong texts, so every
    // visible cell is checked after the batch.
    table->setContentOffset({ 0, 3 * 44 });
    table->endUpdates();
    auto texts = visibleTexts(*table);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "0.0") << "the row that was at the top stays at the top";
    for (const auto& indexPath : table->indexPathsForVisibleRows())
        EXPECT_EQ(table->cellForRowAtIndexPath(indexPath)->textLabel()->text(), rows[static_cast<size_t>(indexPath.row)]);
}

namespace {

// With estimated heights: every row from the top down to the bottom of the
// view is measured and stands where a fresh load with every height asked
// puts it; the cells on screen show their rows.
void expectMeasuredGeometryOfAFreshLoad(UITableView& table, const std::shared_ptr<NamedRows>& source, const std::string& step)
{
    // Given no estimated height, so it asks for every row and is exact throughout.
    auto exact = UIView::make<UITableView>(table.frame());
    auto asked = source->heightsAsked;
    exact->setDataSource(source);
    exact->setDelegate(source);
    exact->reloadData();
    source->heightsAsked = asked;
    const double bottom = table.contentOffset().y + table.frame().height();
    ASSERT_EQ(table.numberOfSections(), exact->numberOfSections()) << step;
    for (int64_t s = 0; s < exact->numberOfSections(); ++s) {
        ASSERT_EQ(table.numberOfRowsInSection(s), exact->numberOfRowsInSection(s)) << step;
        // Sections starting below the view may still rest on estimates, so neither they nor the
        // footers are compared.
        if (exact->rectForSection(s).minY() >= bottom)
            break;
        EXPECT_EQ(table.rectForHeaderInSection(s), exact->rectForHeaderInSection(s)) << step << " header " << s;
        for (int64_t r = 0; r < exact->numberOfRowsInSection(s) && exact->rectForRowAtIndexPath({ s, r }).minY() < bottom; ++r)
            if (table.rectForRowAtIndexPath({ s, r }) != exact->rectForRowAtIndexPath({ s, r })) {
                ADD_FAILURE() << step << ": row " << s << "." << r << " is at " << table.rectForRowAtIndexPath({ s, r }).minY()
                              << ", a fresh load puts it at " << exact->rectForRowAtIndexPath({ s, r }).minY();
                return;
            }
    }
    // Without this, a table showing no cells at all would pass the loop below.
    EXPECT_FALSE(table.indexPathsForVisibleRows().empty()) << step;
    for (const auto& indexPath : table.indexPathsForVisibleRows()) {
        auto cell = table.cellForRowAtIndexPath(indexPath);
        EXPECT_EQ(cell->frame(), exact->rectForRowAtIndexPath(indexPath)) << step << " cell " << indexPath.describe();
        EXPECT_EQ(cell->textLabel()->text(), source->parts[static_cast<size_t>(indexPath.section)].rows[static_cast<size_t>(indexPath.row)])
            << step << " cell " << indexPath.describe();
    }
}

}

TEST_F(TableViewTest, EstimatedHeightsAskOnlyTheRowsThatComeIntoView)
{
    auto source = std::make_shared<NamedRows>();
    source->parts = { { "甲", namedRows("a", 3000) }, { "-", {} }, { "乙", namedRows("b", 2000) } };
    window = std::make_shared<UIWindow>();
    auto table = UIView::make<UITableView>(CGRect(0, 0, 320, 440));
    // Set before the data source, so that the first load already goes by estimates.
    table->setEstimatedRowHeight(40);
    table->setDataSource(source);
    table->setDelegate(source);
    window->addSubview(table);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    // Even if all rows had the least height of 20, 22 of them would fill the 440 points, so 25
    // leaves a little room.
    EXPECT_LT(source->heightsAsked, 25) << "a screenful, not 5000 rows";
    expectMeasuredGeometryOfAFreshLoad(*table, source, "loaded");

    source->heightsAsked = 0;
    table->setContentOffset({ 0, table->contentOffset().y + 440 });
    EXPECT_LT(source->heightsAsked, 25) << "one more screenful";
    expectMeasuredGeometryOfAFreshLoad(*table, source, "scrolled a screen");

    // The check compares from the first row down, so the rows jumped over have to be measured too,
    // not just those now in sight.
    table->setContentOffset({ 0, 20000 });
    expectMeasuredGeometryOfAFreshLoad(*table, source, "jumped down");

    // Rows inserted, deleted and reloaded above, inside and below the
    // measured rows; the ones below are not asked.
    auto& a = source->parts[0].rows;
    // The later row goes first, so that 100 still means the old row 100. Row 10 lies above both
    // and keeps its number.
    a.erase(a.begin() + 2500);
    a.erase(a.begin() + 100);
    a[10] = "reloaded10";
    a.insert(a.begin(), { "top0", "top1", "top2" });
    a.insert(a.end(), { "end0", "end1" });
    source->heightsAsked = 0;
    table->beginUpdates();
    table->deleteRowsAtIndexPaths({ { 0, 100 }, { 0, 2500 } }, UITableViewRowAnimation::None);
    table->reloadRowsAtIndexPaths({ { 0, 10 } }, UITableViewRowAnimation::None);
    // Of 3000 rows two went and three came on top, which puts the first row added at the end at
    // 3001.
    table->insertRowsAtIndexPaths({ { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3001 }, { 0, 3002 } }, UITableViewRowAnimation::None);
    table->endUpdates();
    EXPECT_LT(source->heightsAsked, 30) << "the new and reloaded rows above, and the screen";
    expectMeasuredGeometryOfAFreshLoad(*table, source, "mixed batch");

    // A row far below lands exactly where asked.
    table->scrollToRowAtIndexPath({ 2, 1500 }, UITableViewScrollPosition::Top, false);
    auto exact = UIView::make<UITableView>(table->frame());
    exact->setDataSource(source);
    exact->setDelegate(source);
    exact->reloadData();
    // Holds only if the rows between the old place and this one are measured on the way; with
    // estimates of 40 the row would lie elsewhere.
    EXPECT_EQ(table->contentOffset().y, exact->rectForRowAtIndexPath({ 2, 1500 }).minY());
    EXPECT_EQ(visibleTexts(*table).front(), "b1500");
    expectMeasuredGeometryOfAFreshLoad(*table, source, "scrolled to a row");

    // Moves the parts, so the reference to the rows of the first one is not to be used after this.
    // The rows named b are in section 3 from here on.
    source->parts.insert(source->parts.begin(), { "丁", namedRows("d", 5) });
    table->insertSections({ 0 }, UITableViewRowAnimation::None);
    expectMeasuredGeometryOfAFreshLoad(*table, source, "section inserted above");

    // Scrolled to the very end, every row is measured: the content is the
    // exact height.
    table->scrollToRowAtIndexPath({ 3, 1999 }, UITableViewScrollPosition::Bottom, false);
    // The comparison table was loaded before the section was inserted and has to read the data
    // again.
    exact->reloadData();
    EXPECT_EQ(table->contentSize(), exact->contentSize());
    expectMeasuredGeometryOfAFreshLoad(*table, source, "at the end");
}

TEST_F(TableViewTest, ScrollToEndFlingsAcrossAHundredThousandRowsInABoundedNumberOfFrames)
{
    // 100,000 rows of 44 points: a finger dragging 20 points a frame would
    // take 220,000 frames and show every row on the way.
    auto source = ListSource::withRows({ 100000 });
    auto table = show(source);
    int loads = 0;
    std::weak_ptr<UITableView> weak = table;
    table->setRefreshFooter(RefreshFooter::footerWithRefreshingBlock([&] {
        ++loads;
        for (int i = 0; i < 20; ++i)
            source->rows[0].push_back("more." + std::to_string(i));
        // The rows are added and loaded before the footer is told that the loading has ended.
        weak.lock()->reloadData();
        weak.lock()->refreshFooter()->endRefreshing();
    }));

    ASSERT_TRUE(scrollToEnd()) << "the footer was pulled: a page loads";
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 100020);
    EXPECT_LT(source->scrolled, 500) << "frames of motion";
    EXPECT_LT(source->displayed, 1000) << "rows shown on the way";
    // The first load can scroll to 4,400,000 - 440 = 4,399,560; the limit here is 4,399,120, one
    // view height less.
    EXPECT_GT(table->contentOffset().y, 44.0 * 99980) << "at the end, or past it into the page loaded";

    // The page loaded adds 20 * 44 = 880 points, two views, so the second trip is counted by
    // itself.
    const int before = source->scrolled;
    ASSERT_TRUE(scrollToEnd()) << "on to the page loaded";
    EXPECT_EQ(loads, 2);
    EXPECT_LT(source->scrolled - before, 100) << "a screen from the end needs no fling";
}

// A hundred rows of 50,000 points make five million, and a single row is over a hundred views
// tall. The motion must be bounded by distance, not by the number of rows.
TEST_F(TableViewTest, ScrollToEndReachesTheEndOfRowsMillionsOfPointsTall)
{
    auto source = ListSource::withRows({ 100 });
    source->height = [](const NSIndexPath&) { return 50000.0; };
    auto table = show(source);

    ASSERT_TRUE(scrollToEnd()) << "no footer: the end is reached";
    EXPECT_EQ(table->contentOffset().y, table->maximumContentOffset().y);
    EXPECT_LT(source->scrolled, 500);
}

// Lays out a single cell without table or window. The caption must get its full width, and the
// value takes what is left beside it.
TEST(TableViewCellValueRow, TheCaptionKeepsItsWidthAndALongValueIsCutBesideIt)
{
    const std::string longName(25, 'W');
    struct Case {
        const char* what;
        std::string caption;
        std::string value;
        bool disclosure;
        bool valueCut;
    };
    const Case cases[] = {
        { "short value", "手机号", "13800000001", false, false },
        { "a display name of 25 W", "名字", longName, false, true },
        { "a long value beside a disclosure mark", "名字", longName, true, true },
        { "a long web address", "主页", "www.example.com/a/very/long/path/for/the/row", true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1);
        cell->textLabel()->setText(c.caption);
        cell->detailTextLabel()->setText(c.value);
        if (c.disclosure)
            cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
        // The frame has to be set before the layout, which shares out the width between the two
        // labels.
        cell->setFrame({ 0, 0, 320, 44 });
        cell->layoutIfNeeded();
        const CGRect caption = cell->textLabel()->frame();
        const CGRect value = cell->detailTextLabel()->frame();
        // Asking with an empty size serves as the width the text takes when nothing limits it.
        EXPECT_GE(caption.width(), cell->textLabel()->sizeThatFits({}).width) << "the caption is drawn whole";
        EXPECT_LT(caption.maxX(), value.minX()) << "the value starts after the caption";
        // The value ends at least 15 points before the right edge of the content; the tiny
        // addition allows for rounding.
        EXPECT_LE(value.maxX(), cell->contentView()->frame().width() - 15 + 1e-9);
        // Compared with the expected flag, so a short value that gets cut fails just as a long one
        // that doesn't.
        EXPECT_EQ(value.width() < cell->detailTextLabel()->sizeThatFits({}).width, c.valueCut);
    }
}
