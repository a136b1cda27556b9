/*
 * Checks the flow layout's shortcut for items of uniform size against its general item-by-item
 * layout. Each case in a table is built into two collection views that differ only in that switch,
 * and content size, item frames and the elements found in a rectangle must then agree. The general
 * layout serves as the reference, so the table holds inputs and no expected frames. A second test
 * uses a very long grid to show what the shortcut saves, by means of counters in the data source,
 * which is also the view's delegate.
 */
#include "platform/ui/collection_view.h"

#include "platform/ui/dump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

// Items of one size per section; counts what the layout asks.
class UniformSource : public UICollectionViewDataSource, public UICollectionViewDelegateFlowLayout {
public:
    // The index is the section and the value its number of items, so the vector's length is the
    // number of sections.
    std::vector<int64_t> counts;
    // Sizes the delegate gives per section (else the layout's itemSize).
    std::map<int64_t, CGSize> sectionSizes;
    // A section with no entry here gets the layout's own sectionInset.
    std::map<int64_t, UIEdgeInsets> sectionInsets;
    // Counts each size request, including those answered with the layout's itemSize.
    int sizesAsked { 0 };
    // Counts the cells handed to the view, whether newly created or reused.
    int cellsMade { 0 };

    int64_t numberOfSectionsInCollectionView(UICollectionView&) override { return static_cast<int64_t>(counts.size()); }
    // Indexes without a range check, so the section must be below counts.size().
    int64_t collectionViewNumberOfItemsInSection(UICollectionView&, int64_t section) override { return counts[static_cast<size_t>(section)]; }
    std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath) override
    {
        ++cellsMade;
        // Works only after a cell class is registered under "item", which layOut does before it
        // sets this source.
        return view.dequeueReusableCellWithReuseIdentifier("item", indexPath);
    }
    CGSize collectionViewLayoutSizeForItemAtIndexPath(UICollectionView&, UICollectionViewFlowLayout& layout, const NSIndexPath& indexPath) override
    {
        ++sizesAsked;
        auto it = sectionSizes.find(indexPath.section);
        return it == sectionSizes.end() ? layout.itemSize() : it->second;
    }
    UIEdgeInsets collectionViewLayoutInsetForSectionAtIndex(UICollectionView&, UICollectionViewFlowLayout& layout, int64_t section) override
    {
        auto it = sectionInsets.find(section);
        return it == sectionInsets.end() ? layout.sectionInset() : it->second;
    }
};

// One input for both layouts. The members with defaults are those that few cases need, so that a
// row can stop after itemSpacing.
struct FlowCase {
    const char* name;
    std::vector<int64_t> counts;
    // The view's extent across the scroll direction: its width when scrolling down, its height
    // when scrolling sideways. The other extent is 300 in each case.
    double width;
    CGSize itemSize;
    UIEdgeInsets inset;
    double lineSpacing;
    double itemSpacing;
    CGSize header {};
    CGSize footer {};
    UICollectionViewScrollDirection direction { UICollectionViewScrollDirection::Vertical };
    std::map<int64_t, CGSize> sectionSizes {};
    std::map<int64_t, UIEdgeInsets> sectionInsets {};
};

// The rows are picked for how a line fills. With 320 across and insets of 5, three items of 100
// and two gaps of 5 need exactly the 310 available. In the 400 wide case 392 is left: four items
// of 90 with gaps of 2 take 366, a fifth does not fit, and 26 points remain to be spread. A
// spacing of -10 with items 40 deep starts a line every 30 points, so neighbouring lines overlap
// and a window can touch more of them.
const std::vector<FlowCase>& flowCases()
{
    static const std::vector<FlowCase> cases {
        { "two columns as the show grid has them", { 101 }, 320, { 152.5, 203.33333333 }, { 5, 5, 5, 5 }, 5, 5 },
        { "three columns and a shorter last line", { 8 }, 320, { 100, 100 }, { 5, 5, 5, 5 }, 5, 5 },
        { "a lone item on the last line is centred", { 7 }, 320, { 100, 100 }, { 5, 5, 5, 5 }, 5, 5 },
        { "one item a line", { 5 }, 320, { 200, 50 }, { 10, 10, 10, 10 }, 0, 0 },
        { "items exactly filling the width", { 9 }, 310, { 100, 80 }, {}, 3, 5 },
        { "spare room spread between the items", { 11 }, 400, { 90, 60 }, { 0, 4, 0, 4 }, 2, 2 },
        { "items wider than the view", { 3 }, 100, { 150, 40 }, { 5, 5, 5, 5 }, 5, 5 },
        { "sections with headers and footers, one empty", { 3, 0, 8 }, 320, { 100, 100 }, { 5, 5, 5, 5 }, 5, 5, { 0, 30 }, { 0, 20 } },
        { "sizes and insets the delegate gives per section", { 4, 6 }, 320, { 100, 100 }, { 5, 5, 5, 5 }, 5, 5, { 0, 24 }, {},
            UICollectionViewScrollDirection::Vertical, { { 1, { 60, 30 } } }, { { 1, { 0, 20, 8, 20 } } } },
        { "scrolling across", { 10 }, 320, { 100, 100 }, { 5, 5, 5, 5 }, 5, 5, { 30, 0 }, { 12, 0 }, UICollectionViewScrollDirection::Horizontal },
        { "items without area", { 4 }, 320, { 0, 50 }, { 5, 5, 5, 5 }, 5, 5 },
        { "lines closer than their depth", { 6 }, 320, { 100, 40 }, {}, -10, 5 },
        { "no sections", {}, 320, { 100, 100 }, { 5, 5, 5, 5 }, 5, 5 },
    };
    return cases;
}

// Keeps the source and layout at hand beside the view, so that the tests can read the counters and
// question the layout directly.
struct LaidOut {
    std::shared_ptr<UniformSource> source;
    std::shared_ptr<UICollectionViewFlowLayout> layout;
    std::shared_ptr<UICollectionView> view;
};

// Builds one view from a case; uniform is the only thing that may differ between two calls with
// the same case. The source is filled and the layout configured before the view is loaded, so the
// first layout already sees the final values.
LaidOut layOut(const FlowCase& c, bool uniform)
{
    LaidOut laid;
    laid.source = std::make_shared<UniformSource>();
    laid.source->counts = c.counts;
    laid.source->sectionSizes = c.sectionSizes;
    laid.source->sectionInsets = c.sectionInsets;
    laid.layout = std::make_shared<UICollectionViewFlowLayout>();
    laid.layout->setItemSize(c.itemSize);
    laid.layout->setSectionInset(c.inset);
    laid.layout->setMinimumLineSpacing(c.lineSpacing);
    laid.layout->setMinimumInteritemSpacing(c.itemSpacing);
    laid.layout->setHeaderReferenceSize(c.header);
    laid.layout->setFooterReferenceSize(c.footer);
    laid.layout->setScrollDirection(c.direction);
    laid.layout->setUniformItemSize(uniform);
    const bool vertical = c.direction == UICollectionViewScrollDirection::Vertical;
    // The extents swap with the direction, so that c.width is the room for one line either way.
    laid.view = UIView::make<UICollectionView>(vertical ? CGRect(0, 0, c.width, 300) : CGRect(0, 0, 300, c.width), laid.layout);
    laid.view->registerClass<UICollectionViewCell>("item");
    laid.view->setDataSource(laid.source);
    laid.view->setDelegate(laid.source);
    // Comes last because it needs the registered cell class, the data source and the delegate in
    // place.
    laid.view->reloadData();
    return laid;
}

// Compares with a small tolerance, because the two layouts may reach a position by different
// arithmetic: adding 203.33333333 line after line need not round like multiplying it by the line
// number.
bool near(const CGRect& a, const CGRect& b)
{
    constexpr double kTolerance = 1e-6;
    return std::abs(a.minX() - b.minX()) < kTolerance && std::abs(a.minY() - b.minY()) < kTolerance
        && std::abs(a.width() - b.width()) < kTolerance && std::abs(a.height() - b.height()) < kTolerance;
}

// Writes one line per element with its kind, index path and frame, for the message of a failed
// window comparison.
std::string describeElements(const std::vector<UICollectionViewLayoutAttributes>& elements)
{
    std::string text;
    for (const auto& element : elements)
        text += element.representedElementKind.substr(0, 26) + " " + element.indexPath.describe() + " " + describeRect(element.frame) + "\n";
    return text;
}

}

// Compares in three steps: the whole content size, then each item by index path, then what lies in
// a series of windows. The last step matters on its own, since finding the elements in a rectangle
// is a different question from placing a known item.
TEST(CollectionFlowLayoutTest, UniformItemsGetTheFramesOfTheItemByItemLayout)
{
    for (const auto& c : flowCases()) {
        SCOPED_TRACE(c.name);
        auto general = layOut(c, false);
        auto uniform = layOut(c, true);
        const CGSize uniformContent = uniform.layout->collectionViewContentSize();
        const CGSize generalContent = general.layout->collectionViewContentSize();
        // Both sizes are turned into rectangles at the origin so that near can compare them.
        EXPECT_TRUE(near({ 0, 0, uniformContent.width, uniformContent.height }, { 0, 0, generalContent.width, generalContent.height }))
            << uniformContent.width << "x" << uniformContent.height << " against " << generalContent.width << "x" << generalContent.height;
        for (size_t s = 0; s < c.counts.size(); ++s) {
            const auto section = static_cast<int64_t>(s);
            for (int64_t item = 0; item < c.counts[s]; ++item) {
                auto expected = general.layout->layoutAttributesForItemAtIndexPath({ section, item });
                auto got = uniform.layout->layoutAttributesForItemAtIndexPath({ section, item });
                // Guards the dereferences below; a missing item ends the whole test, including the
                // cases still to come.
                ASSERT_TRUE(expected && got) << section << "." << item;
                EXPECT_TRUE(near(got->frame, expected->frame)) << section << "." << item << ": " << describeRect(got->frame) << " against "
                                                               << describeRect(expected->frame);
            }
            // The index just past the last item must give nothing. In an empty section that is
            // already item 0.
            EXPECT_FALSE(uniform.layout->layoutAttributesForItemAtIndexPath({ section, c.counts[s] }));
        }
        // The same holds for a section past the last one, and for a negative item below.
        EXPECT_FALSE(uniform.layout->layoutAttributesForItemAtIndexPath({ static_cast<int64_t>(c.counts.size()), 0 }));
        EXPECT_FALSE(uniform.layout->layoutAttributesForItemAtIndexPath({ 0, -1 }));

        // Windows a third of a screen apart, from before the content to past its end.
        const bool vertical = c.direction == UICollectionViewScrollDirection::Vertical;
        const CGSize content = general.layout->collectionViewContentSize();
        const double length = vertical ? content.height : content.width;
        for (double at = -150; at < length + 150; at += 97) {
            const CGRect window = vertical ? CGRect(0, at, c.width, 300) : CGRect(at, 0, 300, c.width);
            auto expected = general.layout->layoutAttributesForElementsInRect(window);
            auto got = uniform.layout->layoutAttributesForElementsInRect(window);
            // The sizes are compared first, which also keeps expected[i] in range. Elements are
            // then compared by position, so both layouts must return them in the same order.
            bool same = expected.size() == got.size();
            for (size_t i = 0; same && i < got.size(); ++i)
                same = got[i].indexPath == expected[i].indexPath && got[i].representedElementKind == expected[i].representedElementKind
                    && near(got[i].frame, expected[i].frame);
            EXPECT_TRUE(same) << "window at " << at << ":\n" << describeElements(got) << "against\n" << describeElements(expected);
        }
    }
}

// Measures work, not only results: sizes asked for and cells made must not grow with the number of
// items when the size is uniform.
TEST(CollectionFlowLayoutTest, UniformItemsAskOneSizeASectionAndMakeOnlyTheCellsInView)
{
    // With two items a line, 99,999 items fill 50,000 lines and leave the last one with a single
    // item.
    FlowCase grid { "a long grid", { 99'999, 3 }, 320, { 152.5, 203 }, { 5, 5, 5, 5 }, 5, 5 };
    auto uniform = layOut(grid, true);
    // One request for each of the two sections, however many items they hold.
    EXPECT_EQ(uniform.source->sizesAsked, 2);
    // A 300-point window over 208-point lines: two lines of two.
    EXPECT_EQ(uniform.view->visibleCells().size(), 4u);
    // Lines start at 5 and 213; the third would start at 421, below the window's end at 300, so no
    // cell is requested for it.
    EXPECT_EQ(uniform.source->cellsMade, 4);

    // Not animated, so that the cell can be asked for straight away.
    uniform.view->scrollToItemAtIndexPath({ 0, 99'998 }, UICollectionViewScrollPositionTop, false);
    auto last = uniform.view->cellForItemAtIndexPath({ 0, 99'998 });
    ASSERT_TRUE(last);
    // The odd last item of the first section is alone on its line, centred.
    EXPECT_EQ(last->frame(), CGRect(83.75, 5 + 49'999 * 208, 152.5, 203));
    // With that item at the top, the second section's first line follows 203 + 5 + 5 = 213 points
    // lower and is in view too. The limit leaves some room, but stays far from the item count.
    EXPECT_LE(uniform.view->visibleCells().size(), 6u);

    auto general = layOut(grid, false);
    // The general layout asks for each item: 99,999 + 3.
    EXPECT_EQ(general.source->sizesAsked, 100'002);
    // Exact equality is fine here, because the sizes and spacings are whole or half numbers, which
    // a double adds without rounding.
    EXPECT_EQ(general.view->contentSize(), uniform.view->contentSize());
}
