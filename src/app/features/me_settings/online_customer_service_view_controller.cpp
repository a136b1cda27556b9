/*
 * Runs a chat with customer service on top of CloudManager. m_dataSource is kept with the oldest
 * message first: older pages go in at the front, synced and just-sent messages at the back. Both
 * ways lead through appendeingDataSourceWithArray, where m_shown drops repeats and messages with a
 * picture also enter the photo lists. viewDidLoad builds the table and the input bar and requests
 * the first page; reaching the top of the table asks for an older one, with m_loadingOlder holding
 * back a second request meanwhile. Replies find the screen through a weak pointer and are dropped
 * once it is gone.
 */
#include "app/features/me_settings/online_customer_service_view_controller.h"

#include "app/features/me_settings/help_screens.h"
#include "app/features/me_settings/online_custom_service_cell.h"

#include "app/common/media/zovi_photo.h"
#include "app/common/web/my_web_view_controller.h"
#include "app/common/web/web_link.h"

#include "kit/alert_builders.h"
#include "kit/colors.h"
#include "kit/device_info.h"
#include "kit/image_expand.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/user_profile.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/animation.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"

#include <algorithm>

namespace sprout {

using namespace platform;

namespace {

// Returns 0 when there is no account or profile; messages are then compared with sender 0 to
// decide whose they are.
int64_t currentUserId()
{
    auto account = CloudManager::sharedInstance().currentAccount();
    return account && account->userProfile ? account->userProfile->userId : 0;
}

}

OnlineCustomerServiceViewController::OnlineCustomerServiceViewController() = default;

OnlineCustomerServiceViewController::~OnlineCustomerServiceViewController()
{
    // Undoes the addDelegate of viewDidLoad, so the manager is not left with a screen that no
    // longer exists.
    CloudManager::sharedInstance().removeDelegate(this);
}

std::shared_ptr<OnlineCustomerServiceViewController> OnlineCustomerServiceViewController::self()
{
    return std::static_pointer_cast<OnlineCustomerServiceViewController>(shared_from_this());
}

// Takes a key only with the expected JSON type; a known key with another type goes to the base
// class like an unknown one. isFromOnlineHelpVC has to be set before the view loads, since
// viewDidLoad reads it once to decide on the help button.
void OnlineCustomerServiceViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "isFromOnlineHelpVC" && value.is_boolean())
        isFromOnlineHelpVC = value.get<bool>();
    else if (key == "putFeedBackType" && value.is_number_integer())
        putFeedBackType = value.get<int64_t>();
    else
        AlbumCommonViewController::setValue(key, value);
}

void OnlineCustomerServiceViewController::viewDidLoad()
{
    AlbumCommonViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(UIColor::whiteColor());
    navigationItem().backBarButtonItem = UIBarButtonItem::withTitleAndStyle(kTitle, platform::UIBarButtonItemStyle::Bordered);
    auto screen = self();
    // A chat opened from the help screen gets no button back to it, so the two screens do not pile
    // up on each other in the navigation stack.
    if (!isFromOnlineHelpVC)
        navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("帮助与反馈",
            targetAction(screen, &OnlineCustomerServiceViewController::rightBarBtn)));

    const CGRect bounds = UIScreen::mainScreen().bounds();
    const double width = bounds.width();
    const double height = bounds.height();
    // The table ends exactly where the input bar begins, at height - 64 -
    // ConsultToolView::kHeight, so a change to one frame needs the same change in the other.
    m_tableView = std::make_shared<UITableView>(CGRect(0, 0, width, height - 64 - ConsultToolView::kHeight), UITableViewStyle::Plain);
    m_tableView->setAccessibilityIdentifier("serviceChatTable");
    m_tableView->setBackgroundColor(kGroupedTableBackgroundColor);
    m_tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    m_tableView->setDataSource(std::weak_ptr<UITableViewDataSource>(screen));
    m_tableView->setDelegate(std::weak_ptr<UITableViewDelegate>(screen));
    m_toolView = ConsultToolView::create(CGRect(0, height - ConsultToolView::kHeight - 64, width, ConsultToolView::kHeight));
    view()->addSubview(m_tableView);
    view()->addSubview(m_toolView);

    // The screen owns the tool view and the tool view owns these callbacks; a strong capture would
    // close the circle and neither would be freed.
    std::weak_ptr<OnlineCustomerServiceViewController> weak = screen;
    m_toolView->selectPictureCallBack = [weak] {
        if (auto chat = weak.lock())
            chat->showPictureSource();
    };
    m_toolView->sendMsgCallBack = [weak](const std::string& text, UIImagePtr picture) {
        if (auto chat = weak.lock())
            chat->sendMsg(text, picture);
    };
    m_toolView->keyboardWillShowCallBack = [weak](const Notification& note) {
        if (auto chat = weak.lock())
            chat->keyboardWillShow(note);
    };
    m_toolView->keyboardWillHideCallBack = [weak](const Notification& note) {
        if (auto chat = weak.lock())
            chat->keyboardWillHide(note);
    };
    m_toolView->showPictureCallBack = [](const std::string&) { };

    m_tableView->setTableHeaderView(showLoadingIndicator());
    CloudManager::sharedInstance().addDelegate(std::static_pointer_cast<CloudManagerDelegate>(screen));
    // Set before the request, because the still empty table sits at offset 0 and a scroll event
    // there would otherwise ask for the same page again.
    m_loadingOlder = true;
    CloudManager::sharedInstance().asyncRequestGetFeedBackHistoryWithMinSenderTime(0,
        [weak](OptionalRecordList<UserFeedbackPO> messages, CMErrorPtr) {
            auto chat = weak.lock();
            if (!chat)
                return;
            // Cleared on failure too, or no older page could be requested afterwards.
            chat->m_loadingOlder = false;
            if (messages && !messages->empty()) {
                chat->appendeingDataSourceWithArray(*messages, true);
                chat->m_tableView->reloadData();
                chat->scrollToBottom();
            }
            chat->hideLoadingIndicator();
        });
    // Does nothing while the list is empty, so it matters only if the first page is already in;
    // otherwise the reply does the scrolling.
    scrollToBottom();
}

void OnlineCustomerServiceViewController::rightBarBtn()
{
    auto help = std::make_shared<OnlineHelpViewController>();
    help->setStoryboardIdentity("", "OnlineHelpViewController");
    help->setIsFromOnlineCustomVC(true);
    help->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(help, true);
}

// Builds a new header with a running spinner and returns it; the caller has to install it as the
// table header. m_indicatorView points to the latest spinner, the one hideLoadingIndicator stops.
std::shared_ptr<UIView> OnlineCustomerServiceViewController::showLoadingIndicator()
{
    const double width = UIScreen::mainScreen().bounds().width();
    auto header = std::make_shared<UIView>(CGRect(0, 0, width, 44));
    m_indicatorView = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
    m_indicatorView->setCenter(CGPoint(width / 2, 22));
    m_indicatorView->startAnimating();
    header->addSubview(m_indicatorView);
    return header;
}

// Removes the spinner and the 44-point header within a half-second animation. It leaves
// m_loadingOlder alone, so callers manage that flag themselves.
void OnlineCustomerServiceViewController::hideLoadingIndicator()
{
    std::weak_ptr<OnlineCustomerServiceViewController> weak = self();
    UIViewAnimation::animateWithDuration(0.5, 0, 0, [weak] {
        auto chat = weak.lock();
        if (!chat)
            return;
        if (chat->m_indicatorView) {
            chat->m_indicatorView->stopAnimating();
            chat->m_indicatorView->removeFromSuperview();
        }
        auto table = chat->m_tableView;
        table->setTableHeaderView(nullptr);
        // Without the header the content is shorter: the last row stays
        // on the bottom edge instead of leaving a gap under it.
        const double bottom = std::max(0.0, table->contentSize().height - table->frame().height());
        // With a 500-point table and 600 points of rows, the header makes the content 644 high and
        // the lowest offset 144. Once it is gone the limit is 100, and an offset of 144 is moved
        // there. Content shorter than the table gives a limit of 0.
        if (table->contentOffset().y > bottom)
            table->setContentOffset(CGPoint(table->contentOffset().x, bottom), false);
    }, nullptr);
}

OnlineCustomerServiceViewController::MessageKey OnlineCustomerServiceViewController::keyOf(const UserFeedbackPO& message)
{
    // The service's id when it gives one; else what tells two messages apart.
    if (message.id != 0)
        return { message.id, 0, 0, {}, {} };
    // The leading 0 keeps these keys apart from those made of an id, which start with a nonzero
    // number.
    return { 0, message.senderId, message.sendTime, message.content, message.picture };
}

// Tests and records in one step: the first call for a message returns true and later ones false.
// Call it only when the message is really about to be added, since a recorded message is skipped
// from then on.
bool OnlineCustomerServiceViewController::takeNew(const UserFeedbackPO& message)
{
    return m_shown.insert(keyOf(message)).second;
}

// Adds messages that are not yet in the list and sets isMine and hiddenTime on the shared records
// themselves. With isInsertHeader the batch must run from newest to oldest, because each message
// goes to the very front: times 30, 20, 10 end up as 10, 20, 30. Without it the batch must run
// from oldest to newest. The table is not touched, so the caller has to reload it or insert the
// rows.
void OnlineCustomerServiceViewController::appendeingDataSourceWithArray(const std::vector<std::shared_ptr<UserFeedbackPO>>& messages,
    bool isInsertHeader)
{
    const int64_t userId = currentUserId();
    if (isInsertHeader) {
        std::shared_ptr<UserFeedbackPO> below;
        for (const auto& message : messages) {
            if (!message || !takeNew(*message))
                continue;
            message->isMine = message->senderId == userId;
            // below is the newer message added just before in this batch. The first one added has
            // none and shows its time; a later one hides it when the next newer message follows
            // within kHiddenTimeMs.
            message->hiddenTime = below && below->sendTime - message->sendTime < kHiddenTimeMs;
            addPhotoImg(message);
            m_dataSource.insert(m_dataSource.begin(), message);
            below = message;
        }
        return;
    }
    // Taken once, before the loop: the gaps of the whole batch are measured from the row that was
    // last when the call began. In an empty list the times are shown.
    const std::shared_ptr<UserFeedbackPO> last = m_dataSource.empty() ? nullptr : m_dataSource.back();
    for (const auto& message : messages) {
        if (!message || !takeNew(*message))
            continue;
        message->isMine = message->senderId == userId;
        message->hiddenTime = last && message->sendTime - last->sendTime < kHiddenTimeMs;
        addPhotoImg(message);
        m_dataSource.push_back(message);
    }
}

// Keeps three lists in step: an index found in m_photoArray is also used for the other two, so
// they must be changed together. An address that cannot be built becomes an empty string instead
// of being left out, which would shift the entries. Inserting at the front moves existing indexes
// up by one, so an index must not be stored for later.
void OnlineCustomerServiceViewController::addPhotoImg(const std::shared_ptr<UserFeedbackPO>& message)
{
    if (message->picture.empty())
        return;
    m_photoArray.insert(m_photoArray.begin(), message);
    m_zoviPhotoThum.insert(m_zoviPhotoThum.begin(), ZoviPhoto::photoWithURL(MyHelper::createImageUrl(message->picture, 0).value_or("")));
    m_zoviThumbs.insert(m_zoviThumbs.begin(), ZoviPhoto::photoWithURL(MyHelper::createImageUrl(message->picture, 3).value_or("")));
}

void OnlineCustomerServiceViewController::showPicture(size_t index)
{
    // Despite its name, m_zoviPhotoThum supplies the browser's main photos; the thumbnails come
    // from m_zoviThumbs. Both have to be handed over before the browser opens.
    photos = m_zoviPhotoThum;
    thumbs = m_zoviThumbs;
    openPhotoBrowser(index, false);
}

// Expects the table to know the current rows already, so callers reload first. An empty list would
// give row -1 and is left alone; three messages give row 2.
void OnlineCustomerServiceViewController::scrollToBottom()
{
    if (m_dataSource.empty())
        return;
    m_tableView->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(static_cast<int64_t>(m_dataSource.size()) - 1, 0),
        UITableViewScrollPosition::Bottom, false);
}

void OnlineCustomerServiceViewController::scrollViewDidScroll(UIScrollView& scrollView)
{
    // Reacts only to an offset of exactly 0: a pull beyond the top is negative and counts once the
    // table settles back. Other scroll views are ignored.
    if (&scrollView != m_tableView.get() || scrollView.contentOffset().y != 0)
        return;
    loadOlderMessages();
}

void OnlineCustomerServiceViewController::loadOlderMessages()
{
    // One page at a time: scroll events at the top while a page is on its
    // way ask for nothing more.
    if (m_loadingOlder)
        return;
    // With a single message there is no second one to check the order against, and no request is
    // made.
    if (m_dataSource.size() == 1) {
        hideLoadingIndicator();
        return;
    }
    m_tableView->setTableHeaderView(showLoadingIndicator());
    // An empty list leaves both pointers null and firstTime 0, which repeats the request for the
    // first page.
    const auto first = m_dataSource.empty() ? nullptr : m_dataSource.front();
    const auto second = m_dataSource.size() < 2 ? first : m_dataSource[1];
    const int64_t firstTime = first ? first->sendTime : 0;
    // Goes on only if the first two rows are in order. Times 100 and 200 lead to a request with
    // 100, and equal times pass too; 200 followed by 100 ends here.
    if ((second ? second->sendTime : 0) < firstTime) {
        hideLoadingIndicator();
        return;
    }
    m_loadingOlder = true;
    std::weak_ptr<OnlineCustomerServiceViewController> weak = self();
    CloudManager::sharedInstance().asyncRequestGetFeedBackHistoryWithMinSenderTime(firstTime,
        [weak](OptionalRecordList<UserFeedbackPO> messages, CMErrorPtr) {
            auto chat = weak.lock();
            if (!chat)
                return;
            // Released before the reply is examined, so that every way out below allows another
            // attempt.
            chat->m_loadingOlder = false;
            if (!messages)
                return;
            if (messages->empty()) {
                chat->hideLoadingIndicator();
                return;
            }
            chat->insertOlderPage(*messages);
        });
}

// Puts an older page above the rows on screen without moving what the user is reading. The list is
// extended first, then the table is told about the new rows and its offset is raised by their
// total height: two new rows of 109 and 170 points move an offset of 0 to 279. This depends on
// cellHeightWithUserFeedBackPO being the height the table uses as well.
void OnlineCustomerServiceViewController::insertOlderPage(const std::vector<std::shared_ptr<UserFeedbackPO>>& messages)
{
    CGPoint offset = m_tableView->contentOffset();
    size_t added = 0;
    for (const auto& message : messages) {
        const size_t before = m_dataSource.size();
        // Each alone: a message paged in at the top always shows its time.
        appendeingDataSourceWithArray({ message }, true);
        // An unchanged size means the message was null or already listed. Skipping it keeps the
        // row count right and protects the dereference below.
        if (m_dataSource.size() == before)
            continue;
        ++added;
        offset.y += OnlineCustomServiceCell::cellHeightWithUserFeedBackPO(*message);
    }
    if (added == 0)
        return;
    std::vector<NSIndexPath> rows;
    // Every added message went in at the front, so the new rows are 0 to added - 1. Their number
    // must equal the growth of m_dataSource, or the table's update fails.
    for (size_t row = 0; row < added; ++row)
        rows.push_back(NSIndexPath::indexPathForRow(static_cast<int64_t>(row), 0));
    // Animations are switched off for the whole app, so that the jump in offset is not seen, and
    // must be switched on again after the update.
    UIViewAnimation::setAnimationsEnabled(false);
    m_tableView->beginUpdates();
    m_tableView->insertRowsAtIndexPaths(rows, UITableViewRowAnimation::None);
    m_tableView->setContentOffset(offset, false);
    m_tableView->endUpdates();
    UIViewAnimation::setAnimationsEnabled(true);
}

void OnlineCustomerServiceViewController::scrollViewWillBeginDragging(UIScrollView&)
{
    view()->endEditing(true);
}

// Fetches what came after the last row, starting from time 0 if there is none. The time is
// captured with the request because the list may grow before the reply arrives, for instance by a
// message just sent; takeNew then drops what was added in between.
void OnlineCustomerServiceViewController::didSyncFeedBack()
{
    const auto last = m_dataSource.empty() ? nullptr : m_dataSource.back();
    const int64_t lastTime = last ? last->sendTime : 0;
    std::weak_ptr<OnlineCustomerServiceViewController> weak = self();
    CloudManager::sharedInstance().asyncRequestGetUpdataFeedbackWithMaxSenderTime(lastTime,
        [weak, lastTime](OptionalRecordList<UserFeedbackPO> messages, CMErrorPtr) {
            auto chat = weak.lock();
            if (!chat || !messages)
                return;
            std::vector<std::shared_ptr<UserFeedbackPO>> newer;
            for (const auto& message : *messages)
                if (message && message->sendTime > lastTime)
                    newer.push_back(message);
            chat->appendeingDataSourceWithArray(newer, false);
            chat->m_tableView->reloadData();
            chat->scrollToBottom();
        });
}

// Shows a message only once the service has returned its stored record, so nothing has to be taken
// back on failure. The text is captured by value because it is needed again if sending fails.
void OnlineCustomerServiceViewController::sendMsg(const std::string& text, const UIImagePtr& image)
{
    PutFeedBack feedBack;
    feedBack.content = text;
    feedBack.deviceInfo = UIDeviceInfo::deviceInfo();
    feedBack.type = putFeedBackType;
    std::weak_ptr<OnlineCustomerServiceViewController> weak = self();
    CloudManager::sharedInstance().asyncPutFeedBackMsgWithPutFeedBack(feedBack, image,
        [weak, text](std::shared_ptr<UserFeedbackPO> stored, CMErrorPtr) {
            auto chat = weak.lock();
            if (!chat)
                return;
            if (!stored) {
                // The bar emptied itself when it sent: a failed message comes
                // back into the input so it can be sent again.
                auto input = chat->m_toolView->groupTextView();
                // Text typed since then wins over the failed message.
                if (input->text().empty() && !text.empty())
                    input->setText(text);
                return;
            }
            // The picture is cleared only on success, so after a failure it is still in the bar
            // for the next attempt.
            chat->m_toolView->setImg(nullptr);
            chat->appendeingDataSourceWithArray({ stored }, false);
            // The list has already grown here, and the table follows in a later turn of the main
            // queue. The screen may close in between, hence the second lock.
            dispatchAsyncMain([weak] {
                if (auto screen = weak.lock()) {
                    screen->m_tableView->reloadData();
                    screen->scrollToBottom();
                }
            });
        });
}

void OnlineCustomerServiceViewController::showPictureSource()
{
    std::weak_ptr<OnlineCustomerServiceViewController> weak = self();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::string("拍一张"), { "从手机相册选择" },
        std::string("取消"), [weak](UIActionSheet&, long index) {
            if (auto chat = weak.lock())
                chat->pictureSourceClickedButtonAtIndex(index);
        });
    auto tabs = tabBarController();
    // Without a tab bar controller the sheet appears in the screen's own view.
    sheet->showInView(tabs ? tabs->tabBar() : view());
}

// Button 0 takes a photo and button 1 picks from the album; other indexes, such as cancelling, do
// nothing. Only the permission for the chosen source is checked. Button 0 falls back to the photo
// library on a device that has no camera.
void OnlineCustomerServiceViewController::pictureSourceClickedButtonAtIndex(long index)
{
    if (index != 0 && index != 1)
        return;
    if (index == 0 ? !MyHelper::hasPermissionForCapture() : !MyHelper::hasPermissionForPhotoGallery())
        return;
    auto picker = std::make_shared<UIImagePickerController>();
    picker->setDelegate(std::weak_ptr<UIImagePickerControllerDelegate>(self()));
    picker->setAllowsEditing(false);
    const bool camera = index == 0 && UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera);
    picker->setSourceType(camera ? UIImagePickerControllerSourceType::Camera : UIImagePickerControllerSourceType::PhotoLibrary);
    presentViewController(picker, true);
}

void OnlineCustomerServiceViewController::imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController& picker,
    const UIImagePickerInfo& info)
{
    // The scaled picture waits in the input bar until the user sends it. Without an original image
    // the bar keeps what it had, and the picker closes all the same.
    if (info.originalImage)
        m_toolView->setImg(UIImageExpand::scaleImage(info.originalImage, kPictureLimit));
    picker.dismissViewControllerAnimated(true);
}

void OnlineCustomerServiceViewController::imagePickerControllerDidCancel(UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

// Computes both frames from the view's height instead of shifting them, so a second notification
// with another keyboard height does not add up. With a 504-point view, a 216-point keyboard and a
// 44-point bar, the bar moves to y = 244. Scrolling comes last because it needs the table's new
// height.
void OnlineCustomerServiceViewController::keyboardWillShow(const Notification& notification)
{
    const double viewHeight = view()->frame().size.height;
    const double keyboard = keyboardFrameFromUserInfo(notification.userInfo, UIKeyboardFrameEndUserInfoKey).size.height;
    CGRect bar = m_toolView->frame();
    bar.origin.y = viewHeight - keyboard - bar.size.height;
    m_toolView->setFrame(bar);
    CGRect table = m_tableView->frame();
    table.size.height = viewHeight - keyboard - ConsultToolView::kHeight;
    m_tableView->setFrame(table);
    scrollToBottom();
}

void OnlineCustomerServiceViewController::keyboardWillHide(const Notification& notification)
{
    const double viewHeight = view()->frame().size.height;
    const double keyboard = keyboardFrameFromUserInfo(notification.userInfo, UIKeyboardFrameEndUserInfoKey).size.height;
    CGRect bar = m_toolView->frame();
    // Moves the bar down by the keyboard's height, the reverse of keyboardWillShow: 244 + 216 =
    // 460, the bottom of a 504-point view for a 44-point bar. It relies on the bar having been
    // raised by that same height.
    bar.origin.y += keyboard;
    m_toolView->setFrame(bar);
    CGRect table = m_tableView->frame();
    table.size.height = viewHeight - ConsultToolView::kHeight;
    m_tableView->setFrame(table);
}

int64_t OnlineCustomerServiceViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

double OnlineCustomerServiceViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    const auto row = static_cast<size_t>(indexPath.row);
    // A row beyond the list gets height 0, whereas the cell method below throws for it through
    // at().
    return row < m_dataSource.size() ? OnlineCustomServiceCell::cellHeightWithUserFeedBackPO(*m_dataSource[row]) : 0;
}

std::shared_ptr<UITableViewCell> OnlineCustomerServiceViewController::tableViewCellForRowAtIndexPath(UITableView& table,
    const NSIndexPath& indexPath)
{
    const auto& message = m_dataSource.at(static_cast<size_t>(indexPath.row));
    // One reuse identifier per side, because a cell's avatar, name and bubble image are fixed when
    // it is made.
    const char* identifier = message->isMine ? OnlineCustomServiceCell::kRightIdentifier : OnlineCustomServiceCell::kLeftIdentifier;
    auto cell = std::dynamic_pointer_cast<OnlineCustomServiceCell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell)
        cell = OnlineCustomServiceCell::create(identifier, message->isMine);
    std::weak_ptr<OnlineCustomerServiceViewController> weak = self();
    // The blocks are set again on every pass, since a reused cell still carries those of its
    // previous message.
    cell->HidenKeyBoard = [weak] {
        if (auto chat = weak.lock())
            chat->view()->endEditing(true);
    };
    std::weak_ptr<UserFeedbackPO> shown = message;
    cell->ShowPictureBlock = [weak, shown] {
        auto chat = weak.lock();
        auto picture = shown.lock();
        if (!chat || !picture)
            return;
        // The index is looked up at the time of the tap, by pointer identity, because pictures
        // added since the cell was filled have shifted the positions.
        for (size_t index = 0; index < chat->m_photoArray.size(); ++index)
            if (chat->m_photoArray[index] == picture)
                chat->showPicture(index);
    };
    cell->OpenUrlBlook = [weak](const std::string& link) {
        auto chat = weak.lock();
        auto address = webLinkAddress(link);
        // A link that webLinkAddress turns down opens nothing.
        if (!chat || !address)
            return;
        if (auto navigation = chat->navigationController())
            navigation->pushViewController(MyWebViewController::initWithAddress(*address), true);
    };
    cell->configCellWithUserFeesBackPO(*message);
    return cell;
}

void registerOnlineCustomerServiceScreen()
{
    ScreenRegistry::shared().registerScreen("OnlineCustomerServiceViewController", [](const nlohmann::json& arguments) -> UIViewControllerPtr {
        auto screen = std::make_shared<OnlineCustomerServiceViewController>();
        screen->setStoryboardIdentity("", "OnlineCustomerServiceViewController");
        // Arguments are applied before the screen is handed out, and so before its view loads and
        // viewDidLoad reads them.
        for (const auto& [key, value] : arguments.items())
            screen->setValue(key, value);
        return screen;
    }, { "putFeedBackType", "isFromOnlineHelpVC" });
}

}
