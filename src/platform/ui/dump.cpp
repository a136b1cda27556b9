#include "platform/ui/dump.h"

#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_bar_layout.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <utility>

namespace sprout::platform {

namespace {

void dumpInto(std::string& out, const UIView& view, int depth)
{
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += outlineLine(view);
    out += '\n';
    for (const auto& sub : view.subviews())
        dumpInto(out, *sub, depth + 1);
}

void findInto(std::vector<std::shared_ptr<UIView>>& found, const std::shared_ptr<UIView>& view,
    const std::function<bool(const UIView&)>& predicate)
{
    if (predicate(*view))
        found.push_back(view);
    for (const auto& sub : view->subviews())
        findInto(found, sub, predicate);
}

std::string describeItems(const std::vector<UIBarButtonItemPtr>& items)
{
    std::string text;
    for (const auto& item : items)
        text.append(" ").append(item->describe());
    return text;
}

// What a view shows, read as a person would: its own text, else the texts
// and pictures of its shown subviews in drawing order (a title view's name
// and the mark beside it).
void shownTextInto(std::string& out, const UIView& view)
{
    if (view.isHidden() || view.alpha() <= 0)
        return;
    std::string part = view.displayedText();
    if (part.empty())
        if (auto picture = dynamic_cast<const UIImageView*>(&view); picture && picture->image() && !picture->image()->name.empty())
            part = "[" + picture->image()->name + "]";
    if (!part.empty()) {
        out += (out.empty() ? "" : " ") + part;
        return;
    }
    for (const auto& sub : view.subviews())
        shownTextInto(out, *sub);
}

// The text field a title view is or holds (a search bar as the title), so
// the outline says there is something to type into even while it is empty.
std::shared_ptr<UITextField> titleField(const std::shared_ptr<UIView>& titleView)
{
    if (!titleView || titleView->isHidden())
        return nullptr;
    auto fields = findViews(titleView, [](const UIView& v) { return dynamic_cast<const UITextField*>(&v) && !v.isHidden(); });
    return fields.empty() ? nullptr : std::static_pointer_cast<UITextField>(fields.front());
}

std::string describeController(const UIViewController& controller)
{
    auto tabs = dynamic_cast<const UITabBarController*>(&controller);
    if (!tabs)
        return controller.describe();
    std::string line = tabs->UIViewController::describe() + " tabs:";
    const auto& controllers = tabs->viewControllers();
    for (size_t i = 0; i < controllers.size(); ++i) {
        line += (i == tabs->selectedIndex() ? " *[" : " [") + tabName(*controllers[i]);
        if (const auto& badge = controllers[i]->tabBarItem().badgeValue)
            line += " (" + *badge + ")";
        line += "]";
    }
    if (tabs->isTabBarHidden())
        line += " bar-hidden";
    return line;
}

// One line per tab that has pictures: which is shown while it is not
// selected and which while it is, and how the bar draws each (a template in
// the grey or the tint, or as it is), so both states can be checked without
// selecting every tab. A name the resources lack is marked.
void dumpTabPictures(std::string& out, const UITabBarController& tabs, int depth)
{
    auto describe = [](const char* label, const UIImagePtr& picture, const char* ink) {
        if (!picture)
            return std::string();
        std::string text = std::string(" ") + label + "=" + (picture->name.empty() ? picture->describe() : picture->name);
        if (!picture->isPicture())
            return text + " (missing)";
        return text + (picture->renderingMode == UIImageRenderingMode::AlwaysOriginal ? " (as is)" : ink);
    };
    const auto& controllers = tabs.viewControllers();
    for (size_t i = 0; i < controllers.size(); ++i) {
        const auto& item = controllers[i]->tabBarItem();
        if (!item.image && !item.selectedImage)
            continue;
        out.append(static_cast<size_t>(depth) * 2, ' ');
        out += "tab " + std::to_string(i + 1) + " " + tabName(*controllers[i]) + ":";
        out += describe("image", item.image, " (grey)");
        out += describe("selected-image", item.selectedImage, " (tinted)");
        out += '\n';
    }
}

// The colours a bar's items are drawn in, in the order the line lists
// them: the item's own tint, else the bar's.
std::string describeItemColours(const UINavigationItem& nav, const UIColor& barTint)
{
    std::string colours;
    for (const auto* items : { &nav.leftBarButtonItems, &nav.rightBarButtonItems })
        for (const auto& item : *items)
            if (!item->isSpace())
                colours.append(colours.empty() ? "" : ",").append(item->tintColor().value_or(barTint).hex());
    return colours.empty() ? colours : " item-colors=" + colours;
}

// What the bar cuts for want of room, as it draws it: titled left items,
// and a title view's text where its view is narrowed; and a text title
// whose line break cut it. (A text title cut to its room alone is not
// said: the outlines before it never said so.)
std::string describeCutBar(const UINavigationController& stack, const UINavigationBarLayout& layout)
{
    std::string cut;
    for (const auto& placed : layout.leftItems)
        if (placed.shownTitle)
            cut += " left-drawn=\"" + *placed.shownTitle + "\"";
    auto top = stack.topViewController();
    if (!top || stack.isNavigationBarHidden())
        return cut;
    std::optional<std::string> title;
    if (const auto& view = top->navigationItem().titleView; view && layout.titleFrame.size != view->frame().size) {
        const TitleViewNarrowing narrowed(*view, layout.titleFrame.size);
        if (auto shown = narrowed.shownText(); shown && shown->ends_with("…"))
            title = shown;
    } else if (const auto text = top->navigationItem().title ? top->navigationItem().title : top->title();
               layout.title && text && firstLineOf(*text).size() != text->size()) {
        // A title of several lines shows its first on the bar's one line.
        title = layout.title;
    }
    return title ? cut + " title-drawn=\"" + *title + "\"" : cut;
}

void dumpControllers(std::string& out, std::shared_ptr<UIViewController> controller, int depth)
{
    UIColor barTint = UINavigationController::appearance().tintColor.value_or(UIColor::systemBlueColor());
    std::string backTitle;
    while (controller) {
        out.append(static_cast<size_t>(depth) * 2, ' ');
        out += describeController(*controller);
        const auto& nav = controller->navigationItem();
        if (auto field = titleField(nav.titleView))
            out += " title-view=" + describeRect(nav.titleView->frame()) + " [field \"" + field->text() + "\" placeholder=\""
                + field->placeholder().value_or("") + "\"" + (field->isEditing() ? " editing" : "") + "]";
        else if (std::string shown = nav.titleView ? shownText(*nav.titleView) : std::string(); !shown.empty())
            out += " title-view=\"" + shown + "\"";
        if (!nav.leftBarButtonItems.empty())
            out += " left:" + describeItems(nav.leftBarButtonItems);
        if (!nav.rightBarButtonItems.empty())
            out += " right:" + describeItems(nav.rightBarButtonItems);
        out += describeItemColours(nav, barTint);
        out += std::exchange(backTitle, {});
        out += '\n';
        ++depth;
        if (auto stack = std::dynamic_pointer_cast<UINavigationController>(controller)) {
            out.append(static_cast<size_t>(depth) * 2, ' ');
            out += "stack: " + std::to_string(stack->viewControllers().size()) + "\n";
            if (const auto& bar = stack->existingNavigationBarView(); bar && !stack->isNavigationBarHidden())
                for (const auto& laid : bar->subviews()) {
                    out.append(static_cast<size_t>(depth) * 2, ' ');
                    out += "on the bar:\n";
                    dumpInto(out, *laid, depth + 1);
                }
            if (const auto& tint = stack->navigationBarLook().tintColor)
                barTint = *tint;
            controller = stack->topViewController();
            // The back button's title, said only where the screen below
            // offers its own (the bar's plain "返回" goes without saying).
            const UINavigationBarLayout layout = navigationBarLayout(*stack, UIScreen::mainScreen().bounds().width());
            if (auto back = stack->backButtonTitle(); back && stack->offeredBackItem()) {
                backTitle = " back=\"" + *back + "\"";
                // Where the bar gives up the title for the screen's, what
                // it draws.
                if (layout.backTitle && *layout.backTitle != *back)
                    backTitle += " back-drawn=\"" + *layout.backTitle + "\"";
            }
            backTitle += describeCutBar(*stack, layout);
        } else if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller)) {
            dumpTabPictures(out, *tabs, depth);
            controller = tabs->selectedViewController();
        } else {
            controller = nullptr;
        }
    }
}

}

std::string readablePictureName(const std::string& name)
{
    // The words of a picture's name that say where it sits or which state it
    // shows, not what it is.
    static const char* const kNoise[] = { "底部导航", "导航", "选中", "未选中", "按下", "normal", "selected", "select", "sel",
        "nor", "highlighted", "highlight", "hl", "press", "pressed", "on", "off", "tab", "tabbar", "icon", "ic", "btn",
        "bottom", "nav", "new" };
    std::string base = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    if (auto dot = base.rfind('.'); dot != std::string::npos && dot > 0)
        base.erase(dot);
    if (auto at = base.find('@'); at != std::string::npos && at > 0)
        base.erase(at);
    std::string readable;
    size_t start = 0;
    while (start <= base.size()) {
        size_t end = base.find_first_of("_-", start);
        if (end == std::string::npos)
            end = base.size();
        std::string word = base.substr(start, end - start);
        std::string lower = word;
        for (auto& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        bool noise = word.empty();
        for (const char* n : kNoise)
            noise = noise || lower == n;
        if (!noise)
            readable += (readable.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return readable.empty() ? base : readable;
}

std::string tabName(const UIViewController& tab)
{
    const auto& item = tab.tabBarItem();
    if (item.title && !item.title->empty())
        return *item.title;
    if (auto title = tab.title(); title && !title->empty())
        return *title;
    const auto& picture = item.image ? item.image : item.selectedImage;
    if (picture && !picture->name.empty())
        return readablePictureName(picture->name);
    if (auto stack = dynamic_cast<const UINavigationController*>(&tab); stack && !stack->viewControllers().empty())
        return stack->viewControllers().front()->title().value_or("");
    return {};
}

std::string shownText(const UIView& view)
{
    std::string out;
    shownTextInto(out, view);
    return out;
}

std::string outlineLine(const UIView& view)
{
    std::string line = view.describe();
    if (auto* button = dynamic_cast<const UIButton*>(&view); button && button->currentTitle() && !button->titleColorForState(button->state()))
        line += " title-color=" + button->drawnTitleColor().hex();
    if (auto* table = dynamic_cast<const UITableView*>(&view); table && table->separatorStyle() != UITableViewCellSeparatorStyle::None)
        line += " separator=" + table->separatorColor().value_or(kDefaultSeparatorColor).hex();
    // A return key other than the line break says what Return does there.
    if (auto* input = dynamic_cast<const UITextInputTraits*>(&view); input && input->returnKeyType() != UIReturnKeyType::Default)
        line += " return-key=" + std::string(returnKeyTypeName(input->returnKeyType()));
    if (auto* table = dynamic_cast<const UITableView*>(&view)) {
        std::string titles;
        for (const auto& title : table->sectionIndexTitles())
            titles += (titles.empty() ? "" : ",") + title;
        if (!titles.empty())
            line += " index=" + titles;
    }
    // A turned or scaled view shows elsewhere than its frame says: where,
    // in its superview's coordinates, and by how much it is turned.
    if (const CGAffineTransform& transform = view.transform(); !transform.isIdentity()) {
        line += " transform=shown" + describeRect(CGRectApplyAffineTransform(view.bounds(), view.transformToSuperview()));
        if (const double degrees = std::round(transform.angle() * 180 / std::numbers::pi); degrees != 0)
            line += ",turned" + describeNumber(degrees) + "°";
    }
    // A scroll view clips unless told otherwise, so only the exception is said.
    if (const bool scrolls = dynamic_cast<const UIScrollView*>(&view) != nullptr; view.clipsToBounds() != scrolls)
        line += scrolls ? " unclipped" : " clips";
    // Its frame counts from the screen's top, not from below the bars.
    if (auto window = UIApplication::sharedApplication().keyWindow()) {
        const auto over = viewsShownOverBars(*window);
        if (std::any_of(over.begin(), over.end(), [&](const auto& shown) { return shown.get() == &view; }))
            line += " over-bars";
    }
    return line;
}

std::string dumpViewHierarchy(const std::shared_ptr<UIView>& view)
{
    std::string out;
    if (view)
        dumpInto(out, *view, 0);
    return out;
}

std::string dumpControllerChain()
{
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return {};
    std::string out = "controllers:\n";
    for (auto controller = window->rootViewController(); controller; controller = controller->presentedViewController()) {
        dumpControllers(out, controller, 1);
        if (controller->presentedViewController())
            out += "  presents:\n";
    }
    return out;
}

std::string dumpAlerts()
{
    std::string out;
    auto alerts = AlertCenter::shared().visibleAlerts();
    if (!alerts.empty()) {
        out += "alerts:\n";
        for (const auto& alert : alerts)
            out += "  " + alert->describe() + "\n";
    }
    return out;
}

std::string dumpKeyboard()
{
    auto input = UIKeyboard::focusedInput();
    if (!input)
        return {};
    std::string out = "keyboard: " + describeRect(UIKeyboard::frame());
    if (auto shown = UIKeyboard::shownInputView())
        out += " input-view=" + shown->className();
    else if (auto* traits = dynamic_cast<const UITextInputTraits*>(input.get()))
        out += " return=\"" + std::string(returnKeyTitle(traits->returnKeyType())) + "\"";
    out += " for " + input->className();
    if (auto* field = dynamic_cast<const UITextField*>(input.get()); field && field->placeholder())
        out += " placeholder=\"" + *field->placeholder() + "\"";
    if (!input->accessibilityIdentifier().empty())
        out += " id=" + input->accessibilityIdentifier();
    return out + "\n";
}

std::string dumpScreen()
{
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return "(no window)\n";
    window->layoutIfNeeded();
    std::string out = dumpControllerChain();
    out += "views:\n";
    dumpInto(out, *window, 1);
    out += dumpKeyboard();
    out += dumpAlerts();
    return out;
}

std::vector<std::shared_ptr<UIView>> findViews(const std::shared_ptr<UIView>& root,
    const std::function<bool(const UIView&)>& predicate)
{
    std::vector<std::shared_ptr<UIView>> found;
    if (root)
        findInto(found, root, predicate);
    return found;
}

std::shared_ptr<UIView> findViewWithText(const std::shared_ptr<UIView>& root, const std::string& text)
{
    auto found = findViews(root, [&text](const UIView& v) { return v.displayedText() == text && !text.empty(); });
    return found.empty() ? nullptr : found.front();
}

std::shared_ptr<UIView> findViewWithIdentifier(const std::shared_ptr<UIView>& root, const std::string& identifier)
{
    auto found = findViews(root, [&identifier](const UIView& v) { return v.accessibilityIdentifier() == identifier; });
    return found.empty() ? nullptr : found.front();
}

}
