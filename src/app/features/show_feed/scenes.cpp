/*
 * Registers factories that build the show tab and its related screens when they are asked for by
 * name. Arguments arrive as JSON, and the factories either read chosen keys with checks and
 * defaults or pass each pair on to the new controller's setValue. The tab itself is a navigation
 * stack that also forwards the values set on it to its root.
 */
#include "app/features/show_feed/scenes.h"

#include "app/features/show_feed/baby_show_controller.h"
#include "app/features/show_feed/baby_show_detail_controller.h"
#include "app/features/show_feed/baby_show_like_controller.h"
#include "app/features/show_feed/baby_show_search_controller.h"
#include "app/features/show_feed/child_show_collection_view_controller.h"
#include "app/features/show_feed/teacher_album_list_view_controller.h"
#include "app/features/show_feed/topic_search_controller.h"

#include "app/common/app_image.h"
#include "app/common/show/show_detail_opening.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>

namespace sprout {

namespace {

// The tab's stack: keys set on it (the guest dashboard's "hidenTabBar")
// reach the show tab at its root.
class BabyShowNavigationController : public UINavigationController {
public:
    // The stack takes the value first and then hands it to its bottom controller, whatever has
    // been pushed above. With an empty stack just the stack itself receives it, and nothing is
    // replayed to a root added later.
    void setValue(const std::string& key, const nlohmann::json& value) override
    {
        UINavigationController::setValue(key, value);
        if (!viewControllers().empty())
            viewControllers().front()->setValue(key, value);
    }
};

}

// The factories capture nothing, so they depend on no object that exists at registration and build
// a fresh controller when run.
void registerShowFeedScenes()
{
    platform::StoryboardRegistry::shared().registerScene("ChildRecord", "BabyShowParent", [] {
        auto root = std::make_shared<BabyShowController>();
        root->setStoryboardIdentity("ChildRecord", "BabyShowParent");
        auto navigation = std::make_shared<BabyShowNavigationController>();
        // The root goes in while the stack is being built, so that a value set on the finished
        // stack already has a controller to reach.
        navigation->setViewControllers({ root }, false);
        navigation->tabBarItem().title = "成长记";
        navigation->tabBarItem().image = appImageNamed("底部导航_成长记");
        return std::static_pointer_cast<UIViewController>(navigation);
    });
    ScreenRegistry::shared().registerScreen("BabyShowSearchController",
        [](const nlohmann::json&) { return std::static_pointer_cast<UIViewController>(std::make_shared<BabyShowSearchController>()); });
    // The show detail: a list ("oldData": record ids in the list's order,
    // "index": the page to open at) or one show ("showId").
    ScreenRegistry::shared().registerScreen(kShowDetailClassName, [](const nlohmann::json& arguments) -> std::shared_ptr<UIViewController> {
        // The contains test has to come before the subscript, because reading a missing key of a
        // const JSON object is undefined. An array, even an empty one, settles the choice here and
        // "showId" is then not looked at.
        if (arguments.contains("oldData") && arguments["oldData"].is_array()) {
            auto pager = std::make_shared<BabyShowDetailController>();
            pager->setStoryboardIdentity("", kShowDetailClassName);
            // Elements that are not integers are skipped: [7, "8", 9] gives two entries, 7 and 9.
            for (const auto& id : arguments["oldData"])
                if (id.is_number_integer())
                    pager->oldData.push_back(BabyShowDetailModel::getDetailModelWithId(id.get<int64_t>()));
            // The two branches yield a temporary JSON value that the reference keeps alive. A
            // missing index becomes JSON null, fails the integer test and opens page 0.
            const auto& index = arguments.contains("index") ? arguments["index"] : nlohmann::json();
            pager->index = index.is_number_integer() ? index.get<int64_t>() : 0;
            return pager;
        }
        const auto& id = arguments.contains("showId") ? arguments["showId"] : nlohmann::json();
        // The id may come as a number or as decimal text, so 42 and "42" both give 42. Text
        // without leading digits, such as "abc", parses to 0 and is turned away below together
        // with missing and negative ids, so callers must expect null.
        int64_t recordId = 0;
        if (id.is_number_integer())
            recordId = id.get<int64_t>();
        else if (id.is_string())
            recordId = std::strtoll(id.get<std::string>().c_str(), nullptr, 10);
        if (recordId <= 0)
            return nullptr;
        return BabyShowDetailController::getPushShowDetailControllerWithId(recordId);
    }, { "oldData", "index", "showId" });
    ScreenRegistry::shared().registerScreen("BabyShowLikeController", [](const nlohmann::json& arguments) -> std::shared_ptr<UIViewController> {
        auto list = std::make_shared<BabyShowLikeController>();
        list->setStoryboardIdentity("", "BabyShowLikeController");
        // Expects an object. A missing key gives 0, but a string value throws here instead of
        // being parsed as "showId" is above.
        list->sId = arguments.value("sId", int64_t { 0 });
        return list;
    }, { "sId" });
    ScreenRegistry::shared().registerScreen("ChildShowCollectionViewController", [](const nlohmann::json& arguments) {
        auto grid = std::make_shared<ChildShowCollectionViewController>();
        // Passes the pairs on unfiltered, so the grid's setValue decides which keys mean
        // something. JSON null has no items and leaves the grid at its defaults.
        for (const auto& [key, value] : arguments.items())
            grid->setValue(key, value);
        return std::static_pointer_cast<UIViewController>(grid);
    }, { "showType", "topic" });
    // The Discover tab's search ("groupId", optional) and its "more" list
    // ("type", "oldKeyword", "groupId").
    ScreenRegistry::shared().registerScreen("TopicSearchController", [](const nlohmann::json& arguments) {
        auto search = std::make_shared<TopicSearchController>();
        // Without this test an array would be forwarded too, with its positions "0", "1" and so on
        // as keys.
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                search->setValue(key, value);
        return std::static_pointer_cast<UIViewController>(search);
    });
    ScreenRegistry::shared().registerScreen("TopicSearchMoreController", [](const nlohmann::json& arguments) {
        auto more = std::make_shared<TopicSearchMoreController>();
        // The same forwarding as for the search screen; arguments that are not an object leave the
        // list with its defaults.
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                more->setValue(key, value);
        return std::static_pointer_cast<UIViewController>(more);
    });
    // A teacher's show album ("userId"; 0 is the signed-in user's own).
    ScreenRegistry::shared().registerScreen(TeacherAlbumListViewController::kClassName, [](const nlohmann::json& arguments) {
        auto album = std::make_shared<TeacherAlbumListViewController>();
        // With no object given, the album keeps the user id it was constructed with.
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                album->setValue(key, value);
        return std::static_pointer_cast<UIViewController>(album);
    }, { "userId" });
}

}
