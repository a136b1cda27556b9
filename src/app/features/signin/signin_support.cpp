/*
 * Provides the pieces that sign-in forms are built from: alerts, text counting, the resend
 * countdown, the stored invited-parent mark, keyboard avoidance and a static table form. Most are
 * free functions without state of their own. The countdown keeps its state in an object shared by
 * its ticks, and the mark lives in the user defaults. In the table form, addFieldRow collects
 * finished cells, and the data source methods hand out those same cells by index.
 */
#include "app/features/signin/signin_support.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/timer.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"

#include <cstdio>

namespace sprout {

void showFormAlert(const std::string& message, const std::optional<std::string>& title)
{
    platform::UIAlertView::make(title, message, std::string("确定"))->show();
}

size_t fieldTextLength(std::string_view text)
{
    size_t units = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed,
        // and the comparison with 0xF0 below would fail.
        auto byte = static_cast<unsigned char>(text[i]);
        // Continuation bytes look like 10xxxxxx and belong to a character already counted at its
        // lead byte. So "a孩" is four bytes but two units. The input is expected to be valid UTF-8.
        if ((byte & 0xC0) == 0x80)
            continue;
        // A four-byte sequence lies outside the basic plane: two units.
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::string countdownTitle(int remaining)
{
    char digits[8];
    // The precision pads to two digits, so 5 gives "05" and 90 gives "90". The modulo keeps the
    // number short enough for the buffer; 100 would read "00".
    std::snprintf(digits, sizeof digits, "%.2d", remaining % 100);
    return std::string(digits) + "秒后重发";
}

void startCodeCountdown(const std::shared_ptr<platform::UIButton>& button,
    std::function<void(platform::UIButton&, bool running)> restyle)
{
    using namespace platform;
    // Shared by the direct first call and the timer's later ones, so both count down the same
    // number. The timer is held weakly because it owns the tick, which owns this state; a strong
    // pointer would form a cycle.
    struct State {
        int remaining { kCodeCountdownSeconds };
        std::weak_ptr<UIButton> button;
        std::function<void(UIButton&, bool)> restyle;
        std::weak_ptr<Timer> timer;
    };
    auto state = std::make_shared<State>();
    state->button = button;
    state->restyle = std::move(restyle);
    auto tick = [state] {
        auto shown = state->button.lock();
        if (state->remaining > 0) {
            if (shown) {
                if (state->restyle)
                    state->restyle(*shown, true);
                shown->setTitle(countdownTitle(state->remaining), UIControlStateNormal);
                shown->setUserInteractionEnabled(false);
            }
            // Counts on even when the button is gone, so the timer still reaches zero and is
            // stopped.
            --state->remaining;
            return;
        }
        if (auto timer = state->timer.lock())
            timer->invalidate();
        if (shown) {
            shown->setTitle(std::string(kCodeButtonTitle), UIControlStateNormal);
            if (state->restyle)
                state->restyle(*shown, false);
            shown->setUserInteractionEnabled(true);
        }
    };
    // The first firing is at once, the others a second apart; the run loop
    // keeps the timer alive until the last firing invalidates it.
    tick();
    // The call above has already shown 90, so the timer's first firing shows 89 and its 89th shows
    // 1. The 90th finds zero, stops the timer and restores the button. Setting the timer this late
    // is fine, as only that last firing reads it.
    state->timer = Timer::repeating(secondsToDuration(1), tick);
}

void markInvitedParent(const std::string& account)
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setString(kInvitedParentKey, "YES");
    defaults.setString(kInvitedParentAccountKey, account);
}

bool isMarkedInvitedParent(const std::string& account)
{
    auto& defaults = platform::UserDefaults::standard();
    // Both values must match: a mark left by one account does not count for another.
    return defaults.stringForKey(kInvitedParentKey) == "YES" && defaults.stringForKey(kInvitedParentAccountKey) == account;
}

void clearInvitedParentMark()
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setString(kInvitedParentKey, "NO");
    defaults.removeObjectForKey(kInvitedParentAccountKey);
}

// The field's frame is compared with the view's own height, so the field has to be a direct
// subview of the view.
void KeyboardLift::lift(platform::UIView& view, const platform::UIView& field)
{
    constexpr double kKeyboardHeight = 216;
    const double viewHeight = view.frame().size.height;
    const auto fieldFrame = field.frame();
    if (viewHeight - kKeyboardHeight > fieldFrame.origin.y + fieldFrame.size.height)
        return;
    auto frame = view.frame();
    // Remembered only on the first lift. Moving from field to field then measures from the resting
    // place, not from an already raised one, so the shifts do not add up.
    if (!m_restingTop)
        m_restingTop = frame.origin.y;
    // With a view 568 high and a 44 pt field at 400, the keyboard's top is at 352 and the field
    // should start at 303. The view moves up by 97, which puts the field's bottom at 347.
    frame.origin.y = *m_restingTop - (fieldFrame.origin.y - (viewHeight - kKeyboardHeight - fieldFrame.size.height - 5));
    view.setFrame(frame);
}

void KeyboardLift::lower(platform::UIView& view)
{
    if (!m_restingTop)
        return;
    auto frame = view.frame();
    frame.origin.y = *m_restingTop;
    view.setFrame(frame);
    // Forgetting the position lets the next lift record a fresh one, in case the container has
    // moved the view meanwhile.
    m_restingTop.reset();
}

void dismissPresentedScreen(platform::UIViewController& screen, bool animated)
{
    auto navigation = screen.navigationController();
    // A navigation controller that was not itself presented is left alone, and the screen is asked
    // to dismiss instead.
    if (navigation && navigation->presentingViewController())
        navigation->dismissViewControllerAnimated(animated);
    else
        screen.dismissViewControllerAnimated(animated);
}

std::shared_ptr<platform::UITextField> makeSigninField(const platform::CGRect& frame, const char* identifier,
    const char* placeholder, const std::optional<platform::UIColor>& border)
{
    auto field = std::make_shared<platform::UITextField>(frame);
    field->setAccessibilityIdentifier(identifier);
    field->setPlaceholder(std::string(placeholder));
    if (border) {
        field->layer().borderWidth = 1;
        field->layer().borderColor = *border;
    }
    return field;
}

std::shared_ptr<platform::UIButton> makeSigninButton(const platform::CGRect& frame, const std::string& title)
{
    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::System, frame);
    button->setTitle(title, platform::UIControlStateNormal);
    return button;
}

std::shared_ptr<platform::UIImageView> makeFieldIcon(double width, const char* imageName)
{
    auto icon = std::make_shared<platform::UIImageView>(platform::CGRect(0, 0, width, 15));
    icon->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    icon->setImage(platform::UIImage::imageNamed(imageName));
    return icon;
}

// --- SigninFormViewController -------------------------------------------------------

SigninFormViewController::SigninFormViewController()
    : BaseTableViewController(platform::UITableViewStyle::Grouped)
{
}

void SigninFormViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    tableView()->setSeparatorColor(platform::UIColor::rgb(221, 221, 221));
}

platform::CGRect SigninFormViewController::fieldFrame(double besides)
{
    // Leaves 15 pt on both sides: in a 320 pt view with 100 for a button, the field is 190 wide.
    // The width is read when called, so a later resize does not change a frame already handed out.
    return platform::CGRect(15, 0, view()->bounds().width() - 30 - besides, 44);
}

// The row's position is the order of the calls. The table is not reloaded here, so rows are best
// added before it first asks for them.
std::shared_ptr<platform::UITableViewCell> SigninFormViewController::addFieldRow(const std::shared_ptr<platform::UITextField>& field)
{
    auto row = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, std::string());
    row->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    row->contentView()->addSubview(field);
    m_rows.push_back(row);
    return row;
}

std::shared_ptr<platform::UIView> SigninFormViewController::makeFormFooter(double height)
{
    auto footer = platform::UIView::make<platform::UIView>(platform::CGRect(0, 0, view()->bounds().width(), height));
    tableView()->setTableFooterView(footer);
    return footer;
}

int64_t SigninFormViewController::tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section)
{
    return section == 0 ? static_cast<int64_t>(m_rows.size()) : 0;
}

std::shared_ptr<platform::UITableViewCell> SigninFormViewController::tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath& indexPath)
{
    // The section and sign are checked before the cast, since a negative row would otherwise
    // become a huge index.
    if (indexPath.section != 0 || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_rows.size())
        return nullptr;
    return m_rows[static_cast<size_t>(indexPath.row)];
}

}
