#include "app/features/picture_books/publish_book_exp_view_controller.h"

#include "app/features/picture_books/picture_book_homes.h"
#include "app/features/picture_books/picture_book_support.h"
#include "app/features/picture_books/ui_names.h"

#include "app/common/app_image.h"
#include "app/common/media/audio_book_player.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"
#include "kit/image_expand.h"
#include "kit/placeholder_text_view.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/picture_book_records.h"

#include "platform/ui/alert.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_range.h"

#include <nlohmann/json.hpp>

namespace sprout {

using namespace picture_books;

namespace {

// The length in UTF-16 units, as the limits count characters.
size_t utf16Length(const std::string& text)
{
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units += bytes == 4 ? 2 : 1;
        i += bytes;
    }
    return units;
}

// The longest head of the text within that many UTF-16 units, cut between
// code points.
std::string headWithin(const std::string& text, size_t units)
{
    size_t used = 0;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const size_t need = bytes == 4 ? 2 : 1;
        if (used + need > units)
            break;
        used += need;
        i += bytes;
    }
    return text.substr(0, i);
}

}

void PublishBookExpViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "bookId") {
        if (auto id = idValue(value))
            bookId = *id;
        return;
    }
    BaseViewController::setValue(key, value);
}

void PublishBookExpViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setPageName("绘本心得");
    setTitle("发表心得");
    view()->setBackgroundColor(UIColor::whiteColor());
    auto weak = weakOf(this);
    navigationItem().setLeftBarButtonItem(UIBarButtonItem::withTitle("取消", [weak](UIControl&) {
        if (auto screen = weak.lock())
            screen->backPage();
    }));
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("发布", [weak](UIControl&) {
        if (auto screen = weak.lock())
            screen->publishBookRepayPost();
    }));
    const double W = screenWidth();
    m_text = std::make_shared<PHTextView>(CGRect(5, 5, W - 10, 120));
    m_text->setPlaceholder("请输入绘本心得");
    m_text->setFont(UIFont::systemFontOfSize(14));
    m_text->setAccessibilityIdentifier("bookExperienceText");
    m_text->setDelegate(std::static_pointer_cast<PublishBookExpViewController>(shared_from_this()));
    view()->addSubview(m_text);
    m_strip = UIView::make<UIView>(CGRect(10, 135, W, (W - 40) / 4 + 10));
    view()->addSubview(m_strip);
    auto picture = UIButton::buttonWithType(UIButtonType::Custom);
    picture->setFrame(CGRect(10, m_strip->frame().maxY() + 10, 44, 44));
    picture->setImage(appImageNamed("topic_toolbar_picture"), UIControlStateNormal);
    picture->setTitle("添加图片", UIControlStateNormal);
    picture->addTarget(targetAction(weak.lock(), &PublishBookExpViewController::addImage), UIControlEventTouchUpInside);
    view()->addSubview(picture);
    m_canOpenAudioView = false;
}

void PublishBookExpViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    LumoAudioBookListView::dismissAudioBookListView();
}

void PublishBookExpViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    if (m_canOpenAudioView)
        m_canOpenAudioView = false;
    else
        LumoAudioBookListView::showAudioBookListView();
}

bool PublishBookExpViewController::textViewShouldChangeTextInRange(platform::UITextView& textView, platform::NSRange range,
                                                                    const std::string& replacement)
{
    // Typing and pasting stop at 5000 characters, cut between whole
    // characters so no half of a pair is left.
    const size_t current = utf16Length(textView.text());
    const size_t removed = std::min<size_t>(range.length, current);
    const size_t room = kMaxTyped - std::min(kMaxTyped, current - removed);
    if (utf16Length(replacement) <= room)
        return true;
    const std::string fitted = headWithin(replacement, room);
    if (!fitted.empty())
        textView.replaceRange(range, fitted);
    return false;
}

void PublishBookExpViewController::addImage()
{
    m_text->resignFirstResponder();
    if (m_pictures.size() >= kMaxPictures) {
        platform::CustomAlertView::make("提示", "最多只可选择3张照片", "我知道了", std::nullopt)->show();
        return;
    }
    auto weak = weakOf(this);
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::string("拍一张"), { "从手机相册选择" },
        std::string("取消"), [weak](platform::UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (index == 0 && MyHelper::hasPermissionForCapture())
                screen->presentPicker(platform::UIImagePickerController::isSourceTypeAvailable(
                                          platform::UIImagePickerControllerSourceType::Camera)
                                          ? platform::UIImagePickerControllerSourceType::Camera
                                          : platform::UIImagePickerControllerSourceType::PhotoLibrary);
            else if (index == 1 && MyHelper::hasPermissionForPhotoGallery())
                screen->presentPicker(platform::UIImagePickerControllerSourceType::PhotoLibrary);
        });
    sheet->showInView(view());
}

void PublishBookExpViewController::presentPicker(platform::UIImagePickerControllerSourceType source)
{
    m_canOpenAudioView = true;
    auto picker = std::make_shared<platform::UIImagePickerController>();
    picker->setSourceType(source);
    picker->setDelegate(std::static_pointer_cast<PublishBookExpViewController>(shared_from_this()));
    presentViewController(picker, true);
}

void PublishBookExpViewController::imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
                                                                                       const platform::UIImagePickerInfo& info)
{
    addPicture(info.originalImage);
    picker.dismissViewControllerAnimated(true);
}

void PublishBookExpViewController::imagePickerControllerDidCancel(platform::UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

void PublishBookExpViewController::addPicture(const platform::UIImagePtr& image)
{
    if (!image || m_pictures.size() >= kMaxPictures)
        return;
    m_pictures.push_back(UIImageExpand::scaleImage(image, 1280));
    refreshImageButton();
}

void PublishBookExpViewController::removePicture(size_t index)
{
    if (index >= m_pictures.size())
        return;
    m_pictures.erase(m_pictures.begin() + static_cast<std::ptrdiff_t>(index));
    refreshImageButton();
}

void PublishBookExpViewController::refreshImageButton()
{
    for (const auto& old : m_strip->subviews())
        old->removeFromSuperview();
    const double side = (screenWidth() - 40) / 4;
    auto weak = weakOf(this);
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        auto thumb = UIButton::buttonWithType(UIButtonType::Custom);
        thumb->setFrame(CGRect((side + 10) * static_cast<double>(i), 10, side, side));
        thumb->setImage(m_pictures[i], UIControlStateNormal);
        thumb->setTag(345 + static_cast<int64_t>(i));
        thumb->setTitle("删除图片" + std::to_string(i + 1), UIControlStateNormal);
        // Taking a picture out asks first, as the viewer's deselection did.
        thumb->addTarget([weak, i](UIControl&) {
            UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::nullopt, std::string("删除这张图片?"),
                platform::UIAlertViewStyle::Default, std::string("取消"), { "删除" }, [weak, i](platform::UIAlertView&, long index) {
                    if (auto screen = weak.lock(); screen && index == 1)
                        screen->removePicture(i);
                });
        }, UIControlEventTouchUpInside);
        m_strip->addSubview(thumb);
    }
}

void PublishBookExpViewController::publishBookRepayPost()
{
    m_text->resignFirstResponder();
    if (m_publishing)
        return;
    const std::string text = m_text->text();
    const size_t length = utf16Length(text);
    if (length < 5) {
        platform::CustomAlertView::make("提示", "绘本心得内容太少了", "确定", std::nullopt)->show();
        return;
    }
    if (length > 500) {
        platform::CustomAlertView::make("提示", "绘本心得内容太多了", "确定", std::nullopt)->show();
        return;
    }
    m_publishing = true;
    PictureBookReply reply;
    reply.content = text;
    reply.bookId = bookId;
    auto hud = HudHelper::showMessag("", view());
    auto weak = weakOf(this);
    CloudManager::sharedInstance().asyncPostSaveBookCommentByreplyInfo(reply, m_pictures, [weak, hud](bool saved, CMErrorPtr) {
        if (hud)
            hud->hide(true);
        auto screen = weak.lock();
        if (!screen)
            return;
        screen->m_publishing = false;
        if (!saved) {
            HudHelper::showError("发布失败", screen->view(), 1);
            return;
        }
        HudHelper::showSuccess("发布成功", screen->view(), 1);
        if (auto navigation = screen->navigationController())
            navigation->popViewControllerAnimated(true);
    });
}

void PublishBookExpViewController::backPage()
{
    m_text->resignFirstResponder();
    auto navigation = navigationController();
    if (!navigation)
        return;
    // Nothing typed or picked is thrown away without asking.
    if (m_text->text().empty() && m_pictures.empty()) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    auto weak = weakOf(this);
    platform::CustomAlertView::make(std::nullopt, platform::localizedString("Exit the editor?"), platform::localizedString("Cancel"),
        platform::localizedString("Exit"), [weak](bool, long index) {
            auto screen = weak.lock();
            if (screen && index == 1 && screen->navigationController())
                screen->navigationController()->popViewControllerAnimated(true);
        })->show();
}

void registerPublishBookExpScreen()
{
    ScreenRegistry::shared().registerScreen(PublishBookExpViewController::kClassName, [](const nlohmann::json& arguments) {
        auto screen = std::make_shared<PublishBookExpViewController>();
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                screen->setValue(key, value);
        return std::static_pointer_cast<platform::UIViewController>(screen);
    });
}

}
