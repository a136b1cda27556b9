#pragma once

// What the screens of the topic circles share: the notification a join
// posts, whether the account is signed in, and pushing a screen with the
// bottom bar hidden.

#include "platform/ui/forward.h"
#include "platform/ui/view.h"

#include <memory>
#include <string>

namespace sprout {

// Posted by a circle column after a join; its user info holds texts under
// "topicMenuId", "name", "showType" and "joined". The Discover pager adds a
// page for it.
inline constexpr const char* kAddTopicCiccleMenuNotification = "AddTopicCiccleMenu";

// The main screen's size, which every layout here is computed from.
double topicScreenWidth();
double topicScreenHeight();

// True while the current account is signed in (not a guest).
bool topicAccountSignedIn();

// The key window, where the screens' one-line notes show.
std::shared_ptr<platform::UIView> topicKeyWindowView();

// Asks before dialling a number a person tapped in a reply: the system
// alert with the number and the string table's "Cancel" and "Call"; "Call"
// dials through the common dial helper. A number it would not dial asks
// nothing. (The post's own text asks with the application's custom alert,
// askBeforeDialling.)
void topicConfirmCall(const std::string& number);

// Pushes the screen on the caller's navigation stack with the bottom bar
// hidden; a null screen or a caller outside a stack does nothing.
void topicPush(platform::UIViewController& from, const std::shared_ptr<platform::UIViewController>& screen, bool animated = true);

}
