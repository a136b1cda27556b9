#include "terminal/command_interpreter.h"

#include "terminal/screen_text.h"

#include "demo/demo_backend.h"

#include "app/common/emoji/emoji_keyboard.h"

#include "core/app_config.h"
#include "core/helpers/screen_registry.h"

#include "platform/foundation/json_util.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/utf8.h"
#include "platform/media/assets_library.h"
#include "platform/media/barcode_capture.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/attributed_label.h"
#include "platform/ui/driver.h"
#include "platform/ui/dump.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/memory_warning.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/text_contrast.h"
#include "platform/ui/text_placement.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_range.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>

namespace sprout {

namespace {

using Words = std::vector<std::string>;

constexpr const char* kNotAvailable = "not available on this screen";
constexpr double kLongestWaitSeconds = 600;

CommandOutcome commandFailed(std::string message)
{
    return { false, false, false, std::move(message) };
}

CommandOutcome commandDone(std::string message = {})
{
    return { true, false, true, std::move(message) };
}

std::optional<int> commandNumber(const std::string& word)
{
    int value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

std::string commandJoin(const Words& words, size_t from)
{
    std::string text;
    for (size_t i = from; i < words.size(); ++i)
        text += (i == from ? "" : " ") + words[i];
    return text;
}

// The controllers from the window's root to the top, through containers and
// presentations: what a person looks at, outermost first.
std::vector<std::shared_ptr<UIViewController>> commandControllerChain()
{
    std::vector<std::shared_ptr<UIViewController>> chain;
    auto window = UIApplication::sharedApplication().keyWindow();
    auto controller = window ? window->rootViewController() : nullptr;
    while (controller) {
        chain.push_back(controller);
        if (auto presented = controller->presentedViewController())
            controller = presented;
        else if (auto stack = std::dynamic_pointer_cast<UINavigationController>(controller))
            controller = stack->topViewController();
        else if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller))
            controller = tabs->selectedViewController();
        else
            controller = nullptr;
    }
    return chain;
}

template<typename T>
std::shared_ptr<T> commandInnermost()
{
    auto chain = commandControllerChain();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto found = std::dynamic_pointer_cast<T>(*it))
            return found;
    return nullptr;
}

std::optional<ScreenTarget> commandTarget(int number)
{
    for (auto& target : screenTargets())
        if (target.number == number)
            return target;
    return std::nullopt;
}

// "#name": the target on screen with that accessibility identifier, for
// controls that show a picture and no text (the screen lists them so).
std::shared_ptr<platform::UIView> commandTargetByIdentifier(const std::string& what)
{
    if (what.size() < 2 || what.front() != '#')
        return nullptr;
    for (auto& target : screenTargets())
        if (target.view->accessibilityIdentifier() == what.substr(1))
            return target.view;
    return nullptr;
}

enum class SegmentTitles { Named, NotNamed };

// What a finger lands on, named as the screen shows it: a numbered thing,
// the thing with that identifier, a segment's title shown in its row (where
// the command takes the row by it), or what shows that text; null when
// nothing does.
std::shared_ptr<platform::UIView> commandViewNamed(const std::string& what, SegmentTitles segments)
{
    if (auto number = commandNumber(what)) {
        auto target = commandTarget(*number);
        return target ? target->view : nullptr;
    }
    if (auto view = commandTargetByIdentifier(what))
        return view;
    if (segments == SegmentTitles::Named)
        if (auto row = platform::segmentRowShowing(what))
            return row;
    return platform::visibleViewWithText(what);
}

// An alert or sheet on top takes every touch: the screen under it cannot be
// used until it is answered. The refusal names the command, the alert and
// the answers it takes.
std::optional<CommandOutcome> commandBlockedByAlert(std::string_view command)
{
    auto alert = platform::AlertCenter::shared().topAlert();
    if (!alert)
        return std::nullopt;
    const bool sheet = std::dynamic_pointer_cast<platform::UIActionSheet>(alert) != nullptr;
    std::string named = sheet ? "an action sheet" : "an alert";
    if (alert->title() && !alert->title()->empty())
        named = std::string(sheet ? "the action sheet" : "the alert") + " \"" + *alert->title() + "\"";
    std::string answers;
    for (const auto& title : alert->buttonTitles())
        answers += (answers.empty() ? "" : "|") + title;
    return commandFailed(std::string(command) + " is refused: " + named + " is on top and takes every touch; answer it first ("
        + (sheet ? "sheet " : "alert ") + (answers.empty() ? "BUTTON" : answers) + ")");
}

// A layer over the screen and its bars (a guide, a popover's dimming layer
// or a share panel over the window; a share panel or sheet filling the
// tabs' or a stack's view) takes the touches meant for the bars and tabs:
// they are tapped by their items, not found under the finger, so each is
// asked.
std::optional<CommandOutcome> commandBlockedByLayer(std::string_view command,
    const std::shared_ptr<platform::UIView>& layer = platform::layerOverTheScreen())
{
    if (!layer)
        return std::nullopt;
    return commandFailed(std::string(command) + " is refused: " + layer->className()
        + " lies over the screen and takes every touch (tap it or what it shows first)");
}

// A finger on the screen finds only what lies over every layer: when what
// a command looks for is not found, a layer over the screen may be why.
void commandNoteLayer(CommandOutcome& outcome)
{
    if (auto layer = platform::layerOverTheScreenContent())
        outcome.message += " (" + layer->className() + " lies over the screen and takes the touches under it: tap it or what it shows first)";
}

// A touch anywhere but on the edit menu closes it, as on a phone.
void commandCloseMenu()
{
    if (auto& menu = platform::UIMenuController::sharedMenuController(); menu.isMenuVisible())
        menu.setMenuVisible(false);
}

bool commandInMenu(const std::shared_ptr<platform::UIView>& view)
{
    auto menu = platform::UIMenuController::sharedMenuController().menuView();
    for (auto v = view; menu && v; v = v->superview())
        if (v == menu)
            return true;
    return false;
}

CommandOutcome commandTap(const Words& words)
{
    if (words.size() < 2)
        return commandFailed("tap what? give a number from the screen or a text");
    std::string what = commandJoin(words, 1);
    // The edit menu lies on top: its items are answered first.
    if (platform::answerMenu(what))
        return commandDone();
    if (auto number = commandNumber(what)) {
        auto target = commandTarget(*number);
        if (target && commandInMenu(target->view))
            return target->view->tap() ? commandDone() : commandFailed("[" + what + "] does not take a tap now");
    }
    commandCloseMenu();
    // Tapping a button of the alert on top answers it, as a finger would.
    if (platform::AlertCenter::shared().topAlert() && platform::AlertCenter::shared().answer(what))
        return commandDone();
    if (auto blocked = commandBlockedByAlert("tap"))
        return *blocked;
    // The bar's items lie under a layer over the screen with the rest.
    const bool barsReached = platform::layerOverTheScreen() == nullptr;
    if (auto number = commandNumber(what)) {
        auto target = commandTarget(*number);
        // A bar item showing only a number (a badge) is tapped by it too.
        if (!target && barsReached && (platform::tapNavigationItem(true, what) || platform::tapNavigationItem(false, what)))
            return commandDone();
        if (!target)
            return commandFailed("no [" + what + "] on this screen");
        if (!target->view->tap())
            return commandFailed("[" + what + "] does not take a tap now");
        return commandDone();
    }
    if (auto view = commandTargetByIdentifier(what)) {
        if (!view->tap())
            return commandFailed("[" + what + "] does not take a tap now");
        return commandDone();
    }
    // The bar's title first: a title that opens a chooser shows the same
    // name as the screen below it.
    if (barsReached && platform::tapNavigationTitle(what))
        return commandDone();
    if (auto view = platform::visibleViewWithText(what)) {
        if (!platform::tapTextView(*view))
            return commandFailed("\"" + what + "\" is shown but does not take a tap (disabled or covered)");
        return commandDone();
    }
    if (barsReached && (platform::tapNavigationItem(true, what) || platform::tapNavigationItem(false, what)))
        return commandDone();
    // A segment of a segmented control, by its title.
    if (platform::tapSegment(what))
        return commandDone();
    // What a layer covers is not found under the finger.
    if (auto blocked = commandBlockedByLayer("tap", platform::layerOverTheScreenContent()))
        return *blocked;
    return commandFailed("nothing on this screen shows \"" + what + "\"");
}

// The screen's text input that `type` or `erase` names by its number, into
// `numbered` (left empty for a field named by placeholder); or why the
// screen takes no keys: an alert asking for text has no such field, another
// alert covers the screen, or the numbered thing takes no typing.
std::optional<CommandOutcome> commandScreenTextInput(std::string_view command, const std::string& field, std::string_view alertRefusal,
    std::shared_ptr<platform::UIView>& numbered)
{
    if (auto alert = std::dynamic_pointer_cast<platform::UIAlertView>(platform::AlertCenter::shared().topAlert());
        alert && alert->textFieldAtIndex(0))
        return commandFailed("the alert has no field \"" + field + "\"" + std::string(alertRefusal) + " (its fields count from 1)");
    if (auto blocked = commandBlockedByAlert(command))
        return *blocked;
    if (auto number = commandNumber(field)) {
        auto target = commandTarget(*number);
        if (!target)
            return commandFailed("no [" + field + "] on this screen");
        if (!target->typeable)
            return commandFailed("[" + field + "] is not a text field");
        numbered = target->view;
    }
    return std::nullopt;
}

CommandOutcome commandType(const Words& words)
{
    if (words.size() < 3)
        return commandFailed("usage: type FIELD TEXT (FIELD: a number or the field's placeholder)");
    const std::string& field = words[1];
    std::string text = commandJoin(words, 2);
    // An alert that asks for text takes it in its own fields (from 1, or by
    // placeholder); the screen under it takes none.
    if (platform::typeIntoAlert(field, text))
        return commandDone();
    std::shared_ptr<platform::UIView> numbered;
    if (auto refused = commandScreenTextInput("type", field, " that takes this text", numbered))
        return *refused;
    if (numbered) {
        if (!std::static_pointer_cast<platform::UITextField>(numbered)->typeText(text))
            return commandFailed("[" + field + "] does not take typing now");
        return commandDone();
    }
    if (!platform::typeInto(field, text))
        return commandFailed("no field \"" + field + "\" on this screen takes typing");
    return commandDone();
}

// erase N|PLACEHOLDER [COUNT]: the delete key pressed COUNT times in the
// field, or held until it is empty.
CommandOutcome commandErase(const Words& words)
{
    if (words.size() < 2 || words.size() > 3)
        return commandFailed("usage: erase N|PLACEHOLDER [COUNT] (without COUNT the whole text)");
    std::optional<size_t> count;
    if (words.size() == 3) {
        auto number = commandNumber(words[2]);
        if (!number || *number < 1)
            return commandFailed("erase how many characters? give a number from 1");
        count = static_cast<size_t>(*number);
    }
    const std::string& field = words[1];
    // An alert that asks for text takes the keys in its own fields.
    std::shared_ptr<platform::UIView> input = platform::alertTextField(field);
    if (!input) {
        if (auto refused = commandScreenTextInput("erase", field, "", input))
            return *refused;
        if (!input)
            input = platform::textInputNamed(field);
    }
    if (!input)
        return commandFailed("no field \"" + field + "\" on this screen takes typing");
    auto after = platform::deleteBackwardIn(input, count);
    if (!after)
        return commandFailed("\"" + field + "\" does not take the keyboard now");
    if (auto secure = std::dynamic_pointer_cast<platform::UITextField>(input); secure && secure->isSecureTextEntry())
        return commandDone("\"" + field + "\" holds " + std::to_string(platform::utf16Length(*after)) + " hidden characters");
    return commandDone("\"" + field + "\" holds \"" + *after + "\"");
}

// What the wheels of the picker show, left to right: "天津市 | 和平区".
std::string commandWheelsShown(platform::UIPickerView& picker)
{
    std::string shown;
    for (int64_t wheel = 0; wheel < picker.numberOfComponents(); ++wheel) {
        const int64_t row = picker.selectedRowInComponent(wheel);
        shown += (wheel == 0 ? "" : " | ") + (row < 0 ? std::string("-") : platform::pickerRowTitle(picker, row, wheel));
    }
    return shown;
}

// wheel [WHEEL] TEXT|ROW: a finger's spin of a wheel of the picker on
// screen (wheels count from 1, left to right) to the row showing the text,
// or to a row by its number from 1 when none shows it.
CommandOutcome commandWheel(const Words& words)
{
    if (words.size() < 2)
        return commandFailed("usage: wheel [WHEEL] TEXT|ROW (wheels and rows count from 1)");
    auto picker = platform::topmostPicker();
    if (!picker)
        return commandFailed(platform::topmostDatePicker() ? "no wheels of texts on this screen: its date picker takes `date`"
                                                           : "no picker wheels on this screen");
    int64_t wheel = 0;
    std::string what = commandJoin(words, 1);
    if (words.size() > 2) {
        auto number = commandNumber(words[1]);
        if (!number || *number < 1 || *number > picker->numberOfComponents())
            return commandFailed("the picker has no wheel " + words[1] + " (it has " + std::to_string(picker->numberOfComponents())
                + ", from 1)");
        wheel = *number - 1;
        what = commandJoin(words, 2);
    } else if (picker->numberOfComponents() > 1) {
        return commandFailed("the picker has " + std::to_string(picker->numberOfComponents()) + " wheels: say which (wheel N TEXT)");
    }
    auto row = platform::pickerRowWithTitle(*picker, wheel, what);
    if (!row) {
        auto number = commandNumber(what);
        if (!number || *number < 1 || *number > picker->numberOfRowsInComponent(wheel))
            return commandFailed("wheel " + std::to_string(wheel + 1) + " has no row \"" + what + "\"");
        row = *number - 1;
    }
    if (!picker->spin(wheel, *row))
        return commandFailed("the picker does not take a finger now");
    return commandDone("the wheels show: " + commandWheelsShown(*picker));
}

// The day and time a `date` command names, from the date picker's current
// date: DAY is today, yesterday, tomorrow, +N or -N days from today, or
// YYYY-MM-DD; TIME is HH:MM. The time of day is kept when no TIME is given.
std::optional<std::chrono::system_clock::time_point> commandDateNamed(const Words& words, std::chrono::system_clock::time_point current)
{
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::time_t shown = std::chrono::system_clock::to_time_t(current);
    std::tm today {};
    std::tm moment {};
    localtime_r(&now, &today);
    localtime_r(&shown, &moment);
    static const std::regex kDay(R"((\d{4})-(\d{1,2})-(\d{1,2}))");
    static const std::regex kOffset(R"([+-]\d{1,5})");
    static const std::regex kTime(R"((\d{1,2}):(\d{2}))");
    bool dayGiven = false;
    bool timeGiven = false;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        std::smatch parts;
        std::optional<int> offset;
        if (word == "today")
            offset = 0;
        else if (word == "yesterday")
            offset = -1;
        else if (word == "tomorrow")
            offset = 1;
        else if (std::regex_match(word, kOffset))
            offset = std::stoi(word);
        if (!dayGiven && offset) {
            moment.tm_year = today.tm_year;
            moment.tm_mon = today.tm_mon;
            moment.tm_mday = today.tm_mday + *offset;
            dayGiven = true;
        } else if (!dayGiven && std::regex_match(word, parts, kDay)) {
            const int month = std::stoi(parts[2]);
            const int day = std::stoi(parts[3]);
            if (month < 1 || month > 12 || day < 1 || day > 31)
                return std::nullopt;
            moment.tm_year = std::stoi(parts[1]) - 1900;
            moment.tm_mon = month - 1;
            moment.tm_mday = day;
            dayGiven = true;
        } else if (!timeGiven && std::regex_match(word, parts, kTime)) {
            moment.tm_hour = std::stoi(parts[1]);
            moment.tm_min = std::stoi(parts[2]);
            if (moment.tm_hour > 23 || moment.tm_min > 59)
                return std::nullopt;
            timeGiven = true;
        } else {
            return std::nullopt;
        }
    }
    if (!dayGiven && !timeGiven)
        return std::nullopt;
    moment.tm_sec = 0;
    moment.tm_isdst = -1;
    std::time_t chosen = std::mktime(&moment);
    if (chosen == -1)
        return std::nullopt;
    return std::chrono::system_clock::from_time_t(chosen);
}

// date DAY [TIME] | TIME: a finger's spin of the date picker on screen.
CommandOutcome commandDate(const Words& words)
{
    auto picker = platform::topmostDatePicker();
    if (!picker)
        return commandFailed(platform::topmostPicker() ? "no date picker on this screen: its wheels of texts take `wheel`"
                                                       : "no date picker on this screen");
    auto date = words.size() >= 2 && words.size() <= 3 ? commandDateNamed(words, picker->date()) : std::nullopt;
    if (!date)
        return commandFailed("usage: date today|yesterday|tomorrow|+N|-N|YYYY-MM-DD [HH:MM], or date HH:MM");
    if (!platform::spinDatePicker(*date))
        return commandFailed("the date picker does not take a finger now");
    // Its own line says the date it came to rest on (within its limits).
    std::string line = picker->describe();
    const size_t at = line.find(" date=");
    return commandDone("the date picker shows " + (at == std::string::npos ? line : line.substr(at + 6, line.find(' ', at + 6) - at - 6)));
}

// The emoji keyboard on screen (the input view of the text being typed).
std::shared_ptr<EmojiInputView> commandEmojiKeyboard()
{
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return nullptr;
    auto boards = platform::findUncoveredViews(window, [](const platform::UIView& v) {
        return dynamic_cast<const EmojiInputView*>(&v) && v.isReachable();
    });
    return boards.empty() ? nullptr : std::static_pointer_cast<EmojiInputView>(boards.back());
}

// The buttons of the page shown, in reading order: its emoji, then the
// delete key.
std::vector<std::shared_ptr<platform::UIButton>> commandEmojiKeys(const EmojiInputView& board)
{
    std::vector<std::shared_ptr<platform::UIButton>> keys;
    auto page = board.pageView(board.pageControl()->currentPage());
    if (!page)
        return keys;
    for (const auto& view : page->subviews())
        if (auto button = std::dynamic_pointer_cast<platform::UIButton>(view); button && !button->isHidden())
            keys.push_back(button);
    return keys;
}

// "People, page 1 of 4: (1) 😄 (2) 😃 ... (20) 😝, delete, send"
std::string commandEmojiPage(const EmojiInputView& board)
{
    std::string line = "emoji " + EmojiInputView::categoryKey(board.currentCategory()) + ", page "
        + std::to_string(board.pageControl()->currentPage() + 1) + " of " + std::to_string(board.pageCount()) + ":";
    int number = 0;
    for (const auto& key : commandEmojiKeys(board))
        if (key->accessibilityIdentifier() != EmojiImagePageView::kDeleteIdentifier)
            line += " (" + std::to_string(++number) + ") " + key->currentTitle().value_or("");
    return line + ", delete, send";
}

// emoji [N|EMOJI|delete|send|page N|category N]: the emoji keyboard as a
// finger uses it; without arguments it lists the page shown.
CommandOutcome commandEmoji(const Words& words)
{
    auto board = commandEmojiKeyboard();
    if (!board)
        return commandFailed("no emoji keyboard is up (tap the input bar's emoji button first)");
    if (words.size() == 1)
        return { true, false, false, commandEmojiPage(*board) };
    auto done = [&board] { return commandDone(commandEmojiPage(*board)); };
    // A key of the page edits the text being typed: its text after is the
    // answer.
    auto typed = [] {
        auto input = platform::UIView::currentFirstResponder();
        return commandDone(input ? "the text being typed reads \"" + platform::textOfInput(*input) + "\"" : std::string());
    };
    const std::string what = commandJoin(words, 1);
    auto keys = commandEmojiKeys(*board);
    if (what == "delete") {
        for (const auto& key : keys)
            if (key->accessibilityIdentifier() == EmojiImagePageView::kDeleteIdentifier)
                return key->tap() ? typed() : commandFailed("the delete key does not take a tap now");
        return commandFailed("the page shows no delete key");
    }
    if (what == "send")
        return board->sendButton()->tap() ? typed() : commandFailed("the send key does not take a tap now");
    if (words.size() == 3 && (words[1] == "page" || words[1] == "category")) {
        auto number = commandNumber(words[2]);
        if (words[1] == "category") {
            int64_t index = -1;
            for (int64_t i = 0; i < EmojiInputView::kCategoryCount; ++i)
                if (EmojiInputView::categoryKey(i) == words[2] || (number && *number == i + 1))
                    index = i;
            if (index < 0)
                return commandFailed("no category " + words[2] + " (1 to 5, or People, Objects, Nature, Places, Symbols)");
            return board->categoryButtons()[size_t(index)]->tap() ? done() : commandFailed("the category does not take a tap now");
        }
        if (!number || *number < 1 || *number > board->pageCount())
            return commandFailed("no page " + words[2] + " (the category has " + std::to_string(board->pageCount()) + ")");
        // A finger drags the pages sideways one at a time.
        auto pages = board->scrollView();
        for (int turns = 0; board->pageControl()->currentPage() != *number - 1 && turns < board->pageCount(); ++turns) {
            const double across = pages->bounds().width() * 0.6;
            if (!pages->drag(board->pageControl()->currentPage() < *number - 1 ? -across : across, 0))
                return commandFailed("the emoji pages do not take a finger now");
        }
        return done();
    }
    int number = 0;
    auto wanted = commandNumber(what);
    for (const auto& key : keys) {
        if (key->accessibilityIdentifier() == EmojiImagePageView::kDeleteIdentifier)
            continue;
        ++number;
        if ((wanted && *wanted == number) || (!wanted && key->currentTitle() == what))
            return key->tap() ? typed() : commandFailed("the emoji does not take a tap now");
    }
    return commandFailed("the page shown has no emoji " + what + " (emoji lists it)");
}

// The screen's own way back, as a finger finds it: the bar's back item, the
// item in its place (a close or cancel item), or the dismissal of a
// presented screen. A tab's first screen has none.
CommandOutcome commandBack(const Words&)
{
    auto chain = commandControllerChain();
    auto top = chain.empty() ? nullptr : chain.back();
    auto ownItem = [&top] {
        return top && !top->navigationItem().leftBarButtonItems.empty() && platform::tapNavigationItem(true, "");
    };
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (auto stack = std::dynamic_pointer_cast<UINavigationController>(*it); stack && stack->viewControllers().size() > 1) {
            if (ownItem())
                return commandDone();
            if (top && top->navigationItem().hidesBackButton)
                return commandFailed("no way back on this screen: its bar has no back item");
            stack->popViewControllerAnimated(false);
            return commandDone();
        }
        if (std::dynamic_pointer_cast<UITabBarController>(*it))
            return commandFailed("no way back: this is the first screen of a tab (choose another with tab)");
        if ((*it)->presentingViewController()) {
            if (ownItem())
                return commandDone();
            (*it)->dismissViewControllerAnimated(false);
            return commandDone();
        }
    }
    return commandFailed("nothing to go back to: this is the first screen");
}

// A screen named as a person tells it: its title, else its class.
std::string commandScreenName(const UIViewController& controller)
{
    const std::string title = controller.title().value_or("");
    return controller.className() + (title.empty() ? "" : " \"" + title + "\"");
}

// No finger can touch a tab bar that is not drawn: a screen pushed with the
// tab bar hidden, or one presented over the tabs, has to be left first.
std::optional<CommandOutcome> commandTabBarOutOfReach(const std::shared_ptr<UITabBarController>& tabs)
{
    auto chain = commandControllerChain();
    auto at = std::find(chain.begin(), chain.end(), tabs);
    for (auto it = at == chain.end() ? at : at + 1; it != chain.end(); ++it)
        if ((*it)->presentingViewController())
            return commandFailed("tab is refused: the presented screen " + commandScreenName(*chain.back())
                + " lies over the tab bar, which no finger can touch; close it first (back)");
    if (!tabs->isTabBarHidden())
        return std::nullopt;
    return commandFailed("tab is refused: " + commandScreenName(*chain.back())
        + " was pushed with the tab bar hidden, so no tab bar is drawn to touch; go back first (back)");
}

CommandOutcome commandTab(const Words& words)
{
    auto tabs = commandInnermost<UITabBarController>();
    if (!tabs)
        return commandFailed("this screen has no tabs");
    if (auto refused = commandTabBarOutOfReach(tabs))
        return *refused;
    if (words.size() < 2)
        return commandFailed("which tab? give its number (from 1) or its title");
    std::string what = commandJoin(words, 1);
    const auto& controllers = tabs->viewControllers();
    std::optional<size_t> index;
    if (auto number = commandNumber(what); number && *number >= 1 && static_cast<size_t>(*number) <= controllers.size())
        index = static_cast<size_t>(*number - 1);
    auto titleOf = [](const std::shared_ptr<UIViewController>& controller) {
        return controller->tabBarItem().title.value_or(controller->title().value_or(""));
    };
    for (size_t i = 0; !index && i < controllers.size(); ++i) {
        std::string title = titleOf(controllers[i]);
        auto stack = std::dynamic_pointer_cast<UINavigationController>(controllers[i]);
        if (title.empty() && stack && !stack->viewControllers().empty())
            title = titleOf(stack->viewControllers().front());
        // A tab drawn as a picture goes by the name the screen prints.
        if (title == what || platform::tabName(*controllers[i]) == what)
            index = i;
    }
    if (!index)
        return commandFailed("no tab \"" + what + "\"");
    if (!tabs->tapTab(*index))
        return commandFailed("the tab \"" + what + "\" cannot be chosen now");
    return commandDone();
}

CommandOutcome commandAnswer(const Words& words)
{
    auto alert = platform::AlertCenter::shared().topAlert();
    if (!alert)
        return commandFailed("no alert or sheet is shown");
    if (words.size() < 2)
        return commandFailed("answer with which button? give its title or number (from 1)");
    std::string what = commandJoin(words, 1);
    if (platform::AlertCenter::shared().answer(what))
        return commandDone();
    if (auto number = commandNumber(what); number && *number >= 1 && *number <= alert->numberOfButtons())
        if (platform::AlertCenter::shared().answer(static_cast<long>(*number - 1)))
            return commandDone();
    return commandFailed("the alert has no button \"" + what + "\"");
}

// wait [SECONDS] [until|while N|TEXT|#ID]: time passes; with a condition,
// only until the named thing shows (until) or has gone (while), at most
// the seconds given, so a script waits on what the screen does by itself
// (a promotion that comes and goes) rather than on how busy the machine is.
CommandOutcome commandWait(const Words& words)
{
    double seconds = 1;
    if (words.size() >= 2) {
        auto [end, ec] = std::from_chars(words[1].data(), words[1].data() + words[1].size(), seconds);
        if (ec != std::errc() || end != words[1].data() + words[1].size() || seconds < 0 || seconds > kLongestWaitSeconds)
            return commandFailed("wait how long? give seconds from 0 to 600");
    }
    const auto duration = std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds));
    if (words.size() <= 2) {
        platform::RunLoop::main().runFor(duration);
        return commandDone();
    }
    const bool until = words[2] == "until";
    if ((!until && words[2] != "while") || words.size() < 4)
        return commandFailed("wait SECONDS until or while what? give N, a text or #ID");
    const std::string what = commandJoin(words, 3);
    auto shows = [&] { return commandViewNamed(what, SegmentTitles::NotNamed) != nullptr; };
    if (!platform::RunLoop::main().runUntil([&] { return shows() == until; }, duration))
        return commandFailed("\"" + what + "\" " + (until ? "did not show" : "was still shown") + " after " + words[1] + " s");
    return commandDone();
}

CommandOutcome commandShow(const std::shared_ptr<UIViewController>& controller, const std::string& note);

// The KEY=VALUE words from `first` on, as the values an opener sets on a
// screen: KEY=VALUE gives the text VALUE, KEY:=VALUE the JSON value VALUE
// (a number, true, an object). nullopt when a word has no "=", no key, or
// JSON that does not read, text that is not UTF-8, or JSON larger or deeper
// than any screen value.
std::optional<nlohmann::json> commandScreenValues(const Words& words, size_t first)
{
    constexpr int kMaxValueDepth = 32;
    constexpr size_t kMaxValueCount = 10000;
    nlohmann::json values = nlohmann::json::object();
    for (size_t i = first; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!platform::isValidUtf8(word))
            return std::nullopt;
        const size_t equals = word.find('=');
        if (equals == std::string::npos)
            return std::nullopt;
        const bool isJson = equals > 0 && word[equals - 1] == ':';
        const std::string key = word.substr(0, isJson ? equals - 1 : equals);
        if (key.empty())
            return std::nullopt;
        if (!isJson) {
            values[key] = word.substr(equals + 1);
            continue;
        }
        const std::string text = word.substr(equals + 1);
        if (!platform::jsonShapeWithin(text, kMaxValueDepth, kMaxValueCount))
            return std::nullopt;
        nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
        if (value.is_discarded())
            return std::nullopt;
        values[key] = std::move(value);
    }
    return values;
}

CommandOutcome commandOpen(const Words& words)
{
    auto values = words.size() >= 3 ? commandScreenValues(words, 3) : std::nullopt;
    if (!values)
        return commandFailed("usage: open STORYBOARD IDENTIFIER [KEY=VALUE ...] (VALUE: UTF-8 text; :=JSON at most 32 deep)");
    auto& registry = platform::StoryboardRegistry::shared();
    // The composed application shows no empty stand-in for a scene nobody built.
    if (!registry.hasScene(words[1], words[2]) && !platform::PlaceholderViewController::isShownOnScreen())
        return commandFailed("no screen is registered for " + words[1] + "/" + words[2]);
    auto controller = registry.instantiate(words[1], words[2]);
    if (!controller)
        return commandFailed("the scene " + words[1] + "/" + words[2] + " cannot be made");
    // As the scene's opener sets its values before showing it.
    for (const auto& [key, value] : values->items())
        controller->setValue(key, value);
    // A scene nobody built yet still opens, as its placeholder, so routes
    // can be walked; the note keeps a typo from passing unseen.
    std::string note = registry.hasScene(words[1], words[2])
        ? std::string()
        : "no screen is registered for " + words[1] + "/" + words[2] + " yet: its placeholder stands in";
    return commandShow(controller, note);
}

// Presents the stack over the top screen, so `back` closes it again.
CommandOutcome commandPresent(const std::shared_ptr<UIViewController>& stack, const std::string& note)
{
    auto chain = commandControllerChain();
    if (chain.empty())
        return commandFailed("no screen to open it from");
    bool shown = false;
    chain.back()->presentViewController(stack, false, [&shown] { shown = true; });
    if (!shown && chain.back()->presentedViewController() == nullptr)
        return commandFailed("the top screen cannot show another now");
    return commandDone(note);
}

// Pushes the screen on the innermost stack, or shows it over the top screen.
CommandOutcome commandShow(const std::shared_ptr<UIViewController>& controller, const std::string& note)
{
    if (auto stack = commandInnermost<UINavigationController>()) {
        stack->pushViewController(controller, false);
        return commandDone(note);
    }
    // No stack to push on (the first screen stands alone).
    return commandPresent(platform::UINavigationController::make(controller), note);
}

// A screen made in code, by its class name, with the arguments its maker
// takes.
CommandOutcome commandShowScreen(const Words& words)
{
    auto arguments = words.size() >= 2 ? commandScreenValues(words, 2) : std::nullopt;
    if (!arguments)
        return commandFailed("usage: show CLASSNAME [KEY=VALUE ...] (VALUE: UTF-8 text; :=JSON at most 32 deep)");
    auto& registry = ScreenRegistry::shared();
    if (!registry.hasScreen(words[1]) && !platform::PlaceholderViewController::isShownOnScreen())
        return commandFailed("no screen is registered as " + words[1]);
    std::string note = registry.hasScreen(words[1]) ? std::string()
                                                    : "no screen is registered as " + words[1] + " yet: its placeholder stands in";
    auto controller = registry.instantiate(words[1], *arguments);
    if (!controller)
        return commandFailed("the screen " + words[1] + " cannot be made");
    // A screen made with a stack of its own is shown modally, as its
    // openers do; a stack is never pushed inside another.
    if (std::dynamic_pointer_cast<UINavigationController>(controller))
        return commandPresent(controller, note);
    return commandShow(controller, note);
}

// The system photo picker on screen, answered as the person would: a
// picture of the photo folder (by file name, or a path), the camera's shot,
// or cancel.
CommandOutcome commandPick(const Words& words)
{
    auto picker = commandInnermost<platform::UIImagePickerController>();
    if (!picker)
        return commandFailed("no photo picker is shown");
    if (words.size() != 2)
        return commandFailed("usage: pick FILE|camera|cancel");
    if (words[1] == "cancel") {
        picker->cancel();
        return commandDone();
    }
    if (words[1] == "camera") {
        if (!picker->takePicture())
            return commandFailed("the picker is not on the camera, or its picture does not read");
        return commandDone();
    }
    std::filesystem::path file = words[1];
    std::error_code ec;
    // A name the Photos folder lacks is one of the demo's sample pictures,
    // as `scan` shows the demo's barcodes: a fresh home has no photos.
    if (file.is_relative() && !std::filesystem::exists(platform::ALAssetsLibrary::photosDirectory() / file, ec)
        && std::filesystem::exists(DemoBackend::defaultFixture().parent_path() / "pictures" / file, ec))
        file = DemoBackend::defaultFixture().parent_path() / "pictures" / file;
    else if (file.is_relative())
        file = platform::ALAssetsLibrary::photosDirectory() / file;
    if (!picker->pickFile(file))
        return commandFailed("no picture can be read from " + file.string());
    return commandDone();
}

// The camera of a scanner on screen shown a picture: a file (by path, or a
// name of the demo's barcode pictures), read as one frame.
CommandOutcome commandScan(const Words& words)
{
    if (words.size() != 2)
        return commandFailed("usage: scan FILE");
    auto session = platform::AVCaptureSession::current();
    if (!session || !session->isRunning())
        return commandFailed("no camera is scanning on this screen");
    std::filesystem::path file = words[1];
    std::error_code ec;
    if (file.is_relative() && !std::filesystem::exists(file, ec))
        file = DemoBackend::defaultFixture().parent_path() / "barcodes" / file;
    if (!std::filesystem::exists(file, ec))
        return commandFailed("no picture at " + file.string());
    auto codes = session->deliverFrameFromFile(file);
    if (codes.empty())
        return commandDone("the camera read no code in " + file.filename().string());
    return commandDone();
}

// The in-app browser on an address; a path ("/app/...") is a page of the
// web host.
CommandOutcome commandWeb(const Words& words)
{
    if (words.size() != 2)
        return commandFailed("usage: web ADDRESS|/PATH");
    std::string address = words[1];
    if (address.starts_with("/"))
        address = "http://" + webHostName() + ":" + webPortText() + address;
    auto browser = ScreenRegistry::shared().instantiate("MyWebViewController", { { "address", address } });
    return commandShow(browser, {});
}

// Follows a link of the page on screen, by its number or its text; without
// a page, the link showing that text in a label (a chat bubble's), or a
// tappable part of a rich-text label (a name or text in a reply).
CommandOutcome commandLink(const Words& words)
{
    if (words.size() < 2)
        return commandFailed("which link? give its number or its text");
    std::string what = commandJoin(words, 1);
    auto web = visibleWebView();
    if (!web || !web->page()) {
        if (platform::tapLink(what) || platform::tapTextSegment(what))
            return commandDone();
        return commandFailed("no page or label on screen shows the link \"" + what + "\"");
    }
    if (auto number = commandNumber(what)) {
        const auto& links = web->page()->links;
        if (*number < 1 || size_t(*number) > links.size())
            return commandFailed("the page has no link (" + what + ")");
        what = links[size_t(*number) - 1].href;
    }
    if (!web->clickLink(what))
        return commandFailed("the page has no link \"" + what + "\"");
    return commandDone();
}

CommandOutcome commandReload(const Words&)
{
    auto chain = commandControllerChain();
    if (chain.empty())
        return commandFailed("no screen to reload");
    // As when the screen comes back into view: it refreshes what it shows.
    chain.back()->beginAppearanceTransition(true, false);
    chain.back()->endAppearanceTransition();
    return commandDone();
}

// "row 3" is the fourth row of the first section, "row 1 2" a section and a
// row, anything else the row that shows that text.
CommandOutcome commandRow(const Words& words)
{
    if (words.size() < 2)
        return commandFailed("which row? give a row number, a section and a row, or a text");
    auto first = commandNumber(words[1]);
    auto second = words.size() == 3 ? commandNumber(words[2]) : std::nullopt;
    if (first && (words.size() == 2 || second)) {
        int64_t section = second ? *first : 0;
        int64_t row = second ? *second : *first;
        if (platform::tapRow(section, row))
            return commandDone();
        return commandFailed("no row " + std::to_string(section) + "." + std::to_string(row) + " in a list on this screen");
    }
    std::string text = commandJoin(words, 1);
    if (platform::tapRowWithText(text) || platform::tapItemWithText(text))
        return commandDone();
    return commandFailed("no row of a list on this screen shows \"" + text + "\"");
}

CommandOutcome commandScroll(const Words& words)
{
    std::string where = words.size() > 1 ? words[1] : "";
    if ((where != "end" && where != "down" && where != "up") || words.size() > 3 || (where == "end" && words.size() > 2))
        return commandFailed("scroll up, down or end");
    // A screen's height at a time, as a person flicks. Down goes on down
    // the list (the finger pushes the content up), up goes back toward its
    // top.
    constexpr double kScrollStep = 400;
    const double sign = where == "down" ? -1 : 1;
    bool done = false;
    if (words.size() == 3) {
        // A measured drag: the finger stops before it lets go, so the list
        // moves by just that much (a row that a flick would fly past).
        constexpr int kLongestDrag = 2000;
        auto points = commandNumber(words[2]);
        if (!points || *points < 1 || *points > kLongestDrag)
            return commandFailed("scroll how far? give points from 1 to " + std::to_string(kLongestDrag));
        done = platform::dragListBy(0, sign * *points);
    } else {
        done = where == "end" ? platform::scrollToEnd() : platform::scrollBy(0, sign * kScrollStep);
    }
    if (!done)
        return commandFailed(kNotAvailable);
    return commandDone();
}

// swipe left|right|up|down [N|TEXT|#ID]: a finger swiped across the list,
// or over what is named: a numbered thing, a segment's title (a row of
// segments wider than its control then scrolls), a text shown, or the
// thing with that identifier.
CommandOutcome commandSwipe(const Words& words)
{
    std::string where = words.size() > 1 ? words[1] : "";
    unsigned direction = where == "left" ? platform::UISwipeGestureRecognizerDirectionLeft
        : where == "right"               ? platform::UISwipeGestureRecognizerDirectionRight
        : where == "up"                  ? platform::UISwipeGestureRecognizerDirectionUp
        : where == "down"                ? platform::UISwipeGestureRecognizerDirectionDown
                                         : 0u;
    if (direction == 0)
        return commandFailed("swipe left, right, up or down, across the list or over N|TEXT|#ID");
    if (words.size() == 2) {
        if (!platform::swipeList(direction))
            return commandFailed(kNotAvailable);
        return commandDone();
    }
    const std::string what = commandJoin(words, 2);
    auto view = commandViewNamed(what, SegmentTitles::Named);
    if (!view)
        return commandFailed("nothing on this screen shows \"" + what + "\" to swipe over");
    if (!platform::swipeOver(view, direction))
        return commandFailed("\"" + what + "\" takes no swipe " + where + " (nothing under the finger moves that way)");
    return commandDone();
}

CommandOutcome commandPull(const Words&)
{
    if (!platform::pullToRefresh())
        return commandFailed(kNotAvailable);
    return commandDone();
}

CommandOutcome commandIndex(const Words& words)
{
    if (words.size() < 2)
        return commandFailed("which entry? give a title of the list's index at its right edge, as A or #");
    const std::string title = commandJoin(words, 1);
    if (!platform::chooseSectionIndexTitle(title))
        return commandFailed("no list on screen has \"" + title + "\" in its index");
    return commandDone();
}

CommandOutcome commandSwipeDelete(const Words& words)
{
    // Each number is read where it is known to be there: an optional built
    // in two branches of a conditional is one the optimiser takes for unset.
    const char* const which = "which row? give a row number, or a section and a row";
    if (words.size() < 2)
        return commandFailed(which);
    const auto first = commandNumber(words[1]);
    if (!first)
        return commandFailed(which);
    int64_t section = 0;
    int64_t row = *first;
    if (words.size() > 2) {
        if (const auto second = commandNumber(words[2])) {
            section = *first;
            row = *second;
        }
    }
    if (!platform::swipeToDelete(section, row))
        return commandFailed("row " + std::to_string(section) + "." + std::to_string(row) + " cannot be deleted here");
    return commandDone();
}

CommandOutcome commandLongPress(const Words& words)
{
    if (words.size() < 2)
        return commandFailed("press what? give a number from the screen or a text");
    std::string what = commandJoin(words, 1);
    std::shared_ptr<platform::UIView> view;
    if (auto number = commandNumber(what)) {
        if (auto target = commandTarget(*number))
            view = target->view;
    } else {
        view = platform::visibleViewWithText(what);
    }
    if (!view)
        return commandFailed("nothing on this screen to press as \"" + what + "\"");
    if (!platform::longPress(view))
        return commandFailed("\"" + what + "\" does not answer a long press");
    return commandDone();
}

CommandOutcome commandReturn(const Words&)
{
    if (!platform::UIView::currentFirstResponder())
        return commandFailed("no text input has the keyboard");
    // False also when the input keeps the line break out (a Return that
    // sends), which is no failure.
    platform::pressReturnKey();
    return commandDone();
}

// hold N|TEXT [SECONDS] [out]: a finger held on a control (the talk button),
// released on it, or dragged off and released outside with "out".
CommandOutcome commandHold(const Words& words)
{
    if (words.size() < 2)
        return commandFailed("usage: hold N|TEXT [SECONDS] [out]");
    Words rest(words.begin() + 1, words.end());
    bool inside = true;
    if (rest.size() > 1 && rest.back() == "out") {
        inside = false;
        rest.pop_back();
    }
    double seconds = 2;
    if (rest.size() > 1) {
        const std::string& last = rest.back();
        double parsed = 0;
        auto [end, ec] = std::from_chars(last.data(), last.data() + last.size(), parsed);
        if (ec == std::errc() && end == last.data() + last.size()) {
            if (parsed < 0 || parsed > kLongestWaitSeconds)
                return commandFailed("hold how long? give seconds from 0 to 600");
            seconds = parsed;
            rest.pop_back();
        }
    }
    std::string what = rest.front();
    for (size_t i = 1; i < rest.size(); ++i)
        what += " " + rest[i];
    auto view = commandViewNamed(what, SegmentTitles::NotNamed);
    if (!view)
        return commandFailed("nothing on this screen to hold as \"" + what + "\"");
    if (!platform::holdControl(view, seconds, inside))
        return commandFailed("\"" + what + "\" cannot be held");
    return commandDone();
}

// snap [FILE.png]: the screen as the phone would show it, as a picture.
CommandOutcome commandSnap(const Words& words)
{
    if (words.size() > 2)
        return commandFailed("usage: snap [FILE.png]");
    std::filesystem::path file = words.size() == 2 ? std::filesystem::path(words[1]) : std::filesystem::path("screen.png");
    if (file.extension() != ".png")
        return commandFailed("the picture is a PNG: give a name ending in .png");
    std::string error;
    if (!platform::writeScreenPicture(file, &error))
        return commandFailed(error);
    std::error_code ec;
    return { true, false, false, "the screen is in " + std::filesystem::absolute(file, ec).string() };
}

// What a check found, after its heading: "HEAD one; two".
template<typename Found>
std::string namedFindings(const char* head, const Found& found)
{
    std::string message = head;
    for (const auto& item : found)
        message += " " + item.describe() + ";";
    message.pop_back();
    return message;
}

// A check of the picture's texts: passes with its sentence when none is
// found, else fails naming each text found.
template<typename FindTexts>
CommandOutcome textCheckOutcome(const Words& words, const char* usage, FindTexts find, const char* passed, const char* failed)
{
    if (words.size() > 1)
        return commandFailed(usage);
    const auto found = find();
    if (found.empty())
        return { true, false, false, passed };
    return commandFailed(namedFindings(failed, found));
}

// Whether a person can read every text of the picture and see every
// picture a view or a bar's item shows: each differs clearly from what
// lies behind it, and no text is drawn over another. A walk over screens
// runs it on each.
CommandOutcome commandReadable(const Words& words)
{
    if (words.size() > 1)
        return commandFailed("usage: readable");
    const platform::UnreadableScreen found = platform::unreadableOnScreen();
    if (found.texts.empty() && found.pictures.empty() && found.overlapping.empty())
        return { true, false, false, "every text stands out from what lies behind it, and every picture is seen on its ground" };
    std::string message;
    if (!found.texts.empty())
        message = namedFindings("texts drawn in the colour behind them:", found.texts);
    if (!found.pictures.empty())
        message += (message.empty() ? "" : "; ") + namedFindings("pictures drawn in the colour behind them:", found.pictures);
    if (!found.overlapping.empty())
        message += (message.empty() ? "" : "; ") + namedFindings("texts drawn over each other:", found.overlapping);
    return commandFailed(message);
}

// Whether every text of the picture lies inside its own view's frame:
// wrapped where its lines allow, cut with "…" where they do not, never run
// over what lies beside it. A walk over screens runs it on each.
CommandOutcome commandInside(const Words& words)
{
    return textCheckOutcome(words, "usage: inside", [] { return platform::strayTextsOnScreen(); },
        "every text lies inside its own view", "texts drawn past their view:");
}

// keyboard: while a text input on screen has the focus (in the screen, on
// its navigation bar, in an alert), the keyboard is up for it and drawn
// whole over everything else (only alerts lie over it); fails saying what
// is missing or where the picture differs from the keyboard alone. A walk
// over screens runs it wherever it focuses an input.
CommandOutcome commandKeyboard(const Words& words)
{
    if (words.size() > 1)
        return commandFailed("usage: keyboard");
    if (auto wrong = platform::keyboardNotDrawnWhole())
        return commandFailed(*wrong);
    auto input = platform::UIKeyboard::focusedInput();
    return { true, false, false,
        input ? "the keyboard is drawn whole over the screen for the focused " + input->className() : "no text input has the focus" };
}

// Whether every picture the screen shows is drawn: a name the resources do
// not hold is drawn as a grey stand-in, which tells a person nothing. A walk
// over screens runs it on each.
CommandOutcome commandPictures(const Words& words)
{
    if (words.size() > 1)
        return commandFailed("usage: pictures");
    auto window = UIApplication::sharedApplication().keyWindow();
    auto missing = window ? platform::missingPictureNames(*window) : std::vector<std::string> {};
    for (auto& name : platform::missingBarPictureNames())
        if (std::find(missing.begin(), missing.end(), name) == missing.end())
            missing.push_back(std::move(name));
    if (missing.empty())
        return { true, false, false, "every picture shown is drawn" };
    std::string message = "pictures shown that nobody drew:";
    for (const auto& name : missing)
        message += " " + name + ",";
    message.pop_back();
    return commandFailed(message);
}

// beneath: while an overlay lies over the whole window above the screen (a
// popover's dimming layer, a share panel, a first-use guide), the screen
// under it is still drawn, dimmed, as on the phone: the picture and the
// outline keep its view. Fails naming the overlay and what hides the screen.
CommandOutcome commandBeneath(const Words& words)
{
    if (words.size() > 1)
        return commandFailed("usage: beneath");
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return commandFailed("there is no screen");
    window->layoutIfNeeded();
    auto screen = window->rootViewController();
    while (screen && screen->presentedViewController())
        screen = screen->presentedViewController();
    if (!screen || !screen->isViewLoaded())
        return commandFailed("there is no screen");
    const auto& layers = window->subviews();
    auto at = std::find(layers.begin(), layers.end(), screen->view());
    std::string overlays;
    for (auto layer = at == layers.end() ? at : at + 1; layer != layers.end(); ++layer) {
        const CGRect frame = (*layer)->frame();
        if (!(*layer)->isHidden() && (*layer)->alpha() > 0.01 && frame.minX() <= 0 && frame.minY() <= 0
            && frame.maxX() >= window->bounds().width() && frame.maxY() >= window->bounds().height())
            overlays += (overlays.empty() ? "" : ", ") + (*layer)->className();
    }
    if (overlays.empty())
        return { true, false, false, "no overlay lies over the screen" };
    const auto drawn = visibleLayers(window);
    if (std::find(drawn.begin(), drawn.end(), screen->view()) != drawn.end())
        return { true, false, false, "the screen is drawn under " + overlays };
    return commandFailed("the screen under " + overlays + " is not drawn: " + (drawn.empty() ? "nothing" : drawn.front()->className())
        + " hides it");
}

// seen: every numbered control and every text shown lies inside what is
// seen (not under a bar, the keyboard or past the screen's edge); the step
// fails naming each that does not, so a walk over the screens stops there.
CommandOutcome commandSeen(const Words& words)
{
    if (words.size() > 1)
        return commandFailed("usage: seen");
    std::vector<std::string> outOfSight;
    std::vector<const platform::UIView*> checked;
    for (const auto& target : screenTargets()) {
        checked.push_back(target.view.get());
        if (auto where = platform::whereOutOfSight(*target.view))
            outOfSight.push_back(describeTarget(target) + " " + *where);
    }
    auto shown = [](const platform::UIView& view) {
        for (const platform::UIView* v = &view; v; v = v->superview().get())
            if (v->isHidden() || v->alpha() <= 0.01)
                return false;
        return true;
    };
    auto texts = platform::findUncoveredViews(platform::UIApplication::sharedApplication().keyWindow(),
        [&](const platform::UIView& v) { return !v.displayedText().empty() && shown(v); });
    for (const auto& text : texts) {
        if (std::find(checked.begin(), checked.end(), text.get()) != checked.end())
            continue;
        if (auto where = platform::whereOutOfSight(*text))
            outOfSight.push_back(text->className() + " \"" + text->displayedText() + "\" " + *where);
    }
    if (outOfSight.empty())
        return { true, false, false, "every control and text is in sight" };
    std::string message = "out of sight:";
    for (const auto& line : outOfSight)
        message += "\n  " + line;
    return commandFailed(message);
}

CommandOutcome commandScreen(const Words&)
{
    return commandDone();
}

CommandOutcome commandQuit(const Words&)
{
    return { true, true, false, {} };
}

// As a phone's system warns an app short of memory: what can be rebuilt
// (kept pictures) is dropped, and the screen reads it again when it needs it.
CommandOutcome commandMemoryWarning(const Words&)
{
    platform::postMemoryWarning();
    return { true, false, true, "memory warning posted: kept pictures were dropped" };
}

CommandOutcome commandHelp(const Words&)
{
    return { true, false, false, CommandInterpreter::helpText() };
}

// What a command reaches, as a person's act would on the phone: the
// interpreter routes it by this, so an alert on top takes every touch
// whichever command brings it.
enum class CommandReach {
    // Looks or lets time pass: the edit menu stays up, an alert stays on top.
    Nothing,
    // What the phone's system does with no finger on the glass (a screen
    // coming back into view, a camera's frame, a memory warning): an alert
    // does not hold it back.
    System,
    // A touch the alert on top takes first when it can (its buttons, its
    // fields); the command refuses the screen under it itself.
    AlertFirst,
    // A finger on the screen, or the way to a screen: refused while an
    // alert or sheet is on top (a layer over the screen takes what the
    // driver finds under the finger by itself; a command that then finds
    // nothing names the layer).
    Screen,
    // A finger on the screen's bars or tabs, tapped by their items: refused
    // while an alert or sheet is on top, or a layer lies over the screen
    // and its bars (over the window, or filling the tabs' or a stack's view).
    Bars,
};

struct CommandEntry {
    const char* name;
    const char* shortName;
    const char* usage;
    const char* summary;
    CommandOutcome (*run)(const Words&);
    CommandReach reach;
};

const std::vector<CommandEntry>& commandTable()
{
    static const std::vector<CommandEntry> table {
        { "tap", "t", "tap N|TEXT|#ID", "tap a numbered thing, what shows that text, or the thing with that identifier", commandTap, CommandReach::AlertFirst },
        { "type", "y", "type N|PLACEHOLDER TEXT", "type into a field (while an alert asks for text: its field N from 1)", commandType, CommandReach::AlertFirst },
        { "erase", "er", "erase N|PLACEHOLDER [COUNT]", "press delete COUNT times in a field (without COUNT: clear it)", commandErase, CommandReach::AlertFirst },
        { "back", "b", "back", "go back where the screen offers it (its back, close or cancel item; a presented screen)", commandBack, CommandReach::Bars },
        { "tab", "tb", "tab N|TITLE", "choose a tab", commandTab, CommandReach::Bars },
        { "row", "rw", "row N|SECTION N|TEXT", "tap a list row", commandRow, CommandReach::Screen },
        { "scroll", "sc", "scroll up|down [POINTS]|end", "scroll the list a screen down (further on), up (back to the top) or to its end (which loads more); with POINTS, drag it by just that much and hold still before letting go", commandScroll, CommandReach::Screen },
        { "swipe", "sp", "swipe left|right|up|down [N|TEXT|#ID]", "swipe across the list, or over what is named (a segment's title scrolls a row of segments wider than its control)", commandSwipe, CommandReach::Screen },
        { "pull", "p", "pull", "pull the list to refresh", commandPull, CommandReach::Screen },
        { "index", "ix", "index TITLE", "touch a title of the list's section index (the letters at its right edge)", commandIndex, CommandReach::Screen },
        { "swipe-delete", "sd", "swipe-delete N|SECTION N", "swipe a row and delete it", commandSwipeDelete, CommandReach::Screen },
        { "wheel", "wh", "wheel [WHEEL] TEXT|ROW", "spin a picker's wheel (from 1) to the row showing TEXT, or row number ROW", commandWheel, CommandReach::Screen },
        { "date", "dt", "date DAY [HH:MM]|HH:MM", "set the date picker (DAY: today, yesterday, tomorrow, +N, -N or YYYY-MM-DD)", commandDate, CommandReach::Screen },
        { "emoji", "em", "emoji [N|EMOJI|delete|send|page N|category N]", "list the emoji keyboard's page, or tap its emoji N, delete or send", commandEmoji, CommandReach::Screen },
        { "long-press", "lp", "long-press N|TEXT", "press and hold", commandLongPress, CommandReach::Screen },
        { "alert", "a", "alert BUTTON", "answer the alert on top (title or number)", commandAnswer, CommandReach::AlertFirst },
        { "sheet", "sh", "sheet BUTTON", "answer the action sheet on top (title or number)", commandAnswer, CommandReach::AlertFirst },
        { "wait", "w", "wait [SECONDS] [until|while N|TEXT|#ID]", "let time pass (default 1 s); with until or while, only until that shows or has gone, at most SECONDS", commandWait, CommandReach::Nothing },
        { "return", "ret", "return", "press the Return key of the input being typed into", commandReturn, CommandReach::Screen },
        { "hold", "hd", "hold N|TEXT|#ID [SECONDS] [out]", "hold a finger on a control (default 2 s); out: drag off and let go", commandHold, CommandReach::Screen },
        { "screen", "s", "screen", "show the whole screen again", commandScreen, CommandReach::Nothing },
        { "seen", "se", "seen", "check that every numbered control and every text lies inside what is seen", commandSeen, CommandReach::Nothing },
        { "snap", "pic", "snap [FILE.png]", "write a picture of the screen as the phone shows it (default screen.png)", commandSnap, CommandReach::Nothing },
        { "readable", "rd", "readable", "check that every text and picture on the screen stands out from what lies behind it, and no text is drawn over another", commandReadable, CommandReach::Nothing },
        { "inside", "in", "inside", "check that every text of the picture lies inside its own view (wrapped or cut with \"…\")", commandInside, CommandReach::Nothing },
        { "keyboard", "kb", "keyboard", "check that the keyboard is drawn whole over the screen while an input has the focus", commandKeyboard, CommandReach::Nothing },
        { "pictures", "pc", "pictures", "check that every picture the screen shows is drawn", commandPictures, CommandReach::Nothing },
        { "beneath", "bn", "beneath", "check that the screen under an overlay over the window is still drawn", commandBeneath, CommandReach::Nothing },
        { "open", "o", "open STORYBOARD IDENTIFIER [KEY=VALUE ...]", "open a registered scene on the current stack (KEY=TEXT or KEY:=JSON set its values)", commandOpen, CommandReach::Screen },
        { "show", "sw", "show CLASSNAME [KEY=VALUE ...]", "open a screen made in code by its class name (arguments as for open)", commandShowScreen, CommandReach::Screen },
        { "pick", "pk", "pick FILE|camera|cancel", "answer the photo picker: a picture of the Photos folder (else of the demo's pictures), the camera, or cancel", commandPick, CommandReach::Screen },
        { "scan", "sn", "scan FILE", "show a picture to the camera of a scanner (a path, or a demo barcode picture)", commandScan, CommandReach::System },
        { "web", "wb", "web ADDRESS|/PATH", "open a web page in the in-app browser", commandWeb, CommandReach::Screen },
        { "link", "ln", "link N|TEXT", "follow a link of the page on screen, or one a label shows (a tappable part of a text too)", commandLink, CommandReach::Screen },
        { "reload", "r", "reload", "let the screen refresh as when it comes back into view", commandReload, CommandReach::System },
        { "memory-warning", "mw", "memory-warning", "warn the application that memory runs short (it drops kept pictures)", commandMemoryWarning, CommandReach::System },
        { "help", "h", "help", "list the commands", commandHelp, CommandReach::Nothing },
        { "quit", "q", "quit", "leave", commandQuit, CommandReach::Nothing },
    };
    return table;
}

}

std::vector<std::string> splitCommandLine(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"')
                word += line[++i];
            else if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

CommandOutcome CommandInterpreter::execute(const std::string& line)
{
    Words words = splitCommandLine(line);
    if (words.empty() || words.front().starts_with("#"))
        return { true, false, false, {} };
    for (const auto& entry : commandTable()) {
        if (words.front() != entry.name && words.front() != entry.shortName)
            continue;
        // Under an alert a touch never reaches the screen: refused before
        // it changes anything (the edit menu too).
        if (entry.reach == CommandReach::Screen || entry.reach == CommandReach::Bars)
            if (auto blocked = commandBlockedByAlert(entry.name))
                return *blocked;
        if (entry.reach == CommandReach::Bars)
            if (auto blocked = commandBlockedByLayer(entry.name))
                return *blocked;
        // Looking, waiting and tapping (which may answer the menu) leave
        // the edit menu up; every other touch closes it.
        if (entry.reach != CommandReach::Nothing && entry.run != commandTap)
            commandCloseMenu();
        CommandOutcome outcome = entry.run(words);
        if (entry.reach == CommandReach::Screen && !outcome.done)
            commandNoteLayer(outcome);
        return outcome;
    }
    if (words.front() == "?")
        return commandHelp(words);
    return commandFailed("unknown command \"" + words.front() + "\" (help lists the commands)");
}

std::string CommandInterpreter::recordable(const std::string& line) const
{
    Words words = splitCommandLine(line);
    if (words.size() < 3 || (words.front() != "type" && words.front() != "y"))
        return line;
    const std::string& field = words[1];
    bool secure = platform::isSecureField(field);
    if (!secure) {
        if (auto number = commandNumber(field)) {
            auto target = commandTarget(*number);
            auto input = target && target->typeable ? std::dynamic_pointer_cast<platform::UITextField>(target->view) : nullptr;
            secure = input && input->isSecureTextEntry();
        }
    }
    return secure ? words.front() + " " + field + " ********" : line;
}

std::string CommandInterpreter::helpText()
{
    std::string text = "commands (long or short name):\n";
    for (const auto& entry : commandTable()) {
        std::string head = std::string("  ") + entry.usage + " (" + entry.shortName + ")";
        if (head.size() < 40)
            head.append(40 - head.size(), ' ');
        text += head + "  " + entry.summary + "\n";
    }
    return text;
}

}
