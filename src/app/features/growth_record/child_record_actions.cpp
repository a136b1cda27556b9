/*
 * Carries out the taps on a child's growth record. A typical handler checks that what it needs is
 * present, gets the next screen from the registry, a storyboard or its class, hands it values and
 * pushes it. Changing the cover is a longer chain: action sheet, picker, crop screen, then an
 * upload that puts the old cover back if it fails. Callbacks that run later hold this screen
 * weakly and do nothing once it is gone. The photo browser and the slideshow work on lists
 * prepared before they open.
 */
#include "app/features/growth_record/child_record_view_controller.h"

#include "app/common/crop/crop_image_view_controller.h"
#include "app/common/media/zovi_photo.h"
#include "app/common/records/child_record_opener.h"
#include "app/common/web/my_web_view_controller.h"

#include "service/cloud_manager.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"
#include "kit/image_expand.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/login_result_info.h"

#include "platform/foundation/log.h"
#include "platform/ui/alert.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/tab_bar_controller.h"

#include <algorithm>

namespace sprout {

namespace {

// These three values go out as msgType and select what the message list shows.
constexpr int64_t kMessageLikes = 1;
constexpr int64_t kMessageVisitors = 2;
constexpr int64_t kMessageComments = 3;

// A link in a record's text opens only as an http(s) page (a link without
// any scheme gets "http://" from the browser).
std::optional<std::string> recordLinkAddress(const std::string& link)
{
    std::string lower = link.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.starts_with("http://") || lower.starts_with("https://"))
        return link;
    const auto colon = link.find(':');
    const auto slash = link.find('/');
    // A colon marks a scheme only if no slash comes before it. "page/a:b" therefore passes as a
    // link without a scheme, while "tel:123" is refused.
    if (colon == std::string::npos || (slash != std::string::npos && slash < colon))
        return link;
    return std::nullopt;
}

// The format has to take a string first and a long second. snprintf() ends the result at 511
// bytes, so a longer text is cut and not written past the buffer.
std::string formatted(const char* format, const std::string& text, long value)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, text.c_str(), value);
    return buffer;
}

}

void ChildRecordViewController::announce()
{
    if (!m_hasChild || !m_childModel)
        return;
    MyHelper::addZadTrackCustomEvent("lumoshow_publish_from_childmainrightbutton", std::nullopt);
    auto publisher = ScreenRegistry::shared().instantiate(kRecordPublisherClassName,
        { { "isRightItem", true }, { "childId", m_childModel->childId } });
    // Without a publisher screen the tap ends here, although the event has already been counted.
    if (!publisher)
        return;
    // Has to be set before the push, which is when the navigation controller reads it.
    publisher->setHidesBottomBarWhenPushed(true);
    std::weak_ptr<ChildRecordViewController> weak = self<ChildRecordViewController>();
    // A publisher that does not offer this interface is still pushed; the list is then not
    // reloaded by it.
    if (auto receiver = std::dynamic_pointer_cast<RecordPublisherHandBack>(publisher))
        receiver->setDidSendAllRecordBlock([weak] {
            auto screen = weak.lock();
            // The list is reloaded if the child is the user's own or if nothing is listed yet.
            // With m_isMine false and rows present it stays as it is.
            if (!screen || (!screen->m_isMine && !screen->m_modelArray.empty()))
                return;
            screen->reloadFromFirstPage();
        });
    if (auto navigation = navigationController())
        navigation->pushViewController(publisher, true);
}

// Starts the cover change by asking for the source of the picture. Nothing is altered until
// coverDidCrop() gets the result.
void ChildRecordViewController::changeBgImage()
{
    if (!m_hasChild)
        return;
    MyHelper::addZadTrackCustomEvent("lumorecord_main_changebg", std::nullopt);
    std::weak_ptr<ChildRecordViewController> weak = self<ChildRecordViewController>();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(platform::localizedString("Replace the album cover"),
        platform::localizedString("Take Photo"), { platform::localizedString("Choose from Photos") }, platform::localizedString("Cancel"),
        [weak](platform::UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            using Source = platform::UIImagePickerControllerSourceType;
            // Index 0 is the camera entry and 1 the photo library; any other, such as cancel,
            // falls through. The permission is asked for only after its entry was chosen. A device
            // without a camera gets the library instead.
            if (index == 0 && MyHelper::hasPermissionForCapture())
                screen->presentPicker(platform::UIImagePickerController::isSourceTypeAvailable(Source::Camera) ? Source::Camera
                                                                                                               : Source::PhotoLibrary);
            else if (index == 1 && MyHelper::hasPermissionForPhotoGallery())
                screen->presentPicker(Source::PhotoLibrary);
        });
    auto tabBar = tabBarController();
    // Shown in the tab bar controller's view where there is one, so that the sheet also covers the
    // bar.
    sheet->showInView(tabBar ? tabBar->view() : view());
}

void ChildRecordViewController::presentPicker(platform::UIImagePickerControllerSourceType source)
{
    auto picker = std::make_shared<platform::UIImagePickerController>();
    picker->setSourceType(source);
    picker->setDelegate(self<platform::UIImagePickerControllerDelegate>());
    presentViewController(picker, true);
}

void ChildRecordViewController::imagePickerControllerDidCancel(platform::UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

void ChildRecordViewController::imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
    const platform::UIImagePickerInfo& info)
{
    // The picker is closed before the crop screen is pushed, as it would otherwise lie over it.
    // This also happens when no original image came back, and the change then ends.
    picker.dismissViewControllerAnimated(true);
    if (!info.originalImage)
        return;
    auto crop = std::make_shared<CropImageViewController>();
    crop->setImage(info.originalImage);
    crop->setScale(16.0f / 9.0f);
    // The crop screen stores the block, so a strong pointer would keep this screen alive for as
    // long as the crop screen exists.
    std::weak_ptr<ChildRecordViewController> weak = self<ChildRecordViewController>();
    crop->finishShotImageBlock = [weak](platform::UIImagePtr cropped) {
        if (auto screen = weak.lock())
            screen->coverDidCrop(cropped);
    };
    if (auto navigation = navigationController())
        navigation->pushViewController(crop, true);
}

// Shows the new cover at once and uploads a scaled copy. The encoding comes first, so an image
// that cannot be encoded leaves the present cover untouched.
void ChildRecordViewController::coverDidCrop(const platform::UIImagePtr& image)
{
    if (!image)
        return;
    auto bytes = UIImageExpand::scaleImageToData(image, kCoverUploadSide);
    if (!bytes)
        return;
    std::weak_ptr<platform::UIImageView> cover = m_bgImageView;
    // Taken before the new image is set; afterwards the old cover could no longer be restored.
    auto previous = m_bgImageView ? m_bgImageView->image() : nullptr;
    if (m_bgImageView)
        m_bgImageView->setImage(image);
    // A cover the server did not take gives way to the one before it.
    CloudManager::sharedInstance().asyncPostChildRecordCover(std::string(bytes->begin(), bytes->end()), [cover, previous, image](bool success, CMErrorPtr) {
        auto view = cover.lock();
        // The comparison guards a later choice: if cover A fails after the user has already put up
        // cover B, the view no longer shows A and B stays.
        if (!success && view && view->image() == image) {
            view->setImage(previous);
            HudHelper::showError("封面上传失败", nullptr, 1);
        }
    });
}

// One button with two targets: the child's information page if there is a child, otherwise the
// form for adding one.
void ChildRecordViewController::headerBtnClick()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    if (m_hasChild && m_childModel) {
        MyHelper::addZadTrackCustomEvent("lumorecord_main_childportrait", std::nullopt);
        auto page = platform::UIStoryboard::storyboardWithName(kChildRecordStoryboard).instantiateViewControllerWithIdentifier(kBabyMessageScene);
        // Values travel by string key, so the compiler does not notice if the target screen
        // renames one of them.
        page->setValue("childId", m_childModel->childId);
        page->setValue("userId", m_currentUserId);
        page->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(page, true);
        return;
    }
    MyHelper::addZadTrackCustomEvent("childinfo_detail_addchild", std::nullopt);
    auto form = platform::UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("CreatebabyDetail");
    auto account = CloudManager::sharedInstance().currentAccount();
    // The form opens even without a logged-in account; it then gets no session key.
    if (account && account->loginInfo)
        form->setValue("sessionKey", account->loginInfo->sessionKey);
    form->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(form, true);
}

// Common exit of support(), moreVisitor() and comment(), which differ in the type and the event
// they send. Without a child it does nothing.
void ChildRecordViewController::jumpMessageListWithMesageType(int64_t type)
{
    if (!m_hasChild || !m_childModel)
        return;
    auto list = ScreenRegistry::shared().instantiate("ChildRecordMessageListViewController",
        { { "msgType", type }, { "childId", m_childModel->childId } });
    if (!list)
        return;
    list->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(list, true);
}

void ChildRecordViewController::support()
{
    MyHelper::addZadTrackCustomEvent("lumorecord_main_like", std::nullopt);
    jumpMessageListWithMesageType(kMessageLikes);
}

void ChildRecordViewController::moreVisitor()
{
    // Tested ahead of the event, so a visitor tap without a child is not counted. support() and
    // comment() count first and leave the test to the shared method.
    if (!m_hasChild)
        return;
    MyHelper::addZadTrackCustomEvent("lumorecord_main_visitors", std::nullopt);
    jumpMessageListWithMesageType(kMessageVisitors);
}

void ChildRecordViewController::comment()
{
    MyHelper::addZadTrackCustomEvent("lumorecord_main_comment", std::nullopt);
    jumpMessageListWithMesageType(kMessageComments);
}

// --- Pictures and slideshow -------------------------------------------------

void ChildRecordViewController::selectRecordImgUrl(const std::vector<std::string>& imgUrls, int64_t index)
{
    // Filled anew before the browser is created, because photoBrowserPhotoAtIndex() answers from
    // this array; photos of an earlier gallery would otherwise come first.
    m_zoviPhotoArray.clear();
    for (const auto& path : imgUrls)
        if (auto address = MyHelper::createImageUrl(path, kFullSizeRule))
            m_zoviPhotoArray.push_back(ZoviPhoto::photoWithURL(*address));
    m_photoBrowser = ZoviPhotoBrowser::create(self<ZoviPhotoBrowserDelegate>());
    m_photoBrowser->setZoomPhotosToFill(false);
    m_photoBrowser->setEnableSwipeToDismiss(true);
    // A negative index is raised to 0 before the cast, since -1 would turn into a huge unsigned
    // number.
    m_photoBrowser->setCurrentPhotoIndex(static_cast<std::uint64_t>(std::max<int64_t>(0, index)));
    if (auto navigation = navigationController())
        navigation->pushViewController(m_photoBrowser, true);
}

ZoviPhotoPtr ChildRecordViewController::photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index)
{
    // An index past the end gives null instead of reading outside the array.
    return index < m_zoviPhotoArray.size() ? m_zoviPhotoArray[index] : nullptr;
}

// Builds three lists of equal length, where position n of each describes the same slide. It runs
// from the given row to the last one, and the rows must not be null. A row with three pictures,
// height 95, weight 14 and content "A" gives text1 as the age with "  95 cm  14 kg" and then two
// empty strings, and text2 as "A", "A" and an empty string.
ChildRecordViewController::SlideshowLists ChildRecordViewController::slideshowLists(
    const std::vector<std::shared_ptr<ChildRecordModel>>& rows, size_t from, int64_t birthday)
{
    SlideshowLists lists;
    for (size_t r = from; r < rows.size(); ++r) {
        const auto& row = *rows[r];
        for (size_t i = 0; i < row.childRecordPictures.size(); ++i) {
            auto address = MyHelper::createImageUrl(row.childRecordPictures[i], kFullSizeRule);
            // Skipped before anything is added; adding to only some of the lists would shift the
            // texts against the pictures.
            if (!address)
                continue;
            lists.pictures.push_back(*address);
            if (i == 0) {
                // The age is that on the day of the record, not today's. Height and weight join it
                // only from 1 upwards, so a value of 0 leaves no "0 cm" behind.
                std::string text = DateHelper::formaterAge(static_cast<double>(row.recordTime), static_cast<double>(birthday), 1);
                if (row.height >= 1)
                    text = formatted("%s  %ld cm", text, static_cast<long>(row.height));
                if (row.weight >= 1)
                    text = formatted("%s  %ld kg", text, static_cast<long>(row.weight));
                lists.text1.push_back(text);
            } else {
                // An empty entry keeps text1 in step with the pictures.
                lists.text1.emplace_back();
            }
            lists.text2.push_back(i <= 1 ? row.content : std::string());
        }
    }
    return lists;
}

// Starts the slideshow at the given row and runs on through the rows loaded so far.
void ChildRecordViewController::playPictures(const std::shared_ptr<ChildRecordModel>& row)
{
    // Shared pointers compare by address, so the row has to be the very object in m_modelArray; an
    // equal copy is not found and nothing plays.
    auto found = std::find(m_modelArray.begin(), m_modelArray.end(), row);
    if (!row || found == m_modelArray.end() || !m_childModel)
        return;
    auto lists = slideshowLists(m_modelArray, static_cast<size_t>(found - m_modelArray.begin()), m_childModel->birthday);
    MyHelper::addZadTrackCustomEvent("lumorecord_main_play", std::nullopt);
    ImagePlayerInputs inputs;
    inputs.titleString = m_childModel->displayName + "的成长记";
    // Built from titleString, which therefore has to be set first.
    inputs.loadingString = inputs.titleString + "\r\n\r\n成长精彩瞬间...";
    inputs.pictures = std::move(lists.pictures);
    inputs.text1 = std::move(lists.text1);
    inputs.text2 = std::move(lists.text2);
    presentImagePlayer(inputs, self<platform::UIViewController>());
}

// Opens a link from a record's text inside the app, provided recordLinkAddress() accepts it. A
// refused link leaves only a log line, which does not contain the link.
void ChildRecordViewController::clickUrl(const std::string& address)
{
    auto link = recordLinkAddress(address);
    if (!link) {
        platform::NSLog("growth record: not opening a link that is not a web address");
        return;
    }
    if (auto navigation = navigationController())
        navigation->pushViewController(MyWebViewController::initWithAddress(*link), true);
}

// Opens the grid for one topic. Unlike most handlers here it needs no child, since the topic text
// is all that it passes on besides the fixed showType.
void ChildRecordViewController::clickTopic(const std::string& topic)
{
    auto grid = ScreenRegistry::shared().instantiate("ChildShowCollectionViewController", { { "showType", 1 }, { "topic", topic } });
    if (!grid)
        return;
    grid->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(grid, true);
}

}
