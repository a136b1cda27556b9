#include "app/common/popover/popover_list_view.h"

#include "kit/colors.h"
#include "kit/label_expand.h"

#include "service/cloud_manager.h"

#include "core/model/account_info.h"
#include "core/model/chat_records.h"
#include "core/model/simple_class_model.h"

#include "platform/foundation/dispatch.h"
#include "platform/media/image.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>

namespace sprout {

using namespace platform;

namespace {

constexpr double kPopoverListAnimationSeconds = 0.35;

CGAffineTransform popoverListScale(double scale)
{
    return { scale, 0, 0, scale, 0, 0 };
}

// Whether a point lies inside a rounded rectangle.
bool popoverListInsideRounded(double x, double y, double left, double top, double right, double bottom, double radius)
{
    if (x < left || x > right || y < top || y > bottom)
        return false;
    double cx = std::clamp(x, left + radius, right - radius);
    double cy = std::clamp(y, top + radius, bottom - radius);
    double dx = x - cx;
    double dy = y - cy;
    return dx * dx + dy * dy <= radius * radius;
}

}

PopoverListView::PopoverListView(const CGRect& frame)
    : UIView(frame)
{
}

std::shared_ptr<PopoverListView> PopoverListView::initWithFrame(const CGRect& frame)
{
    auto popover = UIView::make<PopoverListView>(frame);
    popover->initTheInterface();
    return popover;
}

void PopoverListView::initTheInterface()
{
    double width = frame().width();
    layer().cornerRadius = 5;
    setClipsToBounds(true);

    m_titleName = UIView::make<UILabel>(CGRect(0, 0, width, kTitleHeight));
    m_titleName->setFont(UIFont::systemFontOfSize(17));
    m_titleName->setBackgroundColor(UIColor::whiteColor());
    m_titleName->setTextAlignment(NSTextAlignment::Center);
    m_titleName->setTextColor(kAccentColor);
    addSubview(m_titleName);

    auto line = UILabelExpand::labelOfCellLine();
    line->setFrame({ 0, kTitleHeight - 1, width, 1 });
    addSubview(line);

    m_table = UIView::make<UITableView>(CGRect(0, kTitleHeight, width, frame().height() - kTitleHeight), UITableViewStyle::Plain);
    m_table->setBackgroundColor(UIColor::whiteColor());
    auto self = std::static_pointer_cast<PopoverListView>(shared_from_this());
    m_table->setDataSource(self);
    m_table->setDelegate(self);
    m_table->setTableFooterView(UIView::make<UIView>());
    m_table->setRowHeight(kRowHeight);
    addSubview(m_table);
}

void PopoverListView::setTableHeight(double height)
{
    CGRect f = m_table->frame();
    m_table->setFrame({ f.origin.x, f.origin.y, f.width(), height });
}

void PopoverListView::resizeKeepingCentre(double height)
{
    CGPoint centre = center();
    double width = frame().width();
    setFrame({ centre.x - width / 2, centre.y - height / 2, width, height });
}

void PopoverListView::refreshTheUserInterface()
{
    // Laid out once: a second show() must not take the buttons' room again.
    if (m_laidOut)
        return;
    m_laidOut = true;
    double width = frame().width();
    double height = frame().height();
    if (m_doneButton || m_cancelButton)
        setTableHeight(m_table->frame().height() - kButtonHeight);
    if (m_doneButton && m_cancelButton) {
        m_doneButton->setFrame({ 0, height - kButtonHeight, width / 2, kButtonHeight });
        m_cancelButton->setFrame({ width / 2, height - kButtonHeight, width / 2, kButtonHeight });
    } else if (m_doneButton || m_cancelButton) {
        (m_doneButton ? m_doneButton : m_cancelButton)->setFrame({ 0, height - kButtonHeight, width, kButtonHeight });
    } else if (!m_controlForDismiss) {
        m_controlForDismiss = UIView::make<UIControl>(UIScreen::mainScreen().bounds());
        m_controlForDismiss->setBackgroundColor(UIColor { 0.16, 0.17, 0.21, 0.5 });
        m_controlForDismiss->setAccessibilityIdentifier("PopoverListView.dimming");
        std::weak_ptr<PopoverListView> weak = std::static_pointer_cast<PopoverListView>(shared_from_this());
        m_controlForDismiss->addTarget(
            [weak](UIControl&) {
                if (auto popover = weak.lock())
                    popover->dismiss();
            },
            UIControlEventTouchUpInside);
    }
}

void PopoverListView::show()
{
    refreshTheUserInterface();
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return;
    if (m_controlForDismiss)
        window->addSubview(m_controlForDismiss);
    window->addSubview(shared_from_this());
    CGRect bounds = window->bounds();
    setCenter({ bounds.width() / 2, bounds.height() / 2 });
    m_table->reloadData();
    setTransform(popoverListScale(1.3));
    setAlpha(0);
    UIViewAnimation::animateWithDuration(kPopoverListAnimationSeconds, 0, 0, [&] {
        setAlpha(1);
        setTransform(CGAffineTransform::identity());
    });
}

void PopoverListView::dismiss()
{
    std::weak_ptr<PopoverListView> weak = std::static_pointer_cast<PopoverListView>(shared_from_this());
    UIViewAnimation::animateWithDuration(
        kPopoverListAnimationSeconds, 0, 0,
        [&] {
            setTransform(popoverListScale(1.3));
            setAlpha(0);
        },
        [weak](bool) {
            auto popover = weak.lock();
            if (!popover)
                return;
            if (popover->m_controlForDismiss)
                popover->m_controlForDismiss->removeFromSuperview();
            popover->removeFromSuperview();
            // The caller is usually the data source and may hold the popover.
            popover->m_datasource.reset();
        });
}

std::shared_ptr<UITableViewCell> PopoverListView::dequeueReusablePopoverCellWithIdentifier(const std::string& identifier)
{
    return m_table->dequeueReusableCellWithIdentifier(identifier);
}

std::shared_ptr<UITableViewCell> PopoverListView::popoverCellForRowAtIndexPath(const NSIndexPath& indexPath) const
{
    return m_table->cellForRowAtIndexPath(indexPath);
}

std::optional<NSIndexPath> PopoverListView::indexPathForSelectedRow() const
{
    return m_table->indexPathForSelectedRow();
}

int64_t PopoverListView::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    return m_datasource ? m_datasource->popoverListViewNumberOfRowsInSection(*this, section) : 0;
}

std::shared_ptr<UITableViewCell> PopoverListView::tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    std::shared_ptr<UITableViewCell> cell;
    if (m_datasource)
        cell = m_datasource->popoverListViewCellForRowAtIndexPath(*this, indexPath);
    return cell ? cell : UIView::make<UITableViewCell>();
}

void PopoverListView::tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->popoverListViewDidSelectRowAtIndexPath(*this, indexPath);
}

void PopoverListView::tableViewDidDeselectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (auto delegate = m_delegate.lock())
        delegate->popoverListViewDidDeselectRowAtIndexPath(*this, indexPath);
}

void PopoverListView::setDoneButtonWithTitle(const std::string& title, ButtonBlock block)
{
    if (!m_doneButton)
        m_doneButton = makeGlassButton(normalButtonBackgroundImage());
    m_doneButton->setTitle(title, UIControlStateNormal);
    m_doneBlock = std::move(block);
}

void PopoverListView::setCancelButtonTitle(const std::string& title, ButtonBlock block)
{
    if (!m_cancelButton)
        m_cancelButton = makeGlassButton(cancelButtonBackgroundImage());
    m_cancelButton->setTitle(title, UIControlStateNormal);
    m_cancelBlock = std::move(block);
}

std::shared_ptr<UIButton> PopoverListView::makeGlassButton(UIImagePtr background)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setBackgroundImage(std::move(background), UIControlStateNormal);
    std::weak_ptr<PopoverListView> weak = std::static_pointer_cast<PopoverListView>(shared_from_this());
    button->addTarget(
        [weak](UIControl& sender) {
            if (auto popover = weak.lock())
                popover->buttonWasPressed(static_cast<UIButton&>(sender));
        },
        UIControlEventTouchUpInside);
    addSubview(button);
    return button;
}

void PopoverListView::buttonWasPressed(const UIButton& button)
{
    auto keep = shared_from_this();
    ButtonBlock block = &button == m_cancelButton.get() ? m_cancelBlock : m_doneBlock;
    if (block)
        block();
    dismiss();
}

void PopoverListView::setCleanButtonOfBlock(ButtonBlock block)
{
    std::weak_ptr<PopoverListView> weak = std::static_pointer_cast<PopoverListView>(shared_from_this());
    // The account's class list is taken here, on the main thread where it
    // changes; only the store is read in the background.
    std::vector<int64_t> classIds;
    if (auto account = CloudManager::sharedInstance().currentAccount())
        for (const auto& cls : account->classes)
            if (cls)
                classIds.push_back(cls->classId);
    dispatchAsyncGlobal([weak, block = std::move(block), classIds = std::move(classIds)]() mutable {
        bool hasUnread = false;
        for (int64_t classId : classIds) {
            for (const auto& row : ClassGroupMenu::loadClassGroupMenuWithClassId(classId)) {
                if (row && row->notificationCount > 0) {
                    hasUnread = true;
                    break;
                }
            }
            if (hasUnread)
                break;
        }
        size_t count = classIds.size();
        dispatchAsyncMain([weak, block = std::move(block), hasUnread, count]() mutable {
            auto popover = weak.lock();
            if (!popover)
                return;
            if (hasUnread)
                popover->m_cleanBtnActionHandler = std::move(block);
            popover->applyUnreadScan(hasUnread, count);
        });
    });
}

void PopoverListView::applyUnreadScan(bool hasUnread, size_t classCount)
{
    double rowsHeight = double(classCount) * kRowHeight;
    double listHeight = rowsHeight + kTitleHeight;
    double maxHeight = UIScreen::mainScreen().bounds().height() - 200;
    double width = frame().width();
    if (hasUnread) {
        setBackgroundColor(UIColor::whiteColor());
        if (listHeight + kCleanButtonHeight > maxHeight) {
            setTableHeight(m_table->frame().height() - kCleanButtonHeight);
        } else {
            setTableHeight(listHeight - m_titleName->frame().height());
            resizeKeepingCentre(listHeight + kCleanButtonHeight);
        }
        m_cleanButton = UIButton::buttonWithType(UIButtonType::Custom);
        m_cleanButton->setFrame({ 15, m_titleName->frame().height() + m_table->frame().height(), width - 15, kCleanButtonHeight });
        m_cleanButton->setBackgroundColor(UIColor::whiteColor());
        m_cleanButton->setTitleFont(UIFont::systemFontOfSize(15));
        m_cleanButton->setTitle(std::string(kCleanButtonTitle), UIControlStateNormal);
        m_cleanButton->setTitleColor(UIColor { 0.262, 0.689, 1.0, 1 }, UIControlStateNormal);
        m_cleanButton->addTarget(targetAction(std::static_pointer_cast<PopoverListView>(shared_from_this()),
                                     &PopoverListView::cleanBtnAction),
            UIControlEventTouchUpInside);
        addSubview(m_cleanButton);
        auto line = UILabelExpand::labelOfCellLine();
        line->setFrame({ 0, frame().height() - kCleanButtonHeight, width, 1 });
        addSubview(line);
    } else {
        double height = std::min(listHeight, maxHeight);
        resizeKeepingCentre(height);
        setTableHeight(height - kTitleHeight);
    }
    m_table->setBounces(frame().height() >= maxHeight);
}

void PopoverListView::cleanBtnAction()
{
    auto keep = shared_from_this();
    dismiss();
    // Runs now, without waiting for the closing animation.
    if (m_cleanBtnActionHandler)
        m_cleanBtnActionHandler();
}

UIImagePtr PopoverListView::glassButtonBackgroundImageWithGradientLocations(const std::vector<double>& locations,
    const std::vector<double>& components, size_t locationCount)
{
    double scale = UIScreen::mainScreen().scale();
    int width = int(std::lround(9 * scale));
    int height = int(std::lround(40 * scale));
    size_t stops = std::min({ locationCount, locations.size(), components.size() / 4 });
    auto colourAt = [&](double t) {
        if (stops == 0)
            return PixelColor { 0, 0, 0, 0 };
        auto component = [&](size_t stop, size_t k) { return components[stop * 4 + k]; };
        size_t upper = 0;
        while (upper < stops && locations[upper] < t)
            ++upper;
        if (upper == 0 || upper == stops) {
            size_t s = upper == 0 ? 0 : stops - 1;
            return PixelColor::fromComponents(component(s, 0), component(s, 1), component(s, 2), component(s, 3));
        }
        size_t lower = upper - 1;
        double span = locations[upper] - locations[lower];
        double f = span > 0 ? (t - locations[lower]) / span : 1;
        auto mix = [&](size_t k) { return component(lower, k) + (component(upper, k) - component(lower, k)) * f; };
        return PixelColor::fromComponents(mix(0), mix(1), mix(2), mix(3));
    };
    Image image = Image::filled(width, height, PixelFormat::Rgba8, PixelColor { 0, 0, 0, 0 });
    PixelColor outline = PixelColor::fromComponents(1 / 255.0, 11 / 255.0, 39 / 255.0);
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            // The centre of the pixel, in points.
            double x = (px + 0.5) / scale;
            double y = (py + 0.5) / scale;
            if (popoverListInsideRounded(x, y, 1, 1, 8, 39, 4))
                image.setPixel(px, py, colourAt(y / 40));
            else if (popoverListInsideRounded(x, y, 0, 0, 9, 40, 4))
                image.setPixel(px, py, outline);
        }
    }
    // Caps are in points: 4 at the sides, 20 at the top and bottom.
    return UIImage::imageWithImage(image.withScale(scale, ImageOrientation::Up).stretchable(4, 20));
}

UIImagePtr PopoverListView::normalButtonBackgroundImage()
{
    static const std::vector<double> components {
        179 / 255.0, 185 / 255.0, 199 / 255.0, 1, 121 / 255.0, 132 / 255.0, 156 / 255.0, 1,
        87 / 255.0, 100 / 255.0, 130 / 255.0, 1, 108 / 255.0, 120 / 255.0, 146 / 255.0, 1
    };
    return glassButtonBackgroundImageWithGradientLocations({ 0, 0.5, 0.5001, 1 }, components, 4);
}

UIImagePtr PopoverListView::cancelButtonBackgroundImage()
{
    static const std::vector<double> components {
        164 / 255.0, 169 / 255.0, 184 / 255.0, 1, 77 / 255.0, 87 / 255.0, 115 / 255.0, 1,
        51 / 255.0, 63 / 255.0, 95 / 255.0, 1, 78 / 255.0, 88 / 255.0, 116 / 255.0, 1
    };
    return glassButtonBackgroundImageWithGradientLocations({ 0, 0.5, 0.5001, 1 }, components, 4);
}

}
