/*
 * Shows a list of likes, visitors or comments for a child's records, loaded page by page. The
 * message type is set through setValue before the view loads; it picks the title, the reuse
 * identifier, the cell layout, the row height and what a tap on a row opens. loadData appends each
 * reply to m_dataSource, and the table callbacks read their rows from there by index. A tap on a
 * row's picture travels from the cell through ImgHandle to the controller, which pushes a photo
 * browser.
 */
#include "app/features/growth_record/record_message_list_view_controller.h"

#include "app/common/app_image.h"
#include "app/common/media/zovi_photo.h"
#include "app/common/show/show_detail_opening.h"

#include "kit/image_web_cache.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "restapi/gen/models_children.h"
#include "restapi/gen/shows_resources.h"

#include "platform/ui/color.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"

#include <algorithm>

namespace sprout {

namespace {

// These values double as the type sent with the list request and, less one, as the index into the
// titles and identifiers in viewDidLoad, so they must stay consecutive from 1.
constexpr int64_t kLikes = 1;
constexpr int64_t kVisitors = 2;
constexpr int64_t kComments = 3;

double messageListWidth() { return platform::UIScreen::mainScreen().bounds().size.width; }

// Both the cell's layout and the row height use this measure, which keeps them in step. The 13 has
// to match the comment label's font size.
double commentHeight(const std::string& message)
{
    return MyHelper::textFrameWithString(message, static_cast<float>(messageListWidth() - 142), 13).height;
}

}

ChildRecordMessageListCell::ChildRecordMessageListCell(platform::UITableViewCellStyle style, std::string reuseIdentifier, int64_t msgType)
    : UITableViewCell(style, std::move(reuseIdentifier))
    , m_msgType(msgType)
{
    configUIWithMsgType(msgType);
}

// The tap handler needs a weak pointer to the cell, which exists only once a shared_ptr owns it,
// so it is attached here and not in the constructor. The cell holds the picture view and its
// recognizer; a strong capture would keep the cell alive for ever.
std::shared_ptr<ChildRecordMessageListCell> ChildRecordMessageListCell::make(const std::string& reuseIdentifier, int64_t msgType)
{
    auto cell = std::make_shared<ChildRecordMessageListCell>(platform::UITableViewCellStyle::Default, reuseIdentifier, msgType);
    std::weak_ptr<ChildRecordMessageListCell> weak = cell;
    cell->contentImgV->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
        if (auto strong = weak.lock())
            strong->contentImgVAction();
    }));
    return cell;
}

void ChildRecordMessageListCell::configUIWithMsgType(int64_t msgType)
{
    const double width = messageListWidth();
    auto content = contentView();
    auto add = [&content](auto view) {
        content->addSubview(view);
        return view;
    };
    headerImgV = add(std::make_shared<platform::UIImageView>(CGRect { 14, 10, 45, 45 }));
    headerImgV->layer().cornerRadius = 3;
    headerImgV->setClipsToBounds(true);
    const double nameLeft = 14 + 45 + 8;
    // On a screen 375 wide the name starts at 67 and is 229 wide, so it ends at 296, 5 before the
    // picture at 301.
    const double nameWidth = width - 79 - nameLeft;
    nameL = add(std::make_shared<platform::UILabel>(CGRect { nameLeft, 10, nameWidth, 20 }));
    nameL->setFont(UIFont::boldSystemFontOfSize(15));
    nameL->setTextColor(UIColor::rgb(81, 89, 118));
    timeL = add(std::make_shared<platform::UILabel>(CGRect { nameLeft, 35, nameWidth, 15 }));
    timeL->setFont(UIFont::systemFontOfSize(12));
    timeL->setTextColor(UIColor::rgb(133, 133, 133));
    contentImgV = add(std::make_shared<platform::UIImageView>(CGRect { width - 14 - 60, 10, 60, 60 }));
    // Image views ignore touches by default, so the tap recognizer from make would not fire
    // without this.
    contentImgV->setUserInteractionEnabled(true);
    contentImgV->setAccessibilityIdentifier("message_picture");
    if (msgType == kLikes) {
        supportImgV = add(std::make_shared<platform::UIImageView>(CGRect { nameLeft, 34, 20, 20 }));
        supportImgV->setImage(appImageNamed("pic_zan.png"));
    } else if (msgType == kComments) {
        // The height starts at 0 because it depends on the text; configCellWithModel sets it for
        // each row.
        commentL = add(std::make_shared<platform::UILabel>(CGRect { nameLeft, 30, nameWidth, 0 }));
        commentL->setFont(UIFont::systemFontOfSize(13));
        commentL->setNumberOfLines(0);
    }
}

void ChildRecordMessageListCell::configCellWithModel(const GenChildShowVisitMessage& model, int64_t msgType)
{
    // A reused cell may still show the previous row's picture, so it is hidden first and shown
    // again only if this record has one.
    contentImgV->setHidden(true);
    UIImageViewExpandWebCache::setImageWithURL(headerImgV, MyHelper::createImageUrl(model.userPicture, 4), appImageNamed("parent_default_header"));
    nameL->setText(model.userName);
    timeL->setText(DateHelper::formaterDate(static_cast<double>(model.updateTime), 4));
    if (!model.childRecordPicture.empty()) {
        contentImgV->setHidden(false);
        UIImageViewExpandWebCache::setImageWithURL(contentImgV, MyHelper::createImageUrl(model.childRecordPicture, 4), appImageNamed("parent_default_header"));
        // This address is kept for the tap, separately from the one loaded into the cell. If no
        // URL can be made it is empty, and contentImgVAction then does nothing.
        m_tempImgStr = MyHelper::createImageUrl(model.childRecordPicture, 0).value_or("");
    }
    // With a text 32 high the label is 36 high and ends at 66, and the time runs from 71 to 86.
    // heightWithModel gives that row 92, so changes to these offsets must be carried over there.
    if (msgType == kComments && commentL) {
        commentL->setText(model.message);
        const auto frame = commentL->frame();
        commentL->setFrame({ frame.origin.x, 30, frame.size.width, commentHeight(model.message) + 4 });
        timeL->setFrame({ frame.origin.x, 30 + commentHeight(model.message) + 4 + 5, frame.size.width, 15 });
    }
}

// A like's time keeps 5 above the row's bottom, whichever of its two
// heights (with a record picture or without) the row has.
void ChildRecordMessageListCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    if (m_msgType != kLikes)
        return;
    // The 15-high time starts at 60 in a content view 80 high and at 40 in one 60 high.
    const auto frame = timeL->frame();
    timeL->setFrame({ frame.origin.x, contentView()->frame().size.height - 5 - frame.size.height, frame.size.width, frame.size.height });
}

double ChildRecordMessageListCell::heightWithModel(const GenChildShowVisitMessage& model, int64_t msgType)
{
    // The minimum of 80 leaves room for the 60-high picture with 10 above and below, even when the
    // comment is one short line.
    if (msgType == kComments)
        return std::max(80.0, commentHeight(model.message) + 60);
    return model.childRecordPicture.empty() ? 60 : 80;
}

void ChildRecordMessageListCell::contentImgVAction()
{
    if (!m_tempImgStr.empty() && ImgHandle)
        ImgHandle(m_tempImgStr);
}

// --- List -------------------------------------------------------------------

void ChildRecordMessageListViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    BaseTableViewController::setValue(key, value);
    // Only integers are taken: a text "2" for msgType leaves the field as it was.
    if (!value.is_number_integer())
        return;
    if (key == "msgType")
        msgType = value.get<int64_t>();
    else if (key == "childId")
        childId = value.get<int64_t>();
    else if (key == "recordId")
        recordId = value.get<int64_t>();
}

void ChildRecordMessageListViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    static const char* const titles[] = { "收到的赞", "最近访客", "收到的评论" };
    static const char* const identifiers[] = { "ChildRecordSupportCell", "ChildRecordVisitorCell", "ChildRecordCommentCell" };
    // Clamping keeps the array index valid: 0 gives the likes title, 7 the comments title.
    const int64_t type = std::clamp<int64_t>(msgType, kLikes, kComments);
    setTitle(std::string(titles[type - 1]));
    m_identifier = identifiers[type - 1];
    auto table = tableView();
    // The whole table uses one type, so a reused cell already has the subviews its next row needs.
    table->registerClass([type](const std::string& identifier) { return ChildRecordMessageListCell::make(identifier, type); }, m_identifier);
    m_dataSource.clear();
    loadData();
    table->setTableFooterView(std::make_shared<platform::UIView>());
    std::weak_ptr<ChildRecordMessageListViewController> weak = std::static_pointer_cast<ChildRecordMessageListViewController>(shared_from_this());
    table->setRefreshFooter(platform::RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock())
            screen->loadData();
    }));
}

void ChildRecordMessageListViewController::loadData()
{
    // The last row's sid is the paging cursor, and 0 asks for the first page. If the list ends
    // with sid 80, the next request sends 80, so sorting or trimming m_dataSource would change
    // which page comes next.
    const int64_t cursor = m_dataSource.empty() ? 0 : m_dataSource.back()->sid;
    std::weak_ptr<ChildRecordMessageListViewController> weak = std::static_pointer_cast<ChildRecordMessageListViewController>(shared_from_this());
    LuMoShowResource::getNewVisitMsgList_rdWithChildId(childId, recordId, static_cast<int32_t>(msgType), cursor, view(),
        [weak](bool success, std::optional<std::vector<std::shared_ptr<GenChildShowVisitMessage>>> list) {
            auto screen = weak.lock();
            if (!screen)
                return;
            auto footer = screen->tableView()->refreshFooter();
            // Ending the refresh before looking at the result lets the footer stop after a failure
            // too. The rows are then unchanged, so another pull repeats the same cursor.
            if (footer)
                footer->endRefreshing();
            if (!success)
                return;
            // A successful reply without rows marks the end of the list; the rows already loaded
            // stay.
            if (!list || list->empty()) {
                if (footer)
                    footer->endRefreshingWithNoMoreData();
                return;
            }
            // Every row is appended as it came, repeats included.
            screen->m_dataSource.insert(screen->m_dataSource.end(), list->begin(), list->end());
            screen->tableView()->reloadData();
        });
}

std::shared_ptr<platform::UITableViewCell> ChildRecordMessageListViewController::tableViewCellForRowAtIndexPath(platform::UITableView& table,
    const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<ChildRecordMessageListCell>(table.dequeueReusableCellWithIdentifier(m_identifier, indexPath));
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return cell;
    cell->configCellWithModel(*m_dataSource[static_cast<size_t>(indexPath.row)], msgType);
    std::weak_ptr<ChildRecordMessageListViewController> weak = std::static_pointer_cast<ChildRecordMessageListViewController>(shared_from_this());
    // The handler is replaced each time a cell is configured. It holds the screen weakly because
    // the screen's table keeps the cells.
    cell->ImgHandle = [weak](const std::string& address) {
        if (auto screen = weak.lock())
            screen->showPicture(address);
    };
    return cell;
}

double ChildRecordMessageListViewController::tableViewHeightForRowAtIndexPath(platform::UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return 0;
    return ChildRecordMessageListCell::heightWithModel(*m_dataSource[static_cast<size_t>(indexPath.row)], msgType);
}

void ChildRecordMessageListViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& table, const NSIndexPath& indexPath)
{
    // Deselecting comes before the range check so that the highlight clears whatever the tap leads
    // to.
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return;
    const auto& message = *m_dataSource[static_cast<size_t>(indexPath.row)];
    // Likes and comments open the record they belong to; a visitor row opens the visitor's profile
    // instead.
    if (msgType != kVisitors) {
        pushShowDetailWithRecordId(message.childRecordId, shared_from_this());
        return;
    }
    auto screen = ScreenRegistry::shared().instantiate("ProfileCardHomeViewController", { { "userId", message.userId } });
    if (!screen)
        return;
    // This must be set before the push, which is when the navigation controller reads it.
    screen->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(screen, true);
}

void ChildRecordMessageListViewController::showPicture(const std::string& address)
{
    // The photo is stored before the browser is created, because the browser gets its pictures by
    // asking this screen as its delegate. Each tap replaces the previous photo, so index 0 is the
    // one to show.
    m_tempPhoto = ZoviPhoto::photoWithURL(address);
    auto browser = ZoviPhotoBrowser::create(std::dynamic_pointer_cast<ZoviPhotoBrowserDelegate>(shared_from_this()));
    browser->setDisplayActionButton(true);
    browser->setZoomPhotosToFill(false);
    browser->setEnableGrid(false);
    browser->setDisplaySaveRecordButton(true);
    browser->setCurrentPhotoIndex(0);
    if (auto navigation = navigationController())
        navigation->pushViewController(browser, true);
}

}
