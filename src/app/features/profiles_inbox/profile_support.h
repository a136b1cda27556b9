#pragma once

// What the card, its header and the follow and recommendation lists share.

#include "platform/ui/forward.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sprout {

// The signed-in user's id, 0 when nobody is signed in.
int64_t profileSignedInUserId();
// The key window as the view HUDs are shown on (null without one).
std::shared_ptr<platform::UIView> profileKeyWindowView();
// The picture, name and line under it of a listed user's row, laid out for
// a row 64 high with the texts the given width.
struct ListedUserViews {
    std::shared_ptr<platform::UIImageView> logo;
    std::shared_ptr<platform::UILabel> title;
    std::shared_ptr<platform::UILabel> content;
};
ListedUserViews makeListedUserViews(double textWidth);

// Opens the card of a listed user (id, name and picture from the row) on the
// screen's navigation stack, with the bottom bar hidden.
void pushProfileCardForListedUser(int64_t userId, const std::string& displayName, const std::string& picture,
    platform::UIViewController& from);

}
