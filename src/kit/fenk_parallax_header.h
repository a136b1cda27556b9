#pragma once

#include "platform/ui/layout_constraint.h"
#include "platform/ui/observable.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sprout {

// Header views of other screens that the parallax header places itself
// while it is pulled open (see positionScrollViewParallaxHeader); they are
// known by className(). A profile header adopts this to tell its card type.
class FenkProfileCardTyped {
public:
    virtual ~FenkProfileCardTyped() = default;
    virtual int64_t profileCardType() const = 0;
};

// A header above the content of a scroll view, in the area a top content
// inset opens: it grows as the content is pulled down and shrinks away as
// it moves up. Attach one with UIScrollViewParallaxHeader; the scroll
// view's owner calls shouldPositionParallaxHeader after every scroll. Main
// thread only.
class FenkParallaxHeader : public platform::UIView {
public:
    // How the content view fills the header.
    enum Mode : int64_t { Center = 0, Fill = 1, Top = 2, TopFill = 3 };
    enum StickyPosition : int64_t { StickyBottom = 0, StickyTop = 1 };

    static std::shared_ptr<FenkParallaxHeader> initWithScrollView(const std::shared_ptr<platform::UIScrollView>& scrollView,
        const std::shared_ptr<platform::UIView>& contentView, int64_t mode, double height);
    explicit FenkParallaxHeader(const platform::CGRect& frame);

    int64_t mode() const { return m_mode; }
    std::shared_ptr<platform::UIScrollView> scrollView() const { return m_scrollView.lock(); }
    const std::shared_ptr<platform::UIView>& containerView() const { return m_containerView; }
    const std::shared_ptr<platform::UIView>& contentView() const { return m_contentView; }
    bool isInsideTableView() const { return m_insideTableView; }
    double originalHeight() const { return m_originalHeight; }
    double originalTopInset() const { return m_originalTopInset; }
    double headerHeight() const { return m_headerHeight; }
    double updateHeight() const { return m_updateHeight; }
    // 1 at rest, above 1 when pulled further, down to 0 when gone.
    double progress() const { return m_progress; }
    const platform::NSLayoutConstraintPtr& insetAwarePositionConstraint() const { return m_positionConstraint; }
    const platform::NSLayoutConstraintPtr& insetAwareSizeConstraint() const { return m_sizeConstraint; }
    const std::shared_ptr<platform::UIView>& stickyView() const { return m_stickyView; }
    int64_t stickyViewPosition() const { return m_stickyViewPosition; }

    // The old content view leaves the container; the new one is laid out
    // by the mode's constraints.
    void setContentView(const std::shared_ptr<platform::UIView>& view);
    void setStickyView(const std::shared_ptr<platform::UIView>& view);
    void setStickyView(const std::shared_ptr<platform::UIView>& view, double height);
    void setStickyViewPosition(int64_t position);

    std::string className() const override { return "FenkParallaxHeader"; }

private:
    friend struct UIScrollViewParallaxHeader;
    void applyModeConstraints();
    void rebuildStickyConstraints();
    void contentInsetDidChange(const platform::UIEdgeInsets& inset);
    void observeScrollViewInset(platform::UIScrollView& scrollView);
    void stopObservingInset();
    void positionScrollViewParallaxHeader();
    void positionTableViewParallaxHeader();

    int64_t m_mode { Center };
    std::weak_ptr<platform::UIScrollView> m_scrollView;
    std::shared_ptr<platform::UIView> m_containerView;
    std::shared_ptr<platform::UIView> m_contentView;
    bool m_insideTableView { false };
    double m_originalHeight { 0 };
    double m_originalTopInset { 0 };
    double m_headerHeight { 0 };
    double m_updateHeight { 0 };
    double m_progress { 0 };
    platform::NSLayoutConstraintPtr m_positionConstraint;
    platform::NSLayoutConstraintPtr m_sizeConstraint;
    std::vector<platform::NSLayoutConstraintPtr> m_contentConstraints;
    std::shared_ptr<platform::UIView> m_stickyView;
    int64_t m_stickyViewPosition { StickyBottom };
    platform::NSLayoutConstraintPtr m_stickyViewHeightConstraint;
    std::vector<platform::NSLayoutConstraintPtr> m_stickyViewContraints;
    std::shared_ptr<platform::KeyValueObservation> m_insetObservation;
};

// The parallax header of any scroll view (a table view carries it as its
// table header). Names of the notifications posted while positioning:
// "CurrentOffsetYNotification" (object: std::map<std::string, std::string>
// with "scaleProgressN", the scale as "%0.3f") on plain scroll views when
// the rounded scale is 0 or at least 2.443, and "ContentOffset_Key"
// (object: float, the opening) when a show header is placed.
struct UIScrollViewParallaxHeader {
    static constexpr const char* kCurrentOffsetYNotification = "CurrentOffsetYNotification";
    static constexpr const char* kScaleProgressKey = "scaleProgressN";
    static constexpr const char* kContentOffsetNotification = "ContentOffset_Key";

    // Attaches a new header holding the view, replacing any header before;
    // on a plain scroll view raises the top inset by the height and shows
    // the header open.
    static void setParallaxHeaderView(platform::UIScrollView& scrollView, const std::shared_ptr<platform::UIView>& view,
        int64_t mode, double height);
    // Changes the header's height, moving the inset and the offset with it.
    static void updateParallaxHeaderViewHeight(platform::UIScrollView& scrollView, double height);
    static void shouldPositionParallaxHeader(platform::UIScrollView& scrollView);
    static void postNotificationWithContentOffsetY(platform::UIScrollView& scrollView, double offsetY);
    static void setParallaxHeader(platform::UIScrollView& scrollView, const std::shared_ptr<FenkParallaxHeader>& header);
    // Null when the scroll view has none.
    static std::shared_ptr<FenkParallaxHeader> parallaxHeader(const platform::UIScrollView& scrollView);
};

}
