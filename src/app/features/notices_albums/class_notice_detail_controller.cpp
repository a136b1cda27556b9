/*
 * Runs the detail screen of one notice: the notice as the table's header, its replies as rows, and
 * a menu to edit, delete or share. viewDidLoad makes the table before loadData, whose answer fills
 * the header, m_model and m_dataSource; until then m_model is null, and the menu, sharing and
 * photo methods return early. sendMsg shows a reply before the server has stored it and settles
 * the row when the answer comes. Each change to m_dataSource is followed by reloadData, as the
 * table reads its rows from that list.
 */
#include "app/features/notices_albums/class_notice_detail_controller.h"

#include "app/features/notices_albums/class_notice_delete_view_controller.h"
#include "app/features/notices_albums/class_notice_detail_cell.h"
#include "app/features/notices_albums/moment_reply_bar.h"
#include "app/features/notices_albums/notices_support.h"

#include "app/common/app_image.h"
#include "app/common/class_moment/class_moment_list.h"
#include "app/common/class_moment/class_notice_detail_header_frame.h"
#include "app/common/class_moment/class_notice_detail_header_view.h"
#include "app/common/web/web_link.h"
#include "app/common/comment_bar/comment_tool_view.h"
#include "app/common/media/zovi_photo.h"
#include "app/common/web/my_web_view_controller.h"

#include "kit/alert_builders.h"
#include "kit/colors.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/class_moment_records.h"
#include "core/model/json_mapper.h"
#include "core/model/user_profile.h"

#include "platform/foundation/log.h"
#include "platform/ui/alert.h"
#include "platform/ui/animation.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_range.h"

#include <algorithm>

namespace sprout {

namespace {

constexpr int64_t kShareKindNotice = 4;

// Asked anew on each use. The result and its userProfile can be null, so callers check both.
std::shared_ptr<AccountInfo> currentAccount()
{
    return CloudManager::sharedInstance().currentAccount();
}

}

std::weak_ptr<ClassNoticeDetailController> ClassNoticeDetailController::weakSelf()
{
    // shared_from_this works only once a shared_ptr owns the screen, so this must not be called
    // from the constructor.
    return std::static_pointer_cast<ClassNoticeDetailController>(shared_from_this());
}

ClassNoticeDetailController::ClassNoticeDetailController()
    : MomentDetailScreen({ kPlaceholder, "删除", "取消", nullptr })
{
}

void ClassNoticeDetailController::setValue(const std::string& key, const nlohmann::json& value)
{
    // Parsed before the key is known; for keys other than momentType the number is simply not
    // used.
    auto number = noticesIntegerValue(value);
    if (key == "momentType" && number)
        m_momentType = *number;
    // The base screen gets every key, momentType included.
    MomentDetailScreen::setValue(key, value);
}

void ClassNoticeDetailController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(platform::UIColor::whiteColor());
    setPageName("公告详情");
    auto account = currentAccount();
    // Read once per load of the view and used later by moreClick; without an account or profile it
    // is false.
    m_isSchoolMaster = account && account->userProfile && account->userProfile->schoolMaster;
    m_mwPhotoArray.clear();
    // Has to come before loadData, whose answer uses m_tableView without checking it.
    ensureTableView();
    loadData();
    // A notice opened from the school archives is for reading only: no reply bar is set up, and
    // moreClick offers sharing alone.
    if (!isFromSchoolArchives())
        setToolViewCallBack();
}

void ClassNoticeDetailController::ensureTableView()
{
    // Keeps a second call from putting another table on top of the first.
    if (m_tableView)
        return;
    // Without the reply bar, in the school archives, the table takes over the bar's height.
    const double height = view()->bounds().height() - kMomentTopBarsHeight - (isFromSchoolArchives() ? 0 : kMomentReplyBarHeight);
    m_tableView = std::make_shared<UITableView>(CGRect(0, 0, noticesScreenWidth(), height));
    auto self = weakSelf().lock();
    m_tableView->setDataSource(std::static_pointer_cast<platform::UITableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<platform::UITableViewDelegate>(self));
    m_tableView->setTableFooterView(std::make_shared<platform::UIView>());
    // The registered factory makes ClassNoticeDetailCell rows; the cast in
    // tableViewCellForRowAtIndexPath depends on it.
    m_tableView->registerClass([](const std::string& identifier) {
        return LMTableViewCell::create<ClassNoticeDetailCell>(platform::UITableViewCellStyle::Default, identifier);
    }, ClassNoticeDetailCell::kReuseIdentifier);
    view()->addSubview(m_tableView);
}

void ClassNoticeDetailController::loadData()
{
    // The progress display covers the whole navigation view when there is one, otherwise just this
    // screen.
    auto hud = HudHelper::showMessag("", navigationController() ? navigationController()->view() : view());
    auto weak = weakSelf();
    CloudManager::sharedInstance().asyncRequestClassMomentDetailWithMomentId(momentId(), [weak, hud](OptionalRecordList<ClassMomentProfile> rows, CMErrorPtr) {
        // Hidden before the screen is checked: it may sit on the navigation controller's view,
        // where it would remain after this screen has been closed.
        if (hud)
            hud->hide(true);
        auto screen = weak.lock();
        if (!screen)
            return;
        // A failed request, an empty list and a null first record are treated alike. Only the
        // message differs, by whether the screen was opened from a message; m_model stays null and
        // no menu button appears.
        if (!rows || rows->empty() || !rows->front()) {
            screen->m_tableView->setTableHeaderView(MyHelper::showNoDataWithString(screen->isFromMsgNotVC() ? kDeletedNotice : kLoadFailed));
            return;
        }
        // The reply bar becomes visible only now, so a notice that could not be loaded offers no
        // way to answer it.
        if (!screen->isFromSchoolArchives() && screen->toolView())
            screen->view()->addSubview(screen->toolView());
        screen->m_model = rows->front();
        screen->configTableViewHeader(screen->m_model);
        screen->m_dataSource.clear();
        // Null replies are left out here, which lets the row methods and ownReplyDeleted
        // dereference each entry without a check.
        for (const auto& reply : screen->m_model->momentReplys)
            if (reply)
                screen->m_dataSource.push_back(reply);
        screen->m_tableView->reloadData();
        // Added only after m_model is set, since moreClick has nothing to work on before.
        screen->navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withImage(appImageNamed("detail_more"),
            [weak](platform::UIControl&) {
                if (auto target = weak.lock())
                    target->moreClick();
            }));
    });
}

void ClassNoticeDetailController::configTableViewHeader(const std::shared_ptr<ClassMomentProfile>& notice)
{
    if (!notice)
        return;
    auto weak = weakSelf();
    // The frame object holds the measured header. It gets the notice before the view is made,
    // because the view's height is read from it.
    m_headerFrame = ClassNoticeDetailHeaderFrame::create();
    m_headerFrame->setClassMomentProfile(notice);
    // Runs when the frame object reports new measurements. The view is laid out again and then
    // assigned to the table once more, because, as in UIKit, a table takes over a header's changed
    // height only on assignment.
    m_headerFrame->reloadNoticeHeaderFrameBlock = [weak] {
        auto screen = weak.lock();
        // On the first pass m_headerView does not exist until further down, so a call before that
        // is ignored.
        if (!screen || !screen->m_headerView)
            return;
        screen->m_headerView->setClassNoticeDetailHeaderFrame(screen->m_headerFrame);
        CGRect frame = screen->m_headerView->frame();
        frame.size.height = screen->m_headerFrame->noticeHeaderHeight();
        screen->m_headerView->setFrame(frame);
        screen->m_tableView->setTableHeaderView(screen->m_headerView);
    };
    m_headerView = ClassNoticeDetailHeaderView::initWithFrame(CGRect(0, 0, noticesScreenWidth(), m_headerFrame->noticeHeaderHeight()),
        static_cast<int32_t>(notice->momentPictures.size()));
    m_headerView->setClassNoticeDetailHeaderFrame(m_headerFrame);
    m_headerView->openContentWebUrlBlock = [weak](const std::string& link) {
        auto screen = weak.lock();
        // Only what webLinkAddress accepts is opened; a link it turns down is logged and goes
        // nowhere.
        auto address = webLinkAddress(link);
        if (!screen || !address || !screen->navigationController()) {
            platform::NSLog("notice: not opening a link that is not a web address");
            return;
        }
        screen->navigationController()->pushViewController(MyWebViewController::initWithAddress(*address), true);
    };
    m_headerView->clickSenderNameBlock = [weak](int64_t senderId) {
        MyHelper::addZadTrackCustomEvent("classgroup_classnotice_username", std::nullopt);
        if (auto screen = weak.lock())
            screen->openProfileCard(senderId);
    };
    m_headerView->lookBigNoticePictreBlock = [weak](int64_t index) {
        if (auto screen = weak.lock())
            screen->lookBigNoticePicture(index);
    };
    m_tableView->setTableHeaderView(m_headerView);
}

// --- Replies -------------------------------------------------------------------

int64_t ClassNoticeDetailController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

std::shared_ptr<platform::UITableViewCell> ClassNoticeDetailController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<ClassNoticeDetailCell>(table.dequeueReusableCellWithIdentifier(ClassNoticeDetailCell::kReuseIdentifier, indexPath));
    if (!cell)
        return cell;
    auto weak = weakSelf();
    // Assigned on each pass, to new and reused cells alike, and weakly, because the screen owns
    // the table that holds the cells.
    cell->openUserHomePage = [weak](int64_t userId) {
        if (auto screen = weak.lock())
            screen->openProfileCard(userId);
    };
    // A row outside the list returns the cell without filling it, and the height method gives such
    // a row 0.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_dataSource.size()))
        cell->configureModel(m_dataSource[static_cast<size_t>(indexPath.row)]);
    return cell;
}

double ClassNoticeDetailController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return 0;
    return ClassNoticeDetailCell::heightForCellWithModel(*m_dataSource[static_cast<size_t>(indexPath.row)]);
}

std::shared_ptr<platform::UIView> ClassNoticeDetailController::tableViewViewForHeaderInSection(UITableView&, int64_t)
{
    auto header = std::make_shared<platform::UIView>();
    header->setBackgroundColor(kGroupedTableBackgroundColor);
    return header;
}

void ClassNoticeDetailController::tableViewWillDisplayCell(UITableView&, platform::UITableViewCell& cell, const NSIndexPath&)
{
    cell.setBackgroundColor(platform::UIColor::clearColor());
}

void ClassNoticeDetailController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // Deselected first, so the row does not stay highlighted while the reply is being written.
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return;
    replyTo(m_dataSource[static_cast<size_t>(indexPath.row)]);
}

void ClassNoticeDetailController::ownReplyDeleted(int64_t momentReplyId)
{
    auto& rows = m_dataSource;
    // Removes each row with this id; when there is none, the list stays as it is.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [momentReplyId](const auto& row) { return row->momentReplyId == momentReplyId; }), rows.end());
    m_tableView->reloadData();
}

void ClassNoticeDetailController::sendMsg(const std::string& text)
{
    resignBar();
    // The limit counts UTF-16 units, and a text that is too long never reaches the list or the
    // server.
    if (platform::utf16Length(text) > kMaxReplyLength) {
        HudHelper::showMessage(kReplyTooLong, view());
        return;
    }
    // The reply is shown at once. This object is both the row on screen and the mark by which the
    // answer finds that row again.
    auto provisional = std::make_shared<ClassMomentReply>();
    provisional->replyId = replyId();
    provisional->content = text;
    provisional->type = kMomentReplyComment;
    // The newest reply goes on top, which moves the rows of earlier replies down by one.
    m_dataSource.insert(m_dataSource.begin(), provisional);
    m_tableView->reloadData();

    auto weak = weakSelf();
    CloudManager::sharedInstance().asyncReplyClassMomentWithMomentId(momentId(), *provisional,
        [weak, provisional](std::shared_ptr<ClassMomentReply> stored) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // Each reply takes the place of its own provisional row, wherever
            // later replies have put it.
            auto& rows = screen->m_dataSource;
            // Compares pointers, not contents, so two replies with the same text are kept apart.
            // After sending A and then B the rows are B, A; the answer for A replaces the second
            // row even if it comes first.
            auto found = std::find(rows.begin(), rows.end(), provisional);
            if (stored) {
                // If the provisional row has left the list in the meantime, the stored reply is
                // put on top instead of being lost.
                if (found != rows.end())
                    *found = stored;
                else
                    rows.insert(rows.begin(), stored);
                // The text is cleared only after the server has stored the reply, not when sending
                // it has failed.
                if (screen->toolView())
                    screen->toolView()->clearText();
            } else {
                // A failed reply must not stay in the list as if it had been sent.
                if (found != rows.end())
                    rows.erase(found);
                HudHelper::showMessage(kReplyFailed, screen->view());
            }
            screen->m_tableView->reloadData();
        });
}

void ClassNoticeDetailController::scrollViewWillBeginDragging(platform::UIScrollView&)
{
    endReplyOnDrag();
}

// --- Menu and sharing ------------------------------------------------------------

void ClassNoticeDetailController::moreClick()
{
    if (!m_model)
        return;
    auto account = currentAccount();
    // Without an account or profile the type is 0, which leads to plain sharing below.
    const int64_t userType = account && account->userProfile ? account->userProfile->userType : 0;
    // The full menu needs user type 2 or 3, and a school notice, whose classId is 0, also needs a
    // school master. So a user of type 2 who is no master gets the menu for a notice of class 7,
    // but only sharing for a school notice.
    if (!isFromSchoolArchives() && (userType == 2 || userType == 3) && (m_isSchoolMaster || m_model->classId != 0))
        masterRightBarAction();
    else
        showShareNotice();
}

void ClassNoticeDetailController::masterRightBarAction()
{
    auto weak = weakSelf();
    // The index follows the order of the titles given here, so the branches below must be changed
    // together with them. Any other index does nothing.
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::nullopt, { "编辑", "删除", "分享" }, std::string("取消"),
        [weak](platform::UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (index == 0)
                screen->openEditor();
            else if (index == 1)
                screen->openDeleteScreen();
            else if (index == 2)
                screen->showShareNotice();
        });
    sheet->showInView(view());
}

void ClassNoticeDetailController::openEditor()
{
    if (!m_model || !navigationController())
        return;
    // The editor is looked up by its registered name and gets the notice as key values, not as the
    // shared record; if the registry returns nothing, no screen opens.
    auto editor = ScreenRegistry::shared().instantiate("ClassNoticeDetailEditViewController", { { "classMomentProfile", keyValues(*m_model) } });
    if (editor)
        navigationController()->pushViewController(editor, true);
}

void ClassNoticeDetailController::openDeleteScreen()
{
    if (!m_model)
        return;
    // A classId of 0 means a school notice. The kind chosen here also decides which list the
    // delete screen returns to afterwards.
    ClassNoticeDeleteViewController::pushVCWithClassMomentProfile(m_model, m_model->classId == 0 ? kDeleteSchoolNotice : kDeleteClassNotice,
        weakSelf().lock());
}

void ClassNoticeDetailController::showShareNotice()
{
    if (!m_model)
        return;
    const auto& notice = *m_model;
    Share share;
    share.momentId = notice.classMomentId;
    share.title = notice.title;
    share.content = notice.content;
    // The cover is preferred, then the first picture; when the notice has neither, the share goes
    // out without a picture.
    if (!notice.cover.empty())
        share.picture = notice.cover;
    else if (!notice.momentPictures.empty() && notice.momentPictures.front())
        share.picture = notice.momentPictures.front()->picture;
    share.kind = kShareKindNotice;
    share.trackEvent = "classgroup_classnotice_share";
    shareMoment(std::move(share));
}

// --- Photos ----------------------------------------------------------------------

void ClassNoticeDetailController::lookBigNoticePicture(int64_t index)
{
    if (!m_model)
        return;
    // The browser reads this list through the delegate methods below, so it has to be filled
    // before the browser is pushed and kept while the browser is open.
    m_mwPhotoArray.clear();
    uint64_t start = 0;
    // The cover reports a tag of its own instead of a position and is shown alone, so the start
    // stays 0.
    if (index == ClassNoticeDetailHeaderView::kCoverTag) {
        if (auto address = MyHelper::createImageUrl(m_model->cover, 0))
            m_mwPhotoArray.push_back(ZoviPhoto::photoWithURL(*address));
    } else {
        for (const auto& picture : m_model->momentPictures)
            if (auto address = MyHelper::createImageUrl(picture ? picture->picture : std::string(), 0))
                m_mwPhotoArray.push_back(ZoviPhoto::photoWithURL(*address));
        if (index >= 0 && static_cast<uint64_t>(index) < m_mwPhotoArray.size())
            start = static_cast<uint64_t>(index);
    }
    // With no usable address there is nothing to show, and no empty browser is opened.
    if (m_mwPhotoArray.empty() || !navigationController())
        return;
    // This screen is the browser's delegate and supplies the number of photos and each photo on
    // request.
    auto browser = ZoviPhotoBrowser::create(std::static_pointer_cast<ZoviPhotoBrowserDelegate>(weakSelf().lock()));
    browser->setZoomPhotosToFill(false);
    browser->setEnableSwipeToDismiss(true);
    browser->setCurrentPhotoIndex(start);
    navigationController()->pushViewController(browser, true);
}

std::uint64_t ClassNoticeDetailController::numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&)
{
    return m_mwPhotoArray.size();
}

ZoviPhotoPtr ClassNoticeDetailController::photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index)
{
    // An index past the end gives null instead of reading outside the list.
    return index < m_mwPhotoArray.size() ? m_mwPhotoArray[index] : nullptr;
}

}
