#pragma once

#include "platform/ui/collection_view_layout.h"
#include "platform/ui/index_path_update.h"
#include "platform/ui/scroll_view.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sprout::platform {

class UICollectionView;

// A view a collection places and reuses: a cell or a section header or footer.
class UICollectionReusableView : public UIView {
public:
    UICollectionReusableView() = default;
    explicit UICollectionReusableView(const CGRect& frame)
        : UIView(frame)
    {
    }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    std::optional<NSIndexPath> indexPath() const { return m_indexPath; }
    virtual void prepareForReuse() { }
    std::string className() const override { return "UICollectionReusableView"; }

private:
    friend class UICollectionView;
    std::string m_reuseIdentifier;
    std::optional<NSIndexPath> m_indexPath;
};

// An item of a collection: its own subviews go in the content view.
class UICollectionViewCell : public UICollectionReusableView {
public:
    UICollectionViewCell();
    explicit UICollectionViewCell(const CGRect& frame);

    const std::shared_ptr<UIView>& contentView() const { return m_contentView; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) { m_selected = selected; }
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    const std::shared_ptr<UIView>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<UIView> view);
    const std::shared_ptr<UIView>& selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<UIView> view) { m_selectedBackgroundView = std::move(view); }

    void layoutSubviews() override;
    std::string className() const override { return "UICollectionViewCell"; }
    // The texts of the labels in the cell, joined by " | ".
    std::string displayedText() const override;
    std::string describe() const override;

protected:
    // A tap on the item selects it through its collection.
    bool handleTap() override;
    // A touch beginning anywhere in the cell reaches the cell's own touch
    // handling before the tap chooses the item.
    bool watchesTouchesWithin() const override { return true; }

private:
    std::shared_ptr<UIView> m_contentView;
    std::shared_ptr<UIView> m_backgroundView;
    std::shared_ptr<UIView> m_selectedBackgroundView;
    bool m_selected { false };
    bool m_highlighted { false };
};

class UICollectionViewDataSource {
public:
    virtual ~UICollectionViewDataSource() = default;
    virtual int64_t numberOfSectionsInCollectionView(UICollectionView&) { return 1; }
    virtual int64_t collectionViewNumberOfItemsInSection(UICollectionView&, int64_t /*section*/) { return 0; }
    // Null is a fault of the data source: the item then shows an empty cell.
    virtual std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return nullptr; }
    virtual std::shared_ptr<UICollectionReusableView> collectionViewViewForSupplementaryElementOfKind(UICollectionView&,
        const std::string& /*kind*/, const NSIndexPath&)
    {
        return nullptr;
    }
};

class UICollectionViewDelegate : public UIScrollViewDelegate {
public:
    virtual bool collectionViewShouldHighlightItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return true; }
    virtual bool collectionViewShouldSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return true; }
    virtual void collectionViewDidSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) { }
    virtual bool collectionViewShouldDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return true; }
    virtual void collectionViewDidDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath&) { }
    virtual void collectionViewWillDisplayCell(UICollectionView&, UICollectionViewCell&, const NSIndexPath&) { }
    virtual void collectionViewDidEndDisplayingCell(UICollectionView&, UICollectionViewCell&, const NSIndexPath&) { }
};

// The flow layout asks these when the delegate has them; the defaults are
// the layout's own properties.
class UICollectionViewDelegateFlowLayout : public UICollectionViewDelegate {
public:
    virtual CGSize collectionViewLayoutSizeForItemAtIndexPath(UICollectionView&, UICollectionViewFlowLayout& layout, const NSIndexPath&)
    {
        return layout.itemSize();
    }
    virtual UIEdgeInsets collectionViewLayoutInsetForSectionAtIndex(UICollectionView&, UICollectionViewFlowLayout& layout, int64_t)
    {
        return layout.sectionInset();
    }
    virtual double collectionViewLayoutMinimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewFlowLayout& layout, int64_t)
    {
        return layout.minimumLineSpacing();
    }
    virtual double collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(UICollectionView&, UICollectionViewFlowLayout& layout, int64_t)
    {
        return layout.minimumInteritemSpacing();
    }
    virtual CGSize collectionViewLayoutReferenceSizeForHeaderInSection(UICollectionView&, UICollectionViewFlowLayout& layout, int64_t)
    {
        return layout.headerReferenceSize();
    }
    virtual CGSize collectionViewLayoutReferenceSizeForFooterInSection(UICollectionView&, UICollectionViewFlowLayout& layout, int64_t)
    {
        return layout.footerReferenceSize();
    }
};

enum UICollectionViewScrollPosition : unsigned {
    UICollectionViewScrollPositionNone = 0,
    UICollectionViewScrollPositionTop = 1 << 0,
    UICollectionViewScrollPositionCenteredVertically = 1 << 1,
    UICollectionViewScrollPositionBottom = 1 << 2,
    UICollectionViewScrollPositionLeft = 1 << 3,
    UICollectionViewScrollPositionCenteredHorizontally = 1 << 4,
    UICollectionViewScrollPositionRight = 1 << 5,
};

// A scrolling grid (or any layout) of items in sections. As with tables,
// only the elements in view have views, handed back to reuse pools when
// they leave; the layout is prepared once per reload or update.
class UICollectionView : public UIScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<UICollectionReusableView>()>;

    UICollectionView(const CGRect& frame, std::shared_ptr<UICollectionViewLayout> layout);
    ~UICollectionView() override;

    const std::shared_ptr<UICollectionViewLayout>& collectionViewLayout() const { return m_layout; }
    void setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout);
    std::shared_ptr<UICollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<UICollectionViewDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    std::shared_ptr<UICollectionViewDelegate> collectionDelegate() const { return m_collectionDelegate.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<UICollectionViewDelegate> delegate);

    // Reuse. Cells and supplementary views must be registered before they
    // are dequeued; dequeuing an unregistered identifier is a fault (logged,
    // null).
    void registerClass(std::function<std::shared_ptr<UICollectionViewCell>()> factory, const std::string& reuseIdentifier);
    template<typename Cell>
    void registerClass(const std::string& reuseIdentifier)
    {
        registerClass([] { return std::make_shared<Cell>(); }, reuseIdentifier);
    }
    void registerClassForSupplementaryViewOfKind(CellFactory factory, const std::string& kind, const std::string& reuseIdentifier);
    std::shared_ptr<UICollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier, const NSIndexPath& indexPath);
    std::shared_ptr<UICollectionReusableView> dequeueReusableSupplementaryViewOfKind(const std::string& kind,
        const std::string& identifier, const NSIndexPath& indexPath);

    // Data.
    void reloadData();
    int64_t numberOfSections() const { return static_cast<int64_t>(m_counts.size()); }
    int64_t numberOfItemsInSection(int64_t section) const;
    // As for tables: deletes and reloads name the data before, inserts the
    // data after; a mismatch with the data source is logged and reloads.
    void performBatchUpdates(const std::function<void()>& updates, const std::function<void(bool finished)>& completion = {});
    void insertItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths);
    void deleteItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths);
    void reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths);
    void insertSections(const std::set<int64_t>& sections);
    void deleteSections(const std::set<int64_t>& sections);
    void reloadSections(const std::set<int64_t>& sections);

    // What is on screen.
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(const NSIndexPath& indexPath) const;
    std::vector<std::shared_ptr<UICollectionViewCell>> visibleCells() const;
    std::vector<NSIndexPath> indexPathsForVisibleItems() const;
    std::optional<NSIndexPath> indexPathForCell(const UICollectionViewCell& cell) const;
    std::optional<NSIndexPath> indexPathForItemAtPoint(const CGPoint& point) const;
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const;
    std::shared_ptr<UICollectionReusableView> supplementaryViewForElementKind(const std::string& kind, const NSIndexPath& indexPath) const;
    void scrollToItemAtIndexPath(const NSIndexPath& indexPath, unsigned position, bool animated);

    // Selection: a tap asks should-highlight, then should-select (or, on a
    // selected item with multiple selection, should-deselect); the calls
    // below do not tell the delegate.
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    std::vector<NSIndexPath> indexPathsForSelectedItems() const { return { m_selected.begin(), m_selected.end() }; }
    void selectItemAtIndexPath(const NSIndexPath& indexPath, bool animated, unsigned position);
    void deselectItemAtIndexPath(const NSIndexPath& indexPath, bool animated);
    // A tap that reached a cell of this collection. True when taken.
    bool cellTapped(const std::shared_ptr<UICollectionViewCell>& cell);

    void layoutSubviews() override;
    std::string className() const override { return "UICollectionView"; }
    std::string describe() const override;

protected:
    void contentOffsetDidChange() override;

private:
    using ElementKey = std::pair<std::string, NSIndexPath>;
    void prepare();
    void tile();
    std::shared_ptr<UICollectionReusableView> makeElement(const UICollectionViewLayoutAttributes& attributes);
    void enqueue(const ElementKey& key, const std::shared_ptr<UICollectionReusableView>& view);
    void removeAllVisible();
    void applyUpdate(const IndexPathUpdate& update);
    template<typename T, typename Values>
    void queueUpdate(std::set<T> IndexPathUpdate::*field, const Values& values)
    {
        (m_pending.*field).insert(values.begin(), values.end());
        if (m_updateDepth == 0)
            applyUpdate(std::exchange(m_pending, {}));
    }
    bool isValid(const NSIndexPath& indexPath) const;
    void setSelectedCell(const NSIndexPath& indexPath, bool selected);

    std::shared_ptr<UICollectionViewLayout> m_layout;
    std::weak_ptr<UICollectionViewDataSource> m_dataSource;
    std::weak_ptr<UICollectionViewDelegate> m_collectionDelegate;
    // Keyed by element kind, then reuse identifier.
    std::map<std::string, std::map<std::string, CellFactory>> m_factories;
    std::map<std::string, std::map<std::string, std::vector<std::shared_ptr<UICollectionReusableView>>>> m_reusePool;
    bool m_loaded { false };
    std::vector<int64_t> m_counts;
    std::map<ElementKey, std::shared_ptr<UICollectionReusableView>> m_visible;
    std::set<NSIndexPath> m_selected;
    bool m_allowsSelection { true };
    bool m_allowsMultipleSelection { false };
    int m_updateDepth { 0 };
    IndexPathUpdate m_pending;
    bool m_tiling { false };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UICollectionView;
using platform::UICollectionViewCell;
}
