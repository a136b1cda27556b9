/*
 * Sets up a pager whose pages cannot be swiped, and clears the unread marks in the store once it
 * has left the screen.
 */
#include "app/features/profiles_inbox/message_view_controller.h"

#include "core/helpers/screen_registry.h"
#include "core/model/topic_records.h"
#include "core/store/db_manager.h"

namespace sprout {

void MessageViewController::viewDidLoad()
{
    setDisableSlide(true);
    YompSegmentedPager::viewDidLoad();
}

void MessageViewController::viewDidDisappear(bool animated)
{
    YompSegmentedPager::viewDidDisappear(animated);
    // This also happens when another screen is pushed over this one, not only on closing.
    markEveryMessageRead();
}

// The condition names no category, so messages of both inboxes are marked.
void MessageViewController::markEveryMessageRead()
{
    // A mark the store refuses only shows the messages as unread again.
    (void)DBManager::sharedInstance().updateTableData<UserMessage>({ "unread=0", {} }, { "unread=1", {} });
}

void MessageViewController::registerScreen()
{
    ScreenRegistry::shared().registerScreen("MessageViewController", [](const nlohmann::json&) -> platform::UIViewControllerPtr {
        auto screen = std::make_shared<MessageViewController>();
        screen->setStoryboardIdentity("", "MessageViewController");
        return screen;
    });
}

}
