/*
 * Opens the growth-record timeline and the slideshow by name and hands them their inputs through
 * keyed values, so no screen class is needed here. The timeline is created first, but pushed only
 * when the request for the child's house has answered and the calling screen still exists. The
 * slideshow needs no request and is presented at once.
 */
#include "app/common/records/child_record_opener.h"

#include "core/helpers/screen_registry.h"

#include "restapi/gen/models_children.h"
#include "restapi/gen/models_shared.h"
#include "restapi/gen/shows_resources.h"

#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/view_controller.h"

#include <nlohmann/json.hpp>

namespace sprout {

void pushChildRecordForChild(int64_t childId, int64_t userId, const std::shared_ptr<platform::UIViewController>& screen)
{
    if (!screen)
        return;
    auto timeline = platform::UIStoryboard::storyboardWithName(kChildRecordStoryboard).instantiateViewControllerWithIdentifier(kChildRecordScene);
    if (!timeline)
        return;
    // Has to be set before the push, which is when the navigation controller reads it.
    timeline->setHidesBottomBarWhenPushed(true);
    timeline->setValue("currentUserId", userId);
    // The request holds the caller only weakly, so a screen closed meanwhile is not kept alive and
    // the answer is dropped. The timeline is captured strongly, because nothing else owns it until
    // it is pushed.
    std::weak_ptr<platform::UIViewController> weak = screen;
    LuMoShowResource::fetchShowHouse_rdWithUserId(userId, childId, nullptr,
        [weak, timeline, childId](bool, std::shared_ptr<GenShowHouseProfile> house) {
            auto caller = weak.lock();
            if (!caller)
                return;
            auto navigation = caller->navigationController();
            if (!house) {
                auto alert = platform::UIAlertView::make(std::string("提示"), std::string("未获取到成长记"), std::string("确定"));
                std::weak_ptr<platform::UINavigationController> weakNavigation = navigation;
                alert->setDidDismissBlock([weakNavigation](platform::UIAlertView&, long) {
                    if (auto stack = weakNavigation.lock())
                        stack->popViewControllerAnimated(true);
                });
                alert->show();
                return;
            }
            // The child id comes from the call, so the model has it even when the house carries no
            // profile; the other keys are then left out.
            nlohmann::json child { { "childId", childId } };
            if (house->childProfile) {
                child["displayName"] = house->childProfile->displayName;
                child["picture"] = house->childProfile->picture;
                child["birthday"] = house->childProfile->birthday;
                child["recordCover"] = house->childProfile->recordCover;
            }
            timeline->setValue("childModel", child);
            timeline->setValue("childRecordSummary", { { "visitorCount", house->visitorCount }, { "flowerCount", house->flowerCount },
                                                          { "replyCount", house->replyCount }, { "childId", childId } });
            // The push comes last, so the timeline already has its values when its view loads. A
            // caller without a navigation controller gets no screen.
            if (navigation)
                navigation->pushViewController(timeline, true);
        });
}

void presentImagePlayer(const ImagePlayerInputs& inputs, const std::shared_ptr<platform::UIViewController>& screen)
{
    if (!screen)
        return;
    auto player = ScreenRegistry::shared().instantiate(kImagePlayerClassName);
    player->setValue("titleString", inputs.titleString);
    // Without a loading text the key is not set at all, and the player keeps its own value.
    if (inputs.loadingString)
        player->setValue("loadingString", *inputs.loadingString);
    player->setValue("pictures", inputs.pictures);
    player->setValue("text1", inputs.text1);
    player->setValue("text2", inputs.text2);
    // Held as the base type so that both branches of the choice below have the same pointer type.
    std::shared_ptr<platform::UIViewController> presenter = screen->navigationController();
    (presenter ? presenter : screen)->presentViewController(player, true);
}

}
