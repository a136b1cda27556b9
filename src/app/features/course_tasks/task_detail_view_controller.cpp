/*
 * Shows one task with its header, pictures and replies, and lets the user write a reply, delete
 * their own or view pictures full screen. The loaded profile feeds the header, and its non-null
 * replies become the rows of m_dataSource, which row count, heights, cells and the section title
 * all read. Cells know nothing of the network: they report taps through handlers that the screen
 * sets, and the screen opens the browser or starts the deletion. Adding and deleting change
 * m_dataSource first and then reload the table. Closures kept by views or requests hold the screen
 * weakly, so a late answer finds it gone and does nothing.
 */
#include "app/features/course_tasks/task_detail_view_controller.h"
#include "app/features/course_tasks/course_tasks_support.h"

#include "app/features/course_tasks/task_comment_view_controller.h"

#include "app/common/app_image.h"
#include "app/common/class_moment/class_notice_detail_header_frame.h"
#include "app/common/class_moment/class_notice_detail_header_view.h"
#include "app/common/media/zovi_photo.h"
#include "app/common/navigation_controllers.h"
#include "app/common/web/my_web_view_controller.h"
#include "app/common/web/web_link.h"

#include "kit/alert_builders.h"
#include "kit/colors.h"
#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"
#include "kit/label_expand.h"

#include "service/cloud_manager.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/class_moment_records.h"

#include "platform/foundation/log.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace sprout {

namespace {

// The userType value whose sender name is drawn in orange instead of the dark text colour.
constexpr int64_t kTeacherUserType = 2;
constexpr int64_t kFirstSlotTag = 1000;


// Width and font size must match m_contentL: 15 points of margin on each side and font size 13. On
// a screen 375 wide the text is measured at 345. If the label changes without this, rows cut text
// off or leave gaps.
double replyTextHeight(const std::string& content)
{
    return MyHelper::textFrameWithString(content, static_cast<float>(courseScreenWidth() - 30), 13).height;
}

// Gives the three picture fields a fixed order so that they can be looped over. The pointers refer
// to strings inside the reply and are valid only as long as the reply lives; an empty string means
// that the place has no picture.
std::array<const std::string*, 3> replyPictures(const ClassMomentReply& reply)
{
    return { &reply.firstPicture, &reply.secondPicture, &reply.thirdPicture };
}

}

// MARK: - Reply row

double BabyScheduleTaskCell::heightWithModel(const ClassMomentReply& reply)
{
    // Must agree with layoutSubviews, which places the views by the same sums. The first 60 covers
    // avatar, name and time. With text 32 high, one picture and the user's own reply, the row is
    // 60 + 33 + 70 + 40 + 10 = 213.
    double height = 60;
    if (!reply.content.empty())
        height += replyTextHeight(reply.content) + 1;
    const auto pictures = replyPictures(reply);
    // One picture or three cost the same 70, since the slots stand in a single row: 5 above, 60
    // for the picture and 5 below.
    if (std::any_of(pictures.begin(), pictures.end(), [](const std::string* picture) { return !picture->empty(); }))
        height += 70;
    // Only the user's own replies get the band for the delete button, by the same test that shows
    // the button in configCellWithModel.
    if (MyHelper::isCurrentUser(reply.senderId))
        height += 40;
    return height + 10;
}

// Builds the views once per cell; configCellWithModel fills them again for each reply. It calls
// shared_from_this(), so the cell must already be owned by a shared_ptr, and it can't run from a
// constructor.
void BabyScheduleTaskCell::initialize()
{
    setSelectionStyle(platform::UITableViewCellSelectionStyle::Default);
    m_headerImgV = std::make_shared<platform::UIImageView>();
    m_headerImgV->layer().cornerRadius = 4;
    m_headerImgV->setClipsToBounds(true);
    m_headerImgV->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    m_nameL = std::make_shared<platform::UILabel>();
    m_nameL->setFont(UIFont::systemFontOfSize(15));
    m_timeL = std::make_shared<platform::UILabel>();
    m_timeL->setFont(UIFont::systemFontOfSize(12));
    m_timeL->setTextColor(UIColor::rgb(135, 135, 135));
    m_contentL = std::make_shared<platform::UILabel>();
    m_contentL->setNumberOfLines(0);
    m_contentL->setFont(UIFont::systemFontOfSize(13));
    m_contentL->setTextColor(UIColor::rgb(53, 53, 53));
    for (const auto& view : { std::static_pointer_cast<UIView>(m_headerImgV), std::static_pointer_cast<UIView>(m_nameL),
             std::static_pointer_cast<UIView>(m_timeL), std::static_pointer_cast<UIView>(m_contentL) })
        contentView()->addSubview(view);
    // The cell owns the slots and the button, and these own their closures. A strong pointer in a
    // closure would close that circle and keep the cell alive for good.
    std::weak_ptr<BabyScheduleTaskCell> weak = std::static_pointer_cast<BabyScheduleTaskCell>(shared_from_this());
    for (size_t i = 0; i < m_commentImgs.size(); ++i) {
        auto slot = std::make_shared<platform::UIImageView>();
        slot->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
        slot->setClipsToBounds(true);
        slot->setUserInteractionEnabled(true);
        slot->setTag(kFirstSlotTag + static_cast<int64_t>(i));
        slot->setAccessibilityIdentifier("reply_picture_" + std::to_string(i));
        // The tap reports this captured number, counted from 0, and not the tag, which starts at
        // 1000.
        const auto number = static_cast<int64_t>(i);
        slot->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak, number](platform::UITapGestureRecognizer&) {
            auto cell = weak.lock();
            if (cell && cell->commentImghandler)
                cell->commentImghandler(number, cell->m_photoArray);
        }));
        contentView()->addSubview(slot);
        m_commentImgs[i] = slot;
    }
    m_deleteBtn = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    m_deleteBtn->setTitle(std::string("删除"), platform::UIControlStateNormal);
    m_deleteBtn->setTitleFont(UIFont::systemFontOfSize(13));
    m_deleteBtn->setTitleColor(UIColor::blackColor().colorWithAlphaComponent(0.5), platform::UIControlStateNormal);
    m_deleteBtn->setImage(appImageNamed("icon_delete"), platform::UIControlStateNormal);
    // The reply is read from m_tempModel at the moment of the tap, so a reused cell passes on the
    // reply it shows now and not the one it was built for.
    m_deleteBtn->addTarget([weak](platform::UIControl&) {
        auto cell = weak.lock();
        if (cell && cell->deleteCommentHandler && cell->m_tempModel)
            cell->deleteCommentHandler(cell->m_tempModel);
    }, platform::UIControlEventTouchUpInside);
    contentView()->addSubview(m_deleteBtn);
}

void BabyScheduleTaskCell::configCellWithModel(const std::shared_ptr<ClassMomentReply>& reply)
{
    // Cells are reused, so everything that depends on the previous reply is reset before the new
    // one is read: photos, slots and delete button. With a null reply the slots and the button
    // simply stay hidden.
    m_tempModel = reply;
    m_photoArray.clear();
    for (const auto& slot : m_commentImgs)
        slot->setHidden(true);
    m_deleteBtn->setHidden(true);
    if (!reply)
        return;
    UIImageViewExpandWebCache::setImageWithURL(m_headerImgV, MyHelper::createImageUrl(reply->senderPicture, 4),
        appImageNamed("parent_default_header"));
    m_nameL->setText(reply->senderName);
    m_nameL->setTextColor(reply->userType == kTeacherUserType ? kOrangeColor : kDarkTextColor);
    m_timeL->setText(DateHelper::formaterDate(static_cast<double>(reply->updateTime), 4));
    m_contentL->setText(reply->content);
    const auto pictures = replyPictures(*reply);
    // Slot i belongs to picture field i, so m_commentImgs needs at least as many slots as
    // replyPictures returns.
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i]->empty())
            continue;
        m_commentImgs[i]->setHidden(false);
        UIImageViewExpandWebCache::setImageWithURL(m_commentImgs[i], MyHelper::createImageUrl(*pictures[i], 5),
            appImageNamed("parent_default_header"));
        // The browser's photo is built from a different address than the slot's image. A picture
        // that yields no address here adds no photo.
        if (auto address = MyHelper::createImageUrl(*pictures[i], 0))
            m_photoArray.push_back(ZoviPhoto::photoWithURL(*address));
    }
    m_deleteBtn->setHidden(!MyHelper::isCurrentUser(reply->senderId));
    // The text height and the button's place depend on the reply just stored, so the frames are
    // worked out again at once instead of keeping those of the previous reply.
    layoutSubviews();
}

void BabyScheduleTaskCell::layoutSubviews()
{
    LMTableViewCell::layoutSubviews();
    // Covers a layout pass that comes before initialize() has created the views.
    if (!m_headerImgV)
        return;
    const double width = courseScreenWidth();
    m_headerImgV->setFrame(CGRect(15, 10, 40, 40));
    m_nameL->setFrame(CGRect(65, 14, 150, 20));
    m_timeL->setFrame(CGRect(65, 39, 150, 15));
    // Empty text still gets a height of 1, so the slots below have a defined top: 60 + 1 + 5 = 66.
    const double textHeight = m_tempModel && !m_tempModel->content.empty() ? replyTextHeight(m_tempModel->content) + 1 : 1;
    m_contentL->setFrame(CGRect(15, 60, width - 30, textHeight));
    double left = 15;
    for (const auto& slot : m_commentImgs) {
        // Slots stand at 15, 85, 155 and so on, hidden or not, so an empty picture field leaves
        // its place blank and the others don't move up.
        slot->setFrame(CGRect(left, m_contentL->frame().maxY() + 5, 60, 60));
        left += 70;
    }
    // Measured from the bottom of the row as heightWithModel gives it. In a row 213 high the
    // button runs from 173 to 203, under pictures that end at 158. Without a reply the current
    // height of the content view is used.
    const double height = m_tempModel ? heightWithModel(*m_tempModel) : contentView()->frame().height();
    m_deleteBtn->setFrame(CGRect(width - 20 - 100, height - 10 - 30, 100, 30));
}

// MARK: - Task screen

std::shared_ptr<BabyScheduleTaskViewController> BabyScheduleTaskViewController::self()
{
    return std::static_pointer_cast<BabyScheduleTaskViewController>(shared_from_this());
}

// The task id arrives by key and has to be set before viewDidLoad, which starts the request with
// it. A value that isn't an integer leaves m_momentId unchanged; the base class is given the pair
// in either case.
void BabyScheduleTaskViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "momentId" && value.is_number_integer())
        m_momentId = value.get<int64_t>();
    BaseTableViewController::setValue(key, value);
}

void BabyScheduleTaskViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    setPageName(kPageName);
    m_zoviPhotoArray.clear();
    m_dataSource.clear();
    // The identifier must be registered before rows are dequeued with it in
    // tableViewCellForRowAtIndexPath.
    tableView()->registerClass([](const std::string& identifier) {
        return LMTableViewCell::create<BabyScheduleTaskCell>(platform::UITableViewCellStyle::Default, identifier);
    }, BabyScheduleTaskCell::kReuseIdentifier);
    // An empty footer keeps a plain table from drawing separator lines for rows that don't exist
    // below the last reply.
    tableView()->setTableFooterView(std::make_shared<UIView>());
    loadData();
}

void BabyScheduleTaskViewController::loadData()
{
    auto hud = HudHelper::showMessag("", view());
    std::weak_ptr<BabyScheduleTaskViewController> weak = self();
    CloudManager::sharedInstance().asyncRequestClassMomentDetailWithMomentId(m_momentId,
        [weak, hud](OptionalRecordList<ClassMomentProfile> rows, CMErrorPtr) {
            // The closure holds the indicator itself and hides it before any other check, so it
            // goes away on failure too, and even when the screen no longer exists.
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            // No list, an empty list or a null first entry leaves the screen as it was. Only the
            // first entry is used.
            if (!screen || !rows || rows->empty() || !rows->front())
                return;
            screen->m_momentProfile = rows->front();
            screen->configTableViewHeader(screen->m_momentProfile);
            screen->m_dataSource.clear();
            // Null replies are dropped here, and the composer's handler refuses them as well. Row
            // height and selection dereference entries of m_dataSource without a check, so new
            // code that adds rows must keep nulls out.
            for (const auto& reply : screen->m_momentProfile->momentReplys)
                if (reply)
                    screen->m_dataSource.push_back(reply);
            screen->tableView()->reloadData();
        });
}

// Frame object first, then the view, because the view is created with the height that the frame
// object works out from the task. The task must not be null.
void BabyScheduleTaskViewController::configTableViewHeader(const std::shared_ptr<ClassMomentProfile>& task)
{
    // Set before the frame object receives the task, so whatever it derives from the task can
    // already see the flag.
    task->isBabySchedule = true;
    std::weak_ptr<BabyScheduleTaskViewController> weak = self();
    m_noticeDetailHeaderFrame = ClassNoticeDetailHeaderFrame::create();
    // Runs when the header's measurements change after it was built. The frame object exists
    // before the view, so a call that comes before there is a view does nothing.
    m_noticeDetailHeaderFrame->reloadNoticeHeaderFrameBlock = [weak] {
        auto screen = weak.lock();
        if (!screen || !screen->m_noticeDetailHeaderView)
            return;
        screen->m_noticeDetailHeaderView->setClassNoticeDetailHeaderFrame(screen->m_noticeDetailHeaderFrame);
        CGRect frame = screen->m_noticeDetailHeaderView->frame();
        frame.size.height = screen->m_noticeDetailHeaderFrame->noticeHeaderHeight();
        screen->m_noticeDetailHeaderView->setFrame(frame);
        // Changing the frame of a header already in place doesn't move the rows; handing it to the
        // table again makes the table take up the new height.
        screen->tableView()->setTableHeaderView(screen->m_noticeDetailHeaderView);
    };
    m_noticeDetailHeaderFrame->setClassMomentProfile(task);
    m_noticeDetailHeaderView = ClassNoticeDetailHeaderView::initWithFrame(
        CGRect(0, 0, courseScreenWidth(), m_noticeDetailHeaderFrame->noticeHeaderHeight()), static_cast<int32_t>(task->momentPictures.size()));
    m_noticeDetailHeaderView->setClassNoticeDetailHeaderFrame(m_noticeDetailHeaderFrame);
    // What gets opened is the address returned by webLinkAddress, not the raw link; a link it
    // turns down is only logged.
    m_noticeDetailHeaderView->openContentWebUrlBlock = [weak](const std::string& link) {
        auto screen = weak.lock();
        auto address = webLinkAddress(link);
        if (!screen || !address || !screen->navigationController()) {
            platform::NSLog("course tasks: not opening a link that is not a web address");
            return;
        }
        screen->navigationController()->pushViewController(MyWebViewController::initWithAddress(*address), true);
    };
    m_noticeDetailHeaderView->clickSenderNameBlock = [weak](int64_t senderId) {
        // Counted before any check, so the tap is recorded even when no card opens.
        MyHelper::addZadTrackCustomEvent("classgroup_classnotice_username", std::nullopt);
        auto screen = weak.lock();
        if (!screen || !screen->navigationController())
            return;
        // The card screen is created by its registered name and gets the sender's id by key, so
        // its class isn't needed here. The result can be null, and then nothing is pushed.
        auto card = ScreenRegistry::shared().instantiate("ProfileCardHomeViewController", { { "userId", senderId } });
        if (!card)
            return;
        card->setHidesBottomBarWhenPushed(true);
        screen->navigationController()->pushViewController(card, true);
    };
    m_noticeDetailHeaderView->lookBigNoticePictreBlock = [weak](int64_t index) {
        if (auto screen = weak.lock())
            screen->lookBigNoticePicture(index);
    };
    tableView()->setTableHeaderView(m_noticeDetailHeaderView);
}

int64_t BabyScheduleTaskViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

std::shared_ptr<platform::UITableViewCell> BabyScheduleTaskViewController::tableViewCellForRowAtIndexPath(UITableView& table,
    const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<BabyScheduleTaskCell>(
        table.dequeueReusableCellWithIdentifier(BabyScheduleTaskCell::kReuseIdentifier, indexPath));
    // A row outside the list returns the cell without filling it in.
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return cell;
    std::weak_ptr<BabyScheduleTaskViewController> weak = self();
    // Set on every pass, because a reused cell still carries the handlers of its last use. They
    // hold the screen weakly: it owns the table, which owns the cells.
    cell->commentImghandler = [weak](int64_t slot, const std::vector<ZoviPhotoPtr>& photos) {
        if (auto screen = weak.lock())
            screen->lookReplyPictures(slot, photos);
    };
    cell->deleteCommentHandler = [weak](const std::shared_ptr<ClassMomentReply>& reply) {
        if (auto screen = weak.lock())
            screen->deleteMomentReolyWithModel(reply);
    };
    cell->configCellWithModel(m_dataSource[static_cast<size_t>(indexPath.row)]);
    return cell;
}

double BabyScheduleTaskViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    // Heights come from the reply alone, through a static function, so no cell has to exist yet.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return 0;
    return BabyScheduleTaskCell::heightWithModel(*m_dataSource[static_cast<size_t>(indexPath.row)]);
}

// Builds a new view on each call. The reply count is therefore right again after any reloadData,
// with no label to keep up to date.
std::shared_ptr<UIView> BabyScheduleTaskViewController::tableViewViewForHeaderInSection(UITableView&, int64_t)
{
    const double width = courseScreenWidth();
    auto header = std::make_shared<UIView>(CGRect(0, 0, width, 40));
    header->setBackgroundColor(UIColor::whiteColor());
    auto count = std::make_shared<platform::UILabel>();
    count->setText(std::to_string(m_dataSource.size()) + "条回复");
    count->setFont(UIFont::systemFontOfSize(15));
    count->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.8));
    count->setFrame(CGRect(15, 10, 150, 20));
    header->addSubview(count);
    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    button->setFrame(CGRect(width - 15 - 100, 0, 100, 40));
    // The icon stands 5 left of the title, both against the right edge.
    button->setTitle(std::string("发表回复"), platform::UIControlStateNormal);
    button->setTitleFont(UIFont::systemFontOfSize(15));
    button->setTitleColor(UIColor::blackColor().colorWithAlphaComponent(0.8), platform::UIControlStateNormal);
    button->setImage(appImageNamed("comment_topicClumn_normal"), platform::UIControlStateNormal);
    std::weak_ptr<BabyScheduleTaskViewController> weak = self();
    button->addTarget([weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->pubCommentAction();
    }, platform::UIControlEventTouchUpInside);
    header->addSubview(button);
    auto line = UILabelExpand::labelOfCellLine();
    line->setFrame(CGRect(0, 39, width, 1));
    header->addSubview(line);
    return header;
}

void BabyScheduleTaskViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return;
    // Tapping one's own reply leads to the same confirmation as its delete button. Other replies
    // are only deselected.
    auto reply = m_dataSource[static_cast<size_t>(indexPath.row)];
    if (MyHelper::isCurrentUser(reply->senderId))
        deleteMomentReolyWithModel(reply);
}

void BabyScheduleTaskViewController::deleteMomentReolyWithModel(const std::shared_ptr<ClassMomentReply>& reply)
{
    if (!reply)
        return;
    std::weak_ptr<BabyScheduleTaskViewController> weak = self();
    // The sheet's closure keeps the reply itself and not its row number, since rows can shift
    // while the sheet is open or the request is under way.
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::string("删除"), {}, std::string("取消"),
        [weak, reply](platform::UIActionSheet&, long index) {
            // Only button index 0 goes on to the request; every other choice ends here.
            if (index != 0)
                return;
            CloudManager::sharedInstance().asyncDeleteClassMomentReplyWithReplyId(reply->momentReplyId, [weak, reply](bool deleted, CMErrorPtr) {
                auto screen = weak.lock();
                // The row goes only once the server has agreed.
                if (!screen || !deleted)
                    return;
                auto& rows = screen->m_dataSource;
                // Compares pointers, not contents, so exactly the object that was confirmed goes.
                // If it is no longer in the list, nothing is erased and the reload does no harm.
                rows.erase(std::remove(rows.begin(), rows.end(), reply), rows.end());
                screen->tableView()->reloadData();
            });
        });
    sheet->showInView(view());
}

void BabyScheduleTaskViewController::pubCommentAction()
{
    // Until the task has loaded there is nothing to reply to.
    if (!m_momentProfile)
        return;
    auto composer = std::make_shared<BabyScheduleCommentViewController>();
    // The id comes from the loaded profile, not from m_momentId, and is set before the composer is
    // presented.
    composer->setClassMomentId(m_momentProfile->classMomentId);
    std::weak_ptr<BabyScheduleTaskViewController> weak = self();
    composer->replyHandler = [weak](const std::shared_ptr<ClassMomentReply>& reply) {
        auto screen = weak.lock();
        if (!screen || !reply)
            return;
        // The new reply goes in front and appears as row 0 without another request. It is added to
        // m_dataSource only; the list inside m_momentProfile stays as loaded.
        screen->m_dataSource.insert(screen->m_dataSource.begin(), reply);
        screen->tableView()->reloadData();
    };
    presentViewController(RootNavigationViewController::make(composer), true);
}

void BabyScheduleTaskViewController::lookReplyPictures(int64_t slot, const std::vector<ZoviPhotoPtr>& photos)
{
    // Both picture paths fill this one array before calling openPhotoBrowser, and each replaces
    // what the other left there.
    m_zoviPhotoArray = photos;
    // A negative number turned into an unsigned one would become huge, so it is raised to 0 first.
    openPhotoBrowser(static_cast<uint64_t>(std::max<int64_t>(slot, 0)));
}

void BabyScheduleTaskViewController::lookBigNoticePicture(int64_t index)
{
    if (!m_momentProfile)
        return;
    m_zoviPhotoArray.clear();
    uint64_t start = 0;
    // The cover has its own tag and is shown alone. Any other index means the task's pictures,
    // which are all loaded so that the user can page through them.
    if (index == ClassNoticeDetailHeaderView::kCoverTag) {
        if (auto address = MyHelper::createImageUrl(m_momentProfile->cover, 0))
            m_zoviPhotoArray.push_back(ZoviPhoto::photoWithURL(*address));
    } else {
        for (const auto& picture : m_momentProfile->momentPictures)
            if (auto address = MyHelper::createImageUrl(picture ? picture->picture : std::string(), 0))
                m_zoviPhotoArray.push_back(ZoviPhoto::photoWithURL(*address));
        // An index outside the list opens the first photo: with three photos, 2 opens the third,
        // while 7 or -1 opens the first.
        if (index >= 0 && static_cast<uint64_t>(index) < m_zoviPhotoArray.size())
            start = static_cast<uint64_t>(index);
    }
    openPhotoBrowser(start);
}

void BabyScheduleTaskViewController::openPhotoBrowser(uint64_t index)
{
    // With no photos or no navigation stack nothing opens, so the callers needn't check for an
    // empty list themselves.
    if (m_zoviPhotoArray.empty() || !navigationController())
        return;
    // The screen itself is the browser's delegate, so m_zoviPhotoArray has to be filled by now.
    auto browser = ZoviPhotoBrowser::create(std::static_pointer_cast<ZoviPhotoBrowserDelegate>(self()));
    browser->setDisplayActionButton(true);
    browser->setZoomPhotosToFill(false);
    browser->setEnableGrid(false);
    browser->setDisplaySaveRecordButton(true);
    browser->setCurrentPhotoIndex(index);
    navigationController()->pushViewController(browser, true);
}

}
