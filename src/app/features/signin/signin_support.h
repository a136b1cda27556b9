#pragma once

// What the sign-in area's screens share: the form alert, the accent colour,
// text lengths as the fields count them, the verification-code countdown and
// the remembered "invited parent" mark.

#include "app/common/base_view_controller.h"

#include "kit/colors.h"

#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

// The accent of the sign-in screens' buttons.
inline platform::UIColor signinAccentColor() { return kAccentColor; }

// The alert of a form rule that failed: the message, the optional title and
// the single button "确定". Returns at once; the alert stays until answered.
void showFormAlert(const std::string& message, const std::optional<std::string>& title = std::nullopt);

// The length of a text as the phone's text fields count it (UTF-16 units).
size_t fieldTextLength(std::string_view text);

// The title of the code button while its countdown runs: the remaining
// seconds as two digits (modulo 100) followed by "秒后重发".
std::string countdownTitle(int remaining);

// Runs the 90-second countdown of a verification-code button on the main run
// loop's clock: at once and then every second the button shows
// countdownTitle and takes no touches; after 90 seconds it reads "获取验证码"
// again and takes touches. `restyle` (optional) is told each time whether
// the countdown is running, for screens that also recolour the button. The
// countdown runs to its end even when the screen has gone; it holds the
// button weakly.
void startCodeCountdown(const std::shared_ptr<platform::UIButton>& button,
    std::function<void(platform::UIButton&, bool running)> restyle = {});

inline constexpr const char* kCodeButtonTitle = "获取验证码";
inline constexpr int kCodeCountdownSeconds = 90;

// "INVITEDPARENT": set after a teacher-invited parent completed the profile,
// so that this account's next sign-in opens the child form first. The mark
// is kept together with the account it belongs to, so another account
// signing in on the same device is not sent there.
void markInvitedParent(const std::string& account);
// True when the mark is "YES" and belongs to the account.
bool isMarkedInvitedParent(const std::string& account);
// Sets the mark back to "NO".
void clearInvitedParentMark();

inline constexpr const char* kInvitedParentKey = "INVITEDPARENT";
inline constexpr const char* kInvitedParentAccountKey = "INVITEDPARENTACCOUNT";
inline constexpr const char* kFromLoginKey = "ISFROMLOGIN";
inline constexpr const char* kLatestUserKey = "LATESTUSERIDENTIFIER";

}

namespace sprout {

// The screen as another of the interfaces it implements, sharing its
// lifetime (for delegate registrations that hold receivers weakly).
template<typename Facet, typename Screen>
std::shared_ptr<Facet> screenAs(Screen& screen)
{
    return std::shared_ptr<Facet>(screen.shared_from_this(), static_cast<Facet*>(&screen));
}

// Keeps a field that begins editing above a keyboard taken to be 216 pt
// high: when the field would be covered, the view moves up so that the
// field's bottom sits 5 pt above the keyboard. Lowering lays the view back
// where its container placed it (below the bars in a stack, at the
// screen's top without one), which the lift remembers; a view that was
// never lifted stays where it is.
class KeyboardLift {
public:
    void lift(platform::UIView& view, const platform::UIView& field);
    void lower(platform::UIView& view);

private:
    std::optional<double> m_restingTop;
};

}

namespace sprout {

// Closes a presented screen: its navigation scene when it sits in one,
// else the screen itself.
void dismissPresentedScreen(platform::UIViewController& screen, bool animated);

// A text field of the sign-in forms: the identifier tests and scripts find
// it by, its placeholder and a 1 pt border of the given grey (none in a
// table's row, whose separators divide the fields).
std::shared_ptr<platform::UITextField> makeSigninField(const platform::CGRect& frame, const char* identifier,
    const char* placeholder, const std::optional<platform::UIColor>& border = std::nullopt);

// The left icon of a form field: an image view of the width, 15 pt high,
// aspect fit, showing the named image.
std::shared_ptr<platform::UIImageView> makeFieldIcon(double width, const char* imageName);

// A system button (the kind a storyboard makes) with a title for the
// normal state, drawn in its tint until it is given a title colour.
std::shared_ptr<platform::UIButton> makeSigninButton(const platform::CGRect& frame, const std::string& title);

}

namespace sprout {

// A sign-in form laid out as a static grouped table: one row per field, in
// the order added, divided by grey (221) separators, and the form's buttons
// under the rows in the table's footer. The rows are made once and never
// reused.
class SigninFormViewController : public BaseTableViewController {
public:
    SigninFormViewController();

    int64_t numberOfSectionsInTableView(platform::UITableView&) override { return 1; }
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

    // The frame of a field that fills its row, less `besides` at the right
    // for a button that shares the row.
    platform::CGRect fieldFrame(double besides = 0);
    // Appends a row holding the field (not selectable); returns the row, so
    // that a button can be placed beside the field.
    std::shared_ptr<platform::UITableViewCell> addFieldRow(const std::shared_ptr<platform::UITextField>& field);
    // The footer under the rows, of the given height and the table's width,
    // for the form's buttons; it replaces any footer set before.
    std::shared_ptr<platform::UIView> makeFormFooter(double height);

private:
    std::vector<std::shared_ptr<platform::UITableViewCell>> m_rows;
};

}
