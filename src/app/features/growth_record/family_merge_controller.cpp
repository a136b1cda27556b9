/*
 * Shows a family merge request and sends the user's answer. setValue turns the incoming JSON into
 * a profile, viewDidLoad lays the page out from it, and both buttons lead to operateBtnAction,
 * which asks CloudManager and closes the page on success. The profile has to be set before the
 * view loads, because the pictures and texts are filled in once. Two flags, m_answering and
 * m_answered, guard against double answers.
 */
#include "app/features/growth_record/family_merge_controller.h"

#include "app/common/app_image.h"

#include "service/cloud_manager.h"

#include "kit/colors.h"
#include "kit/image_web_cache.h"

#include "core/helpers/my_helper.h"
#include "core/model/json_mapper.h"

#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace sprout {

void FamilyMergeController::setValue(const std::string& key, const nlohmann::json& value)
{
    BaseViewController::setValue(key, value);
    // A value that is not an object is ignored and the earlier profile stays. A fresh profile is
    // filled and then swapped in, so holders of the old pointer see no change.
    if (key == "familyMergeProfile" && value.is_object()) {
        auto profile = std::make_shared<FamilyMergeProfile>();
        setKeyValues(*profile, value);
        familyMergeProfile = profile;
    }
}

std::string FamilyMergeController::requestText() const
{
    // Without a profile the text is empty, so configUI can still measure and lay out the page.
    if (!familyMergeProfile)
        return {};
    return familyMergeProfile->userName + "(" + familyMergeProfile->userPhone + ")想要和您合并家庭";
}

void FamilyMergeController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setPageName("合并三口之家页面");
    setTitle(std::string("家庭合并请求"));
    view()->setBackgroundColor(UIColor::whiteColor());
    configUI();
}

void FamilyMergeController::configUI()
{
    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    auto root = view();
    const FamilyMergeProfile empty;
    // Both branches are lvalues, so this binds without a copy, and empty must live as long as
    // profile is used.
    const auto& profile = familyMergeProfile ? *familyMergeProfile : empty;
    auto picture = [&](double x, const std::string& path) {
        auto view = std::make_shared<platform::UIImageView>(CGRect { x, 60, 60, 60 });
        UIImageViewExpandWebCache::setImageWithURL(view, MyHelper::createImageUrl(path, 3), appImageNamed("parent_default_header"));
        root->addSubview(view);
    };
    auto label = [&](const CGRect& frame, const std::string& text) {
        auto view = std::make_shared<platform::UILabel>(frame);
        view->setText(text);
        view->setFont(platform::UIFont::systemFontOfSize(15));
        view->setTextAlignment(platform::NSTextAlignment::Center);
        view->setTextColor(UIColor::white(0, 0.8));
        view->setNumberOfLines(0);
        root->addSubview(view);
        return view;
    };
    picture(width / 4 - 30, profile.childPicture);
    // Mirrors the first picture. At width 320 the left one starts at 50 and this one at 320 - 50 -
    // 60 = 210, so their centres sit at 80 and 240, the middle of each half.
    picture(width - (width / 4 - 30) - 60, profile.userPicture);
    label({ 10, 130, width / 2 - 20, 20 }, profile.childName);
    label({ width / 2 + 10, 130, width / 2 - 20, 20 }, profile.userName);
    const std::string text = requestText();
    // Measured with the same width and font size as the label below. The buttons are placed from
    // this height, so a longer request pushes them down.
    const double height = MyHelper::textFrameWithString(text, static_cast<float>(width - 20), 15).height;
    label({ 10, 200, width - 20, height }, text);
    const double buttonY = 200 + height + 40;
    // The buttons are owned through this screen's view, so a strong capture would make a cycle.
    // Taking shared_from_this needs the controller to be held by a shared_ptr already.
    std::weak_ptr<FamilyMergeController> weak = std::static_pointer_cast<FamilyMergeController>(shared_from_this());
    auto button = [&](const CGRect& frame, const char* title, int64_t tag) {
        auto view = std::make_shared<platform::UIButton>(frame);
        view->setTitle(std::string(title), platform::UIControlStateNormal);
        view->setTitleColor(UIColor::whiteColor(), platform::UIControlStateNormal);
        view->setBackgroundColor(kAccentColor);
        view->layer().cornerRadius = 3;
        view->setClipsToBounds(true);
        view->setTag(tag);
        view->addTarget([weak, tag](platform::UIControl&) {
            if (auto screen = weak.lock())
                screen->operateBtnAction(tag);
        }, platform::UIControlEventTouchUpInside);
        root->addSubview(view);
    };
    button({ 30, buttonY, width / 2 - 50, 40 }, "拒绝", kRefuseTag);
    button({ width / 2 + 20, buttonY, width / 2 - 50, 40 }, "同意", kAgreeTag);
}

void FamilyMergeController::operateBtnAction(int64_t tag)
{
    // One answer at a time, and the handler runs once.
    if ((tag != kAgreeTag && tag != kRefuseTag) || m_answering || m_answered || !familyMergeProfile)
        return;
    // Set before the request goes out, so a second tap while waiting is dropped by the check
    // above.
    m_answering = true;
    std::weak_ptr<FamilyMergeController> weak = std::static_pointer_cast<FamilyMergeController>(shared_from_this());
    CloudManager::sharedInstance().asyncAgreeOrRejectMerge(tag == kAgreeTag, familyMergeProfile->userId, [weak](bool success, CMErrorPtr) {
        // If the page has gone by the time the reply comes, nothing more happens and the handler
        // is not called.
        auto screen = weak.lock();
        if (!screen)
            return;
        // Cleared for either result, so after a failure the buttons work again. After a success
        // m_answered takes over and blocks further answers for good, whether the answer was agree
        // or refuse.
        screen->m_answering = false;
        if (!success)
            return;
        screen->m_answered = true;
        if (screen->familyMergeOperateHandler)
            screen->familyMergeOperateHandler();
        if (auto navigation = screen->navigationController())
            navigation->popViewControllerAnimated(true);
    });
}

}
