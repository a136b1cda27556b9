#include "platform/ui/bar_item.h"

#include "platform/ui/image.h"

namespace sprout::platform {

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::fixedSpace(double width)
{
    auto item = std::make_shared<UIBarButtonItem>();
    item->m_systemItem = UIBarButtonSystemItem::FixedSpace;
    item->m_width = width;
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::flexibleSpace()
{
    auto item = std::make_shared<UIBarButtonItem>();
    item->m_systemItem = UIBarButtonSystemItem::FlexibleSpace;
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withCustomView(std::shared_ptr<UIView> view)
{
    auto item = std::make_shared<UIBarButtonItem>();
    item->m_customView = std::move(view);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withTitle(std::string title, UIControl::Action action)
{
    auto item = std::make_shared<UIBarButtonItem>();
    item->m_title = std::move(title);
    item->m_action = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withImage(UIImagePtr image, UIControl::Action action)
{
    auto item = std::make_shared<UIBarButtonItem>();
    item->m_image = std::move(image);
    item->m_action = std::move(action);
    return item;
}

bool UIBarButtonItem::tap()
{
    if (!m_enabled)
        return false;
    if (m_customView) {
        // A custom view is usually a button or a view holding one.
        if (auto button = std::dynamic_pointer_cast<UIControl>(m_customView))
            return button->tap();
        for (const auto& sub : m_customView->subviews())
            if (auto control = std::dynamic_pointer_cast<UIControl>(sub))
                return control->tap();
        return m_customView->tap();
    }
    if (!m_action)
        return false;
    auto sender = std::make_shared<UIControl>();
    m_action(*sender);
    return true;
}

std::string UIBarButtonItem::describe() const
{
    if (m_systemItem == UIBarButtonSystemItem::FixedSpace)
        return "[space " + describeNumber(m_width) + "]";
    if (m_customView) {
        std::string text = m_customView->displayedText();
        for (const auto& sub : m_customView->subviews())
            if (text.empty())
                text = sub->displayedText();
        return std::string("[").append(text.empty() ? m_customView->className() : text).append("]");
    }
    if (m_title)
        return "[" + *m_title + "]";
    return "[" + (m_image ? m_image->describe() : std::string("item")) + "]";
}

}
