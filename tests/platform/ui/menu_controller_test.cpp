/*
 * Drives the shared menu by choosing entries by title with answerMenu, then checks the pasteboard,
 * a counter and the posted notifications. Order matters: the empty menu is tried before entries
 * are set, and a successful choice hides the menu, so it is shown again before the next.
 */
#include "platform/ui/menu_controller.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/view.h"

#include "platform/foundation/notification_center.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace sprout::platform;

TEST(MenuController, CopyAndCustomItemsPostNotificationsAndRunOnce)
{
    auto& menu = UIMenuController::sharedMenuController();
    std::vector<std::string> seen;
    int owner = 0;
    for (const char* name : { UIMenuControllerWillShowMenuNotification, UIMenuControllerWillHideMenuNotification })
        NotificationCenter::defaultCenter().addObserver(&owner, name, [&seen](const Notification& n) { seen.push_back(n.name); });

    auto bubble = UIView::make(CGRect(0, 0, 200, 60));
    menu.setMenuItems({});
    menu.setCopyAction({});
    menu.setTargetRect(CGRect(0, 8, 200, 44), bubble);
    menu.setMenuVisible(true, true);
    EXPECT_FALSE(menu.isMenuVisible()) << "an empty menu is not shown";

    int forwarded = 0;
    menu.setCopyAction([] { UIPasteboard::generalPasteboard().setString("你好 http://a.cn"); });
    menu.setMenuItems({ { "转发", [&forwarded] { ++forwarded; } } });
    menu.setMenuVisible(true, true);
    EXPECT_EQ(menu.visibleTitles(), (std::vector<std::string> { "拷贝", "转发" }));
    EXPECT_EQ(menu.targetView(), bubble);

    // A title the menu lacks is refused and leaves it up, so the next choice still succeeds.
    EXPECT_FALSE(answerMenu("删除"));
    EXPECT_TRUE(answerMenu("拷贝"));
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), std::optional<std::string>("你好 http://a.cn"));
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(answerMenu("转发")) << "the menu went away with the first choice";
    menu.setMenuVisible(true);
    EXPECT_TRUE(answerMenu("转发"));
    EXPECT_EQ(forwarded, 1);
    // Two shows and two hides: the empty show and the two refused answers post nothing.
    EXPECT_EQ(seen, (std::vector<std::string> { UIMenuControllerWillShowMenuNotification, UIMenuControllerWillHideMenuNotification,
                        UIMenuControllerWillShowMenuNotification, UIMenuControllerWillHideMenuNotification }));
    // The observers and the "转发" action refer to this test's locals, so both must leave the shared
    // objects before it returns.
    NotificationCenter::defaultCenter().removeObserver(&owner);
    menu.setMenuItems({});
    menu.setCopyAction({});
}
