/*
 * Builds a scrolling panel of icon tiles in up to two rows and reports the index of the tapped
 * one. ShareFooterView makes one ShareIconView per title and icon pair and gives each a handler
 * that knows its index. A tap goes from the tile's button to the tile's handler and from there to
 * the footer's. Both classes are set up through create(), because their setup calls
 * shared_from_this() and reads fields and sizes that create() fills first.
 */
#include "app/common/share/share_footer_view.h"

#include "app/common/app_image.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_view.h"

#include <algorithm>

namespace sprout {

std::shared_ptr<ShareIconView> ShareIconView::create(std::string title, std::string iconName, Handler handler, const CGRect& frame)
{
    auto icon = std::make_shared<ShareIconView>();
    icon->setFrame(frame);
    icon->m_title = std::move(title);
    icon->m_imageName = std::move(iconName);
    icon->m_callBack = std::move(handler);
    icon->initialize();
    return icon;
}

void ShareIconView::initialize()
{
    m_button = UIButton::buttonWithType(platform::UIButtonType::Custom);
    m_button->setBackgroundImage(appImageNamed("chat_input_voice_btn"), platform::UIControlStateHighlighted);
    // The tile owns the button and the button keeps this block, so a strong pointer would keep the
    // tile alive for good.
    std::weak_ptr<ShareIconView> weak = std::static_pointer_cast<ShareIconView>(shared_from_this());
    m_button->addTarget([weak](UIControl&) {
        if (auto icon = weak.lock())
            icon->buttonClick();
    }, platform::UIControlEventTouchUpInside);
    addSubview(m_button);
    m_titleLabel = std::make_shared<UILabel>();
    m_titleLabel->setText(m_title);
    m_titleLabel->setFont(UIFont::systemFontOfSize(13));
    m_titleLabel->setTextAlignment(platform::NSTextAlignment::Center);
    m_titleLabel->setTextColor(UIColor::lightGrayColor());
    // The title and the picture are placed inside the button, so the whole tile is one tap area.
    m_button->addSubview(m_titleLabel);
    m_imageView = std::make_shared<UIImageView>(appImageNamed(m_imageName));
    m_button->addSubview(m_imageView);
    setNeedsLayout();
}

void ShareIconView::layoutSubviews()
{
    const auto size = bounds().size;
    m_button->setFrame({ 0, 0, size.width, size.height });
    // The title keeps 5 below it and is 20 high. In a tile 100 high it starts at 75, which leaves
    // a picture of 55 from 10 to 65.
    const double labelTop = size.height - 5 - 20;
    m_titleLabel->setFrame({ 0, labelTop, size.width, 20 });
    // Square, 10 below the top and 10 above the title.
    const double side = std::max(0.0, labelTop - 10 - 10);
    m_imageView->setFrame({ (size.width - side) / 2, 10, side, side });
}

void ShareIconView::buttonClick()
{
    if (m_callBack)
        m_callBack();
}

std::shared_ptr<ShareFooterView> ShareFooterView::create(const CGRect& frame, const std::vector<std::string>& titles,
                                                         const std::vector<std::string>& icons, std::int64_t lineCount,
                                                         Handler handler)
{
    auto footer = std::make_shared<ShareFooterView>();
    footer->setFrame(frame);
    footer->m_callBack = std::move(handler);
    // At least 1, because the screen width is divided by it when the tiles are laid out.
    footer->m_lineCount = std::max<std::int64_t>(1, lineCount);
    footer->setBackgroundColor(UIColor::whiteColor().colorWithAlphaComponent(0.95));
    footer->initializeWithTitles(titles, icons);
    return footer;
}

void ShareFooterView::initializeWithTitles(const std::vector<std::string>& titles, const std::vector<std::string>& icons)
{
    const auto size = bounds().size;
    m_scrollView = std::make_shared<platform::UIScrollView>(CGRect { 0, 0, size.width, size.height });
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setBounces(false);
    m_scrollView->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    addSubview(m_scrollView);
    auto content = std::make_shared<platform::UIView>();
    m_scrollView->addSubview(content);

    // The shorter list decides, so a title without an icon, or an icon without a title, gets no
    // tile.
    const std::size_t count = std::min(titles.size(), icons.size());
    // Measured from the screen, not from the footer's frame: a screen 375 wide with 4 per line
    // gives tiles of 93.75.
    const double width = platform::UIScreen::mainScreen().bounds().size.width / static_cast<double>(m_lineCount);
    std::weak_ptr<ShareFooterView> weak = std::static_pointer_cast<ShareFooterView>(shared_from_this());
    double firstRowRight = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto index = static_cast<std::int64_t>(i);
        const bool firstRow = index < m_lineCount;
        // Every tile from index m_lineCount on goes into the second row, counting from the left
        // again: with 4 per line, index 5 lands at x = 93.75, one kIconHeight down.
        const double x = width * static_cast<double>(firstRow ? index : index - m_lineCount);
        // The index counts across both rows and matches the position in the titles list. The
        // footer is held weakly because it owns the tiles that keep this block.
        auto icon = ShareIconView::create(titles[i], icons[i], [weak, index] {
            auto footer = weak.lock();
            if (footer && footer->m_callBack)
                footer->m_callBack(index);
        }, CGRect { x, firstRow ? 0 : kIconHeight, width, kIconHeight });
        if (firstRow)
            firstRowRight = x + width;
        content->addSubview(icon);
        m_icons.push_back(icon);
    }
    // The first row sets the width that can be scrolled: 3 tiles of 93.75 give 281.25, and with no
    // tiles it is 0.
    content->setFrame({ 0, 0, firstRowRight, size.height });
    m_scrollView->setContentSize({ firstRowRight, size.height });
}

}
