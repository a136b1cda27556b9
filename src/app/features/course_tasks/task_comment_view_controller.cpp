/*
 * Lets the user write a reply with text and pictures and sends it. m_imgArray is the central
 * state: picking and removing change it, update the remaining room in maxSeletedCount and call
 * refreshImage, which builds the tiles anew below the text. Sending checks the text, passes text
 * and pictures to CloudManager, gives the returned reply to replyHandler and closes the screen.
 * Slow picture work runs on a global queue and returns to the main queue before it touches the
 * screen. The closures hold the screen weakly, so a late result finds either a live screen or
 * nothing.
 */
#include "app/features/course_tasks/task_comment_view_controller.h"
#include "app/features/course_tasks/course_tasks_support.h"

#include "app/common/app_image.h"
#include "app/common/media/zovi_photo.h"
#include "app/common/share/share_card_info.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"
#include "kit/image_expand.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/model/class_moment_records.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_range.h"

#include <algorithm>

namespace sprout {

namespace {

constexpr double kTileSide = 80;


}

// Needs a shared_ptr that already owns the screen, so it cannot be used in a constructor.
std::shared_ptr<BabyScheduleCommentViewController> BabyScheduleCommentViewController::self()
{
    return std::static_pointer_cast<BabyScheduleCommentViewController>(shared_from_this());
}

// Builds the screen in a fixed order: the scroll view, then the text view inside it, then the
// tiles, whose positions are taken from the text view's frame.
void BabyScheduleCommentViewController::viewDidLoad()
{
    AlbumCommonViewController::viewDidLoad();
    setTitle(std::string("发表回复"));
    setPageName("发表回复");
    view()->setBackgroundColor(platform::UIColor::whiteColor());
    // The screen owns its bar items and views, and they own these closures; a strong pointer would
    // keep the screen alive after it is closed.
    std::weak_ptr<BabyScheduleCommentViewController> weak = self();
    navigationItem().setLeftBarButtonItem(platform::UIBarButtonItem::withTitle("取消", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->cancelAction();
    }));
    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle("发送", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->sendAction();
    }));
    setAutomaticallyAdjustsScrollViewInsets(false);
    const auto bounds = platform::UIScreen::mainScreen().bounds();
    m_bgScrollView = std::make_shared<platform::UIScrollView>(view()->bounds());
    // It fills the view as the stack lays it out below the bar.
    m_bgScrollView->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    // Allows a drag even when the content fits on the screen, and starting a drag is one of the
    // ways to close the keyboard.
    m_bgScrollView->setAlwaysBounceVertical(true);
    m_bgScrollView->setDelegate(std::static_pointer_cast<platform::UIScrollViewDelegate>(self()));
    m_bgScrollView->setContentSize({ bounds.width(), bounds.height() - 100 });
    m_bgScrollView->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->view()->endEditing(true);
    }));
    view()->addSubview(m_bgScrollView);
    m_textView = std::make_shared<PHTextView>(CGRect(10, 0, courseScreenWidth() - 25, 80));
    m_textView->setAccessibilityIdentifier("reply_text");
    m_textView->setFont(platform::UIFont::systemFontOfSize(14));
    m_textView->setPlaceholder("发表回复(最少回复5个字)...");
    m_textView->setDelegate(std::static_pointer_cast<platform::UITextViewDelegate>(self()));
    m_bgScrollView->addSubview(m_textView);
    m_imgArray.clear();
    m_zoviPhotos.clear();
    // The full number is free at the start. Later this is always kMaxPictures less the pictures
    // already held.
    maxSeletedCount = kMaxPictures;
    refreshImage();
}

// Finds the tiles by type among the scroll view's subviews, so the text view is left out and no
// separate list has to be kept in step. Before viewDidLoad the result is empty.
std::vector<std::shared_ptr<CommentImageView>> BabyScheduleCommentViewController::tiles() const
{
    std::vector<std::shared_ptr<CommentImageView>> found;
    if (!m_bgScrollView)
        return found;
    for (const auto& view : m_bgScrollView->subviews())
        if (auto tile = std::dynamic_pointer_cast<CommentImageView>(view))
            found.push_back(tile);
    return found;
}

// Throws all tiles away and builds them again from m_imgArray. It must follow every change of the
// array, as each tile is made for an index, and every change of the text view's height, as the row
// hangs below it.
void BabyScheduleCommentViewController::refreshImage()
{
    // tiles() returns its own vector, so removing views does not disturb this loop.
    for (const auto& tile : tiles())
        tile->removeFromSuperview();
    std::weak_ptr<BabyScheduleCommentViewController> weak = self();
    const size_t count = std::min(m_imgArray.size(), kMaxPictures);
    const CGRect text = m_textView->frame();
    std::shared_ptr<CommentImageView> previous;
    const auto handlers = CommentImageView::TileHandlers::forScreen(weak, &BabyScheduleCommentViewController::showPicture, &BabyScheduleCommentViewController::removePicture, &BabyScheduleCommentViewController::addPictures);
    // Runs one index past the pictures while there is room: no pictures give one tile, two give
    // three. When the array is full, the bound kMaxPictures - 1 leaves one tile per picture.
    for (size_t i = 0; i <= std::min<size_t>(count, kMaxPictures - 1); ++i) {
        // The first tile hangs under the text, the others follow 20 points to the right at the
        // same height. With the text view at its initial frame the tiles start at x 15, 115 and
        // 215, all at y 95.
        const CGRect frame = previous
            ? CGRect(previous->frame().maxX() + 20, courseMidY(previous->frame()) - kTileSide / 2, kTileSide, kTileSide)
            : CGRect(text.minX() + 5, text.maxY() + 15, kTileSide, kTileSide);
        auto tile = CommentImageView::makeTile(i, m_imgArray, frame, "reply_picture_", handlers);
        m_bgScrollView->addSubview(tile);
        previous = tile;
    }
}

// Lets the text view grow with its content and moves the tiles down with it. A measured height of
// 100 gives a frame of 110, and the first tile then starts at 125. The width and font size used
// for measuring must match those set in viewDidLoad.
void BabyScheduleCommentViewController::textViewDidChange(platform::UITextView& textView)
{
    const std::string text = textView.text();
    const double height = MyHelper::textFrameWithString(text, static_cast<float>(courseScreenWidth() - 25), 14).height;
    if (height > 80) {
        CGRect frame = m_textView->frame();
        frame.size.height = height + 10;
        m_textView->setFrame(frame);
        refreshImage();
    }
    // Length is counted in UTF-16 units, so a character outside the basic plane, such as many
    // emoji, counts as two.
    if (platform::utf16Length(text) > kMaxLength)
        textView.setText(cutToUtf16Units(text, kMaxLength));
}

bool BabyScheduleCommentViewController::textViewShouldChangeTextInRange(platform::UITextView& textView, platform::NSRange,
    const std::string& replacement)
{
    // The return key keeps its line break and closes the keyboard.
    if (replacement == "\n")
        textView.resignFirstResponder();
    // Every edit is let through; the length limit is applied afterwards in textViewDidChange.
    return true;
}

void BabyScheduleCommentViewController::scrollViewWillBeginDragging(platform::UIScrollView&)
{
    view()->endEditing(true);
}

// Checks the draft, then sends it once. Pictures do not replace the text: an empty text with one
// picture passes the first check, but fails the second because its length is 0.
void BabyScheduleCommentViewController::sendAction()
{
    // Stops a second tap from sending the reply twice while a request is running.
    if (m_sending)
        return;
    const std::string text = m_textView->text();
    if (text.empty() && m_imgArray.empty()) {
        HudHelper::showMessage("请输入评论内容", view());
        return;
    }
    if (platform::utf16Length(text) < kMinLength) {
        HudHelper::showMessage("最少输入5个字哦~~", view());
        return;
    }
    view()->endEditing(true);
    // Set only after the checks, so a refused draft does not block the next attempt. The
    // completion clears it.
    m_sending = true;
    auto hud = HudHelper::showMessag("", view());
    std::weak_ptr<BabyScheduleCommentViewController> weak = self();
    CloudManager::sharedInstance().asyncWeekTaskCommentWithClassMomentId(m_classMomentId, text, m_imgArray,
        [weak, hud](std::shared_ptr<ClassMomentReply> reply, CMErrorPtr) {
            // The closure holds the progress view itself, so it is hidden even when the screen is
            // already gone.
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen)
                return;
            // Cleared before the reply is looked at, so that the user can send again after a
            // failure.
            screen->m_sending = false;
            // Without a reply the composer stays with its text and pictures.
            if (!reply)
                return;
            // The handler gets the reply before the screen starts to close.
            if (screen->replyHandler)
                screen->replyHandler(reply);
            screen->close();
        });
}

// Inside a navigation controller it is that controller which is dismissed, and the composer goes
// with it; otherwise the screen dismisses itself.
void BabyScheduleCommentViewController::close()
{
    if (auto navigation = navigationController())
        navigation->dismissViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
}

void BabyScheduleCommentViewController::cancelAction()
{
    view()->endEditing(true);
    std::weak_ptr<BabyScheduleCommentViewController> weak = self();
    auto alert = platform::CustomAlertView::make(std::nullopt, std::string("您确定要放弃评论吗?"), std::string("取消"), std::string("确定"),
        [weak](bool, long index) {
            auto screen = weak.lock();
            // Only the confirm button, index 1, closes the screen; any other index keeps the
            // draft.
            if (screen && index == 1)
                screen->close();
        });
    alert->show();
}

// Offers the camera or the album while there is room for a picture. The permission is asked for
// after the choice and only for the chosen source; when it is refused, neither branch runs and the
// screen stays as it is.
void BabyScheduleCommentViewController::addPictures()
{
    view()->endEditing(true);
    if (m_imgArray.size() >= kMaxPictures)
        return;
    std::weak_ptr<BabyScheduleCommentViewController> weak = self();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::string("请选择"), std::string("拍一张"), { "从手机相册选择" },
        std::string("取消"), [weak](platform::UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            using Source = platform::UIImagePickerControllerSourceType;
            if (index == 0 && MyHelper::hasPermissionForCapture()) {
                auto picker = std::make_shared<platform::UIImagePickerController>();
                // On a device without a camera the same picker opens the photo library instead.
                picker->setSourceType(platform::UIImagePickerController::isSourceTypeAvailable(Source::Camera) ? Source::Camera
                                                                                                                : Source::PhotoLibrary);
                picker->setDelegate(std::static_pointer_cast<platform::UIImagePickerControllerDelegate>(screen));
                screen->presentViewController(picker, true);
            } else if (index == 1 && MyHelper::hasPermissionForPhotoGallery()) {
                // Set to the room left right before the album opens, so the limit fits the
                // pictures held at that moment.
                screen->maxSeletedCount = static_cast<int64_t>(kMaxPictures - screen->m_imgArray.size());
                screen->chooseFromPhotos();
            }
        });
    sheet->showInView(view());
}

// Shared by both pickers. With a held and b, c picked, the array becomes c, b, a. Null pictures
// are skipped.
void BabyScheduleCommentViewController::insertPictures(const std::vector<platform::UIImagePtr>& pictures)
{
    // Each new picture goes to the front, so the last one picked is first.
    for (const auto& picture : pictures)
        if (picture)
            m_imgArray.insert(m_imgArray.begin(), picture);
    // Cuts from the back, so the pictures added earliest go first. It must come before the
    // subtraction below, which is unsigned and would wrap around if the array were larger than the
    // limit.
    if (m_imgArray.size() > kMaxPictures)
        m_imgArray.resize(kMaxPictures);
    maxSeletedCount = static_cast<int64_t>(kMaxPictures - m_imgArray.size());
    refreshImage();
}

void BabyScheduleCommentViewController::imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
    const platform::UIImagePickerInfo& info)
{
    // Without an original image nothing is added, but the picker is still dismissed.
    if (info.originalImage)
        insertPictures({ UIImageExpand::scaleImage(info.originalImage, kPictureSide) });
    picker.dismissViewControllerAnimated(true);
}

void BabyScheduleCommentViewController::imagePickerControllerDidCancel(platform::UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

// Scales the chosen assets on a global queue so the main thread stays free, then adds them all in
// one step on the main queue. Assets that yield no picture are left out, and the rest keep their
// order.
void BabyScheduleCommentViewController::kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController& picker, const KebzAssetList& assets)
{
    auto hud = HudHelper::showMessag("正在处理...", nullptr);
    std::weak_ptr<BabyScheduleCommentViewController> weak = self();
    // The picker may be gone by the time scaling ends, so it is held weakly and looked up again on
    // the main queue.
    std::weak_ptr<KebzImagePickerController> weakPicker = std::dynamic_pointer_cast<KebzImagePickerController>(picker.shared_from_this());
    platform::dispatchAsyncGlobal([weak, weakPicker, assets, hud] {
        std::vector<platform::UIImagePtr> pictures;
        for (const auto& asset : assets)
            if (auto picture = UIImageExpand::scaleImageFromALAsset(asset, kPictureSide))
                pictures.push_back(picture);
        platform::dispatchAsyncMain([weak, weakPicker, pictures, hud] {
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen)
                return;
            // The base class gets an empty list, so it receives no assets of its own to process;
            // the scaled pictures are added by insertPictures below. If the picker no longer
            // exists, this call is skipped and the pictures are still added.
            if (auto shown = weakPicker.lock())
                screen->AlbumCommonViewController::kebz_imagePickerControllerDidSelectAssets(*shown, {});
            screen->insertPictures(pictures);
        });
    });
}

void BabyScheduleCommentViewController::removePicture(int64_t index)
{
    // Also refuses the index of the extra tile, which equals the array's size.
    if (index < 0 || index >= static_cast<int64_t>(m_imgArray.size()))
        return;
    m_imgArray.erase(m_imgArray.begin() + index);
    maxSeletedCount = static_cast<int64_t>(kMaxPictures - m_imgArray.size());
    refreshImage();
}

// Opens the pictures in a browser that starts at the tapped one. The photo objects are made on a
// global queue, and the browser is pushed from the main queue.
void BabyScheduleCommentViewController::showPicture(int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(m_imgArray.size()))
        return;
    std::weak_ptr<BabyScheduleCommentViewController> weak = self();
    // A copy, so the worker does not read m_imgArray while the main thread may change it, and
    // index still points to the tapped picture.
    const auto pictures = m_imgArray;
    platform::dispatchAsyncGlobal([weak, pictures, index] {
        std::vector<ZoviPhotoPtr> photos;
        for (const auto& picture : pictures)
            photos.push_back(ZoviPhoto::photoWithImage(picture));
        platform::dispatchAsyncMain([weak, photos, index] {
            auto screen = weak.lock();
            // The browser is pushed, so without a navigation controller there is nowhere to show
            // it.
            if (!screen || !screen->navigationController())
                return;
            // Stored before the browser is created, because the screen is its delegate and the
            // photos have to be in place first.
            screen->m_zoviPhotos = photos;
            auto browser = ZoviPhotoBrowser::create(std::static_pointer_cast<ZoviPhotoBrowserDelegate>(screen));
            browser->setDisplayActionButton(true);
            browser->setZoomPhotosToFill(false);
            browser->setEnableSwipeToDismiss(true);
            browser->setCurrentPhotoIndex(static_cast<std::uint64_t>(index));
            screen->navigationController()->pushViewController(browser, true);
        });
    });
}

}
