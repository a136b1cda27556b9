/*
 * Carries the behaviour shared by the moment detail screens: the comment bar, answering or
 * deleting a comment, the sender's card and sharing. A tap goes through replyTo, which either aims
 * m_replyId at the sender for the next comment or offers to delete an own one; a confirmed
 * deletion reaches the subclass through ownReplyDeleted. Server calls come back through weak
 * references, so a closed screen is left alone. The bar is created on demand, and the methods that
 * use it cope with its absence.
 */
#include "app/features/notices_albums/moment_detail_screen.h"

#include "app/features/notices_albums/moment_reply_bar.h"
#include "app/features/notices_albums/notices_support.h"

#include "app/common/comment_bar/comment_tool_view.h"
#include "app/common/share/general_share_view.h"
#include "app/common/share/inside_forward_select_view_controller.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/class_moment_records.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/tab_bar_controller.h"

namespace sprout {

// The placeholder and deleteFailed texts are plain pointers, so a subclass must pass strings that
// outlive the screen, such as literals.
MomentDetailScreen::MomentDetailScreen(Texts texts)
    : m_texts(std::move(texts))
{
}

std::weak_ptr<MomentDetailScreen> MomentDetailScreen::weakBase()
{
    return std::static_pointer_cast<MomentDetailScreen>(shared_from_this());
}

void MomentDetailScreen::setValue(const std::string& key, const nlohmann::json& value)
{
    // Parsed once for the three keys; a value that yields no integer changes none of them. The
    // base class still receives the original value.
    auto number = noticesIntegerValue(value);
    if (key == "momentId" && number)
        m_momentId = *number;
    else if (key == "isFromSchoolArchives" && number)
        m_isFromSchoolArchives = *number != 0;
    else if (key == "isFromMsgNotVC" && number)
        m_isFromMsgNotVC = *number != 0;
    BaseViewController::setValue(key, value);
}

// Repeated calls keep the first bar. It is sized from the view's current height and isn't added to
// the view here, which is why replyTo checks for a superview.
void MomentDetailScreen::ensureToolView()
{
    if (m_toolView)
        return;
    m_toolView = makeMomentReplyBar(view()->bounds().height(), m_texts.placeholder);
}

void MomentDetailScreen::setToolViewCallBack()
{
    ensureToolView();
    // The bar belongs to the screen, so it is given a weak reference back; a strong one would form
    // a cycle and keep both alive.
    connectMomentReplyBar(*m_toolView, weakBase());
}

void MomentDetailScreen::resignBar()
{
    if (m_toolView)
        m_toolView->resignFirstResponder();
}

void MomentDetailScreen::keyboardWillShow(const platform::Notification& notification)
{
    if (!m_toolView)
        return;
    // Marks the bar as raised; endReplyOnDrag does nothing until this has been set.
    m_isChangeToolViewF = true;
    raiseMomentReplyBar(*m_toolView, view()->bounds().height(), notification);
}

// Leaves the raised mark and m_replyId alone, so hiding the keyboard keeps the person being
// answered. The next drag is what resets them.
void MomentDetailScreen::keyboardWillHide(const platform::Notification&)
{
    if (!m_toolView)
        return;
    lowerMomentReplyBar(*m_toolView);
}

void MomentDetailScreen::endReplyOnDrag()
{
    // Without the mark, every scroll would reset the bar and the reply target, even when no reply
    // had been started.
    if (!m_isChangeToolViewF || !m_toolView)
        return;
    m_toolView->resignFirstResponder();
    m_replyId = 0;
    m_toolView->setPlaceHolder(m_texts.placeholder);
    m_isChangeToolViewF = false;
    m_toolView->setFrame(momentReplyBarRestingFrame());
}

// m_replyId takes two kinds of id: the comment's own id while the delete sheet is up, and the
// sender's user id when answering somebody else.
void MomentDetailScreen::replyTo(const std::shared_ptr<ClassMomentReply>& reply)
{
    if (!reply)
        return;
    if (MyHelper::isCurrentUser(reply->senderId)) {
        // A comment still on its way has no id yet: nothing to delete.
        if (reply->momentReplyId == 0)
            return;
        m_replyId = reply->momentReplyId;
        auto weak = weakBase();
        // Copied into the callback, so the comment that gets deleted is the one tapped, whatever
        // m_replyId holds by then.
        const int64_t deleting = reply->momentReplyId;
        auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, m_texts.deleteTitle, {}, m_texts.cancelTitle,
            [weak, deleting](platform::UIActionSheet&, long index) {
                auto screen = weak.lock();
                if (!screen)
                    return;
                // Index 0 is the delete button. Any other index clears m_replyId, so the comment's
                // id isn't later taken for a user to answer.
                if (index == 0)
                    screen->deleteOwnReply(deleting);
                else
                    screen->m_replyId = 0;
            });
        sheet->showInView(view());
        return;
    }
    m_replyId = reply->senderId;
    if (m_toolView) {
        m_toolView->setPlaceHolder(reply->senderName);
        // The target and hint are set in any case, but the keyboard is raised only for a bar that
        // is actually in a view.
        if (m_toolView->superview())
            m_toolView->becomeFirstResponder();
    }
}

void MomentDetailScreen::deleteOwnReply(int64_t momentReplyId)
{
    auto weak = weakBase();
    CloudManager::sharedInstance().asyncDeleteClassMomentReplyWithReplyId(momentReplyId, [weak, momentReplyId](bool deleted, CMErrorPtr) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // Cleared whether or not the deletion worked, so the next comment goes to the moment
        // itself. A failure is shown only if the subclass supplied a text for it.
        screen->m_replyId = 0;
        if (deleted)
            screen->ownReplyDeleted(momentReplyId);
        else if (screen->m_texts.deleteFailed)
            HudHelper::showMessage(screen->m_texts.deleteFailed, screen->view());
    });
}

// The card is created by its registered name, which spares a dependency on its class. If it can't
// be created, or there is no navigation controller, the tap has no effect.
void MomentDetailScreen::openProfileCard(int64_t userId)
{
    auto card = ScreenRegistry::shared().instantiate("ProfileCardHomeViewController", { { "userId", userId } });
    if (!card || !navigationController())
        return;
    card->setHidesBottomBarWhenPushed(true);
    navigationController()->pushViewController(card, true);
}

void MomentDetailScreen::shareMoment(Share share)
{
    // Ignores further taps while a key is being requested. The flag is set and cleared on the main
    // thread, so it needs no lock.
    if (m_sharing)
        return;
    m_sharing = true;
    auto hud = HudHelper::showMessag("", navigationController() ? navigationController()->view() : view());
    auto weak = weakBase();
    // The key is asked for off the main thread, so the screen stays
    // responsive while the request waits for its time-out.
    platform::dispatchAsyncGlobal([weak, hud, share = std::move(share)] {
        // This call blocks until the request ends. The weak reference is merely passed through
        // here and locked on the main thread, so this block can't end up destroying the screen in
        // the background.
        auto key = CloudManager::sharedInstance().requestShareClassMoment(share.momentId);
        platform::dispatchAsyncMain([weak, hud, key, share] {
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->m_sharing = false;
            // Recorded before the key is checked, so failed attempts count too. Clearing m_sharing
            // first lets the user try again after a failure.
            MyHelper::addZadTrackCustomEvent(share.trackEvent, std::nullopt);
            if (!key || key->empty()) {
                HudHelper::showMessage(kShareFailed, screen->view());
                return;
            }
            // Stays null when the screen isn't inside a tab bar controller.
            std::shared_ptr<platform::UIView> showView;
            if (auto tabs = screen->tabBarController())
                showView = tabs->view();
            GeneralShareView::sharedWithSharedKey(key, share.title, share.content, share.picture, showView,
                [weak, share](const ShareCardInfoPtr& card) {
                    // Locked anew because the user may choose a target long after the panel
                    // opened, when the screen may be gone. An unset notInClass falls back to the
                    // shared default message.
                    if (auto target = weak.lock())
                        InsideForwardSelectViewController::forwardCard(target, card, share.kind, share.momentId,
                            share.notInClass.value_or(kShareNotInClassMessage));
                });
        });
    });
}

}
