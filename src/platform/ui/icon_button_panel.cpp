#include "platform/ui/icon_button_panel.h"

#include "platform/ui/animation.h"
#include "platform/ui/text_measure.h"

#include <algorithm>
#include <cmath>

namespace sprout::platform {

IconButtonPanel::IconButtonPanel(std::string title, std::weak_ptr<UIView> hostView)
    : m_titleText(std::move(title))
    , m_hostView(std::move(hostView))
    , m_sheet(std::make_shared<UIView>())
    , m_titleLabel(std::make_shared<UILabel>())
{
    setBackgroundColor(UIColor::white(0, 0.4));
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    m_sheet->setBackgroundColor(UIColor::whiteColor());
    // A tap on the sheet beside the buttons (its title, a gap) is no
    // choice, nor the dim that closes the panel.
    m_sheet->onTap = [] {};
    m_titleLabel->setText(m_titleText);
    m_titleLabel->setTextAlignment(NSTextAlignment::Center);
    m_sheet->addSubview(m_titleLabel);
    addSubview(m_sheet);
}

void IconButtonPanel::placeImageAboveTitle(UIButton& button)
{
    // Small and dark, to read on the white sheet.
    constexpr double kFontSize = 13;
    constexpr double kGap = 6;
    button.setTitleFont(UIFont::systemFontOfSize(kFontSize));
    button.setTitleColor(UIColor::darkGrayColor(), UIControlStateNormal);
    const UIImagePtr image = button.currentImage();
    const CGSize picture = image ? image->size : CGSize {};
    CGSize words = measureText(button.currentTitle().value_or(""), button.titleFont());
    words.width = std::min(words.width, button.contentRectForBounds(button.bounds()).width());
    // Side by side the pair is centred; each moves half its inset's
    // difference: the image right and up by half the title, the title
    // left and down by half the image, and each half the gap apart.
    button.setImageEdgeInsets({ -(words.height + kGap), 0, 0, -words.width });
    button.setTitleEdgeInsets({ 0, -picture.width, -(picture.height + kGap), 0 });
}

void IconButtonPanel::addButton(std::string text, UIImagePtr image, Handler handler)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setTitle(text, UIControlStateNormal);
    button->setImage(std::move(image), UIControlStateNormal);
    button->setAccessibilityIdentifier(text);
    std::weak_ptr<UIView> weak = weak_from_this();
    button->addTarget([weak, handler = std::move(handler)](UIControl&) {
        if (handler)
            handler();
        if (auto panel = std::static_pointer_cast<IconButtonPanel>(weak.lock()))
            panel->hide();
    }, UIControlEventTouchUpInside);
    m_buttons.push_back(button);
    m_sheet->addSubview(button);
    setNeedsLayout();
}

CGRect IconButtonPanel::sheetFrame() const
{
    const auto lines = (m_buttons.size() + static_cast<size_t>(m_perLine) - 1) / static_cast<size_t>(m_perLine);
    const double height = kTitleHeight + kButtonHeight * static_cast<double>(lines);
    return { 0, bounds().height() - height, bounds().width(), height };
}

void IconButtonPanel::layoutSubviews()
{
    const CGRect sheet = sheetFrame();
    m_sheet->setFrame(sheet);
    m_titleLabel->setFrame({ 0, 0, sheet.width(), kTitleHeight });
    const double width = std::floor(sheet.width() / m_perLine);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const auto column = static_cast<double>(i % static_cast<size_t>(m_perLine));
        const auto row = static_cast<double>(i / static_cast<size_t>(m_perLine));
        m_buttons[i]->setFrame({ column * width, kTitleHeight + row * kButtonHeight, width, kButtonHeight });
        placeImageAboveTitle(*m_buttons[i]);
    }
}

void IconButtonPanel::show()
{
    if (m_showing)
        return;
    auto host = m_hostView.lock();
    if (!host)
        return;
    m_showing = true;
    // A tap on the dimmed area outside the sheet closes the panel.
    std::weak_ptr<UIView> weak = weak_from_this();
    onTap = [weak] {
        if (auto panel = std::static_pointer_cast<IconButtonPanel>(weak.lock()))
            panel->hide();
    };
    setFrame(host->bounds());
    host->addSubview(shared_from_this());
    setAlpha(0);
    UIViewAnimation::animateWithDuration(0.25, 0, 0, [this] { setAlpha(1); });
}

void IconButtonPanel::hide()
{
    if (!m_showing)
        return;
    m_showing = false;
    removeFromSuperview();
}

std::string IconButtonPanel::describe() const
{
    return "IconButtonPanel \"" + m_titleText + "\" " + std::to_string(m_buttons.size()) + " buttons, "
        + std::to_string(m_perLine) + " a line";
}

}
