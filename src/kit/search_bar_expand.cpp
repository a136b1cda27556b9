/*
 * Builds a styled search bar, then walks its view tree to find the text field inside, so that the
 * field's layer, colours and enabled state can be set as well.
 */
#include "kit/search_bar_expand.h"

#include "platform/ui/screen.h"

namespace sprout {

using namespace platform;

namespace {

// The bar's text field: the first field among its last subview's subviews.
std::shared_ptr<UITextField> fieldOf(const UISearchBar& bar)
{
    // back() needs a non-empty list, so a bar without subviews leaves here. Null makes the caller
    // skip the field's styling and still return the bar.
    if (bar.subviews().empty())
        return nullptr;
    for (const auto& view : bar.subviews().back()->subviews())
        if (auto field = std::dynamic_pointer_cast<UITextField>(view))
            return field;
    return nullptr;
}

}

std::shared_ptr<UISearchBar> UISearchBarExpand::searchBarOfGeneralNavWithPlaceholder(const std::string& placeholder,
    std::weak_ptr<UISearchBarDelegate> delegate, bool canEdit)
{
    auto bar = std::make_shared<UISearchBar>(CGRect(0, 0, UIScreen::mainScreen().bounds().width(), 64));
    bar->setSearchBarStyle(UISearchBarStyle::Minimal);
    bar->setBackgroundColor(UIColor::clearColor());
    bar->setDelegate(std::move(delegate));
    bar->setPlaceholder(placeholder);
    if (auto field = fieldOf(*bar)) {
        field->setBackgroundColor(UIColor::rgb(226, 226, 226));
        field->layer().borderWidth = 1;
        field->layer().borderColor = UIColor::rgb(220, 220, 220);
        field->layer().cornerRadius = 5;
        field->layer().masksToBounds = true;
        // Disabling reaches the field alone: the bar keeps its delegate and placeholder either
        // way.
        if (!canEdit) {
            field->setEnabled(false);
            field->setPlaceholderColor(UIColor::rgb(55, 55, 55));
        }
    }
    return bar;
}

}
