/*
 * Turns the key window into text for a terminal. screenTargets() numbers the views that can be
 * tapped or typed into, and renderScreen() takes that list and prints those numbers in the view
 * outline, between the controller chain and the web page, keyboard, alerts and HUD. Numbers are
 * matched to views by pointer, so the list should come from the screen being printed. Session keys
 * are masked last, over the finished text.
 */
#include "terminal/screen_text.h"

#include "platform/ui/driver.h"

#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/dump.h"
#include "platform/ui/holed_overlay_view.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/rich_text_label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <map>

namespace sprout {

namespace {

bool screenTakesTaps(const platform::UIView& view)
{
    // For a control the enabled state decides alone: a disabled one is no target even if it has a
    // tap handler or a recogniser.
    if (auto control = dynamic_cast<const platform::UIControl*>(&view))
        return control->isEnabled();
    if (view.onTap)
        return true;
    // These handle taps themselves: a segment's tap, the guide's dismissal.
    if (auto label = dynamic_cast<const platform::RichTextLabel*>(&view); label && label->hasTappableSegments())
        return true;
    if (dynamic_cast<const platform::HoledOverlayView*>(&view))
        return true;
    for (const auto& recognizer : view.gestureRecognizers())
        if (recognizer->isEnabled())
            return true;
    return false;
}

std::string screenQuoted(const std::string& text)
{
    return "\"" + text + "\"";
}

}

std::vector<ScreenTarget> screenTargets()
{
    std::vector<ScreenTarget> targets;
    auto window = platform::UIApplication::sharedApplication().keyWindow();
    if (!window)
        return targets;
    // Brings the layout up to date before the search for uncovered views.
    window->layoutIfNeeded();
    // A text field needs only to be reachable; other views must also pass screenTakesTaps().
    auto views = platform::findUncoveredViews(window, [](const platform::UIView& v) {
        return v.isReachable() && (dynamic_cast<const platform::UITextField*>(&v) || screenTakesTaps(v));
    });
    int number = 0;
    for (const auto& view : views)
        targets.push_back({ ++number, view, dynamic_cast<const platform::UITextField*>(view.get()) != nullptr });
    return targets;
}

std::string describeTarget(const ScreenTarget& target)
{
    std::string line = "[" + std::to_string(target.number) + "] " + target.view->className();
    if (target.typeable) {
        // The unchecked cast relies on `typeable` being set only for a real text field, as
        // screenTargets() does.
        auto field = std::static_pointer_cast<platform::UITextField>(target.view);
        if (field->placeholder())
            line += " placeholder " + screenQuoted(*field->placeholder());
        // A field's text is printed even when empty, as `text ""`, whereas another view without
        // text gets no quotes at all.
        line += " text " + screenQuoted(field->text());
    } else if (!target.view->displayedText().empty()) {
        line += " " + screenQuoted(target.view->displayedText());
    }
    if (!target.view->accessibilityIdentifier().empty())
        line += " #" + target.view->accessibilityIdentifier();
    return line;
}

std::shared_ptr<platform::UIWebView> visibleWebView()
{
    auto window = platform::UIApplication::sharedApplication().keyWindow();
    if (!window)
        return nullptr;
    // A web view that has no page yet still counts; renderWebPage() then stops after its first
    // line.
    auto views = platform::findUncoveredViews(window, [](const platform::UIView& v) {
        auto web = dynamic_cast<const platform::UIWebView*>(&v);
        return web && v.isReachable();
    });
    return views.empty() ? nullptr : std::static_pointer_cast<platform::UIWebView>(views.front());
}

std::string renderWebPage()
{
    auto web = visibleWebView();
    if (!web)
        return {};
    std::string out = "page:";
    if (web->request())
        out += " " + web->request()->URL;
    out += web->isLoading() ? " (loading)\n" : "\n";
    const auto& page = web->page();
    if (!page)
        return out;
    if (!page->title.empty())
        out += "  title: " + page->title + "\n";
    // Prints the text line by line and skips blank lines. For "a\n\nb", start goes 0, 2, 3: "a" is
    // printed, the empty piece at 2 is dropped, "b" runs to the end of the text, and start becomes
    // 5, which ends the loop.
    size_t start = 0;
    while (start < page->text.size()) {
        size_t end = page->text.find('\n', start);
        if (end == std::string::npos)
            end = page->text.size();
        if (end > start)
            out += "  | " + page->text.substr(start, end - start) + "\n";
        start = end + 1;
    }
    if (!page->links.empty()) {
        out += "  links (follow with `link N` or `link TEXT`):\n";
        // Links are numbered from 1, so link N is at index N - 1.
        for (size_t i = 0; i < page->links.size(); ++i)
            out += "  (" + std::to_string(i + 1) + ") " + page->links[i].text + " -> " + page->links[i].href + "\n";
    }
    return out;
}

std::string visibleHudLine()
{
    // The one shown last is drawn over the others: a note still fading out
    // must not hide the one that follows it.
    auto visible = platform::ProgressHUD::visibleHUDs();
    // Newest first; a HUD without a shown time counts as 0, and equal times keep their order.
    std::stable_sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) {
        return a->shownAt().value_or(0) > b->shownAt().value_or(0);
    });
    for (const auto& hud : visible) {
        std::string line = hud->labelText();
        if (!hud->detailsLabelText().empty())
            line += (line.empty() ? "" : " ") + hud->detailsLabelText();
        // Only the remaining modes carry a percentage: a progress of 0.4 adds " 40%".
        if (hud->mode() != platform::ProgressHUDMode::Indeterminate && hud->mode() != platform::ProgressHUDMode::Text
            && hud->mode() != platform::ProgressHUDMode::CustomView)
            line += " " + std::to_string(static_cast<int>(std::lround(hud->progress() * 100))) + "%";
        if (!line.empty())
            return line;
        // A HUD with nothing to say still gives a non-empty line, because callers take an empty
        // one to mean no HUD. Either way the loop returns on its first pass, so older HUDs are not
        // reported.
        return "…";
    }
    return {};
}

namespace {

// The view outline as dumpScreen() gives it, with each target's number in
// front of its line.
void screenOutline(std::string& out, const platform::UIView& view, int depth,
    const std::map<const platform::UIView*, int>& numbers)
{
    out.append(static_cast<size_t>(depth) * 2, ' ');
    if (auto it = numbers.find(&view); it != numbers.end())
        out += "[" + std::to_string(it->second) + "] ";
    out += platform::outlineLine(view);
    out += '\n';
    // Every subview is visited with no visibility test; the choice of what to print is made per
    // layer, by visibleLayers().
    for (const auto& sub : view.subviews())
        screenOutline(out, *sub, depth + 1, numbers);
}

}

static std::string renderScreenAsIs(const std::vector<ScreenTarget>& targets);

std::vector<std::shared_ptr<platform::UIView>> visibleLayers(const std::shared_ptr<platform::UIView>& window)
{
    const platform::UIView* root = window.get();
    // Accepts only direct children of the window, so each result is a whole layer and not a view
    // inside one.
    return platform::findSeenViews(window, [root](const platform::UIView& v) { return v.superview().get() == root; });
}

std::string withoutSessionKeys(std::string text)
{
    static constexpr std::string_view kKey = "sessionKey=";
    // Masks each value up to a delimiter or the end of the text. In "a?sessionKey=abc&x=1" the key
    // is found at 2, the value spans 13 to 16, and the result is "a?sessionKey=***&x=1". The
    // search resumes after the stars, at 16; resuming at the key itself would find it again
    // forever.
    for (size_t at = text.find(kKey); at != std::string::npos; at = text.find(kKey, at)) {
        const size_t value = at + kKey.size();
        const size_t end = std::min(text.find_first_of("&#\"' \n", value), text.size());
        text.replace(value, end - value, "***");
        at = value + 3;
    }
    return text;
}

std::string renderScreen(const std::vector<ScreenTarget>& targets)
{
    // Masking the whole output at once also covers keys in link addresses and view text, whichever
    // section printed them.
    return withoutSessionKeys(renderScreenAsIs(targets));
}

static std::string renderScreenAsIs(const std::vector<ScreenTarget>& targets)
{
    auto window = platform::UIApplication::sharedApplication().keyWindow();
    // Without a key window there is nothing to number, so the platform's own dump stands in.
    if (!window)
        return platform::dumpScreen();
    window->layoutIfNeeded();
    // The controller chain and the alerts as the platform prints them; the
    // outline between them, described once, carries the numbers.
    std::string out = platform::dumpControllerChain();
    // The raw pointers are only lookup keys; `targets` keeps the views alive meanwhile. A target
    // outside the printed layers simply has no line to carry its number.
    std::map<const platform::UIView*, int> numbers;
    for (const auto& target : targets)
        numbers[target.view.get()] = target.number;
    out += "views:\n";
    // What a presented screen or a solid view covers is not seen, so it is
    // not printed: the window's line, then only its layers from the topmost
    // hiding one on. A dimming overlay leaves the screen under it printed;
    // its targets are not numbered, as the overlay takes their touches.
    out += "  " + window->describe() + "\n";
    // Depth 2 indents a layer by four spaces, one step deeper than the window's own line.
    for (const auto& layer : visibleLayers(window))
        screenOutline(out, *layer, 2, numbers);
    out += renderWebPage();
    out += platform::dumpKeyboard();
    out += platform::dumpAlerts();
    if (std::string hud = visibleHudLine(); !hud.empty())
        out += "hud: " + hud + "\n";
    return out;
}

}
