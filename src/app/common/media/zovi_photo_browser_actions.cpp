// The paged viewer's action button: the panel of icon buttons, the save to
// the photo album with its HUD, the share codes handed to the delegate and
// the hand-over of a picture to the growth-record publisher.
#include "app/common/media/zovi_photo_browser.h"

#include "app/common/app_image.h"
#include "app/common/navigation_controllers.h"

#include "core/helpers/screen_registry.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/timer.h"
#include "platform/media/assets_library.h"

namespace sprout {

using namespace platform;

namespace {

// Answers the action button: actionButtonPressed offers the press to the delegate first and
// otherwise shows a panel, whose buttons mostly come back through sharedSelected with a code. The
// album code goes on to savePhoto, the other codes to the delegate. A save passes through
// savePhoto, actuallySavePhoto and the library's callback, and one HUD, made on first use, reports
// on both saving and sharing. Button callbacks and the save hold the viewer weakly; the background
// share holds it strongly until the HUD has been told to hide.
constexpr const char* kZoviActionEllipsis = "…";

// One panel button: label, icon image name and the code handed to sharedSelected. Buttons follow
// the table's order, not the codes: kShareWeibo is 4 but comes third.
struct ZoviPanelEntry {
    const char* text;
    const char* icon;
    std::int64_t code;
};

// The operations panel, in the order it shows its buttons.
constexpr ZoviPanelEntry kZoviOperationsPanel[] = {
    { "微信分享", "share_platform_wechat", ZoviPhotoBrowser::kShareWeChat },
    { "朋友圈分享", "share_platform_wechat_moment", ZoviPhotoBrowser::kShareWeChatMoments },
    { "微博分享", "share_platform_sina", ZoviPhotoBrowser::kShareWeibo },
    { "QQ好友", "share_platform_qqfriend", ZoviPhotoBrowser::kShareQQFriend },
    { "QQ空间", "share_platform_qqZone", ZoviPhotoBrowser::kShareQZone },
    { "存到相册", "share_save_local", ZoviPhotoBrowser::kSaveToAlbum },
    { "删除", "action_type_delete", ZoviPhotoBrowser::kDelete },
};

}

// Does nothing until the current photo's picture is loaded. Whether the delegate took the press or
// the panel opened, the controls end up visible with no hide timer running, because the last call
// passes permanent as true.
void ZoviPhotoBrowser::actionButtonPressed()
{
    const std::uint64_t count = numberOfPhotos();
    // With no photos the current index names no slot, so photoAtIndex is not asked.
    auto photo = count > 0 ? photoAtIndex(m_currentPageIndex) : nullptr;
    if (!photo || !photo->underlyingImage())
        return;
    auto delegate = m_delegate.lock();
    if (!delegate || !delegate->photoBrowserActionButtonPressedForPhotoAtIndex(*this, m_currentPageIndex)) {
        // Later presses reuse the panel, so the display options count only when it is built.
        // viewWillDisappear drops it, and the next press builds another.
        if (!m_shareActivity) {
            std::weak_ptr<ZoviPhotoBrowser> weak = m_weakSelf;
            // Binds one code into a button callback. The viewer owns the panel, so a strong
            // reference in here would make a cycle that frees neither.
            auto select = [weak](std::int64_t code) {
                return [weak, code] {
                    if (auto strong = weak.lock())
                        strong->sharedSelected(code);
                };
            };
            if (m_displayShareButton) {
                m_shareActivity = std::make_shared<IconButtonPanel>("操作", view());
                m_shareActivity->setNumberOfButtonsPerLine(4);
                for (const auto& entry : kZoviOperationsPanel)
                    m_shareActivity->addButton(entry.text, appImageNamed(entry.icon), select(entry.code));
            } else {
                m_shareActivity = std::make_shared<IconButtonPanel>("保存到", view());
                m_shareActivity->setNumberOfButtonsPerLine(1);
                m_shareActivity->addButton("手机相册", appImageNamed("share_save_local"), select(kSaveToAlbum));
                if (m_displaySaveRecordButton) {
                    m_shareActivity->setNumberOfButtonsPerLine(2);
                    // The delegate and the page index are looked up at the tap, not at building
                    // time, so a panel reused after paging reports the picture now current.
                    m_shareActivity->addButton("成长记", appImageNamed("action_downLoad_record"), [weak] {
                        auto strong = weak.lock();
                        auto receiver = strong ? strong->m_delegate.lock() : nullptr;
                        if (receiver)
                            receiver->photoBrowserActionButtonPressedForSaveToRecordAtIndex(*strong, strong->m_currentPageIndex);
                    });
                }
            }
        }
        m_shareActivity->show();
    }
    setControlsHidden(false, true, true);
}

// Saving is dealt with before the delegate is looked up, so it works without one. A code that none
// of the tests name takes the background path, just as 0, 1 and 4 do.
void ZoviPhotoBrowser::sharedSelected(std::int64_t code)
{
    if (code == kSaveToAlbum) {
        savePhoto();
        return;
    }
    auto delegate = m_delegate.lock();
    if (!delegate || !delegate->handlesShareActions())
        return;
    // Read now, since the user may page on before the queued block runs; the delegate still gets
    // the index that was chosen.
    const std::uint64_t index = m_currentPageIndex;
    if (code == kShareQQFriend || code == kShareQZone || code == kDelete) {
        delegate->photoBrowserActionButtonPressedForShareAtIndex(*this, index, code);
        return;
    }
    showProgressHUDWithMessage(std::string("正在加载") + kZoviActionEllipsis);
    // Strong, unlike the panel's callbacks: the block passes *self to the delegate on another
    // thread, so the viewer must outlive that call.
    auto self = m_weakSelf.lock();
    dispatchAsyncGlobal([self, delegate, index, code] {
        delegate->photoBrowserActionButtonPressedForShareAtIndex(*self, index, code);
        // The viewer and the delegate are let go on the main thread.
        dispatchAsyncMain([self, delegate] { self->hideProgressHUD(false); });
    });
}

// The photo itself is captured for the next turn, so paging after the tap does not change which
// picture is saved. Without a loaded picture it returns before any HUD appears.
void ZoviPhotoBrowser::savePhoto()
{
    auto photo = photoAtIndex(m_currentPageIndex);
    if (!photo || !photo->underlyingImage())
        return;
    showProgressHUDWithMessage(std::string("正在保存") + kZoviActionEllipsis);
    std::weak_ptr<ZoviPhotoBrowser> weak = m_weakSelf;
    // On the next turn, so that the HUD shows before the work starts.
    dispatchAsyncMain([weak, photo] {
        if (auto strong = weak.lock())
            strong->actuallySavePhoto(photo);
    });
}

void ZoviPhotoBrowser::actuallySavePhoto(const ZoviPhotoPtr& photo)
{
    UIImagePtr image = photo->underlyingImage();
    if (!image || !image->bitmap) {
        // The picture went meanwhile (or never had pixels): say so rather
        // than leave the HUD up.
        showProgressHUDCompleteMessage(std::string("保存失败"));
        return;
    }
    std::weak_ptr<ZoviPhotoBrowser> weak = m_weakSelf;
    // An error with a value means the write failed. If the viewer is gone by then, the result is
    // dropped.
    ALAssetsLibrary().writeImageToSavedPhotosAlbum(*image->bitmap, [weak](const std::string&, const std::optional<NSError>& error) {
        auto strong = weak.lock();
        if (!strong)
            return;
        strong->showProgressHUDCompleteMessage(std::string(error ? "保存失败" : "保存成功"));
        // The action press left the controls up without a timer, so the countdown starts again
        // here.
        strong->hideControlsAfterDelay();
    });
}

// The HUD is added to the view once and then shared, so a new message replaces the one before it.
std::shared_ptr<ProgressHUD> ZoviPhotoBrowser::progressHUD()
{
    if (!m_progressHUD) {
        m_progressHUD = std::make_shared<ProgressHUD>(view()->bounds());
        m_progressHUD->setMinSize({ 120, 120 });
        m_progressHUD->setCustomView(std::make_shared<UIImageView>(appImageNamed("ZoviPhotoBrowser.bundle/images/Checkmark.png")));
        view()->addSubview(m_progressHUD);
    }
    return m_progressHUD;
}

void ZoviPhotoBrowser::showProgressHUDWithMessage(const std::string& message)
{
    auto hud = progressHUD();
    hud->setLabelText(message);
    // Set each time, because a finished save leaves the shared HUD in CustomView mode.
    hud->setMode(ProgressHUDMode::Indeterminate);
    hud->show(true);
}

void ZoviPhotoBrowser::hideProgressHUD(bool animated)
{
    progressHUD()->hide(animated);
}

// No message means just hide. The HUD is usually still up from showProgressHUDWithMessage, so it
// is shown only when it is not.
void ZoviPhotoBrowser::showProgressHUDCompleteMessage(const std::optional<std::string>& message)
{
    auto hud = progressHUD();
    if (!message) {
        hud->hide(true);
        return;
    }
    if (!hud->isShowing())
        hud->show(true);
    hud->setLabelText(*message);
    // The check mark shows for success and failure alike.
    hud->setMode(ProgressHUDMode::CustomView);
    hud->hide(true, 1.5);
}

// Reads underlyingImage instead of calling imageForPhoto, so a picture that is not in memory gives
// false and no load is requested here.
bool ZoviPhotoBrowser::presentGrowthRecordPublisher(std::uint64_t index)
{
    auto photo = photoAtIndex(index);
    UIImagePtr image = photo ? photo->underlyingImage() : nullptr;
    if (!image)
        return false;
    auto screen = ScreenRegistry::shared().instantiate(kGrowthRecordPublisher);
    if (auto receiver = std::dynamic_pointer_cast<ZoviImageReceiver>(screen))
        receiver->setImage(image);
    else
        screen->setValue("image", { { "width", image->size.width }, { "height", image->size.height } });
    presentViewController(RootNavigationViewController::make(screen), true);
    return true;
}

}
