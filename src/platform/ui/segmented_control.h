#pragma once

#include "platform/ui/control.h"
#include "platform/ui/font.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

inline constexpr int64_t UISegmentedControlNoSegment = -1;

// How a segmented control shows its selection: the platform's own look (a
// tinted outline with the selected segment filled and its title white), a
// stripe under the selected segment, or the selected title's colour alone.
enum class UISegmentedControlSelectionIndicator { Fill, StripeBelow, None };

// How wide the segments are: equal shares of the control, or each as wide
// as its title (or image) with a margin on either side, the row scrolling
// sideways where together they are wider than the control.
enum class UISegmentedControlSegmentWidthStyle { Fixed, Dynamic };

// The titles' look in a state (normal, selected); what is left unset is the
// platform's.
struct UISegmentTitleAttributes {
    std::optional<UIFont> font;
    std::optional<UIColor> color;
};

// A row of segments, each a title or an image, one of them selected. A tap
// on a segment selects it and sends value-changed; a momentary control
// selects nothing lasting.
class UISegmentedControl : public UIControl {
public:
    explicit UISegmentedControl(std::vector<std::string> titles = {});

    int64_t numberOfSegments() const { return static_cast<int64_t>(m_segments.size()); }
    int64_t selectedSegmentIndex() const { return m_selected; }
    // Out of range selects nothing; sends nothing. A dynamic row scrolls
    // the selected segment to the middle where it can, as a tap does.
    void setSelectedSegmentIndex(int64_t index);
    bool isMomentary() const { return m_momentary; }
    void setMomentary(bool momentary) { m_momentary = momentary; }

    void insertSegmentWithTitle(std::string title, int64_t index, bool animated = false);
    void insertSegmentWithImage(UIImagePtr image, int64_t index, bool animated = false);
    void removeSegmentAtIndex(int64_t index, bool animated = false);
    void removeAllSegments();
    std::string titleForSegmentAtIndex(int64_t index) const;
    void setTitle(std::string title, int64_t segment);
    UIImagePtr imageForSegmentAtIndex(int64_t index) const;
    void setImage(UIImagePtr image, int64_t segment);
    bool isEnabledForSegmentAtIndex(int64_t index) const;
    void setEnabled(bool enabled, int64_t segment);
    using UIControl::setEnabled;

    // UIControlStateNormal or UIControlStateSelected; the selected titles
    // take what the selected state leaves unset from the normal one.
    void setTitleTextAttributes(UISegmentTitleAttributes attributes, unsigned state);
    void setSelectionIndicator(UISegmentedControlSelectionIndicator indicator, std::optional<UIColor> color = std::nullopt,
        double height = 2);
    UISegmentedControlSelectionIndicator selectionIndicator() const { return m_indicator; }
    // The indicator's colour, else the tint as for the titles.
    UIColor selectionIndicatorColor(std::optional<UIColor> ambientTint = std::nullopt) const;
    double selectionIndicatorHeight() const { return m_indicatorHeight; }
    // What a segment's title is drawn in. Unset colours are the tint (the
    // control's, else the nearest a view it lies in has, else the ambient
    // one, else the system blue); a filled selection's title is white, a
    // disabled segment's grey.
    UIColor titleColorForSegmentAtIndex(int64_t index, std::optional<UIColor> ambientTint = std::nullopt) const;
    UIFont titleFontForSegmentAtIndex(int64_t index) const;

    static constexpr double kDynamicSegmentMargin = 5;
    UISegmentedControlSegmentWidthStyle segmentWidthStyle() const { return m_widthStyle; }
    void setSegmentWidthStyle(UISegmentedControlSegmentWidthStyle style) { m_widthStyle = style; }
    // Where each segment lies in the control's bounds as it shows them now
    // (a scrolled row moved by its offset), in order.
    std::vector<CGRect> segmentFrames() const;
    // How wide the row of segments is: the control's width for equal
    // shares, the sum of the segments' widths for dynamic ones.
    double contentWidth() const;
    // How far the row is scrolled sideways: 0 to contentWidth - width.
    double contentOffset() const;
    void setContentOffset(double x) { m_offset = x; }
    // Scrolls the row as little as brings the whole segment into view.
    void scrollSegmentToVisible(int64_t index);
    // Whether the row is wider than the control, so a finger can move it.
    bool rowScrolls() const { return contentWidth() > bounds().width(); }
    // A finger's swipe across a row that scrolls: toward its end (the
    // finger moving left) it brings up to the control's width of the
    // segments further on into view, else as much back toward the first;
    // within the row, so at its end it moves no further. Selects nothing.
    // False when the row does not scroll or the control cannot be reached.
    bool swipeRow(bool towardEnd);

    // A finger's tap on the segment; false when it cannot be reached or the
    // segment is disabled. A dynamic row scrolls the chosen segment to the
    // middle where it can.
    bool tapSegment(int64_t index);
    // The text shown is the selected segment's title: the finger lands on
    // that segment, which stays selected.
    bool tapDisplayedText() override { return tapSegment(m_selected); }

    std::string className() const override { return "UISegmentedControl"; }
    std::string displayedText() const override { return titleForSegmentAtIndex(m_selected); }
    std::string describe() const override;

protected:
    // A tap without a point lands on the segment after the selected one.
    bool handleTap() override;

private:
    struct Segment {
        std::string title;
        UIImagePtr image;
        bool enabled { true };
    };
    bool validIndex(int64_t index) const { return index >= 0 && index < numberOfSegments(); }
    void insertSegment(Segment segment, int64_t index);

    UIColor tint(std::optional<UIColor> ambientTint) const;
    std::vector<double> segmentWidths() const;
    void scrollSelectedToMiddle();

    std::vector<Segment> m_segments;
    int64_t m_selected { UISegmentedControlNoSegment };
    UISegmentTitleAttributes m_normalTitles;
    UISegmentTitleAttributes m_selectedTitles;
    UISegmentedControlSelectionIndicator m_indicator { UISegmentedControlSelectionIndicator::Fill };
    std::optional<UIColor> m_indicatorColor;
    double m_indicatorHeight { 2 };
    bool m_momentary { false };
    UISegmentedControlSegmentWidthStyle m_widthStyle { UISegmentedControlSegmentWidthStyle::Fixed };
    double m_offset { 0 };
};

// A row of dots, one per page, the current one marked. A tap on the left or
// right half moves a page back or on and sends value-changed.
class UIPageControl : public UIControl {
public:
    explicit UIPageControl(const CGRect& frame = {});

    int64_t numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(int64_t pages);
    int64_t currentPage() const { return m_currentPage; }
    // Clamped to the pages; sends nothing.
    void setCurrentPage(int64_t page);
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides);
    std::optional<UIColor> pageIndicatorTintColor() const { return m_pageTint; }
    void setPageIndicatorTintColor(std::optional<UIColor> color) { m_pageTint = color; }
    std::optional<UIColor> currentPageIndicatorTintColor() const { return m_currentTint; }
    void setCurrentPageIndicatorTintColor(std::optional<UIColor> color) { m_currentTint = color; }

    // A tap on the right (forward) or left half.
    bool tapSide(bool forward);

    std::string className() const override { return "UIPageControl"; }
    std::string describe() const override;

protected:
    bool handleTap() override { return tapSide(true); }

private:
    void updateHidden();

    int64_t m_numberOfPages { 0 };
    int64_t m_currentPage { 0 };
    bool m_hidesForSinglePage { false };
    std::optional<UIColor> m_pageTint;
    std::optional<UIColor> m_currentTint;
};

}
