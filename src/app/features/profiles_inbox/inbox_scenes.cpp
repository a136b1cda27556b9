/*
 * Registers the five inbox screens in one call, leaving the details to each class's own
 * registerScreen; a new screen of this kind needs its line here too, and the call must precede the
 * first opening by name.
 */
#include "app/features/profiles_inbox/scenes.h"

#include "app/features/profiles_inbox/favourites_view_controller.h"
#include "app/features/profiles_inbox/message_notification_view_controller.h"
#include "app/features/profiles_inbox/message_view_controller.h"
#include "app/features/profiles_inbox/user_comments_view_controller.h"
#include "app/features/profiles_inbox/user_topics_view_controller.h"

namespace sprout {

void registerInboxScenes()
{
    // The Me tab and the picture-book screens open these by class name.
    MessageNotificationViewController::registerScreen();
    MessageViewController::registerScreen();
    CommentMeViewController::registerScreen();
    CollectionMeTViewController::registerScreen();
    PubulishMeViewController::registerScreen();
}

}
