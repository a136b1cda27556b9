/*
 * Computes where a collection's items, headers and footers go, and answers queries about those
 * frames. prepareLayout must run first: it walks the sections with one running position along the
 * scroll direction, and leaves either a frame per item plus a list of lines, or one summary per
 * section when item sizes are uniform. The queries are const and read only what that pass stored,
 * so a changed property or delegate answer shows after the next pass. Both forms use the same
 * line-breaking sums and the same spreading of spare room, and a change to one must be made in the
 * other.
 */
#include "platform/ui/collection_view_layout.h"

#include "platform/ui/collection_view.h"

#include <algorithm>
#include <cmath>

namespace sprout::platform {

namespace {

// Sizes and insets seen along the scroll direction ("main") and across it
// ("cross"), so one pass lays out both directions.
struct FlowAxes {
    bool vertical;

    double main(const CGSize& size) const { return vertical ? size.height : size.width; }
    double cross(const CGSize& size) const { return vertical ? size.width : size.height; }
    double mainStart(const UIEdgeInsets& inset) const { return vertical ? inset.top : inset.left; }
    double mainEnd(const UIEdgeInsets& inset) const { return vertical ? inset.bottom : inset.right; }
    double crossStart(const UIEdgeInsets& inset) const { return vertical ? inset.left : inset.top; }
    double crossEnd(const UIEdgeInsets& inset) const { return vertical ? inset.right : inset.bottom; }
    // Turns main and cross values back into x and y. For example, rect(100, 0, 40, 320) is
    // CGRect(0, 100, 320, 40) when vertical and CGRect(100, 0, 40, 320) when horizontal.
    CGRect rect(double mainAt, double crossAt, double mainSize, double crossSize) const
    {
        return vertical ? CGRect(crossAt, mainAt, crossSize, mainSize) : CGRect(mainAt, crossAt, mainSize, crossSize);
    }
};

}

std::pair<double, double> UICollectionViewFlowLayout::mainExtent(const CGRect& rect) const
{
    if (m_scrollDirection == UICollectionViewScrollDirection::Vertical)
        return { rect.minY(), rect.maxY() };
    return { rect.minX(), rect.maxX() };
}

void UICollectionViewFlowLayout::prepareLayout()
{
    // Old results go before the collection is looked up, so a layout whose collection is gone
    // answers with no elements instead of stale ones.
    m_items.clear();
    m_sectionStarts.clear();
    m_lines.clear();
    m_uniformSections.clear();
    m_supplementary.clear();
    m_contentSize = {};
    auto view = collectionView();
    if (!view)
        return;
    // Null when there is no delegate or it lacks the flow-layout methods; the layout's own
    // properties are then used throughout.
    auto flow = std::dynamic_pointer_cast<UICollectionViewDelegateFlowLayout>(view->collectionDelegate());
    FlowAxes axes { m_scrollDirection == UICollectionViewScrollDirection::Vertical };
    double crossExtent = axes.cross(view->frame().size);
    double position = 0;
    for (int64_t section = 0; section < view->numberOfSections(); ++section) {
        UIEdgeInsets inset = flow ? flow->collectionViewLayoutInsetForSectionAtIndex(*view, *this, section) : m_sectionInset;
        double lineSpacing = flow ? flow->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(*view, *this, section) : m_minimumLineSpacing;
        double itemSpacing = flow ? flow->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(*view, *this, section)
                                  : m_minimumInteritemSpacing;
        CGSize header = flow ? flow->collectionViewLayoutReferenceSizeForHeaderInSection(*view, *this, section) : m_headerReferenceSize;
        CGSize footer = flow ? flow->collectionViewLayoutReferenceSizeForFooterInSection(*view, *this, section) : m_footerReferenceSize;
        // A header without depth takes no room and gets no entry. One with depth spans the whole
        // collection across, outside the section inset.
        if (axes.main(header) > 0) {
            m_supplementary.push_back({ { section, 0 }, UICollectionElementKindSectionHeader,
                axes.rect(position, 0, axes.main(header), crossExtent) });
            position += axes.main(header);
        }
        position += axes.mainStart(inset);
        // Kept for uniform sections too, although m_items stays empty there:
        // layoutAttributesForItemAtIndexPath checks the section number against the length of this
        // list.
        m_sectionStarts.push_back(m_items.size());
        double crossBegin = axes.crossStart(inset);
        double available = crossExtent - crossBegin - axes.crossEnd(inset);
        if (m_uniformItemSize) {
            UniformSection uniform;
            uniform.section = section;
            uniform.count = view->numberOfItemsInSection(section);
            // An empty section has no item 0, so the delegate is not asked for its size.
            if (uniform.count > 0)
                uniform.size = flow ? flow->collectionViewLayoutSizeForItemAtIndexPath(*view, *this, { section, 0 }) : m_itemSize;
            uniform.itemsStart = position;
            uniform.lineSpacing = lineSpacing;
            uniform.itemSpacing = itemSpacing;
            uniform.crossBegin = crossBegin;
            uniform.available = available;
            prepareUniformSection(uniform);
            position = uniform.itemsEnd;
            m_uniformSections.push_back(uniform);
        } else {
            std::vector<CGSize> line;
            bool firstLine = true;
            // Places the items gathered in line and moves position past them. Their entries are
            // already the last ones in m_items, with empty frames to fill in, so this must run
            // before the item that starts the next line is pushed.
            auto closeLine = [&] {
                if (line.empty())
                    return;
                // Spacing goes between lines only, so the first line sits right after the inset.
                if (!firstLine)
                    position += lineSpacing;
                firstLine = false;
                double depth = 0;
                double used = 0;
                for (const auto& size : line) {
                    depth = std::max(depth, axes.main(size));
                    used += axes.cross(size);
                }
                // Extra room is spread between the items; a lone item is centred.
                double gap = line.size() > 1 ? std::max(itemSpacing, (available - used) / static_cast<double>(line.size() - 1)) : 0;
                // With 320 available and a spacing of 10, two items 100 wide leave 120 over, so
                // they start at 0 and 220 from crossBegin. A lone one starts at 110.
                double at = line.size() > 1 ? crossBegin : crossBegin + (available - used) / 2;
                size_t first = m_items.size() - line.size();
                for (size_t i = 0; i < line.size(); ++i) {
                    double mainSize = axes.main(line[i]);
                    // An item shallower than the deepest on its line is centred: a depth of 60 and
                    // a size of 40 put it 10 further on.
                    m_items[first + i].frame = axes.rect(position + (depth - mainSize) / 2, at, mainSize, axes.cross(line[i]));
                    at += axes.cross(line[i]) + gap;
                }
                m_lines.push_back({ position, position + depth, first, m_items.size() });
                position += depth;
                line.clear();
            };
            double lineUsed = 0;
            for (int64_t item = 0; item < view->numberOfItemsInSection(section); ++item) {
                CGSize size = flow ? flow->collectionViewLayoutSizeForItemAtIndexPath(*view, *this, { section, item }) : m_itemSize;
                double needed = axes.cross(size) + (line.empty() ? 0 : itemSpacing);
                // The small tolerance keeps rounding from pushing out an item that fits exactly.
                // With 320 available, widths of 100 and a spacing of 10, the sums run 100, 210,
                // 320, and the fourth item breaks the line. An item wider than the room still goes
                // on an empty line, so no empty lines arise.
                if (!line.empty() && lineUsed + needed > available + 1e-9) {
                    closeLine();
                    lineUsed = 0;
                    // The first item of a line has no spacing before it.
                    needed = axes.cross(size);
                }
                m_items.push_back({ { section, item }, UICollectionElementKindCell, {} });
                line.push_back(size);
                lineUsed += needed;
            }
            // The last line is still open when the items run out; for an empty section this does
            // nothing.
            closeLine();
        }
        position += axes.mainEnd(inset);
        if (axes.main(footer) > 0) {
            m_supplementary.push_back({ { section, 0 }, UICollectionElementKindSectionFooter,
                axes.rect(position, 0, axes.main(footer), crossExtent) });
            position += axes.main(footer);
        }
    }
    // Across the scroll direction the content is exactly as large as the collection's frame.
    m_contentSize = axes.vertical ? CGSize { crossExtent, position } : CGSize { position, crossExtent };
}

// Derives columns and itemsEnd from the other fields, which the caller must have set. An empty
// section ends where it starts.
void UICollectionViewFlowLayout::prepareUniformSection(UniformSection& section) const
{
    FlowAxes axes { m_scrollDirection == UICollectionViewScrollDirection::Vertical };
    section.itemsEnd = section.itemsStart;
    if (section.count <= 0)
        return;
    // As many items as the line-by-line layout puts on a line, with the same
    // sums, so both break lines at the same item.
    const double cross = axes.cross(section.size);
    double used = cross;
    section.columns = 1;
    // With 320 available, items 100 wide and a spacing of 10, the sum goes from 100 to 210 to 320
    // and stops at 3 columns. Columns is at least 1, even for an item too wide to fit, so the
    // divisions by it hold.
    while (section.columns < section.count && used + (cross + section.itemSpacing) <= section.available + 1e-9) {
        used += cross + section.itemSpacing;
        ++section.columns;
    }
    // Rounds up, so 7 items in 3 columns make 3 lines. At a depth of 50 and a line spacing of 10
    // they take 3 * 50 + 2 * 10 = 170.
    const int64_t lines = (section.count + section.columns - 1) / section.columns;
    const double depth = std::max(0.0, axes.main(section.size));
    section.itemsEnd = section.itemsStart + static_cast<double>(lines) * depth + static_cast<double>(lines - 1) * section.lineSpacing;
}

// Works out one item's frame from its number alone. The item must lie from 0 to count - 1, and
// prepareUniformSection must have set columns.
CGRect UICollectionViewFlowLayout::uniformFrame(const UniformSection& section, int64_t item) const
{
    FlowAxes axes { m_scrollDirection == UICollectionViewScrollDirection::Vertical };
    const int64_t line = item / section.columns;
    const int64_t column = item % section.columns;
    // The last line may hold fewer items, spread over the same width.
    const int64_t onLine = std::min(section.columns, section.count - line * section.columns);
    const double cross = axes.cross(section.size);
    const double mainSize = axes.main(section.size);
    const double depth = std::max(0.0, mainSize);
    const double used = cross * static_cast<double>(onLine);
    // This is the place of a lone item; a line with more items replaces it below.
    double at = section.crossBegin + (section.available - used) / 2;
    if (onLine > 1) {
        const double gap = std::max(section.itemSpacing, (section.available - used) / static_cast<double>(onLine - 1));
        at = section.crossBegin + static_cast<double>(column) * (cross + gap);
    }
    const double start = section.itemsStart + static_cast<double>(line) * (depth + section.lineSpacing);
    return axes.rect(start + (depth - mainSize) / 2, at, mainSize, cross);
}

void UICollectionViewFlowLayout::addUniformItemsInRect(const UniformSection& section, double low, double high,
    std::vector<UICollectionViewLayoutAttributes>& found) const
{
    FlowAxes axes { m_scrollDirection == UICollectionViewScrollDirection::Vertical };
    const double depth = axes.main(section.size);
    // Items without area are never in a rectangle.
    if (section.count <= 0 || depth <= 0 || axes.cross(section.size) <= 0)
        return;
    const int64_t lines = (section.count + section.columns - 1) / section.columns;
    const double pitch = depth + section.lineSpacing;
    int64_t firstLine = 0;
    int64_t lastLine = lines - 1;
    // Lines that overlap or run backwards (a negative spacing past their
    // depth) are all looked at; otherwise one line either side of the
    // arithmetic's answer, and the frames decide.
    if (pitch > 0) {
        // Clamps while the value is still a double, because converting one outside the range of
        // int64_t is undefined.
        const auto clampLine = [lines](double value) {
            return static_cast<int64_t>(std::clamp(value, 0.0, static_cast<double>(lines - 1)));
        };
        firstLine = clampLine(std::floor((low - section.itemsStart - depth) / pitch));
        lastLine = clampLine(std::ceil((high - section.itemsStart) / pitch));
    }
    for (int64_t line = firstLine; line <= lastLine; ++line) {
        const int64_t end = std::min(section.count, (line + 1) * section.columns);
        for (int64_t item = line * section.columns; item < end; ++item) {
            const CGRect frame = uniformFrame(section, item);
            auto [start, stop] = mainExtent(frame);
            // Frames that only touch the range at an edge are left out.
            if (stop > low && start < high)
                found.push_back({ { section.section, item }, UICollectionElementKindCell, frame });
        }
    }
}

// Only the extent along the scroll direction is compared; where the rectangle lies across it makes
// no difference. Cells come first, then headers and footers.
std::vector<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForElementsInRect(const CGRect& rect) const
{
    std::vector<UICollectionViewLayoutAttributes> found;
    // Plain names, not a structured binding: clang 14 (the fuzz build)
    // cannot capture a binding in a lambda.
    const auto extent = mainExtent(rect);
    const double low = extent.first;
    const double high = extent.second;
    auto meets = [&](const CGRect& frame) {
        auto [start, end] = mainExtent(frame);
        return end > low && start < high && frame.width() > 0 && frame.height() > 0;
    };
    // Sections follow each other, so their item regions' ends only grow.
    auto uniform = std::upper_bound(m_uniformSections.begin(), m_uniformSections.end(), low,
        [](double y, const UniformSection& section) { return y < section.itemsEnd; });
    for (; uniform != m_uniformSections.end() && uniform->itemsStart < high; ++uniform)
        addUniformItemsInRect(*uniform, low, high, found);
    // The search skips lines ending at or before low, and the loop stops at the first line
    // starting at or past high. The items of a line are still tested one by one, since a shallow
    // item may miss a range that its line meets.
    auto line = std::upper_bound(m_lines.begin(), m_lines.end(), low, [](double y, const Line& l) { return y < l.end; });
    for (; line != m_lines.end() && line->start < high; ++line)
        for (size_t i = line->firstItem; i < line->endItem; ++i)
            if (meets(m_items[i].frame))
                found.push_back(m_items[i]);
    // Headers and footers are one or two per section: few enough to scan.
    auto first = std::upper_bound(m_supplementary.begin(), m_supplementary.end(), low,
        [this](double y, const UICollectionViewLayoutAttributes& a) { return y < mainExtent(a.frame).second; });
    for (auto it = first; it != m_supplementary.end() && mainExtent(it->frame).first < high; ++it)
        if (meets(it->frame))
            found.push_back(*it);
    return found;
}

std::optional<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= static_cast<int64_t>(m_sectionStarts.size()) || indexPath.row < 0)
        return std::nullopt;
    if (!m_uniformSections.empty()) {
        // Indexing by section number works because prepareLayout adds one summary per section,
        // empty ones included.
        const auto& section = m_uniformSections[static_cast<size_t>(indexPath.section)];
        if (indexPath.row >= section.count)
            return std::nullopt;
        return UICollectionViewLayoutAttributes { indexPath, UICollectionElementKindCell, uniformFrame(section, indexPath.row) };
    }
    size_t index = m_sectionStarts[static_cast<size_t>(indexPath.section)] + static_cast<size_t>(indexPath.row);
    // A row past the end of its section lands on a later section's item, so the stored path must
    // match. With sections of 3 and 4 items, section 0 row 3 gives index 3, which holds section 1
    // row 0, and the answer is nothing.
    if (index >= m_items.size() || m_items[index].indexPath != indexPath)
        return std::nullopt;
    return m_items[index];
}

std::optional<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(
    const std::string& kind, const NSIndexPath& indexPath) const
{
    // Only the section of the path is compared, as a section has at most one header and one
    // footer; the row is ignored.
    for (const auto& attributes : m_supplementary)
        if (attributes.representedElementKind == kind && attributes.indexPath.section == indexPath.section)
            return attributes;
    return std::nullopt;
}

}
