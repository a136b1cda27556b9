/*
 * Small helpers for screens that list people: who is signed in, which view to show a HUD on, the
 * common look of a row and the way from a row to a profile card. They keep no state of their own;
 * each call reads the shared managers or builds new objects.
 */
#include "app/features/profiles_inbox/profile_support.h"

#include "app/features/profiles_inbox/profile_card_home_view_controller.h"

#include "service/cloud_manager.h"

#include "core/model/account_info.h"
#include "core/model/user_profile.h"

#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

namespace sprout {

int64_t profileSignedInUserId()
{
    // A missing account and an account without a profile both give 0, so a caller cannot tell the
    // two apart.
    auto account = CloudManager::sharedInstance().currentAccount();
    return account && account->userProfile ? account->userProfile->userId : 0;
}

std::shared_ptr<platform::UIView> profileKeyWindowView()
{
    auto window = platform::UIApplication::sharedApplication().keyWindow();
    return window ? std::static_pointer_cast<platform::UIView>(window) : nullptr;
}

ListedUserViews makeListedUserViews(double textWidth)
{
    // In a row 64 high the 44-high picture has 10 above and below, and radius 22 makes it a
    // circle. The texts start at 66, 10 right of the picture's edge at 56; the name ends at 32 and
    // the second line runs from 34 to 52. The views have no parent yet, so the caller adds them.
    ListedUserViews views;
    views.logo = platform::UIView::make<platform::UIImageView>(CGRect(12, 10, 44, 44));
    views.logo->layer().cornerRadius = 22;
    views.logo->layer().masksToBounds = true;
    views.title = platform::UIView::make<platform::UILabel>(CGRect(66, 12, textWidth, 20));
    views.title->setFont(UIFont::systemFontOfSize(15));
    views.title->setTextColor(UIColor { 0, 0, 0, 0.8 });
    views.content = platform::UIView::make<platform::UILabel>(CGRect(66, 34, textWidth, 18));
    views.content->setFont(UIFont::systemFontOfSize(12));
    views.content->setTextColor(UIColor { 0, 0, 0, 0.5 });
    return views;
}

void pushProfileCardForListedUser(int64_t userId, const std::string& displayName, const std::string& picture,
    platform::UIViewController& from)
{
    // The card starts from a new profile holding just the three values the row knows. It is set
    // before the push, so the card has its user when it appears.
    auto user = std::make_shared<UserProfile>();
    user->picture = picture;
    user->userId = userId;
    user->displayName = displayName;
    auto card = ProfileCardHomeViewController::makeWithArguments(nlohmann::json::object());
    card->setProfile(user);
    card->setHidesBottomBarWhenPushed(true);
    // Without a navigation stack the card is dropped and nothing opens.
    if (auto navigation = from.navigationController())
        navigation->pushViewController(card, true);
}

}
