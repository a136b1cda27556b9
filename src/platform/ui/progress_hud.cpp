#include "platform/ui/progress_hud.h"

#include "platform/ui/text_measure.h"

#include "platform/foundation/run_loop.h"
#include "platform/foundation/timer.h"

#include <algorithm>

namespace sprout::platform {

namespace {

constexpr double kIndicatorSize = 37;
constexpr double kPadding = 4;
constexpr size_t kShownHistoryLimit = 64;

// Seconds on the main run loop's clock (a virtual clock in tests).
double clockSeconds()
{
    return std::chrono::duration<double>(RunLoop::main().now().time_since_epoch()).count();
}

std::vector<std::shared_ptr<ProgressHUD>>& shownList()
{
    static std::vector<std::shared_ptr<ProgressHUD>> list;
    return list;
}

}

ProgressHUD::ProgressHUD(const CGRect& frame)
    : UIView(frame)
{
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setHidden(true);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const std::shared_ptr<UIView>& view, bool animated)
{
    auto hud = std::make_shared<ProgressHUD>(view ? view->bounds() : CGRectZero);
    if (view)
        view->addSubview(hud);
    hud->show(animated);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const std::shared_ptr<UIView>& view)
{
    if (!view)
        return nullptr;
    const auto& subs = view->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it))
            return hud;
    return nullptr;
}

bool ProgressHUD::hideHUDForView(const std::shared_ptr<UIView>& view, bool animated)
{
    auto hud = HUDForView(view);
    if (!hud)
        return false;
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    return true;
}

const std::vector<std::shared_ptr<ProgressHUD>>& ProgressHUD::shownHUDs()
{
    return shownList();
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::visibleHUDs()
{
    std::vector<std::shared_ptr<ProgressHUD>> visible;
    for (const auto& hud : shownList())
        if (hud->isShowing())
            visible.push_back(hud);
    return visible;
}

void ProgressHUD::clearShownHUDs()
{
    shownList().clear();
}

void ProgressHUD::setCustomView(std::shared_ptr<UIView> view)
{
    if (m_customView && m_customView->superview().get() == this)
        m_customView->removeFromSuperview();
    m_customView = std::move(view);
    if (m_customView)
        addSubview(m_customView);
}

void ProgressHUD::show(bool animated)
{
    ++m_generation;
    m_animated = animated;
    m_showing = true;
    m_shownAt = clockSeconds();
    m_hiddenAt.reset();
    m_hideDelay.reset();
    setHidden(false);
    auto self = std::static_pointer_cast<ProgressHUD>(shared_from_this());
    auto& list = shownList();
    if (std::find(list.begin(), list.end(), self) == list.end()) {
        // A long session keeps only the recent ones.
        if (list.size() >= kShownHistoryLimit)
            list.erase(list.begin());
        list.push_back(self);
    }
}

void ProgressHUD::hide(bool animated)
{
    ++m_generation;
    m_animated = animated;
    if (m_showing) {
        m_showing = false;
        m_hiddenAt = clockSeconds();
    }
    setHidden(true);
    if (m_removeOnHide)
        removeFromSuperview();
}

void ProgressHUD::hide(bool animated, double afterDelay)
{
    m_hideDelay = afterDelay;
    std::weak_ptr<UIView> weak = shared_from_this();
    unsigned generation = m_generation;
    Timer::singleShot(secondsToDuration(std::max(0.0, afterDelay)), [weak, animated, generation] {
        auto hud = std::static_pointer_cast<ProgressHUD>(weak.lock());
        if (hud && hud->m_generation == generation)
            hud->hide(animated);
    });
}

CGSize ProgressHUD::bezelSize() const
{
    CGSize content;
    auto stack = [&content](CGSize part) {
        if (part.width <= 0 && part.height <= 0)
            return;
        if (content.height > 0)
            content.height += kPadding;
        content.width = std::max(content.width, part.width);
        content.height += part.height;
    };
    if (m_mode == ProgressHUDMode::CustomView && m_customView)
        stack(m_customView->frame().size);
    else if (m_mode == ProgressHUDMode::Indeterminate || m_mode == ProgressHUDMode::AnnularDeterminate
        || m_mode == ProgressHUDMode::Determinate)
        stack({ kIndicatorSize, kIndicatorSize });
    else if (m_mode == ProgressHUDMode::DeterminateHorizontalBar)
        stack({ 120, 20 });
    double maxWidth = std::max(0.0, frame().width() - 4 * m_margin);
    stack(measureText(m_labelText, m_labelFont.pointSize));
    stack(measureText(m_detailsText, m_detailsFont.pointSize, maxWidth > 0 ? maxWidth : kUnlimitedWidth));
    CGSize size { content.width + 2 * m_margin, content.height + 2 * m_margin };
    if (maxWidth > 0)
        size.width = std::min(size.width, maxWidth + 2 * m_margin);
    size.width = std::max(size.width, m_minSize.width);
    size.height = std::max(size.height, m_minSize.height);
    return size;
}

std::string ProgressHUD::describe() const
{
    std::string line = UIView::describe();
    line += " mode=" + std::to_string(static_cast<int>(m_mode));
    if (!m_labelText.empty())
        line += " \"" + m_labelText + "\"";
    if (!m_detailsText.empty())
        line += " detail=\"" + m_detailsText + "\"";
    if (m_dimBackground)
        line += " dimmed";
    CGSize bezel = bezelSize();
    line += " box=" + describeNumber(bezel.width) + "x" + describeNumber(bezel.height);
    return line;
}

}
