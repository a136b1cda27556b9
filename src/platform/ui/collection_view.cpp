/*
 * Shows the items of a data source where a layout places them, keeping views just for the elements
 * the layout reports within the bounds. prepare reads the counts and runs the layout; tile then
 * compares the layout's answer with m_visible, sends views that left to the reuse pool and asks
 * the data source for the ones that are new. Scrolling needs tile alone, a reload starts from
 * nothing, and a batch update runs prepare and then carries the surviving cells over to their new
 * index paths. Selection is kept by index path in m_selected, so it outlives the cells that show
 * it.
 */
#include "platform/ui/collection_view.h"

#include "platform/ui/dump.h"
#include "platform/ui/label.h"

#include "platform/foundation/log.h"

#include <algorithm>

namespace sprout::platform {

UICollectionViewCell::UICollectionViewCell()
    : UICollectionViewCell(CGRect(0, 0, 50, 50))
{
}

UICollectionViewCell::UICollectionViewCell(const CGRect& frame)
    : UICollectionReusableView(frame)
    , m_contentView(std::make_shared<UIView>(CGRect(0, 0, frame.width(), frame.height())))
{
    addSubview(m_contentView);
}

// Index 0 puts the background behind the content view. It has no proper frame until the next
// layout pass, which is why one is requested here.
void UICollectionViewCell::setBackgroundView(std::shared_ptr<UIView> view)
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    if (m_backgroundView)
        insertSubview(m_backgroundView, 0);
    setNeedsLayout();
}

void UICollectionViewCell::layoutSubviews()
{
    CGRect all(0, 0, frame().width(), frame().height());
    m_contentView->setFrame(all);
    if (m_backgroundView)
        m_backgroundView->setFrame(all);
}

// The cell's own handling goes first. If that declines, the nearest enclosing collection view
// decides, and a cell outside any collection leaves the tap unhandled.
bool UICollectionViewCell::handleTap()
{
    if (UIView::handleTap())
        return true;
    for (auto parent = superview(); parent; parent = parent->superview())
        if (auto collection = std::dynamic_pointer_cast<UICollectionView>(parent))
            return collection->cellTapped(std::static_pointer_cast<UICollectionViewCell>(shared_from_this()));
    return false;
}

// Joins the texts of the labels in the content view that are neither hidden nor empty, so "Tea"
// and "Green" give "Tea | Green". Labels in the background view are not counted.
std::string UICollectionViewCell::displayedText() const
{
    std::string text;
    for (const auto& label : findViewsOfType<UILabel>(m_contentView)) {
        if (label->isHidden() || label->text().empty())
            continue;
        text += (text.empty() ? "" : " | ") + label->text();
    }
    return text;
}

std::string UICollectionViewCell::describe() const
{
    std::string line = UIView::describe();
    if (auto path = indexPath())
        line += " item=" + path->describe();
    if (!reuseIdentifier().empty())
        line += " reuse=" + reuseIdentifier();
    if (auto text = displayedText(); !text.empty())
        line += " \"" + text + "\"";
    if (m_selected)
        line += " selected";
    return line;
}

UICollectionView::UICollectionView(const CGRect& frame, std::shared_ptr<UICollectionViewLayout> layout)
    : UIScrollView(frame)
    , m_layout(std::move(layout))
{
}

UICollectionView::~UICollectionView() = default;

// The layout is given its way back to this view before the reload, since it may need it while
// preparing. Before the first load nothing more is done; the later load picks the new layout up.
// The view must already be owned by a shared_ptr.
void UICollectionView::setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout)
{
    m_layout = std::move(layout);
    if (m_layout)
        m_layout->m_collectionView = std::static_pointer_cast<UICollectionView>(shared_from_this());
    if (m_loaded)
        reloadData();
}

// The same delegate is held twice: the scroll view keeps it for its own callbacks, and this class
// keeps it under the wider type so that it can make the collection calls without casting.
void UICollectionView::setDelegate(std::weak_ptr<UICollectionViewDelegate> delegate)
{
    UIScrollView::setDelegate(delegate);
    m_collectionDelegate = std::move(delegate);
}

void UICollectionView::registerClass(std::function<std::shared_ptr<UICollectionViewCell>()> factory, const std::string& reuseIdentifier)
{
    // Cells share one factory table with headers and footers, filed under the cell kind. The
    // wrapper widens the return type and turns an empty factory into a null view.
    m_factories[UICollectionElementKindCell][reuseIdentifier] = [factory = std::move(factory)]() -> std::shared_ptr<UICollectionReusableView> {
        return factory ? factory() : nullptr;
    };
}

void UICollectionView::registerClassForSupplementaryViewOfKind(CellFactory factory, const std::string& kind, const std::string& reuseIdentifier)
{
    m_factories[kind][reuseIdentifier] = std::move(factory);
}

// Takes the view most recently put in the pool for this kind and identifier, or else builds one
// with the registered factory. Only pooled views get prepareForReuse. Returns null when nothing is
// registered or the factory gives nothing.
std::shared_ptr<UICollectionReusableView> UICollectionView::dequeueReusableSupplementaryViewOfKind(const std::string& kind,
    const std::string& identifier, const NSIndexPath&)
{
    auto& pool = m_reusePool[kind][identifier];
    if (!pool.empty()) {
        auto view = std::move(pool.back());
        pool.pop_back();
        view->prepareForReuse();
        return view;
    }
    auto kindFactories = m_factories.find(kind);
    if (kindFactories == m_factories.end() || !kindFactories->second.contains(identifier)) {
        NSLog("UICollectionView: nothing registered for \"%s\" of kind %s", identifier.c_str(), kind.c_str());
        return nullptr;
    }
    auto view = kindFactories->second[identifier]();
    // enqueue files a view under this identifier, so without it the view would never come back to
    // the pool.
    if (view)
        view->m_reuseIdentifier = identifier;
    return view;
}

std::shared_ptr<UICollectionViewCell> UICollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
    const NSIndexPath& indexPath)
{
    return std::dynamic_pointer_cast<UICollectionViewCell>(
        dequeueReusableSupplementaryViewOfKind(UICollectionElementKindCell, identifier, indexPath));
}

// Answers from the counts taken by the last prepare, not from the data source, so changed data
// does not show here until a reload or an update. A section out of range has no items.
int64_t UICollectionView::numberOfItemsInSection(int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return m_counts[static_cast<size_t>(section)];
}

bool UICollectionView::isValid(const NSIndexPath& indexPath) const
{
    return indexPath.row >= 0 && indexPath.row < numberOfItemsInSection(indexPath.section);
}

// Refreshes the counts, layout and content size without touching the visible views; callers follow
// it with tile. Negative counts from the data source are taken as zero.
void UICollectionView::prepare()
{
    m_counts.clear();
    if (auto dataSource = m_dataSource.lock()) {
        int64_t sections = std::max<int64_t>(0, dataSource->numberOfSectionsInCollectionView(*this));
        for (int64_t s = 0; s < sections; ++s)
            m_counts.push_back(std::max<int64_t>(0, dataSource->collectionViewNumberOfItemsInSection(*this, s)));
    }
    if (m_layout) {
        // Set again here because a layout passed to the constructor has no link yet:
        // shared_from_this cannot be used while the object is being constructed.
        m_layout->m_collectionView = std::static_pointer_cast<UICollectionView>(shared_from_this());
        m_layout->prepareLayout();
        setContentSize(m_layout->collectionViewContentSize());
    }
    m_loaded = true;
    // Content that shrank leaves the offset past its end: bring it back.
    CGPoint offset = contentOffset();
    CGPoint high = maximumContentOffset();
    // If the highest offset drops to 100 while the view stands at 500, it moves to 100; an axis
    // still in range keeps its value. During a drag the offset is left alone.
    if ((offset.y > high.y || offset.x > high.x) && !isDragging())
        setContentOffset({ std::min(offset.x, high.x), std::min(offset.y, high.y) });
}

// Old views go to the pool before the data source is asked again, so they can be reused in the
// same pass. The selection is cleared as well.
void UICollectionView::reloadData()
{
    // The delegate and data source run during the reload and may drop the last outside reference
    // to this view; this one keeps it alive until the end.
    std::shared_ptr<UIView> keep = shared_from_this();
    removeAllVisible();
    m_selected.clear();
    prepare();
    tile();
}

void UICollectionView::removeAllVisible()
{
    // The map is emptied before the loop because enqueue calls the delegate, which may come back
    // into this view and change m_visible.
    auto visible = std::exchange(m_visible, {});
    for (const auto& [key, view] : visible)
        enqueue(key, view);
}

// Retires a view that has already been taken out of m_visible. The delegate hears of a cell while
// it still has its selected state and index path, and both are cleared before it is pooled. A view
// without a reuse identifier is not pooled and is simply let go.
void UICollectionView::enqueue(const ElementKey& key, const std::shared_ptr<UICollectionReusableView>& view)
{
    view->removeFromSuperview();
    auto cell = std::dynamic_pointer_cast<UICollectionViewCell>(view);
    if (cell) {
        if (auto delegate = m_collectionDelegate.lock())
            delegate->collectionViewDidEndDisplayingCell(*this, *cell, key.second);
        cell->setSelected(false);
    }
    view->m_indexPath.reset();
    if (!view->reuseIdentifier().empty())
        m_reusePool[key.first][view->reuseIdentifier()].push_back(view);
}

// A missing cell is logged and replaced by a blank one, so each item the layout reports has
// something to show. A missing header or footer stays null; tile skips it and, as it is never
// recorded, asks again on its next pass.
std::shared_ptr<UICollectionReusableView> UICollectionView::makeElement(const UICollectionViewLayoutAttributes& attributes)
{
    auto dataSource = m_dataSource.lock();
    std::shared_ptr<UICollectionReusableView> view;
    if (attributes.isCell()) {
        view = dataSource ? dataSource->collectionViewCellForItemAtIndexPath(*this, attributes.indexPath) : nullptr;
        if (!view) {
            NSLog("UICollectionView: the data source gave no cell for item %s", attributes.indexPath.describe().c_str());
            view = std::make_shared<UICollectionViewCell>();
        }
    } else if (dataSource) {
        view = dataSource->collectionViewViewForSupplementaryElementOfKind(*this, attributes.representedElementKind, attributes.indexPath);
    }
    return view;
}

// Makes the visible views match what the layout reports for the current bounds. Does nothing
// before the first load or without a layout.
void UICollectionView::tile()
{
    if (!m_loaded || m_tiling || !m_layout)
        return;
    // Placing views and calling the delegate can lead back here. The flag makes such a nested call
    // return at once; it is dropped, not queued.
    m_tiling = true;
    std::shared_ptr<UIView> keep = shared_from_this();
    CGRect visible = bounds();
    placeBackgroundView();
    auto elements = m_layout->layoutAttributesForElementsInRect(visible);
    std::set<ElementKey> wanted;
    for (const auto& attributes : elements)
        wanted.insert({ attributes.representedElementKind, attributes.indexPath });
    // Taken out first, told after (see the table's tiling).
    std::vector<std::pair<ElementKey, std::shared_ptr<UICollectionReusableView>>> leaving;
    std::erase_if(m_visible, [&](const auto& entry) {
        if (wanted.contains(entry.first))
            return false;
        leaving.push_back(entry);
        return true;
    });
    for (const auto& [key, view] : leaving)
        enqueue(key, view);
    auto delegate = m_collectionDelegate.lock();
    for (const auto& attributes : elements) {
        ElementKey key { attributes.representedElementKind, attributes.indexPath };
        if (auto found = m_visible.find(key); found != m_visible.end()) {
            // An element that stays on screen keeps its view, and its frame is set only if it
            // changed, which spares needless work while scrolling.
            if (found->second->frame() != attributes.frame)
                found->second->setFrame(attributes.frame);
            continue;
        }
        auto view = makeElement(attributes);
        if (!view)
            continue;
        view->m_indexPath = attributes.indexPath;
        view->setFrame(attributes.frame);
        auto cell = std::dynamic_pointer_cast<UICollectionViewCell>(view);
        if (cell) {
            // A reused cell was deselected on its way into the pool, so its state is restored from
            // m_selected before the delegate sees it.
            cell->setSelected(m_selected.contains(attributes.indexPath));
            if (delegate)
                delegate->collectionViewWillDisplayCell(*this, *cell, attributes.indexPath);
        }
        // New views go in at the bottom, just above the background view if there is one, so within
        // one pass later elements lie beneath earlier ones.
        insertSubview(view, backgroundView() ? 1 : 0);
        view->layoutIfNeeded();
        // Recorded last: while the data source and the delegate are being called for this element,
        // cellForItemAtIndexPath does not find it yet.
        m_visible[key] = view;
    }
    m_tiling = false;
}

void UICollectionView::layoutSubviews()
{
    // The first layout pass does the initial load, and reloadData ends with its own tile.
    if (!m_loaded) {
        reloadData();
        return;
    }
    tile();
}

void UICollectionView::contentOffsetDidChange()
{
    tile();
}

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItemAtIndexPath(const NSIndexPath& indexPath) const
{
    auto it = m_visible.find({ UICollectionElementKindCell, indexPath });
    return it == m_visible.end() ? nullptr : std::static_pointer_cast<UICollectionViewCell>(it->second);
}

std::vector<std::shared_ptr<UICollectionViewCell>> UICollectionView::visibleCells() const
{
    std::vector<std::shared_ptr<UICollectionViewCell>> cells;
    for (const auto& [key, view] : m_visible)
        if (key.first == UICollectionElementKindCell)
            cells.push_back(std::static_pointer_cast<UICollectionViewCell>(view));
    return cells;
}

std::vector<NSIndexPath> UICollectionView::indexPathsForVisibleItems() const
{
    std::vector<NSIndexPath> items;
    for (const auto& [key, view] : m_visible)
        if (key.first == UICollectionElementKindCell)
            items.push_back(key.second);
    return items;
}

std::optional<NSIndexPath> UICollectionView::indexPathForCell(const UICollectionViewCell& cell) const
{
    // Compares addresses, so a cell that is off screen or in the pool has no index path here.
    for (const auto& [key, view] : m_visible)
        if (view.get() == &cell)
            return key.second;
    return std::nullopt;
}

std::optional<NSIndexPath> UICollectionView::indexPathForItemAtPoint(const CGPoint& point) const
{
    if (!m_layout)
        return std::nullopt;
    // Asks the layout, not the visible views, so items off screen are found too. The tiny square
    // gives the query some area, and the exact test on the frame then decides.
    for (const auto& attributes : m_layout->layoutAttributesForElementsInRect({ point.x, point.y, 0.001, 0.001 }))
        if (attributes.isCell() && attributes.frame.contains(point))
            return attributes.indexPath;
    return std::nullopt;
}

std::optional<UICollectionViewLayoutAttributes> UICollectionView::layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const
{
    return m_layout ? m_layout->layoutAttributesForItemAtIndexPath(indexPath) : std::nullopt;
}

std::shared_ptr<UICollectionReusableView> UICollectionView::supplementaryViewForElementKind(const std::string& kind,
    const NSIndexPath& indexPath) const
{
    auto it = m_visible.find({ kind, indexPath });
    return it == m_visible.end() ? nullptr : it->second;
}

// Positions are bit flags, with one vertical and one horizontal choice handled apart; on each axis
// the first test that matches wins. An item the layout does not know is ignored.
void UICollectionView::scrollToItemAtIndexPath(const NSIndexPath& indexPath, unsigned position, bool animated)
{
    if (!m_loaded)
        reloadData();
    auto attributes = layoutAttributesForItemAtIndexPath(indexPath);
    if (!attributes)
        return;
    CGRect item = attributes->frame;
    CGPoint offset = contentOffset();
    auto inset = contentInset();
    CGSize size = frame().size;
    // The inset is taken off so that the item lands below it: an item at 600 with a top inset of
    // 64 gives offset 536.
    if (position & UICollectionViewScrollPositionTop)
        offset.y = item.minY() - inset.top;
    else if (position & UICollectionViewScrollPositionCenteredVertically)
        offset.y = item.minY() + item.height() / 2 - size.height / 2;
    else if (position & UICollectionViewScrollPositionBottom)
        offset.y = item.maxY() - size.height + inset.bottom;
    if (position & UICollectionViewScrollPositionLeft)
        offset.x = item.minX() - inset.left;
    else if (position & UICollectionViewScrollPositionCenteredHorizontally)
        offset.x = item.minX() + item.width() / 2 - size.width / 2;
    else if (position & UICollectionViewScrollPositionRight)
        offset.x = item.maxX() - size.width + inset.right;
    // With no position asked for, it scrolls vertically by as little as shows the item. In a view
    // 400 high at offset 0 without insets, an item from 450 to 500 gives offset 100; one already
    // in view changes nothing.
    if (position == UICollectionViewScrollPositionNone) {
        if (item.minY() < offset.y + inset.top)
            offset.y = item.minY() - inset.top;
        else if (item.maxY() > offset.y + size.height - inset.bottom)
            offset.y = item.maxY() - size.height + inset.bottom;
    }
    // An item near either end cannot always reach the place asked for, so the offset is held
    // within the scrollable range.
    CGPoint low = minimumContentOffset();
    CGPoint high = maximumContentOffset();
    setContentOffset({ std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y) }, animated);
}

// m_selected is what counts; a visible cell is updated at once, and others pick the state up when
// tile next shows them.
void UICollectionView::setSelectedCell(const NSIndexPath& indexPath, bool selected)
{
    if (selected)
        m_selected.insert(indexPath);
    else
        m_selected.erase(indexPath);
    if (auto cell = cellForItemAtIndexPath(indexPath))
        cell->setSelected(selected);
}

// Selection from code: unlike a tap, it makes no delegate selection calls, neither for this item
// nor for those it deselects.
void UICollectionView::selectItemAtIndexPath(const NSIndexPath& indexPath, bool animated, unsigned position)
{
    if (!m_allowsSelection || !isValid(indexPath))
        return;
    if (!m_allowsMultipleSelection)
        for (const auto& other : indexPathsForSelectedItems())
            if (other != indexPath)
                setSelectedCell(other, false);
    setSelectedCell(indexPath, true);
    if (position != UICollectionViewScrollPositionNone)
        scrollToItemAtIndexPath(indexPath, position, animated);
}

void UICollectionView::deselectItemAtIndexPath(const NSIndexPath& indexPath, bool)
{
    setSelectedCell(indexPath, false);
}

// Returns true once the cell is known to be on show, even if selection is off or the delegate
// refuses, so the tap counts as handled. The delegate is asked about highlighting first, then
// about selecting or deselecting, and is told of a change after it has been made.
bool UICollectionView::cellTapped(const std::shared_ptr<UICollectionViewCell>& cell)
{
    auto indexPath = cell ? indexPathForCell(*cell) : std::nullopt;
    if (!indexPath)
        return false;
    std::shared_ptr<UIView> keep = shared_from_this();
    if (!m_allowsSelection)
        return true;
    auto delegate = m_collectionDelegate.lock();
    if (delegate && !delegate->collectionViewShouldHighlightItemAtIndexPath(*this, *indexPath))
        return true;
    if (m_allowsMultipleSelection && m_selected.contains(*indexPath)) {
        if (delegate && !delegate->collectionViewShouldDeselectItemAtIndexPath(*this, *indexPath))
            return true;
        setSelectedCell(*indexPath, false);
        if (delegate)
            delegate->collectionViewDidDeselectItemAtIndexPath(*this, *indexPath);
        return true;
    }
    if (delegate && !delegate->collectionViewShouldSelectItemAtIndexPath(*this, *indexPath))
        return true;
    // In single selection the others are deselected, and reported, before the new item is. Tapping
    // the item already selected skips this loop but still reports it as selected again.
    if (!m_allowsMultipleSelection) {
        for (const auto& other : indexPathsForSelectedItems()) {
            if (other == *indexPath)
                continue;
            setSelectedCell(other, false);
            if (delegate)
                delegate->collectionViewDidDeselectItemAtIndexPath(*this, other);
        }
    }
    setSelectedCell(*indexPath, true);
    if (delegate)
        delegate->collectionViewDidSelectItemAtIndexPath(*this, *indexPath);
    return true;
}

void UICollectionView::performBatchUpdates(const std::function<void()>& updates, const std::function<void(bool)>& completion)
{
    ++m_updateDepth;
    if (updates)
        updates();
    // Only the outermost batch applies the changes, so a nested batch's completion runs before
    // they are on screen. The pending update is emptied first, so that changes queued by callbacks
    // start a new one.
    if (--m_updateDepth == 0)
        applyUpdate(std::exchange(m_pending, {}));
    if (completion)
        completion(true);
}

void UICollectionView::insertItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths)
{
    // This and the five methods after it differ only in the member of IndexPathUpdate they name,
    // which later decides how applyUpdate moves the cells.
    queueUpdate(&IndexPathUpdate::insertedRows, indexPaths);
}

void UICollectionView::deleteItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths)
{
    queueUpdate(&IndexPathUpdate::deletedRows, indexPaths);
}

void UICollectionView::reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths)
{
    queueUpdate(&IndexPathUpdate::reloadedRows, indexPaths);
}

void UICollectionView::insertSections(const std::set<int64_t>& sections)
{
    queueUpdate(&IndexPathUpdate::insertedSections, sections);
}

void UICollectionView::deleteSections(const std::set<int64_t>& sections)
{
    queueUpdate(&IndexPathUpdate::deletedSections, sections);
}

void UICollectionView::reloadSections(const std::set<int64_t>& sections)
{
    queueUpdate(&IndexPathUpdate::reloadedSections, sections);
}

// Expects the data source to hold the new data already, because prepare reads the counts again
// here.
void UICollectionView::applyUpdate(const IndexPathUpdate& update)
{
    if (!m_loaded) {
        reloadData();
        return;
    }
    std::shared_ptr<UIView> keep = shared_from_this();
    // Copied before prepare overwrites the counts, as the check below needs both. If one insertion
    // into three items still leaves three, the update cannot be trusted to place cells, so
    // everything is reloaded.
    auto before = m_counts;
    prepare();
    if (!update.matches(before, m_counts)) {
        NSLog("UICollectionView: the item counts after an update do not match the items inserted and deleted; reloading");
        reloadData();
        return;
    }
    auto visible = std::exchange(m_visible, {});
    for (const auto& [key, view] : visible) {
        // Headers and footers are asked for afresh; cells move with their items.
        auto moved = key.first == UICollectionElementKindCell ? update.remap(key.second) : std::nullopt;
        // A cell with a new index path keeps its view: if row 2 becomes row 1, it is refiled under
        // row 1 and tile merely moves its frame. Without one it is retired under its old path, and
        // tile asks for a view if the place is still shown.
        if (moved) {
            view->m_indexPath = *moved;
            m_visible[{ key.first, *moved }] = view;
        } else {
            enqueue(key, view);
        }
    }
    // The selection follows its items in the same way, and those without a new index path drop
    // out. This must come before tile, which reads m_selected for new cells.
    std::set<NSIndexPath> selected;
    for (const auto& indexPath : m_selected)
        if (auto moved = update.remap(indexPath))
            selected.insert(*moved);
    m_selected = std::move(selected);
    tile();
}

std::string UICollectionView::describe() const
{
    std::string line = UIScrollView::describe();
    int64_t items = 0;
    for (int64_t count : m_counts)
        items += count;
    return line + " sections=" + std::to_string(m_counts.size()) + " items=" + std::to_string(items);
}

}
