/*
 * The panel is built whole, transparent and with its body below the screen; show and dismiss then
 * animate only the body's frame and the panel's alpha. Both factories fill the title and
 * identifier arrays before configUI, which reads them. The panel owns its child views, so their
 * handlers hold it weakly to avoid a cycle. The two public blocks are looked up at the tap, so
 * callers may set them after creation. Nothing clears m_closing, so a panel serves one showing.
 */
#include "app/common/share/shared_bottom_view.h"

#include "kit/colors.h"
#include "kit/label_expand.h"

#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace sprout {

// The panel must already be owned by a shared_ptr when configUI runs, because that calls
// shared_from_this; hence the setup outside the constructor. m_isMe has to be set before the
// arrays are chosen.
std::shared_ptr<SharedBottomView> SharedBottomView::initOfMine(bool isMe)
{
    auto panel = std::make_shared<SharedBottomView>();
    panel->m_isMe = isMe;
    panel->configTitleAndImgNameArr();
    panel->configUI();
    return panel;
}

std::shared_ptr<SharedBottomView> SharedBottomView::initWithBottomOperateArray(const std::vector<std::string>& array)
{
    auto panel = std::make_shared<SharedBottomView>();
    panel->m_operateViewArray = array;
    panel->configTitleAndImgNameArr();
    panel->configUI();
    return panel;
}

// Titles and image names pair up by position, and that position is what shareBtnClickBlock
// receives. It is not a ShareTargetCode: WeChat friends sit at index 1 but have code 0, and the
// class circle is index 0 but code 7. Reordering the entries changes what callers are told.
void SharedBottomView::configTitleAndImgNameArr()
{
    m_iconTitles = { "班级圈", "微信好友", "微信朋友圈", "QQ好友", "QQ空间", "新浪微博" };
    m_iconImgNames = { "share_platform_insider_share", "share_platform_wechat", "share_platform_wechat_moment",
                       "share_platform_qqfriend", "share_platform_qqZone", "share_platform_sina" };
    if (m_isMe) {
        m_operateTitleArray = { "删除", "收藏" };
        m_operateViewArray = { "delete_shareBottomView", "collect_shareBottomView" };
    } else {
        m_operateTitleArray = { "举报", "收藏" };
        m_operateViewArray = { "report_shareBottomView", "collect_shareBottomView" };
    }
}

void SharedBottomView::configUI()
{
    const CGRect screen = platform::UIScreen::mainScreen().bounds();
    const double width = screen.size.width;
    setFrame(screen);
    setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.3));
    setUserInteractionEnabled(true);
    setAlpha(0);
    std::weak_ptr<SharedBottomView> weak = std::static_pointer_cast<SharedBottomView>(shared_from_this());
    onTap = [weak] {
        if (auto panel = weak.lock())
            panel->dismiss();
    };

    m_contentView = std::make_shared<UIView>();
    m_contentView->setBackgroundColor(UIColor::whiteColor());
    // Taps on the body between its controls neither choose nor close.
    m_contentView->onTap = [] {};
    addSubview(m_contentView);

    m_titleLabel = std::make_shared<UILabel>(CGRect { 10, 10, width - 20, 20 });
    m_titleLabel->setText("分享");
    m_titleLabel->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.8));
    m_titleLabel->setFont(UIFont::systemFontOfSize(17));
    m_contentView->addSubview(m_titleLabel);
    auto line = UILabelExpand::labelOfCellLine();
    line->setFrame({ 10, 10 + 20 + 5, width - 20, 1 });
    m_contentView->addSubview(line);

    // The title ends at 30, the line sits at 35 and is 1 high, and a gap of 10 puts the grid at
    // 46.
    const double gridTop = 10 + 20 + 5 + 1 + 10;
    // Four icons per first row leave two for the second; 180 is two rows of
    // ShareFooterView::kIconHeight.
    m_iconView = ShareFooterView::create({ 0, gridTop, width, 180 }, m_iconTitles, m_iconImgNames, 4, [weak](std::int64_t index) {
        auto panel = weak.lock();
        if (!panel)
            return;
        // The block runs before the panel closes, and the locked pointer keeps the panel alive
        // through both steps whatever the block does.
        if (panel->shareBtnClickBlock)
            panel->shareBtnClickBlock(index);
        panel->dismiss();
    });
    m_contentView->addSubview(m_iconView);

    const double operateTop = gridTop + 180;
    m_operateView = std::make_shared<UIView>(CGRect { 0, operateTop, width, 90 });
    m_operateView->onTap = [] {};
    m_contentView->addSubview(m_operateView);
    for (std::size_t i = 0; i < 2; ++i) {
        // One string is both the icon's image name and the identifier reported on a tap, so
        // renaming an image also changes what callers compare against. The handler keeps its own
        // copy.
        const std::string identifier = m_operateViewArray[i];
        auto icon = ShareIconView::create(m_operateTitleArray[i], identifier, [weak, identifier] {
            auto panel = weak.lock();
            if (!panel)
                return;
            if (panel->operateViewClickBlock)
                panel->operateViewClickBlock(identifier);
            // The two 90-point icons meet at the middle: on a width of 375 they start at 97.5 and
            // 187.5.
            panel->dismiss();
        }, CGRect { width / 2 - 90 + 90 * static_cast<double>(i), 0, 90, 90 });
        icon->setTag(100 + static_cast<std::int64_t>(i));
        m_operateView->addSubview(icon);
    }

    m_cancleView = std::make_shared<UIView>(CGRect { 0, operateTop + 90, width, 50 });
    m_cancleView->setBackgroundColor(kGroupedTableBackgroundColor);
    m_cancleView->setUserInteractionEnabled(true);
    m_cancleView->onTap = [weak] {
        if (auto panel = weak.lock())
            panel->dismiss();
    };
    auto closeLabel = std::make_shared<UILabel>(CGRect { 0, 0, width, 50 });
    closeLabel->setText("关闭");
    closeLabel->setTextAlignment(platform::NSTextAlignment::Center);
    closeLabel->setTextColor(kAccentColor);
    closeLabel->setFont(UIFont::systemFontOfSize(17));
    m_cancleView->addSubview(closeLabel);
    m_contentView->addSubview(m_cancleView);

    // kOffsetY has to equal the stacked heights, 46 + 180 + 90 + 50 = 366. If a section's height
    // changes without it, the body rises too far or its close bar stays partly below the screen.
    m_offsetY = kOffsetY;
    m_contentView->setFrame({ 0, screen.size.height, width, m_offsetY });
}

// Without a key window nothing happens. Otherwise the window holds the panel from here on, so the
// caller need not. On a screen 812 high the body's top moves from 812 to 446.
void SharedBottomView::show()
{
    auto window = platform::UIApplication::sharedApplication().keyWindow();
    if (!window)
        return;
    auto panel = std::static_pointer_cast<SharedBottomView>(shared_from_this());
    window->addSubview(panel);
    const double screenHeight = platform::UIScreen::mainScreen().bounds().size.height;
    platform::UIViewAnimation::animateWithDuration(kShowSeconds, 0, 0, [panel, screenHeight] {
        auto frame = panel->m_contentView->frame();
        frame.origin.y = screenHeight - panel->m_offsetY;
        panel->m_contentView->setFrame(frame);
        panel->setAlpha(1);
    });
}

void SharedBottomView::dismiss()
{
    // A second tap during the closing animation ends here, so the animation and the removal are
    // started once.
    if (m_closing)
        return;
    m_closing = true;
    auto panel = std::static_pointer_cast<SharedBottomView>(shared_from_this());
    const double screenHeight = platform::UIScreen::mainScreen().bounds().size.height;
    // The completion ignores its flag, so the panel is removed even when the animation was cut
    // short.
    platform::UIViewAnimation::animateWithDuration(kDismissSeconds, 0, 0, [panel, screenHeight] {
        auto frame = panel->m_contentView->frame();
        frame.origin.y = screenHeight;
        panel->m_contentView->setFrame(frame);
        panel->setAlpha(0);
    }, [closing = std::weak_ptr<SharedBottomView>(panel)](bool) {
        // Held weakly: the panel keeps its own animations, so a completion
        // holding it would keep it for ever if the animation never ends.
        if (auto gone = closing.lock())
            gone->removeFromSuperview();
    });
}

}
