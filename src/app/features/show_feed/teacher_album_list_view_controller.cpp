/*
 * Shows a teacher's album: a cover and avatar header above shows grouped in sections, with paging,
 * deletion, cover change, slideshow and links. viewDidLoad settles whose album it is, builds the
 * table, then asks for header and list separately, so either may arrive first. Pages pass through
 * operateDataWithDataArray, which files one shared row object in a flat list, an id map and a
 * section map; removeChildRecord must undo all of these together. The time in m_recordTime is the
 * paging cursor, and replies are checked against it. Callbacks hold the page weakly, so a late
 * reply finds nothing once it is gone.
 */
#include "app/features/show_feed/teacher_album_list_view_controller.h"

#include "app/common/show/show_detail_opening.h"
#include "app/features/show_feed/show_feed_support.h"

#include "app/common/app_image.h"
#include "app/common/crop/crop_image_view_controller.h"
#include "app/common/media/drix_photo.h"
#include "app/common/media/drix_photo_browser.h"
#include "app/common/media/zovi_photo.h"
#include "app/common/records/child_record_opener.h"
#include "app/common/web/my_web_view_controller.h"
#include "app/common/web/web_link.h"

#include "service/cloud_manager.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"
#include "kit/image_expand.h"
#include "kit/image_web_cache.h"

#include "restapi/resources.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/login_result_info.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/ui/alert.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/table_view.h"

#include <algorithm>

namespace sprout {

namespace {

// These are passed as the second argument of MyHelper::createImageUrl. The enlarged avatar uses
// the same rule as the header's avatar, so both build their address the same way from the same
// path.
constexpr int64_t kAvatarRule = 3;
constexpr int64_t kCoverRule = 1;
constexpr int64_t kFullSizeRule = 0;
constexpr const char* kAvatarPlaceholder = "parent_default_header";
constexpr const char* kCoverPlaceholder = "profile_bg.jpg";

// Must stay equal to the cover height in configUI, which applies 175/320 to the header's own
// width: a screen 320 wide gives 175, one 640 wide gives 350.
double headerHeight() { return show_feed::screenWidth() * 175 / 320; }

// sectionRows returns a reference, so an unknown section needs an empty list that outlives the
// call; a local one would dangle.
const std::vector<std::shared_ptr<ChildRecordModel>>& noRows()
{
    static const std::vector<std::shared_ptr<ChildRecordModel>> none;
    return none;
}

}

// MARK: - TeacherShowHeaderView

TeacherShowHeaderView::TeacherShowHeaderView(const CGRect& frame)
    : UIView(frame)
{
}

// configUI calls shared_from_this, which works only once a shared_ptr owns the object, so it
// cannot run from the constructor. Create headers here, or they stay without subviews.
std::shared_ptr<TeacherShowHeaderView> TeacherShowHeaderView::make(const CGRect& frame)
{
    auto header = std::make_shared<TeacherShowHeaderView>(frame);
    header->configUI();
    return header;
}

// Both tap actions end here. The handler is optional, and a tap made before it is set is dropped.
void TeacherShowHeaderView::report(int64_t code)
{
    if (teacherShowHeaderTapActionHandler)
        teacherShowHeaderTapActionHandler(code);
}

void TeacherShowHeaderView::configUI()
{
    const double width = bounds().width();
    const double coverHeight = width * 175 / 320;
    // The tap actions are attached to subviews the header owns, so a strong pointer in them could
    // keep the header alive through its own children.
    std::weak_ptr<TeacherShowHeaderView> weak = std::static_pointer_cast<TeacherShowHeaderView>(shared_from_this());

    m_bgImageView = UIView::make<UIImageView>(CGRect(0, 0, width, coverHeight));
    m_bgImageView->setImage(appImageNamed(kCoverPlaceholder));
    show_feed::addTapAction(m_bgImageView, [weak] {
        if (auto header = weak.lock())
            header->report(kCoverTapped);
    });
    addSubview(m_bgImageView);

    // With a width of 320 the cover is 175 high, so the avatar sits at x 240, y 127 and ends at y
    // 192: 15 points from the right edge and 17 points below the cover.
    m_headerImageView = UIView::make<UIImageView>(CGRect(width - 80, coverHeight - 48, 65, 65));
    m_headerImageView->layer().cornerRadius = 5;
    m_headerImageView->layer().masksToBounds = true;
    m_headerImageView->layer().borderWidth = 2;
    m_headerImageView->layer().borderColor = UIColor::whiteColor();
    m_headerImageView->setClipsToBounds(true);
    m_headerImageView->setImage(appImageNamed(kAvatarPlaceholder));
    show_feed::addTapAction(m_headerImageView, [weak] {
        if (auto header = weak.lock())
            header->report(kAvatarTapped);
    });
    addSubview(m_headerImageView);
    bringSubviewToFront(m_headerImageView);

    // The name is placed from the avatar's bottom edge. On a screen 320 wide that is 192, so the
    // label covers y 142 to 172, still on the cover, and x 25 to 230, which leaves 10 points
    // before the avatar.
    const double avatarBottom = m_headerImageView->frame().maxY();
    m_nameLabel = UIView::make<UILabel>(CGRect(25, avatarBottom - 50, show_feed::screenWidth() - 115, 30));
    m_nameLabel->setFont(UIFont::systemFontOfSize(17));
    m_nameLabel->setTextColor(UIColor::whiteColor());
    m_nameLabel->setTextAlignment(NSTextAlignment::Right);
    addSubview(m_nameLabel);
}

void TeacherShowHeaderView::refreshUIWithTeacherShowResp(const GenShowTeacherHouseResponse& response)
{
    m_nameLabel->setText(response.userName + " ");
    UIImageViewExpandWebCache::setImageWithURLStr(m_headerImageView, MyHelper::createImageUrl(response.userPicture, kAvatarRule).value_or(""),
        appImageNamed(kAvatarPlaceholder));
    UIImageViewExpandWebCache::setImageWithURLStr(m_bgImageView, MyHelper::createImageUrl(response.coverPicture, kCoverRule).value_or(""),
        appImageNamed(kCoverPlaceholder));
}

// Puts a picture already in memory on the cover without a download; a null image leaves the
// present cover in place.
void TeacherShowHeaderView::refreshHeaderBGViewWithImage(const UIImagePtr& image)
{
    if (image)
        m_bgImageView->setImage(image);
}

// MARK: - Opening

TeacherAlbumListViewController::TeacherAlbumListViewController()
    : BaseTableViewController(UITableViewStyle::Plain)
{
}

// Removal goes by the raw pointer because shared_from_this no longer works once destruction has
// begun.
TeacherAlbumListViewController::~TeacherAlbumListViewController()
{
    CloudManager::sharedInstance().removeDelegate(this);
}

// The id has to be set before the push, since initData reads it when the view loads. Without a
// source controller or a navigation controller nothing is opened.
void TeacherAlbumListViewController::pushWithUserId(int64_t userId, const std::shared_ptr<UIViewController>& from)
{
    auto navigation = from ? from->navigationController() : nullptr;
    if (!navigation)
        return;
    auto album = std::make_shared<TeacherAlbumListViewController>();
    album->setUserId(userId);
    navigation->pushViewController(album, true);
}

// Takes the id only from a JSON integer; a string such as "12" goes to the base class under the
// same key and leaves m_userId unchanged.
void TeacherAlbumListViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "userId" && value.is_number_integer())
        m_userId = value.get<int64_t>();
    else
        BaseTableViewController::setValue(key, value);
}

// MARK: - Start

void TeacherAlbumListViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName(kPageName);
    auto& manager = CloudManager::sharedInstance();
    // Removing first keeps the page registered once even if this runs again; a second entry would
    // handle each change twice.
    manager.removeDelegate(this);
    manager.addDelegate(self<CloudManagerDelegate>());
    // initData comes before the two loads because it settles m_userId, which both requests send,
    // and sets the cursor to 0 for the first page. configTableView comes before them so that the
    // header view exists when its reply arrives.
    initData();
    configTableView();
    std::weak_ptr<TeacherAlbumListViewController> weak = self<TeacherAlbumListViewController>();
    tableView()->setRefreshFooter(RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto album = weak.lock())
            album->footerRefresh();
    }));
    loadHeaderData();
    loadListData();
}

void TeacherAlbumListViewController::initData()
{
    // The owner's album is the one opened for id 0 or for the signed-in
    // user's own id (the profile card always passes an id).
    auto account = CloudManager::sharedInstance().currentAccount();
    // A missing account, missing login info or a signed-out user all give 0, which below means
    // that nobody is signed in.
    const int64_t me = account && account->loginInfo && account->loginInfo->isLogined ? account->loginInfo->userId : 0;
    if (m_userId == 0)
        m_userId = me;
    // With user 7 signed in, opening for 0 or 7 gives the owner's album and opening for 9 does
    // not. Signed out, an id of 0 stays 0, and the test for me != 0 keeps two zeros from counting
    // as a match.
    m_isMine = me != 0 && m_userId == me;
    m_recordTime = 0;
    m_modelArray.clear();
    m_modelDict.clear();
    m_sectionDataArray.clear();
    m_sectionDict.clear();
    m_onlyPhotoArray.clear();
}

void TeacherAlbumListViewController::configTableView()
{
    auto table = tableView();
    table->setBackgroundColor(show_feed::kGroupedBackground);
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table->registerClass([](const std::string& identifier) { return ChildRecordCell::make(identifier); }, kCellIdentifier);

    m_headerView = TeacherShowHeaderView::make(CGRect(0, 0, show_feed::screenWidth(), headerHeight()));
    std::weak_ptr<TeacherAlbumListViewController> weak = self<TeacherAlbumListViewController>();
    // The page owns the header and the header owns this handler, so a strong capture would form a
    // cycle and neither would be freed.
    m_headerView->teacherShowHeaderTapActionHandler = [weak](int64_t code) {
        if (auto album = weak.lock())
            album->headerTapped(code);
    };
    table->setTableHeaderView(m_headerView);

    // Shown when the list is pulled down past its top.
    auto backdrop = std::make_shared<UIView>(CGRect(0, -1000, show_feed::screenWidth(), 1000));
    // The backdrop runs from y -1000 to 0, ending where the table's content starts. The logo fills
    // its last 150 points, so it is the first thing a pull uncovers.
    backdrop->setBackgroundColor(UIColor::rgb(236, 236, 236));
    auto logo = std::make_shared<UIImageView>(CGRect(0, 850, show_feed::screenWidth(), 150));
    logo->setImage(appImageNamed("bg_table_header"));
    logo->setContentMode(UIViewContentMode::ScaleAspectFit);
    backdrop->addSubview(logo);
    table->addSubview(backdrop);
}

// MARK: - Loading

void TeacherAlbumListViewController::loadHeaderData()
{
    // On failure the placeholders stay and m_headerHouseResp stays null. Code that needs the
    // teacher's name, picture or id has to cope with that, since taps can come before the reply.
    std::weak_ptr<TeacherAlbumListViewController> weak = self<TeacherAlbumListViewController>();
    LuMoShowResource::fetchTeacherShowHouse_rdWithUserId(m_userId, nullptr, [weak](bool success, std::shared_ptr<GenShowTeacherHouseResponse> response) {
        auto album = weak.lock();
        if (!album || !success || !response)
            return;
        album->m_headerHouseResp = response;
        if (album->m_headerView)
            album->m_headerView->refreshUIWithTeacherShowResp(*response);
    });
}

void TeacherAlbumListViewController::loadListData()
{
    std::weak_ptr<TeacherAlbumListViewController> weak = self<TeacherAlbumListViewController>();
    // The cursor is copied so the reply can be matched to its request. If two requests go out with
    // 0 and the first reply moves the cursor to 5000, the second no longer matches and is dropped
    // instead of being filed again.
    const int64_t cursor = m_recordTime;
    LuMoShowResource::getTeacherShowList_rdWithUserId(m_userId, cursor, view(),
        [weak, cursor](bool success, std::optional<std::vector<std::shared_ptr<GenChildRecord>>> page) {
            auto album = weak.lock();
            if (!album)
                return;
            if (!success || !page) {
                // A failed page ends the footer's loading, so paging can be tried again.
                if (auto footer = album->tableView()->refreshFooter(); footer && footer->isRefreshing())
                    footer->endRefreshing();
                return;
            }
            // A page asked before a restart belongs to the list that was dropped.
            if (cursor != album->m_recordTime)
                return;
            album->operateDataWithDataArray(*page);
        });
}

void TeacherAlbumListViewController::footerRefresh()
{
    // The cursor already holds the time of the last show the server sent.
    loadListData();
}

// Files one page into the lists, moves the cursor and settles the footer. Rows are appended in the
// order the server sent them; nothing is sorted here.
void TeacherAlbumListViewController::operateDataWithDataArray(const std::vector<std::shared_ptr<GenChildRecord>>& page)
{
    auto table = tableView();
    auto footer = table->refreshFooter();
    std::vector<std::shared_ptr<GenChildRecord>> records;
    // Null entries are dropped before the emptiness test, so a page made up only of nulls also
    // counts as the end of the list.
    for (const auto& record : page)
        if (record)
            records.push_back(record);
    if (records.empty()) {
        // An empty page ends paging and leaves the cursor and the rows as they are;
        // pubSuccessRefreshUI lifts this state again.
        if (footer)
            footer->endRefreshingWithNoMoreData();
        return;
    }
    for (const auto& record : records) {
        // The cursor follows the last record the server sent, so a row
        // removed from the end does not move it back.
        m_recordTime = record->recordTime;
        const std::string key = std::to_string(record->sid);
        // The map catches a show the server repeats. The removed ids catch one deleted while a
        // page holding it was still on its way, which would otherwise reappear.
        if (m_modelDict.contains(key) || m_removedIds.contains(record->sid))
            continue;
        auto row = ChildRecordModel::getRecordModelWithChildRecord(*record);
        // The cursor has already moved past this record, so one that cannot be turned into a row
        // does not hold up paging.
        if (!row)
            continue;
        // The same row object goes into each list, not a copy. A change made through m_modelDict
        // is therefore seen by the sections, and removal can compare pointers.
        m_modelArray.push_back(row);
        m_modelDict[key] = row;
        if (!row->childRecordPictures.empty())
            m_onlyPhotoArray.push_back(row);
        // Indexing creates an empty list for a new section time, and that emptiness is the cue to
        // add the time to m_sectionDataArray. That array fixes the order of sections and must hold
        // each time once, or a section would be shown twice.
        auto& section = m_sectionDict[row->sectionTime];
        if (section.empty() && std::find(m_sectionDataArray.begin(), m_sectionDataArray.end(), row->sectionTime) == m_sectionDataArray.end())
            m_sectionDataArray.push_back(row->sectionTime);
        section.push_back(row);
    }
    if (footer)
        footer->endRefreshing();
    table->reloadData();
}

// Called both by the detail pager and by didRemoveChildRecord. An id that is not loaded returns
// early, so a second report of the same deletion changes nothing.
void TeacherAlbumListViewController::removeChildRecord(int64_t recordId)
{
    const std::string key = std::to_string(recordId);
    auto found = m_modelDict.find(key);
    if (found == m_modelDict.end())
        return;
    // This copies the shared pointer. Erasing the map entry invalidates found, while the row is
    // still needed to search the other lists and to read its section time.
    const auto row = found->second;
    // A deleted show leaves every list, so the next opening of the detail
    // pager and the slideshow no longer offer it; the cursor keeps its time.
    m_modelDict.erase(found);
    m_removedIds.insert(recordId);
    std::erase(m_modelArray, row);
    std::erase(m_onlyPhotoArray, row);
    auto section = m_sectionDict.find(row->sectionTime);
    if (section != m_sectionDict.end()) {
        std::erase(section->second, row);
        // An emptied section leaves both the map and the order array; a time left in the array
        // would still count as a section, with no rows.
        if (section->second.empty()) {
            m_sectionDict.erase(section);
            std::erase(m_sectionDataArray, row->sectionTime);
        }
    }
    if (m_photoBrowser)
        m_photoBrowser->reloadData();
    tableView()->reloadData();
}

// Starts the list again from the first page. The cursor must be 0 before loadListData reads it,
// and the footer is reset because an album paged to its end would otherwise load no further. The
// table is reloaded while empty, so it does not ask for rows that are gone until the new page
// arrives.
void TeacherAlbumListViewController::pubSuccessRefreshUI()
{
    m_recordTime = 0;
    m_modelArray.clear();
    m_modelDict.clear();
    m_removedIds.clear();
    m_sectionDataArray.clear();
    m_sectionDict.clear();
    m_onlyPhotoArray.clear();
    if (auto footer = tableView()->refreshFooter())
        footer->resetNoMoreData();
    tableView()->reloadData();
    loadListData();
}

// MARK: - Header

void TeacherAlbumListViewController::headerTapped(int64_t code)
{
    // The cover reacts for the owner only, while the avatar opens for any viewer. Unknown codes
    // are ignored.
    switch (code) {
    case kCodeCover:
        if (m_isMine)
            changeHeaderBGView();
        break;
    case kCodeAvatar:
        showBigHeaderImg();
        break;
    case kCodeVisitors:
        jumpMessageListWithMesageType(2);
        break;
    case kCodeLikes:
        jumpMessageListWithMesageType(1);
        break;
    case kCodeComments:
        jumpMessageListWithMesageType(3);
        break;
    default:
        break;
    }
}

// Works before the header reply too: the path is then empty and the address falls back to an empty
// string, with the header's own image view still given as the source.
void TeacherAlbumListViewController::showBigHeaderImg()
{
    auto photo = std::make_shared<DrixPhoto>();
    photo->url = MyHelper::createImageUrl(m_headerHouseResp ? m_headerHouseResp->userPicture : "", kAvatarRule).value_or("");
    if (m_headerView)
        photo->setSrcImageView(m_headerView->headerImageView());
    auto browser = DrixPhotoBrowser::create();
    browser->setCurrentPhotoIndex(0);
    browser->setPhotos({ photo });
    browser->show();
}

// The list's childId comes from the header reply, so nothing opens until that has arrived. The
// screen is made by name, and a null result also stops here.
void TeacherAlbumListViewController::jumpMessageListWithMesageType(int64_t type)
{
    if (!m_headerHouseResp)
        return;
    auto list = ScreenRegistry::shared().instantiate("ChildRecordMessageListViewController",
        { { "msgType", type }, { "childId", m_headerHouseResp->userId } });
    auto navigation = navigationController();
    if (!list || !navigation)
        return;
    // Has to be set before the push, because the navigation controller reads it while pushing.
    list->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(list, true);
}

// Checks ownership itself as well as in headerTapped, so another caller cannot offer the sheet on
// someone else's album.
void TeacherAlbumListViewController::changeHeaderBGView()
{
    if (!m_isMine)
        return;
    std::weak_ptr<TeacherAlbumListViewController> weak = self<TeacherAlbumListViewController>();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(localizedString("Replace the album cover"), localizedString("Take Photo"),
        { localizedString("Choose from Photos") }, localizedString("Cancel"), [weak](UIActionSheet&, long index) {
            auto album = weak.lock();
            if (!album)
                return;
            using Source = UIImagePickerControllerSourceType;
            // Index 0 is taking a photo and 1 is choosing one; any other index, such as cancel,
            // does nothing. Where the device has no camera, the first choice opens the photo
            // library instead.
            if (index == 0 && MyHelper::hasPermissionForCapture())
                album->presentPicker(UIImagePickerController::isSourceTypeAvailable(Source::Camera) ? Source::Camera : Source::PhotoLibrary);
            else if (index == 1 && MyHelper::hasPermissionForPhotoGallery())
                album->presentPicker(Source::PhotoLibrary);
        });
    sheet->showInView(view());
}

void TeacherAlbumListViewController::presentPicker(UIImagePickerControllerSourceType source)
{
    auto picker = std::make_shared<UIImagePickerController>();
    picker->setSourceType(source);
    picker->setDelegate(self<UIImagePickerControllerDelegate>());
    presentViewController(picker, true);
}

void TeacherAlbumListViewController::imagePickerControllerDidCancel(UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

void TeacherAlbumListViewController::imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController& picker,
    const UIImagePickerInfo& info)
{
    // The picker is dismissed before the crop page is pushed, as it is presented over this page
    // and would cover it. Dismissing first also closes it when no image came back.
    picker.dismissViewControllerAnimated(true);
    if (!info.originalImage)
        return;
    auto crop = std::make_shared<CropImageViewController>();
    crop->setImage(info.originalImage);
    crop->setScale(16.0f / 9.0f);
    std::weak_ptr<TeacherAlbumListViewController> weak = self<TeacherAlbumListViewController>();
    crop->finishShotImageBlock = [weak](UIImagePtr cropped) {
        if (auto album = weak.lock())
            album->coverDidCrop(cropped);
    };
    if (auto navigation = navigationController())
        navigation->pushViewController(crop, true);
}

// The header changes only after the upload succeeds, so a failed one leaves the old cover. It then
// shows the cropped image from memory, without fetching the new address; m_headerHouseResp is not
// updated.
void TeacherAlbumListViewController::coverDidCrop(const UIImagePtr& image)
{
    if (!image)
        return;
    auto bytes = UIImageExpand::scaleImageToData(image, kCoverUploadSide);
    if (!bytes)
        return;
    std::weak_ptr<TeacherAlbumListViewController> weak = self<TeacherAlbumListViewController>();
    // The string is built from a begin and end pair, so zero bytes inside the image data do not
    // cut it short.
    LuMoShowResource::uploadTeacherCoverWithMultipartEntity({ { "picture", std::string(bytes->begin(), bytes->end()) } }, nullptr,
        [weak, image](bool success, std::optional<std::string>) {
            auto album = weak.lock();
            if (album && success && album->m_headerView)
                album->m_headerView->refreshHeaderBGViewWithImage(image);
        });
}

// MARK: - Rows

const std::vector<std::shared_ptr<ChildRecordModel>>& TeacherAlbumListViewController::sectionRows(const std::string& key) const
{
    // Uses find because indexing would insert an empty section for an unknown key, which a const
    // method cannot do.
    auto found = m_sectionDict.find(key);
    return found == m_sectionDict.end() ? noRows() : found->second;
}

// Turns a table position into a row, or null when it is out of range. The signed checks come
// before the casts: a row of -1 cast to size_t would become a huge index.
std::shared_ptr<ChildRecordModel> TeacherAlbumListViewController::rowAt(const NSIndexPath& indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= static_cast<int64_t>(m_sectionDataArray.size()))
        return nullptr;
    const auto& rows = sectionRows(m_sectionDataArray[static_cast<size_t>(indexPath.section)]);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(rows.size()))
        return nullptr;
    return rows[static_cast<size_t>(indexPath.row)];
}

int64_t TeacherAlbumListViewController::numberOfSectionsInTableView(UITableView&)
{
    return static_cast<int64_t>(m_sectionDataArray.size());
}

int64_t TeacherAlbumListViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    if (section < 0 || section >= static_cast<int64_t>(m_sectionDataArray.size()))
        return 0;
    return static_cast<int64_t>(sectionRows(m_sectionDataArray[static_cast<size_t>(section)]).size());
}

std::shared_ptr<UITableViewCell> TeacherAlbumListViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<ChildRecordCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
    auto row = rowAt(indexPath);
    // A position that no longer has a row gets the cell back unconfigured. Past this point rowAt
    // has proved the section is in range, so m_sectionDataArray can be indexed directly.
    if (!cell || !row)
        return cell;
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell->setBackgroundColor(show_feed::kGroupedBackground);
    cell->delegate = self<ChildRecordCellDelegate>();
    cell->configureModel(row, false, indexPath.row == 0, m_sectionDataArray[static_cast<size_t>(indexPath.section)], true);
    return cell;
}

double TeacherAlbumListViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    auto row = rowAt(indexPath);
    // The first-row flag must be worked out as in tableViewCellForRowAtIndexPath; if the two
    // differed, the height would be measured for another layout than the one drawn.
    return row ? ChildRecordCell::heightForCellWithModel(*row, indexPath.row == 0) : 0;
}

void TeacherAlbumListViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    auto row = rowAt(indexPath);
    if (!row)
        return;
    // The detail pager moves through the whole album, so it needs a position in the flat list, not
    // in the section. If the first section holds the first 3 shows, row 1 of the next one is index
    // 4. An id that is not found falls back to 0.
    std::vector<int64_t> ids;
    ids.reserve(m_modelArray.size());
    for (const auto& held : m_modelArray)
        ids.push_back(held->recordId);
    auto found = std::find(ids.begin(), ids.end(), row->recordId);
    const int64_t index = found == ids.end() ? 0 : static_cast<int64_t>(found - ids.begin());
    std::weak_ptr<TeacherAlbumListViewController> weak = self<TeacherAlbumListViewController>();
    pushShowDetailOverList(shared_from_this(), std::move(ids), index, [weak](int64_t recordId) {
        if (auto album = weak.lock())
            album->removeChildRecord(recordId);
    });
}

// MARK: - Pictures, slideshow and links

void TeacherAlbumListViewController::selectRecordImgUrl(const std::vector<std::string>& imgUrls, int64_t index)
{
    // The photos are gathered before the browser is created, because it gets them through
    // photoBrowserPhotoAtIndex, which reads this array.
    m_zoviPhotoArray.clear();
    for (const auto& path : imgUrls)
        if (auto address = MyHelper::createImageUrl(path, kFullSizeRule))
            m_zoviPhotoArray.push_back(ZoviPhoto::photoWithURL(*address));
    m_photoBrowser = ZoviPhotoBrowser::create(self<ZoviPhotoBrowserDelegate>());
    m_photoBrowser->setZoomPhotosToFill(false);
    m_photoBrowser->setEnableSwipeToDismiss(true);
    // A negative index becomes 0 before the cast; otherwise -1 would turn into the largest
    // unsigned value.
    m_photoBrowser->setCurrentPhotoIndex(static_cast<std::uint64_t>(std::max<int64_t>(0, index)));
    if (auto navigation = navigationController())
        navigation->pushViewController(m_photoBrowser, true);
}

ZoviPhotoPtr TeacherAlbumListViewController::photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index)
{
    return index < m_zoviPhotoArray.size() ? m_zoviPhotoArray[index] : nullptr;
}

// Builds two lists of equal length, one caption for each picture, starting at row from. The text
// goes with a row's first two usable pictures and the rest get an empty caption: rows "A" with 3
// pictures and "B" with 1 give A, A, empty, B. Skipped paths do not use up a caption.
TeacherAlbumListViewController::SlideshowLists TeacherAlbumListViewController::slideshowLists(
    const std::vector<std::shared_ptr<ChildRecordModel>>& rows, size_t from)
{
    SlideshowLists lists;
    for (size_t r = from; r < rows.size(); ++r) {
        if (!rows[r])
            continue;
        const auto& row = *rows[r];
        size_t shown = 0;
        for (const auto& path : row.childRecordPictures) {
            if (path.empty())
                continue;
            auto address = MyHelper::createImageUrl(path, kFullSizeRule);
            if (!address)
                continue;
            lists.pictures.push_back(*address);
            lists.captions.push_back(shown < 2 ? row.content : std::string());
            ++shown;
        }
    }
    return lists;
}

// Starts the slideshow at the given row and runs on to the end of the loaded shows. A null row, or
// one deleted in the meantime, starts nothing.
void TeacherAlbumListViewController::playPictures(const std::shared_ptr<ChildRecordModel>& row)
{
    auto found = std::find(m_modelArray.begin(), m_modelArray.end(), row);
    if (!row || found == m_modelArray.end())
        return;
    const size_t from = static_cast<size_t>(found - m_modelArray.begin());
    const std::string title = (m_headerHouseResp ? m_headerHouseResp->userName : std::string()) + "的相册";
    std::weak_ptr<TeacherAlbumListViewController> weak = self<TeacherAlbumListViewController>();
    // The vector is copied into the task, so a page or deletion that changes m_modelArray
    // meanwhile does not disturb the walk or shift from. The row objects themselves are still
    // shared.
    dispatchAsyncGlobal([weak, rows = m_modelArray, from, title] {
        auto lists = slideshowLists(rows, from);
        // Presenting is UI work and has to return to the main queue. The page is locked only
        // there, since it may have closed while the lists were being built.
        dispatchAsyncMain([weak, lists = std::move(lists), title] {
            auto album = weak.lock();
            if (!album)
                return;
            ImagePlayerInputs inputs;
            inputs.titleString = title;
            inputs.pictures = lists.pictures;
            inputs.text2 = lists.captions;
            presentImagePlayer(inputs, album);
        });
    });
}

// Opens the collection screen for the tapped topic. The screen is made by name, so a null result
// or a missing navigation controller ends the tap quietly.
void TeacherAlbumListViewController::clickTopic(const std::string& topic)
{
    auto grid = ScreenRegistry::shared().instantiate("ChildShowCollectionViewController", { { "showType", 1 }, { "topic", topic } });
    auto navigation = navigationController();
    if (!grid || !navigation)
        return;
    grid->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(grid, true);
}

void TeacherAlbumListViewController::clickUrl(const std::string& address)
{
    // webLinkAddress decides what may open; without a result the tap is only logged, and the log
    // line leaves the address out.
    auto link = webLinkAddress(address);
    if (!link) {
        NSLog("teacher album: not opening a link that is not a web address");
        return;
    }
    if (auto navigation = navigationController())
        navigation->pushViewController(MyWebViewController::initWithAddress(*link), true);
}

// MARK: - Changes made elsewhere

void TeacherAlbumListViewController::didChangeRecordStatus(const std::string& status, int64_t recordId)
{
    // An empty status stands for a failed change: the error is shown and the loaded row keeps its
    // purview.
    if (status.empty()) {
        HudHelper::showError("操作失败", view(), 1);
        return;
    }
    HudHelper::showSuccess(status == "1" ? "已公开" : "不公开", view(), 1);
    // Every loaded show follows, a show without pictures too.
    auto found = m_modelDict.find(std::to_string(recordId));
    // The sections hold the same row object, so this one write is enough for the reload below. The
    // status is read as a decimal number: "1" gives 1, and text without leading digits gives 0.
    if (found != m_modelDict.end())
        found->second->purview = std::strtoll(status.c_str(), nullptr, 10);
    tableView()->reloadData();
}

void TeacherAlbumListViewController::didRemoveChildRecord(int64_t recordId)
{
    removeChildRecord(recordId);
}

}
