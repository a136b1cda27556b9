#include "app/features/signin/scenes.h"

#include "app/features/signin/baby_interest_view_controller.h"
#include "app/features/signin/child_form_cells.h"
#include "app/features/signin/complete_info_view_controller.h"
#include "app/features/signin/create_baby_view_controller.h"
#include "app/features/signin/find_password_view_controller.h"
#include "app/features/signin/guide_join_school_view_controller.h"
#include "app/features/signin/login_view_controller.h"
#include "app/features/signin/new_register_view_controller.h"
#include "app/features/signin/school_invite_controller.h"
#include "app/features/signin/teacher_invited_view_controller.h"

#include "core/helpers/screen_registry.h"
#include "core/model/json_mapper.h"

#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"

#include <memory>
#include <string>

namespace sprout {

namespace {

constexpr const char* kSigninStoryboard = "Login";

// The navigation scene of a screen: a key set on the scene (as the opener
// does on what it instantiated) is passed on to the screen at its root.
class SigninNavigationController : public UINavigationController {
public:
    void setValue(const std::string& key, const nlohmann::json& value) override
    {
        UINavigationController::setValue(key, value);
        if (!viewControllers().empty())
            viewControllers().front()->setValue(key, value);
    }
};

template<typename Screen>
std::shared_ptr<UIViewController> navigationSceneWith(const char* rootIdentifier)
{
    auto root = std::make_shared<Screen>();
    root->setStoryboardIdentity(kSigninStoryboard, rootIdentifier);
    auto navigation = std::make_shared<SigninNavigationController>();
    navigation->setViewControllers({ root }, false);
    return navigation;
}

template<typename Screen>
StoryboardRegistry::Factory screenFactory()
{
    return [] { return std::make_shared<Screen>(); };
}

}

void registerSigninScenes()
{
    auto& registry = StoryboardRegistry::shared();
    registry.registerScene(kSigninStoryboard, "login", [] { return navigationSceneWith<LoginViewController>("LoginViewController"); });
    registry.registerScene(kSigninStoryboard, "NewRegisterVC", screenFactory<NewRegisterViewController>());
    registry.registerScene(kSigninStoryboard, "TeacherInvitedID", screenFactory<TeacherInvitedViewController>());
    registry.registerScene(kSigninStoryboard, "FindPasswordSID",
        [] { return navigationSceneWith<FindPassWordViewController>("FindPassWordViewController"); });

    // Family activation is opened by class name, with tempUserId and account,
    // inside a navigation controller of its own.
    ScreenRegistry::shared().registerScreen("CompleteInfoViewController", [](const nlohmann::json& arguments) {
        auto scene = navigationSceneWith<CompleteInfoViewController>("CompleteInfoViewController");
        for (const auto& [key, value] : arguments.items())
            scene->setValue(key, value);
        return scene;
    });

    // The answer to a school's invitation, opened by the inbox with the
    // message as "userMsg" (its key/value form); without a readable message
    // the screen shows nothing to answer.
    ScreenRegistry::shared().registerScreen("SchoolInviteController", [](const nlohmann::json& arguments) {
        auto screen = std::make_shared<SchoolInviteController>();
        if (arguments.is_object() && arguments.contains("userMsg"))
            screen->userMsg = objectWithKeyValues<UserMessage>(arguments["userMsg"]);
        return std::static_pointer_cast<UIViewController>(screen);
    }, { "userMsg" });

    // The child: the creation entry, the form, its choosers and the guide
    // that follows a child in no class.
    registry.registerScene(kSigninStoryboard, "CreatebabyViewController", screenFactory<CreatebabyViewController>());
    registry.registerScene(kSigninStoryboard, "CreatebabyDetail", screenFactory<CreateBabyDetailViewController>());
    registry.registerScene(kSigninStoryboard, "BabyInterestVC", screenFactory<BabyInterestViewController>());
    registry.registerScene(kSigninStoryboard, "RelationshipYouAndBabyViewController", screenFactory<RelationshipYouAndBabyViewController>());
    registry.registerScene(kSigninStoryboard, "GuideJoinVCID", screenFactory<GuideJoinSchoolViewController>());

    using Kind = UIStoryboardSegueKind;
    registry.registerSegue(kSigninStoryboard, "CreateBabyDetailVC", { "CreatebabyDetail", Kind::Show, {} });
    registry.registerSegue(kSigninStoryboard, "RelationShipYouAndBabyVC", { "RelationshipYouAndBabyViewController", Kind::Show, {} });
    registry.registerSegue(kSigninStoryboard, "BabySelectedVC", { "BabyInterestVC", Kind::Show, {} });
    registry.registerSegue(kSigninStoryboard, "LoginSegue", { "DashBoard", Kind::Present, {} });
    registry.registerSegue(kSigninStoryboard, "CreateBaby", { "CreatebabyViewController", Kind::Show, {} });
    registry.registerSegue(kSigninStoryboard, "NewRegisterVC", { "NewRegisterVC", Kind::Show, {} });
    registry.registerSegue(kSigninStoryboard, "FindPasswordSID", { "FindPasswordSID", Kind::Present, {} });
}

}
