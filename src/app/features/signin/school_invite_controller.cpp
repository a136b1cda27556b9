/*
 * Shows an invitation message and sends the parent's acceptance or refusal for one chosen child to
 * the cloud service. Loading picks one of three outcomes from the account's children: an alert
 * leading to the child form, a plain tip, or the invitation with a child row and two buttons. The
 * row opens a popover list fed by this screen, and a choice there replaces the child the answer is
 * sent for. After a successful answer the message is deleted in the background, then the main
 * thread leaves the screen. userMsg must be set before the view loads, because the header is drawn
 * from it.
 */
#include "app/features/signin/school_invite_controller.h"

#include "app/features/signin/create_baby_view_controller.h"
#include "app/features/signin/signin_support.h"

#include "service/cloud_manager.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"

#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"
#include "kit/label_expand.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"

#include <utility>

namespace sprout {

namespace {

// A failed answer whose service status is this value or higher closes the screen; a failure with a
// lower status leaves it open, so the parent can press a button again.
constexpr int64_t kInviteStatusClosesScreen = 7000;

std::shared_ptr<UILabel> makeInviteLabel(const CGRect& frame, double fontSize, double alpha, const std::string& text)
{
    auto label = std::make_shared<UILabel>(frame);
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(UIColor::blackColor().colorWithAlphaComponent(alpha));
    label->setText(text);
    return label;
}

// The tag is what tells the two buttons apart: both share one action, which reads the answer from
// the sender's tag.
std::shared_ptr<UIButton> makeAnswerButton(const CGRect& frame, const char* title, int64_t tag)
{
    auto button = UIButton::buttonWithType(platform::UIButtonType::System);
    button->setFrame(frame);
    button->setTitle(std::string(title), UIControlStateNormal);
    button->setTitleColor(UIColor::blackColor().colorWithAlphaComponent(0.8), UIControlStateNormal);
    button->layer().borderWidth = 1;
    button->layer().borderColor = UIColor::blackColor().colorWithAlphaComponent(0.8);
    button->layer().cornerRadius = 3;
    button->setClipsToBounds(true);
    button->setTag(tag);
    return button;
}

}

SchoolInviteController::SchoolInviteController()
{
    setPageName("受邀家长选择页面");
}

void SchoolInviteController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    // The table has no rows: everything is drawn in its header.
    tableView()->setBackgroundColor(UIColor::whiteColor());
    tableView()->setTableFooterView(std::make_shared<UIView>());
    loadChildren();
}

// Runs at view load and again when the child form hands back, so it has to work on a screen that
// already has a header. Each run that finds children outside a class starts over with the first of
// them, which drops an earlier choice.
void SchoolInviteController::loadChildren()
{
    auto account = CloudManager::sharedInstance().currentAccount();
    if (!account || account->children.empty()) {
        askToCreateChild();
        return;
    }
    m_currentChildren = account->getNotInClassChild();
    if (m_currentChildren.empty()) {
        showAllInClassTip();
        return;
    }
    m_currentChildModel = m_currentChildren.front();
    buildInvitationHeader();
}

void SchoolInviteController::showHeader(std::shared_ptr<UIView> header)
{
    m_header = std::move(header);
    tableView()->setTableHeaderView(m_header);
}

// Leaves the table without a header, since there is no child to answer for. Cancelling goes back
// one screen; confirming pushes the child form on top of this one, so this screen is still there
// to load again.
void SchoolInviteController::askToCreateChild()
{
    // The alert can outlive the screen, so its callback holds the screen weakly and does nothing
    // once the screen or its navigation controller is gone.
    std::weak_ptr<UIViewController> weak = weak_from_this();
    platform::CustomAlertView::make(std::nullopt, std::string("您当前还没有创建孩子,是否创建孩子!"), std::string("取消"), std::string("确定"),
        [weak](bool, long index) {
            auto screen = std::static_pointer_cast<SchoolInviteController>(weak.lock());
            auto navigation = screen ? screen->navigationController() : nullptr;
            if (!navigation)
                return;
            // Index 0 is the cancel button, the first of the two titles passed above.
            if (index == 0) {
                navigation->popViewControllerAnimated(true);
                return;
            }
            auto childForm = platform::UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("CreatebabyDetail");
            auto account = CloudManager::sharedInstance().currentAccount();
            // The form gets an empty session key when there is no account or no login information,
            // which keeps the chain of pointers from being followed through null.
            childForm->setValue("sessionKey", account && account->loginInfo ? account->loginInfo->sessionKey : "");
            childForm->setValue("isFromSchoolInviteVC", true);
            childForm->setHidesBottomBarWhenPushed(true);
            // A child created there that is in no class may be the one to
            // answer for: the form hands back before it returns here.
            if (auto form = std::dynamic_pointer_cast<CreateBabyDetailViewController>(childForm)) {
                // The form stores this handler, so it captures the invitation weakly and does not
                // keep this screen alive.
                std::weak_ptr<UIViewController> invitation = screen;
                form->fromSchoolInvoteVCHandler = [invitation] {
                    if (auto shown = std::static_pointer_cast<SchoolInviteController>(invitation.lock()))
                        shown->loadChildren();
                };
            }
            navigation->pushViewController(childForm, true);
        })->show();
}

void SchoolInviteController::showAllInClassTip()
{
    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    auto header = std::make_shared<UIView>(CGRect(0, 0, width, 200));
    auto tip = makeInviteLabel(CGRect(10, 0, width - 20, 200), 15, 0.5, "您的孩子已经加入幼儿园，无法接受邀请");
    tip->setTextAlignment(NSTextAlignment::Center);
    tip->setNumberOfLines(0);
    header->addSubview(tip);
    // An earlier load may have built answer buttons; dropping them here makes setButtonsEnabled
    // skip them instead of changing buttons of a replaced header.
    m_acceptBtn.reset();
    m_rejectBtn.reset();
    showHeader(header);
}

// Lays the header out from top to bottom with fixed offsets around one variable part, the message
// text. Missing message fields are replaced by a blank or a zero time, so the layout also works
// without userMsg, although answer then refuses to send.
void SchoolInviteController::buildInvitationHeader()
{
    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    const std::string content = userMsg && !userMsg->content.empty() ? userMsg->content : " ";
    // Measured with the same width and font size as the label that shows the text below, plus 4 pt
    // of slack; changing one without the other would cut the text or leave a gap.
    const double tipHeight = MyHelper::textFrameWithString(content, float(width - 20), 15).height + 4;
    // The parts below add up to tipHeight + 175: 65 above the text, a 10 gap, the 50 row, a 20 gap
    // and the 30 buttons. The remaining 34 pt are bottom margin, so a taller part needs a larger
    // constant here.
    auto header = std::make_shared<UIView>(CGRect(0, 0, width, tipHeight + 209));

    auto picture = std::make_shared<UIImageView>(CGRect(10, 10, 40, 40));
    auto placeholder = UIImage::imageNamed("parent_default_header");
    picture->setImage(placeholder);
    if (userMsg)
        if (auto address = MyHelper::createImageUrl(userMsg->senderPicture, 3))
            UIImageViewExpandWebCache::setImageWithURLStr(picture, *address, placeholder);
    header->addSubview(picture);

    const std::string sender = userMsg && !userMsg->senderName.empty() ? userMsg->senderName : " ";
    header->addSubview(makeInviteLabel(CGRect(60, 10, width - 70, 20), 15, 0.8, sender));
    // Starts with zero width and is sized to its text, then gets its 20 pt height back, so that
    // the next label can begin 5 pt after wherever the date ends.
    auto time = makeInviteLabel(CGRect(60, 30, 0, 20), 11, 0.5, DateHelper::formaterDate(userMsg ? double(userMsg->createTime) : 0, 4));
    time->sizeToFit();
    time->setFrame(CGRect(60, 30, time->frame().size.width, 20));
    header->addSubview(time);
    header->addSubview(makeInviteLabel(CGRect(time->frame().maxX() + 5, 30, 60, 20), 11, 0.5, "系统消息"));

    auto tip = makeInviteLabel(CGRect(10, 65, width - 20, tipHeight), 15, 0.8, content);
    tip->setNumberOfLines(0);
    header->addSubview(tip);

    // The child row: a tap chooses among the children.
    const double rowTop = 65 + tipHeight + 10;
    auto row = std::make_shared<UIView>(CGRect(0, rowTop, width, 50));
    row->setAccessibilityIdentifier("childRow");
    std::weak_ptr<UIViewController> weak = weak_from_this();
    // The screen owns the header, which holds this row and its recognizer; a strong capture would
    // close that circle and keep the screen from being freed.
    row->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
        if (auto screen = std::static_pointer_cast<SchoolInviteController>(weak.lock()))
            screen->chooseChild();
    }));
    auto topLine = UILabelExpand::labelOfCellLine();
    topLine->setFrame(CGRect(0, 0, width, 1));
    row->addSubview(topLine);
    auto bottomLine = UILabelExpand::labelOfCellLine();
    bottomLine->setFrame(CGRect(0, 49, width, 1));
    row->addSubview(bottomLine);
    auto prompt = makeInviteLabel(CGRect(10, 15, 0, 20), 15, 0.8, "请选择您的宝宝");
    prompt->sizeToFit();
    prompt->setFrame(CGRect(10, (50 - prompt->frame().size.height) / 2, prompt->frame().size.width, prompt->frame().size.height));
    row->addSubview(prompt);
    // The name starts 4 pt after the prompt and ends 36 pt before the right edge. The arrow begins
    // 24 pt before that edge, which leaves 12 pt between them however long the name is.
    m_childNameL = makeInviteLabel(CGRect(prompt->frame().maxX() + 4, prompt->frame().minY(), width - prompt->frame().maxX() - 40,
                                       prompt->frame().size.height),
        15, 0.8, m_currentChildModel ? m_currentChildModel->displayName : "");
    row->addSubview(m_childNameL);
    auto arrow = std::make_shared<UIImageView>(CGRect(width - 16 - 8, (50 - 15) / 2.0, 8, 15));
    arrow->setImage(UIImage::imageNamed("箭头"));
    row->addSubview(arrow);
    header->addSubview(row);

    const double buttonTop = rowTop + 50 + 20;
    // Each button keeps 30 pt to the edge and to the centre. At a width of 320 the centre is 160,
    // so they span 30 to 130 and 190 to 290.
    const double centre = width / 2;
    m_acceptBtn = makeAnswerButton(CGRect(30, buttonTop, centre - 60, 30), "同意", kAcceptTag);
    m_rejectBtn = makeAnswerButton(CGRect(centre + 30, buttonTop, centre - 60, 30), "拒绝", kRejectTag);
    auto self = std::static_pointer_cast<SchoolInviteController>(shared_from_this());
    for (const auto& button : { m_acceptBtn, m_rejectBtn }) {
        button->addTarget(platform::targetAction(self, &SchoolInviteController::answer), platform::UIControlEventTouchUpInside);
        header->addSubview(button);
    }
    showHeader(header);
}

// Two children give 2 * 48 + 40 = 136 and three give 184. Four would need 232 by the same sum but
// get the fixed 300, as do counts below two.
double SchoolInviteController::childListHeight(size_t count)
{
    return count >= 2 && count <= 3 ? double(count) * 48 + 40 : 300;
}

void SchoolInviteController::chooseChild()
{
    // Only with several children is there a choice.
    if (m_currentChildren.size() <= 1)
        return;
    const double width = platform::UIScreen::mainScreen().bounds().size.width * 3 / 5;
    auto popover = PopoverListView::initWithFrame(CGRect(0, 0, width, 300));
    popover->titleName()->setText("选择孩子");
    auto self = std::static_pointer_cast<SchoolInviteController>(shared_from_this());
    popover->setDatasource(self);
    popover->setDelegate(self);
    auto frame = popover->frame();
    // The list is created 300 pt high and shrunk to its rows before it is shown; its width is
    // three fifths of the screen, 192 pt on a 320 pt screen.
    frame.size.height = childListHeight(m_currentChildren.size());
    popover->setFrame(frame);
    popover->show();
}

int64_t SchoolInviteController::popoverListViewNumberOfRowsInSection(PopoverListView&, int64_t)
{
    return static_cast<int64_t>(m_currentChildren.size());
}

std::shared_ptr<platform::UITableViewCell> SchoolInviteController::popoverListViewCellForRowAtIndexPath(PopoverListView& popover,
    const platform::NSIndexPath& indexPath)
{
    static const std::string identifier = "identifier";
    auto cell = popover.dequeueReusablePopoverCellWithIdentifier(identifier);
    if (!cell)
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, identifier);
    auto row = static_cast<size_t>(indexPath.row);
    // The text is set on reused cells too, so a recycled cell does not keep another child's name.
    // A row outside the list shows an empty name.
    cell->textLabel()->setText(row < m_currentChildren.size() ? m_currentChildren[row]->displayName : "");
    return cell;
}

void SchoolInviteController::popoverListViewDidSelectRowAtIndexPath(PopoverListView& popover, const platform::NSIndexPath& indexPath)
{
    // A negative row turns into a very large index in this cast, and selectChild ignores it
    // through its range check.
    selectChild(static_cast<size_t>(indexPath.row));
    popover.dismiss();
}

void SchoolInviteController::selectChild(size_t index)
{
    if (index >= m_currentChildren.size())
        return;
    m_currentChildModel = m_currentChildren[index];
    // The label exists only once an invitation header has been built, while the choice itself is
    // stored either way.
    if (m_childNameL)
        m_childNameL->setText(m_currentChildModel->displayName);
}

void SchoolInviteController::setButtonsEnabled(bool enabled)
{
    for (const auto& button : { m_acceptBtn, m_rejectBtn }) {
        if (!button)
            continue;
        button->setEnabled(enabled);
        button->setAlpha(enabled ? 1.0 : 0.5);
    }
}

// Sends the answer for the child that is current at the time of the tap. The reply is handled only
// if the screen still exists; otherwise the message is not deleted either.
void SchoolInviteController::answer(UIControl& sender)
{
    if (!userMsg || !m_currentChildModel)
        return;
    const bool accepted = sender.tag() == kAcceptTag;
    // Disabled before the request starts, so a second tap cannot send another answer while this
    // one is under way.
    setButtonsEnabled(false);
    m_loadingView = HudHelper::showMessag("", view());
    std::weak_ptr<UIViewController> weak = weak_from_this();
    CloudManager::sharedInstance().asyncInvitedParentRespondWithSchoolId(userMsg->dataId, m_currentChildModel->childId,
        accepted ? "accept" : "reject", [weak, accepted](bool success, CMErrorPtr error) {
            auto screen = std::static_pointer_cast<SchoolInviteController>(weak.lock());
            if (!screen)
                return;
            if (screen->m_loadingView)
                screen->m_loadingView->hide(true);
            if (success) {
                // The message deletion waits for its request, so it runs off
                // the main thread; the screen moves on when it has ended.
                const int64_t messageId = screen->userMsg->userMessageId;
                // Only the id and the answer travel to the background, so that thread never
                // touches the screen's members. The result of the deletion is ignored: the
                // invitation is already answered, and the screen moves on either way.
                platform::dispatchAsyncGlobal([weak, messageId, accepted] {
                    (void)CloudManager::sharedInstance().deleteMessageById(messageId);
                    platform::dispatchAsyncMain([weak, accepted] {
                        if (auto shown = std::static_pointer_cast<SchoolInviteController>(weak.lock()))
                            shown->finishAnswer(accepted);
                    });
                });
            } else if (error && error->serviceStatus >= kInviteStatusClosesScreen) {
                if (auto navigation = screen->navigationController())
                    navigation->popViewControllerAnimated(true);
            }
            screen->setButtonsEnabled(true);
        });
}

// Runs on the main thread once the deletion attempt has ended. Acceptance returns to the root
// screen and requests a data sync; rejection tells the opener, shows a notice and goes back one
// screen.
void SchoolInviteController::finishAnswer(bool accepted)
{
    // Fetched before any pop, because the screen may no longer have a navigation controller
    // afterwards.
    auto navigation = navigationController();
    if (accepted) {
        if (navigation)
            navigation->popToRootViewControllerAnimated(true);
        CloudManager::sharedInstance().asyncRequestSyncData();
        return;
    }
    if (respondHandler)
        respondHandler();
    // Attached to the navigation controller's view rather than this screen's, so the notice stays
    // visible after the pop below.
    HudHelper::showMessage("您已拒绝老师的邀请", navigation ? navigation->view() : nullptr);
    if (navigation)
        navigation->popViewControllerAnimated(true);
}

}
