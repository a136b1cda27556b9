#pragma once

#include "platform/ui/geometry.h"
#include "platform/ui/index_path.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

class UICollectionView;

// Plain texts, not std::string: a string here would be built before main in
// every unit that includes this header, and torn down at exit.
inline constexpr char UICollectionElementKindCell[] = "UICollectionElementKindCell";
inline constexpr char UICollectionElementKindSectionHeader[] = "UICollectionElementKindSectionHeader";
inline constexpr char UICollectionElementKindSectionFooter[] = "UICollectionElementKindSectionFooter";

// Where one cell or supplementary view of a collection goes.
struct UICollectionViewLayoutAttributes {
    NSIndexPath indexPath;
    // UICollectionElementKindCell for cells.
    std::string representedElementKind { UICollectionElementKindCell };
    CGRect frame;
    bool isCell() const { return representedElementKind == UICollectionElementKindCell; }
};

enum class UICollectionViewScrollDirection { Vertical, Horizontal };

// Places a collection's cells and supplementary views. prepareLayout runs on
// every reload and update; the queries after it must be cheap, as they run on
// every scroll step.
class UICollectionViewLayout {
public:
    UICollectionViewLayout() = default;
    UICollectionViewLayout(const UICollectionViewLayout&) = delete;
    UICollectionViewLayout& operator=(const UICollectionViewLayout&) = delete;
    virtual ~UICollectionViewLayout() = default;

    std::shared_ptr<UICollectionView> collectionView() const { return m_collectionView.lock(); }

    virtual void prepareLayout() = 0;
    virtual CGSize collectionViewContentSize() const = 0;
    // Every element whose frame meets the rectangle, cells in index order.
    virtual std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const CGRect& rect) const = 0;
    virtual std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const = 0;
    virtual std::optional<UICollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
        const NSIndexPath& indexPath) const = 0;

private:
    friend class UICollectionView;
    std::weak_ptr<UICollectionView> m_collectionView;
};

// Lays items out in lines across the collection, line after line in the
// scroll direction, section after section: a section's header, its inset,
// its lines of items, its inset again, its footer. The items of a line are
// spread so the line fills the width (a lone item is centred) and centred
// across the line's depth; a line breaks when the next item would not fit.
// Sizes come from the delegate's flow-layout methods when it has them, else
// from the properties here.
//
// A layout told its items share one size per section asks only the first
// item's size and places the others by arithmetic: preparing it costs the
// same for a hundred items as for a hundred thousand, and only the items in
// a rectangle are made when asked. The frames are those the item-by-item
// layout gives the same sizes.
class UICollectionViewFlowLayout : public UICollectionViewLayout {
public:
    CGSize itemSize() const { return m_itemSize; }
    void setItemSize(const CGSize& size) { m_itemSize = size; }
    // Every item of a section has its first item's size (the delegate's
    // answer for that item, or itemSize). Off by default.
    bool hasUniformItemSize() const { return m_uniformItemSize; }
    void setUniformItemSize(bool uniform) { m_uniformItemSize = uniform; }
    double minimumLineSpacing() const { return m_minimumLineSpacing; }
    void setMinimumLineSpacing(double spacing) { m_minimumLineSpacing = spacing; }
    double minimumInteritemSpacing() const { return m_minimumInteritemSpacing; }
    void setMinimumInteritemSpacing(double spacing) { m_minimumInteritemSpacing = spacing; }
    UIEdgeInsets sectionInset() const { return m_sectionInset; }
    void setSectionInset(const UIEdgeInsets& inset) { m_sectionInset = inset; }
    CGSize headerReferenceSize() const { return m_headerReferenceSize; }
    void setHeaderReferenceSize(const CGSize& size) { m_headerReferenceSize = size; }
    CGSize footerReferenceSize() const { return m_footerReferenceSize; }
    void setFooterReferenceSize(const CGSize& size) { m_footerReferenceSize = size; }
    UICollectionViewScrollDirection scrollDirection() const { return m_scrollDirection; }
    void setScrollDirection(UICollectionViewScrollDirection direction) { m_scrollDirection = direction; }

    void prepareLayout() override;
    CGSize collectionViewContentSize() const override { return m_contentSize; }
    std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const CGRect& rect) const override;
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const override;
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
        const NSIndexPath& indexPath) const override;

private:
    // A line of items; lines follow each other in the scroll direction, so
    // their starts and ends only grow and a binary search finds those in view.
    struct Line {
        double start { 0 };
        double end { 0 };
        size_t firstItem { 0 };
        size_t endItem { 0 };
    };
    // A section whose items share one size: lines of `columns` items (the
    // last maybe fewer), `pitch` apart from `itemsStart` on.
    struct UniformSection {
        int64_t section { 0 };
        int64_t count { 0 };
        int64_t columns { 1 };
        CGSize size;
        double itemsStart { 0 };
        double itemsEnd { 0 };
        double lineSpacing { 0 };
        double itemSpacing { 0 };
        double crossBegin { 0 };
        double available { 0 };
    };
    // The extent of a rectangle along the scroll direction.
    std::pair<double, double> mainExtent(const CGRect& rect) const;
    void prepareUniformSection(UniformSection& section) const;
    CGRect uniformFrame(const UniformSection& section, int64_t item) const;
    void addUniformItemsInRect(const UniformSection& section, double low, double high,
        std::vector<UICollectionViewLayoutAttributes>& found) const;

    CGSize m_itemSize { 50, 50 };
    double m_minimumLineSpacing { 10 };
    double m_minimumInteritemSpacing { 10 };
    UIEdgeInsets m_sectionInset;
    CGSize m_headerReferenceSize;
    CGSize m_footerReferenceSize;
    UICollectionViewScrollDirection m_scrollDirection { UICollectionViewScrollDirection::Vertical };
    bool m_uniformItemSize { false };

    CGSize m_contentSize;
    std::vector<UICollectionViewLayoutAttributes> m_items;
    // Where each section's items start in m_items.
    std::vector<size_t> m_sectionStarts;
    std::vector<Line> m_lines;
    // With uniform item sizes: one per section, m_items and m_lines empty.
    std::vector<UniformSection> m_uniformSections;
    std::vector<UICollectionViewLayoutAttributes> m_supplementary;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UICollectionViewFlowLayout;
}
