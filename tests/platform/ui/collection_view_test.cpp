/*
 * Shows a collection view in a window and checks its flow layout, cell reuse, selection, batch
 * updates and load-more footer. GridSource answers as both data source and flow delegate, and the
 * fixture's show() wires it to the view and lays the window out, so a test calls show() before it
 * taps, scrolls or reads cells. The source stays shared with the view: a test that changes its
 * items or sizes afterwards must also tell the view, by reloadData() or a batch update.
 */
#include "platform/ui/collection_view.h"

#include "platform/ui/application.h"
#include "platform/ui/driver.h"
#include "platform/ui/dump.h"
#include "platform/ui/label.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/window.h"

#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

class LabelCell : public UICollectionViewCell {
public:
    LabelCell()
        : label(std::make_shared<UILabel>(CGRect(0, 0, 50, 20)))
    {
        contentView()->addSubview(label);
    }
    void touchesBegan(const std::vector<UITouch>& touches) override
    {
        // Told before the base class handles the touch, and with the label's text of that moment,
        // so a reused cell names the item it shows now.
        if (note)
            note("touch " + label->text());
        UICollectionViewCell::touchesBegan(touches);
    }
    std::shared_ptr<UILabel> label;
    // Told of each touch beginning in the cell, when set.
    std::function<void(const std::string&)> note;
};

// Sections of items named "s.i"; sizes and selection rules per test.
class GridSource : public UICollectionViewDataSource, public UICollectionViewDelegateFlowLayout {
public:
    std::vector<std::vector<std::string>> items;
    std::map<NSIndexPath, CGSize> sizes;
    std::set<NSIndexPath> unselectable;
    std::vector<std::string> events;
    // Read while a cell is being dequeued, so it has to be set before show() lays out the first
    // cells.
    bool notesTouches { false };
    int cellsMade { 0 };

    static std::shared_ptr<GridSource> withItems(std::vector<int> counts)
    {
        auto source = std::make_shared<GridSource>();
        for (size_t s = 0; s < counts.size(); ++s) {
            source->items.emplace_back();
            for (int i = 0; i < counts[s]; ++i)
                source->items.back().push_back(std::to_string(s) + "." + std::to_string(i));
        }
        return source;
    }

    int64_t numberOfSectionsInCollectionView(UICollectionView&) override { return static_cast<int64_t>(items.size()); }
    int64_t collectionViewNumberOfItemsInSection(UICollectionView&, int64_t section) override
    {
        return static_cast<int64_t>(items[static_cast<size_t>(section)].size());
    }
    std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath) override
    {
        // The cast holds because show() registers a factory for "item" that returns a LabelCell;
        // another class under that name would break it.
        auto cell = std::static_pointer_cast<LabelCell>(view.dequeueReusableCellWithReuseIdentifier("item", indexPath));
        cell->label->setText(items[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)]);
        // The closure keeps a bare pointer to the source, which must therefore outlive any touch
        // on the cell.
        if (notesTouches)
            cell->note = [this](const std::string& event) { events.push_back(event); };
        return cell;
    }
    std::shared_ptr<UICollectionReusableView> collectionViewViewForSupplementaryElementOfKind(UICollectionView& view,
        const std::string& kind, const NSIndexPath& indexPath) override
    {
        return view.dequeueReusableSupplementaryViewOfKind(kind, "header", indexPath);
    }
    CGSize collectionViewLayoutSizeForItemAtIndexPath(UICollectionView& view, UICollectionViewFlowLayout& layout, const NSIndexPath& indexPath) override
    {
        auto it = sizes.find(indexPath);
        return it == sizes.end() ? UICollectionViewDelegateFlowLayout::collectionViewLayoutSizeForItemAtIndexPath(view, layout, indexPath) : it->second;
    }
    bool collectionViewShouldSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) override
    {
        return !unselectable.contains(indexPath);
    }
    void collectionViewDidSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) override { events.push_back("select " + indexPath.describe()); }
    void collectionViewDidDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) override
    {
        events.push_back("deselect " + indexPath.describe());
    }
};

class CollectionViewTest : public ::testing::Test {
protected:
    void SetUp() override { VirtualClock::install(); }
    void TearDown() override
    {
        // Application and main run loop belong to the whole process, so what a test leaves in them
        // would reach the next.
        UIApplication::sharedApplication().reset();
        RunLoop::main().resetForTesting();
    }

    // A 320 x 400 grid of 100 x 100 items, 5 apart, inset by 5 all round.
    std::shared_ptr<UICollectionView> show(const std::shared_ptr<GridSource>& source,
        UICollectionViewScrollDirection direction = UICollectionViewScrollDirection::Vertical)
    {
        layout = std::make_shared<UICollectionViewFlowLayout>();
        layout->setItemSize({ 100, 100 });
        layout->setMinimumInteritemSpacing(5);
        layout->setMinimumLineSpacing(5);
        layout->setSectionInset({ 5, 5, 5, 5 });
        layout->setScrollDirection(direction);
        auto view = UIView::make<UICollectionView>(CGRect(0, 0, 320, 400), layout);
        // Registered before the first layout, which dequeues by these identifiers. The factory
        // counts cells made, not cells reused, through a bare pointer to the source.
        view->registerClass([counts = source.get()] {
            ++counts->cellsMade;
            return std::make_shared<LabelCell>();
        }, "item");
        view->registerClassForSupplementaryViewOfKind([] { return std::make_shared<UICollectionReusableView>(); },
            UICollectionElementKindSectionHeader, "header");
        view->setDataSource(source);
        view->setDelegate(source);
        window = std::make_shared<UIWindow>();
        window->addSubview(view);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        return view;
    }

    // Reads the layout's attributes rather than cells, so items below the visible part count too.
    // Each path must exist.
    static std::vector<std::string> frames(const UICollectionView& view, int64_t section, int64_t count)
    {
        std::vector<std::string> found;
        for (int64_t i = 0; i < count; ++i)
            found.push_back(describeRect(view.layoutAttributesForItemAtIndexPath({ section, i })->frame));
        return found;
    }

    std::shared_ptr<UICollectionViewFlowLayout> layout;
    std::shared_ptr<UIWindow> window;
};

}

TEST_F(CollectionViewTest, FlowLayoutPlacesAGridAndSizesTheContent)
{
    auto source = GridSource::withItems({ 7, 2 });
    auto view = show(source);
    // Three 100-point items fill 310 points of width: 5 points apart.
    EXPECT_EQ(frames(*view, 0, 7), (std::vector<std::string> { "(5,5,100,100)", "(110,5,100,100)", "(215,5,100,100)",
                                        "(5,110,100,100)", "(110,110,100,100)", "(215,110,100,100)", "(110,215,100,100)" }))
        << "a lone item on its line is centred";
    // Two on a line: spread to the edges.
    EXPECT_EQ(frames(*view, 1, 2), (std::vector<std::string> { "(5,325,100,100)", "(215,325,100,100)" }));
    // Section 0 ends at 215 + 100 + 5 = 320, so the items of section 1 start at 325, and the
    // content ends at 325 + 100 + 5 = 430.
    EXPECT_EQ(view->contentSize(), (CGSize { 320, 430 }));

    // The vertical layout uses the height and not the width of 0: the header spans 320 points and
    // moves the first line from y 5 to 35.
    layout->setHeaderReferenceSize({ 0, 30 });
    // 100 + 5 + 150 leaves 55 of the 310 points, too few for a third item, so the line holds two,
    // spread to the edges: 315 - 150 = 165. The short one sits at 35 + (100 - 40) / 2 = 65.
    source->sizes = { { { 0, 1 }, { 150, 40 } } };
    view->reloadData();
    EXPECT_EQ(frames(*view, 0, 4), (std::vector<std::string> { "(5,35,100,100)", "(165,65,150,40)", "(5,140,100,100)", "(110,140,100,100)" }))
        << "a delegate size breaks the line; a short item is centred in its line";
    ASSERT_NE(view->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, { 0, 0 }), nullptr);
    EXPECT_EQ(view->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, { 0, 0 })->frame(), CGRect(0, 0, 320, 30));
}

TEST_F(CollectionViewTest, HorizontalFlowFillsColumns)
{
    auto source = GridSource::withItems({ 5 });
    auto view = show(source, UICollectionViewScrollDirection::Horizontal);
    // 400 points high: three 100-point items a column, spread to fill 390.
    EXPECT_EQ(frames(*view, 0, 5), (std::vector<std::string> { "(5,5,100,100)", "(5,150,100,100)", "(5,295,100,100)",
                                        "(110,5,100,100)", "(110,295,100,100)" }));
    // Two columns make 5 + 100 + 5 + 100 + 5 = 215. In the full column the 90 points left over
    // form two gaps of 45, hence y 5, 150 and 295.
    EXPECT_EQ(view->contentSize(), (CGSize { 215, 400 }));
}

TEST_F(CollectionViewTest, ScrollingALongGridReusesCells)
{
    auto source = GridSource::withItems({ 3000 });
    auto view = show(source);
    size_t most = 0;
    // A hundred steps of 400 pass 40000 points, about 380 lines of three, so without reuse over a
    // thousand cells would be made.
    for (int step = 0; step < 100; ++step) {
        view->setContentOffset({ 0, view->contentOffset().y + 400 });
        most = std::max(most, view->visibleCells().size());
    }
    EXPECT_LE(source->cellsMade, static_cast<int>(most) + 3);
    view->scrollToItemAtIndexPath({ 0, 2999 }, UICollectionViewScrollPositionNone, false);
    EXPECT_EQ(view->contentOffset().y, view->layoutAttributesForItemAtIndexPath({ 0, 2999 })->frame.maxY() - 400)
        << "just far enough to bring the item in";
    EXPECT_NE(view->cellForItemAtIndexPath({ 0, 2999 }), nullptr);
    // Points are in content coordinates: the first item is found although it lies far above the
    // visible part. It covers x 5 to 105, and its neighbour starts at 110.
    EXPECT_EQ(view->indexPathForItemAtPoint({ 6, 6 }), (NSIndexPath { 0, 0 }));
    EXPECT_EQ(view->indexPathForItemAtPoint({ 107, 6 }), std::nullopt) << "between two items";
}

TEST_F(CollectionViewTest, SelectionFollowsShouldSelectAndMultipleSelection)
{
    auto source = GridSource::withItems({ 6 });
    source->unselectable = { { 0, 2 } };
    auto view = show(source);

    EXPECT_TRUE(tapItem(0, 0));
    EXPECT_TRUE(tapItem(0, 2)) << "the tap lands; the item refuses";
    EXPECT_TRUE(tapItemWithText("0.3"));
    EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector<NSIndexPath> { (NSIndexPath { 0, 3 }) });
    // The refused tap leaves no entry and does not disturb the selection: 0.0 stays chosen until
    // 0.3 replaces it, and its deselection is told first.
    EXPECT_EQ(source->events, (std::vector<std::string> { "select 0.0", "deselect 0.0", "select 0.3" }));

    source->events.clear();
    // Item 0.3 is still selected from before. In this mode a tap on another item adds to the
    // selection, and a tap on a selected one takes it out.
    view->setAllowsMultipleSelection(true);
    tapItem(0, 4);
    tapItem(0, 3);
    EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector<NSIndexPath> { (NSIndexPath { 0, 4 }) });
    EXPECT_TRUE(view->cellForItemAtIndexPath({ 0, 4 })->isSelected());
    EXPECT_EQ(source->events, (std::vector<std::string> { "select 0.4", "deselect 0.3" }));
    EXPECT_NE(dumpScreen().find("item=0.4 reuse=item \"0.4\" selected"), std::string::npos);
}

TEST_F(CollectionViewTest, ATouchBeginsInTheItemsCellBeforeTheItemIsChosen)
{
    auto source = GridSource::withItems({ 6 });
    source->notesTouches = true;
    show(source);
    EXPECT_TRUE(tapItem(0, 1));
    EXPECT_TRUE(tapItemWithText("0.3"));
    EXPECT_EQ(source->events, (std::vector<std::string> { "touch 0.1", "select 0.1", "touch 0.3", "deselect 0.1", "select 0.3" }));
}

TEST_F(CollectionViewTest, BatchUpdatesKeepCellsOfUnchangedItems)
{
    auto source = GridSource::withItems({ 4 });
    auto view = show(source);
    auto third = view->cellForItemAtIndexPath({ 0, 2 });
    view->selectItemAtIndexPath({ 0, 3 }, false, UICollectionViewScrollPositionNone);
    bool finished = false;
    view->performBatchUpdates([&] {
        source->items[0].erase(source->items[0].begin());
        source->items[0].push_back("新");
        // Deletions name places in the old list, insertions places in the new one, and both must
        // match what was just done to the source. Old items 1, 2, 3 become 0, 1, 2.
        view->deleteItemsAtIndexPaths({ { 0, 0 } });
        view->insertItemsAtIndexPaths({ { 0, 3 } });
    }, [&](bool done) { finished = done; });
    // Completion has already run when the call returns; nothing advances the clock here.
    EXPECT_TRUE(finished);
    EXPECT_EQ(view->cellForItemAtIndexPath({ 0, 1 }), third);
    // Selection follows the item and not the place: chosen at 3, it is now at 2, as one item
    // before it went.
    EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector<NSIndexPath> { (NSIndexPath { 0, 2 }) });
    EXPECT_EQ(std::static_pointer_cast<LabelCell>(view->cellForItemAtIndexPath({ 0, 3 }))->label->text(), "新");
}

TEST_F(CollectionViewTest, LoadMoreFooterWorksOnCollections)
{
    // Twelve items make four lines, 5 + 4 * 100 + 3 * 5 + 5 = 425 points, more than the 400
    // visible, so there is an end to scroll to.
    auto source = GridSource::withItems({ 12 });
    auto view = show(source);
    int loads = 0;
    view->setRefreshFooter(RefreshFooter::footerWithRefreshingBlock([&] { ++loads; }));
    EXPECT_TRUE(scrollToEnd());
    EXPECT_EQ(loads, 1);
}
