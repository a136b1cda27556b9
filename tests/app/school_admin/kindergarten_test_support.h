#pragma once

// What the kindergarten page's tests share: the area's screens registered
// once, a viewer signed in (teacher, principal of school 12, parent), the
// school's profile and archive scripted on the fake back end, and a page
// pushed on a stack above a root screen.

#include "app/features/school_admin/kindergarten_detail_view_controller.h"
#include "app/features/school_admin/scenes.h"

#include "app/support/screen_test.h"

#include "core/helpers/screen_registry.h"
#include "core/model/user_profile.h"

#include "platform/media/image_loader.h"

#include "platform/ui/alert.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/navigation_controller.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace sprout {

inline constexpr int64_t kKgSchool = 12;
inline constexpr const char* kKgProfilePath = "/api/rest/v3/school/12/profile";
inline constexpr const char* kKgArchivePath = "/api/rest/v3/school/12/archives";

// A post of the archive as the service lists it.
inline nlohmann::json kgPost(int64_t id, const std::string& type, const std::string& cover = "", const std::string& content = "内容")
{
    return { { "id", id }, { "type", type }, { "title", "标题" + std::to_string(id) }, { "content", content }, { "cover", cover },
        { "createTime", 1765000000000 }, { "archived", true } };
}

inline nlohmann::json kgDescription(int64_t momentId, const std::string& type, const std::string& title, nlohmann::json pictures = nlohmann::json::array())
{
    return { { "momentId", momentId }, { "title", title }, { "cover", "" }, { "type", type }, { "content", "页面的文字" },
        { "descriptionPictures", pictures }, { "updateTime", 1765000000000 } };
}

inline nlohmann::json kgProfile(int64_t recruitClassId = 0)
{
    return { { "id", kKgSchool }, { "fullName", "阳光幼儿园" }, { "telephone", "021-6487 1234" }, { "address", "漕溪北路88号" },
        { "website", "http://www.example.com" }, { "city", "上海市" }, { "logo", "" }, { "childNum", 168 },
        { "recruitClassId", recruitClassId },
        { "schoolDescriptions",
            nlohmann::json::array({ kgDescription(501, "SCHOOL_SCENERY", "园区实景",
                                        nlohmann::json::array({ { { "id", 71 }, { "picture", "/p/1.png" }, { "description", "草坪" } },
                                            { { "id", 72 }, { "picture", "/p/2.png" }, { "description", "" } } })),
                kgDescription(502, "SCHOOL_TRACHER", "幼师风采"), kgDescription(0, "SCHOOL_STUDENT", "") }) } };
}

class KindergartenScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The area's other half may have registered the whole area already.
        static std::once_flag registered;
        std::call_once(registered, [] {
            if (!ScreenRegistry::shared().hasScreen("KindergartenDetailViewController"))
                registerKindergartenScenes();
        });
        // No picture is fetched: a failed download is what the screens meet.
        platform::ImageLoader::shared().setFetch([](const std::string&) -> std::optional<platform::ImageBytes> { return std::nullopt; });
        scriptPage();
    }

    void TearDown() override
    {
        ScreenTest::TearDown();
        platform::ImageLoader::shared().setFetch(platform::ImageLoader::fetchWithCurl);
    }

    // Drops every scripted reply, then answers the page's two requests.
    void scriptPage(const nlohmann::json& profile = kgProfile(),
        const nlohmann::json& posts = nlohmann::json::array({ kgPost(30, "CLASS_NOTICE"), kgPost(29, "CLASS_ALBUM") }))
    {
        backend.clearScript();
        backend.on("GET", kKgProfilePath, ScriptedReply::json(profile));
        backend.on("GET", kKgArchivePath, ScriptedReply::json(posts));
    }

    // Who looks: a teacher of school 12 (the principal when asked), or a
    // parent with one child per class id given (0: a child without class).
    void signInTeacher(bool principal, int64_t schoolId = kKgSchool)
    {
        auto account = signInAs({ .userId = 1001, .userType = 2, .displayName = "王丽", .schoolId = schoolId, .classes = { { 101, "小一班" } } });
        account->userProfile->schoolMaster = principal;
        account->userProfile->schoolId = schoolId;
    }
    void signInParent(std::vector<int64_t> childClasses, int64_t schoolId = kKgSchool)
    {
        signInAs({ .userId = 2001, .userType = 1, .displayName = "张伟", .schoolId = schoolId, .classes = { { 101, "小一班" } },
            .childClasses = std::move(childClasses) });
    }

    // The page for the school (and a child), pushed above a root screen.
    std::shared_ptr<KindergartenDetailViewController> openPage(int64_t schoolId = kKgSchool, int64_t childId = 0, bool inClass = false)
    {
        page = std::make_shared<KindergartenDetailViewController>();
        page->setSchoolId(schoolId);
        page->setTempChildId(childId);
        page->setIsInClass(inClass);
        navigation = showInNavigation(std::make_shared<platform::UIViewController>());
        navigation->pushViewController(page, false);
        settle();
        return page;
    }

    // Every alert shown, the application's own ones too, as "title|message".
    static std::vector<std::string> alertTexts()
    {
        std::vector<std::string> shown;
        for (const auto& alert : platform::AlertCenter::shared().history()) {
            std::string message;
            if (auto view = std::dynamic_pointer_cast<platform::UIAlertView>(alert))
                message = view->message().value_or("");
            else if (auto custom = std::dynamic_pointer_cast<platform::CustomAlertView>(alert))
                message = custom->message().value_or("");
            shown.push_back(alert->title().value_or("") + "|" + message);
        }
        return shown;
    }

    // The buttons of the action sheet on top, in order.
    static std::vector<std::string> sheetButtons()
    {
        std::vector<std::string> titles;
        if (auto sheet = std::dynamic_pointer_cast<platform::UIActionSheet>(platform::AlertCenter::shared().topAlert()))
            for (long i = 0; i < sheet->numberOfButtons(); ++i)
                titles.push_back(sheet->buttonTitleAtIndex(i));
        return titles;
    }

    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<KindergartenDetailViewController> page;
};

}
