/*
 * Publishes a new notice on top of the topic post editor, and registers the screen so that it can
 * be opened by name with JSON arguments. The type argument picks both the title shown and the
 * audience the notice goes to. Sending hands the pictures, captions and texts to the cloud, and
 * the sending flag holds from then until the upload reports back.
 */
#include "app/features/notices_albums/notice_publish_view_controller.h"

#include "app/common/compose/upload_progress_hud.h"

#include "service/cloud_manager.h"

#include "core/helpers/screen_registry.h"
#include "core/model/class_moment_records.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"

namespace sprout {

void PublishNoticeViewController::registerScreen()
{
    ScreenRegistry::shared().registerScreen(kClassName, [](const nlohmann::json& arguments) {
        // A new screen is made for each opening, and the arguments go through setValue before it
        // is returned, so the type is known by the time the title is set.
        auto screen = std::make_shared<PublishNoticeViewController>();
        screen->setStoryboardIdentity("", kClassName);
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                screen->setValue(key, value);
        return std::static_pointer_cast<platform::UIViewController>(screen);
    });
}

void PublishNoticeViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    PublishTopicPostViewController::setValue(key, value);
    // A type that is not an integer is ignored, and the default of 4 stays.
    if (key == "type" && value.is_number_integer())
        type = value.get<int64_t>();
}

void PublishNoticeViewController::setNaviTitle()
{
    setTitle(std::string(type == kClassMomentNotice ? "发布班级公告" : "发布园区公告"));
}

void PublishNoticeViewController::sendContent()
{
    // A second tap during an upload would publish the notice twice.
    if (isSending())
        return;
    ClassMomentProfile notice;
    notice.title = titleText();
    notice.content = contentText();
    auto navigation = navigationController();
    auto hud = showUploadProgressHUD(navigation ? navigation->view() : view());
    setSending(true);
    const uint64_t total = imgTempArray().size();
    std::weak_ptr<PublishNoticeViewController> weak = selfAs<PublishNoticeViewController>();
    // Anything but a class notice is published to the school.
    const int64_t kind = type == kClassMomentNotice ? kClassMomentNotice : kClassMomentSchoolNotice;
    CloudManager::sharedInstance().asyncPutClassMomentWithPhotos(imgTempArray(), captions(), notice, kind,
        uploadReports<PublishNoticeViewController>(hud, total, {}, weak, [](PublishNoticeViewController& screen, bool finished) {
            // Reset on failure too; the screen then stays open and can send again.
            screen.setSending(false);
            if (!finished)
                return;
            // The owner is told before the screen starts to close; the callback is optional.
            if (screen.didSendClassNotice)
                screen.didSendClassNotice();
            screen.dismissViewControllerAnimated(true);
        }));
}

}
