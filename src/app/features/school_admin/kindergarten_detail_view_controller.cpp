/*
 * Shows one kindergarten: a header of three description tiles, a title row and the archive posts
 * below it. The opener passes its values through setValue before the view loads, because
 * viewDidLoad turns them into the viewer flags that decide which menu entries, tools and toolbar
 * appear. refreshData then asks for the profile and the first archive page separately; the profile
 * feeds the header, title and join bar, while the posts fill m_dataSource, which loadData extends
 * from the footer. m_listGeneration ties each archive reply to the list it was asked for.
 * Callbacks hold the screen weakly and do nothing to it once it is gone.
 */
#include "app/features/school_admin/kindergarten_detail_view_controller.h"
#include "app/features/school_admin/kindergarten_support.h"

#include "app/features/school_admin/description_editor_view_controller.h"
#include "app/features/school_admin/description_page_view_controller.h"
#include "app/features/school_admin/material_view_controllers.h"
#include "app/features/school_admin/school_archive_cells.h"
#include "app/features/school_admin/school_archive_manager.h"

#include "app/common/app_image.h"
#include "app/common/share/general_share_view.h"

#include "kit/alert_builders.h"
#include "kit/colors.h"
#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/archive_records.h"
#include "core/model/class_child_model.h"
#include "core/model/login_result_info.h"
#include "core/model/user_profile.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/format.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"

#include <array>

namespace sprout {

namespace {

// Each name serves three times: as the asset name of the tile's placeholder image, as the default
// label, and as the page's name in the alerts. Changing one therefore needs an image of the same
// name. The order is that of the tiles and of the profile's schoolDescriptions.
constexpr std::array<const char*, 3> kTileNames { "园区实景", "幼师风采", "招生简章" };
constexpr int kRuleDescriptionCover = 5;
// Compared with the profile's userType: accounts of another type never reach the join and quit
// checks in workOutViewerFlags.
constexpr int64_t kKindergartenParentType = 1;



// The view the page's notes show over: the tab bar controller's, else the
// window's.
std::shared_ptr<UIView> kindergartenNoteView(const platform::UIViewController& screen)
{
    // Null when the screen sits in no tab bar controller; the note helper receives that null as it
    // is.
    auto tabBar = screen.tabBarController();
    return tabBar ? tabBar->view() : nullptr;
}

}

// MARK: - KindergartenHeaderView

std::shared_ptr<KindergartenHeaderView> KindergartenHeaderView::initWithFrame(const CGRect& frame,
    std::function<void(int64_t tag)> tapGestuerComption)
{
    // The view must already be owned by a shared_ptr when buildTiles runs, since that calls
    // shared_from_this. The frame must be set first too, because the tile sizes come from its
    // width.
    auto view = std::make_shared<KindergartenHeaderView>();
    view->setFrame(frame);
    view->tapBlook = std::move(tapGestuerComption);
    view->buildTiles();
    return view;
}

// Runs once per view: it appends to m_tiles and m_labels, and configImgWithArray relies on both
// holding kTileCount entries in tile order.
void KindergartenHeaderView::buildTiles()
{
    const double width = frame().width();
    // The 100 is the horizontal space around the tiles: 20 at each edge and two gaps of 30. At a
    // width of 375 a tile is 275 / 3, about 91.7 wide, and about 77.4 high.
    const double tileWidth = (width - 100) / 3;
    const double tileHeight = tileWidth * 136 / 161;
    setBackgroundColor(kGroupedTableBackgroundColor);
    // The height follows from the tile: 77.4 gives about 152.4. The panel starts at 15 and is 20
    // shorter than the view, so it ends 5 above the bottom edge and leaves grey bands above and
    // below.
    const double height = tileHeight + 75;
    auto panel = std::make_shared<UIView>(CGRect(0, 15, width, height - 20));
    panel->setBackgroundColor(UIColor::whiteColor());
    addSubview(panel);
    // The header owns the tiles and the tiles own their tap closures, so a strong pointer here
    // would form a cycle and keep the header alive.
    std::weak_ptr<KindergartenHeaderView> weak = std::static_pointer_cast<KindergartenHeaderView>(shared_from_this());
    for (size_t i = 0; i < kTileCount; ++i) {
        const double x = static_cast<double>(i) * (tileWidth + 30) + 20;
        auto tileView = std::make_shared<platform::UIImageView>(CGRect(x, 10, tileWidth, tileHeight));
        tileView->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
        tileView->setClipsToBounds(true);
        tileView->setBackgroundColor(UIColor::redColor());
        tileView->setTag(kFirstTileTag + static_cast<int64_t>(i));
        tileView->setImage(appImageNamed(kTileNames[i]));
        tileView->setUserInteractionEnabled(true);
        // Captured by value, so the closure reports the right tile after the loop has moved on.
        const int64_t tag = kFirstTileTag + static_cast<int64_t>(i);
        tileView->onTap = [weak, tag] {
            if (auto header = weak.lock())
                header->tapAction(tag);
        };
        panel->addSubview(tileView);
        auto name = std::make_shared<platform::UILabel>(CGRect(x, 10 + tileHeight, tileWidth, 30));
        name->setTextAlignment(platform::NSTextAlignment::Center);
        name->setFont(UIFont::systemFontOfSize(14));
        name->setBackgroundColor(UIColor::clearColor());
        name->setTag(kFirstLabelTag + static_cast<int64_t>(i));
        // The name under a tile opens it too: it is what a person reads.
        name->setUserInteractionEnabled(true);
        // The label shares the tile's closure and so reports the tile's tag, not its own
        // kFirstLabelTag one. The screen's position arithmetic works only from the tile tags.
        name->onTap = tileView->onTap;
        panel->addSubview(name);
        m_tiles.push_back(tileView);
        m_labels.push_back(name);
    }
    // Replaces the height given by the caller; only the origin and width of that frame count.
    setFrame(CGRect(frame().origin.x, frame().origin.y, width, height));
}

// Matches descriptions to tiles by position alone. With two descriptions the third tile falls back
// to its default name and placeholder, as does a null entry; entries past the third are ignored.
void KindergartenHeaderView::configImgWithArray(const std::vector<std::shared_ptr<SchoolDescriptionModel>>& descriptions)
{
    for (size_t i = 0; i < kTileCount; ++i) {
        auto placeholder = appImageNamed(kTileNames[i]);
        const auto description = i < descriptions.size() ? descriptions[i] : nullptr;
        if (!description) {
            m_labels[i]->setText(kTileNames[i]);
            m_tiles[i]->setImage(placeholder);
            continue;
        }
        // A page not written yet may come without a title: the tile keeps
        // its default name, as the alerts name it.
        m_labels[i]->setText(description->title.empty() ? kTileNames[i] : description->title);
        // An empty cover passes no address, leaving the placeholder as the picture to show.
        UIImageViewExpandWebCache::setImageWithURL(m_tiles[i],
            description->cover.empty() ? std::nullopt : MyHelper::createImageUrl(description->cover, kRuleDescriptionCover), placeholder);
    }
}

void KindergartenHeaderView::tapAction(int64_t tag)
{
    if (tapBlook)
        tapBlook(tag);
}

std::shared_ptr<platform::UIImageView> KindergartenHeaderView::tile(size_t position) const
{
    return position < m_tiles.size() ? m_tiles[position] : nullptr;
}

std::shared_ptr<platform::UILabel> KindergartenHeaderView::label(size_t position) const
{
    return position < m_labels.size() ? m_labels[position] : nullptr;
}

// MARK: - KindergartenDetailViewController

std::weak_ptr<KindergartenDetailViewController> KindergartenDetailViewController::weakSelf()
{
    // Needs the screen to be owned by a shared_ptr already, so it cannot be called from a
    // constructor.
    return std::static_pointer_cast<KindergartenDetailViewController>(shared_from_this());
}

// Takes the values an opener passes by name. One that does not read as an integer leaves the field
// as it was, and each key goes on to the base class whether or not it was matched here. The flags
// are worked out in viewDidLoad, so a value set after that does not change them.
void KindergartenDetailViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "schoolId") {
        if (auto number = kindergartenInteger(value))
            m_schoolId = *number;
    } else if (key == "tempChildId") {
        if (auto number = kindergartenInteger(value))
            m_tempChildId = *number;
    } else if (key == "isInClass") {
        if (auto number = kindergartenInteger(value))
            m_isInClass = *number != 0;
    }
    BaseTableViewController::setValue(key, value);
}

void KindergartenDetailViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("园区档案");
    // Must come before the title cell is registered and before refreshData, since both the edit
    // button and the join bar depend on the flags.
    workOutViewerFlags();
    auto weak = weakSelf();
    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withImage(
        appImageNamed("MyWebViewController.bundle/Session_Multi_More"), [weak](platform::UIControl&) {
            if (auto screen = weak.lock())
                screen->rightList();
        }));
    auto table = tableView();
    table->setSeparatorInset({ 0, 0, 0, 0 });
    table->registerClass([](const std::string& identifier) {
        return std::make_shared<ClassAnnouncementCell>(platform::UITableViewCellStyle::Default, identifier, false);
    }, ClassAnnouncementCell::kReadingIdentifier);
    table->registerClass([](const std::string& identifier) {
        return std::make_shared<RecordGeneralCell>(platform::UITableViewCellStyle::Default, identifier, false);
    }, RecordGeneralCell::kReadingIdentifier);
    // Copied into the factory, so title cells keep the value the flag had at load; a later change
    // to m_isManger would not reach them.
    const bool manager = m_isManger;
    table->registerClass([weak, manager](const std::string& identifier) {
        auto cell = std::make_shared<TitleCell>(platform::UITableViewCellStyle::Default, identifier, manager);
        cell->EditSchoolArchivesBlook = [weak] {
            if (auto screen = weak.lock())
                screen->openManager();
        };
        return cell;
    }, TitleCell::kReuseIdentifier);
    // Puts up the header with default names and pictures at once, so the page has its tiles while
    // the profile is on its way.
    refreshHeaderView();
    refreshData();
    table->setRefreshFooter(platform::RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock())
            screen->loadData();
    }));
}

void KindergartenDetailViewController::viewWillAppear(bool animated)
{
    BaseTableViewController::viewWillAppear(animated);
    // configToolBar reads this when a profile arrives, to tell whether it may show the bar now or
    // must leave that to the next appearance.
    m_onScreen = true;
    if (m_isShowJoinSchool)
        showToolBar(true);
}

void KindergartenDetailViewController::viewWillDisappear(bool animated)
{
    BaseTableViewController::viewWillDisappear(animated);
    m_onScreen = false;
    // The toolbar belongs to the navigation stack and not to this page, so it has to be hidden on
    // leaving or the next page would show it.
    if (m_isShowJoinSchool)
        showToolBar(false);
}

// Clears the flags first, so an early return leaves the page as a plain reader's. The manager flag
// depends on the school alone, while join and quit need a parent account and a known child. For a
// page of school 12, a child with school 0 may join, one with school 12 may quit, and one with
// school 30 gets neither.
void KindergartenDetailViewController::workOutViewerFlags()
{
    m_isShowQuitClass = false;
    m_isShowJoinSchool = false;
    m_isManger = false;
    auto account = CloudManager::sharedInstance().currentAccount();
    if (!account || !account->userProfile)
        return;
    const auto& profile = *account->userProfile;
    // The principal manages only the school the account belongs to: the
    // archive and description saves name no school, so they would change
    // the principal's own school whatever page they came from.
    m_isManger = isPrincipalOfSchool(m_schoolId);
    if (profile.userType != kKindergartenParentType)
        return;
    auto child = ClassChildModel::getClassChildModelWithChildId(m_tempChildId);
    if (!child)
        return;
    const int64_t childSchool = account->getChildSchoolId(m_tempChildId);
    // Zero means the child has no school. It is tested before the comparison, so a page whose own
    // m_schoolId is still 0 offers joining and not quitting.
    if (childSchool == 0)
        m_isShowJoinSchool = true;
    else if (childSchool == m_schoolId)
        m_isShowQuitClass = true;
}

// Starts two independent requests whose replies may come in either order. A failed one leaves what
// is on screen untouched. It also serves as the reload after an edit, through
// refreshKindergartenPageBelow.
void KindergartenDetailViewController::refreshData()
{
    auto weak = weakSelf();
    auto& manager = CloudManager::sharedInstance();
    manager.asyncGetSchoolArchivesDescriptionWithSchoolId(m_schoolId, [weak](std::shared_ptr<SchoolMessage> profile, CMErrorPtr) {
        auto screen = weak.lock();
        if (!screen || !profile)
            return;
        screen->m_schoolMessageModel = profile;
        screen->setTitle(profile->fullName);
        screen->refreshHeaderView();
        // The bar waits for the profile because recruitClassId decides whether it has one button
        // or two.
        if (screen->m_isShowJoinSchool)
            screen->configToolBar();
    });
    // Raised when the request starts, not when it answers, so pages still under way for the old
    // list are dropped from this moment. If the count goes from 3 to 4, a reply carrying 3 is
    // ignored even when it arrives before the new first page.
    const uint64_t generation = ++m_listGeneration;
    manager.asyncGetLastPartSchoolArchivesWithSchoolId(m_schoolId, 0,
        [weak, generation](OptionalRecordList<SchoolArchivesModel> page, CMErrorPtr) {
            auto screen = weak.lock();
            if (!screen || !page || generation != screen->m_listGeneration)
                return;
            screen->showFirstArchivePage(*page);
        });
}

// Null posts are dropped here and in appendArchivePage, which is why the table methods dereference
// entries of m_dataSource without a check.
void KindergartenDetailViewController::showFirstArchivePage(const std::vector<std::shared_ptr<SchoolArchivesModel>>& posts)
{
    m_dataSource.clear();
    for (const auto& post : posts)
        if (post)
            m_dataSource.push_back(post);
    tableView()->reloadData();
}

void KindergartenDetailViewController::appendArchivePage(const std::vector<std::shared_ptr<SchoolArchivesModel>>& posts)
{
    // Inserted below the title row and the posts already shown, so the table
    // asks only the new rows' heights however long the archive has grown.
    const auto before = static_cast<int64_t>(m_dataSource.size());
    for (const auto& post : posts)
        if (post)
            m_dataSource.push_back(post);
    const auto after = static_cast<int64_t>(m_dataSource.size());
    // The new posts are in m_dataSource before the insert, so the row count the table asks for
    // already includes them. With 10 posts shown and 5 added, before is 10 and after is 15: rows
    // 11 to 15 are inserted, the end 16 being exclusive. A page without usable posts inserts
    // nothing.
    if (after > before)
        tableView()->insertRowsAtIndexPaths(platform::indexPathsForRows(0, before + 1, after + 1), platform::UITableViewRowAnimation::None);
}

void KindergartenDetailViewController::loadData()
{
    // The last post's momentId marks where the next page starts. An empty list sends 0, the same
    // cursor refreshData uses for the first page.
    const int64_t cursor = m_dataSource.empty() ? 0 : m_dataSource.back()->momentId;
    // Read and not raised: a further page belongs to the current list, and only refreshData starts
    // a new one.
    const uint64_t generation = m_listGeneration;
    auto weak = weakSelf();
    CloudManager::sharedInstance().asyncGetLastPartSchoolArchivesWithSchoolId(m_schoolId, cursor,
        [weak, generation](OptionalRecordList<SchoolArchivesModel> page, CMErrorPtr) {
            auto screen = weak.lock();
            if (!screen)
                return;
            auto footer = screen->tableView()->refreshFooter();
            if (generation != screen->m_listGeneration) {
                // A refresh replaced the list meanwhile: this page followed
                // a list that is gone.
                if (footer)
                    footer->endRefreshing();
                return;
            }
            if (footer) {
                footer->endRefreshing();
                // A failed page leaves the footer ready to ask again; only an
                // empty one means the archive has no more.
                if (page && page->empty())
                    footer->endRefreshingWithNoMoreData();
            }
            // A failed request is passed on as an empty page, which appends nothing and keeps the
            // posts already shown.
            screen->appendArchivePage(page ? *page : std::vector<std::shared_ptr<SchoolArchivesModel>> {});
        });
}

// Builds a new header each time instead of updating the old one, so it can run both before and
// after the profile arrives; without a profile the tiles keep their defaults.
void KindergartenDetailViewController::refreshHeaderView()
{
    auto weak = weakSelf();
    // The height of 100 is provisional. The header sets its real height while it is built, which
    // has to happen before it is handed to the table.
    m_headerView = KindergartenHeaderView::initWithFrame(CGRect(0, 0, kindergartenScreenWidth(), 100), [weak](int64_t tag) {
        if (auto screen = weak.lock())
            screen->jumpHeaderDetailVCWithSchoolDescModel(tag);
    });
    tableView()->setTableHeaderView(m_headerView);
    // As in UITableView, an empty footer view keeps separator lines from being drawn below the
    // last row.
    tableView()->setTableFooterView(std::make_shared<UIView>());
    if (m_schoolMessageModel)
        m_headerView->configImgWithArray(m_schoolMessageModel->schoolDescriptions);
}

// Turns the tag back into a position: kFirstTileTag + 1 gives 1, the second tile. A written page
// opens for reading. For an unwritten one the manager is offered the editor, and other viewers are
// told that it does not exist yet. Taps before the profile has arrived do nothing.
void KindergartenDetailViewController::jumpHeaderDetailVCWithSchoolDescModel(int64_t tag)
{
    const int64_t position = tag - KindergartenHeaderView::kFirstTileTag;
    if (position < 0 || position >= static_cast<int64_t>(KindergartenHeaderView::kTileCount) || !m_schoolMessageModel)
        return;
    m_identifier = position;
    const auto& descriptions = m_schoolMessageModel->schoolDescriptions;
    // A school whose profile carries fewer pages has nothing at that tile.
    if (static_cast<size_t>(position) >= descriptions.size() || !descriptions[static_cast<size_t>(position)])
        return;
    auto description = descriptions[static_cast<size_t>(position)];
    auto navigation = navigationController();
    // A momentId of 0 marks a page that the school has not written yet.
    if (description->momentId != 0) {
        auto page = std::dynamic_pointer_cast<KinderArchivesHeaderDetailViewController>(
            platform::UIStoryboard::storyboardWithName(kKindergartenStoryboard).instantiateViewControllerWithIdentifier("KinderArchivesHeaderDetailVCSBID"));
        if (!page || !navigation)
            return;
        // The page receives the same model object that this screen's profile holds, not a copy.
        page->setSchoolDscripModel(description);
        page->setKindergartenName(m_schoolMessageModel->fullName);
        page->setUptime(description->updateTime);
        page->setSchoolId(m_schoolId);
        navigation->pushViewController(page, true);
        return;
    }
    const std::string name = description->title.empty() ? kTileNames[static_cast<size_t>(position)] : description->title;
    if (!m_isManger) {
        UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::nullopt, platform::stringWithFormat("园长还没有创建%s!", name.c_str()),
            platform::UIAlertViewStyle::Default, std::string("确定"), {}, {});
        return;
    }
    auto weak = weakSelf();
    // Cancel is button 0 and the single other button is 1, so the callback goes on only for index
    // 1. The other confirming alerts of this screen count the same way.
    UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::nullopt,
        platform::stringWithFormat("您还没有创建%s,是否现在去创建!", name.c_str()), platform::UIAlertViewStyle::Default,
        std::string("取消"), { "确定" }, [weak, description](platform::UIAlertView&, long index) {
            auto screen = weak.lock();
            if (!screen || index != 1)
                return;
            auto editor = std::make_shared<PubKinderRealViewViewController>();
            editor->setDescriptionModel(description);
            if (auto stack = screen->navigationController())
                stack->pushViewController(editor, true);
        });
}

void KindergartenDetailViewController::openManager()
{
    auto manager = std::make_shared<ManagerSchoolArchivesViewController>();
    manager->setSchoolId(m_schoolId);
    // The manager sets no title of its own: the back button names it.
    navigationItem().backBarButtonItem = platform::UIBarButtonItem::withTitleAndStyle("管理园区档案", platform::UIBarButtonItemStyle::Plain);
    if (auto navigation = navigationController())
        navigation->pushViewController(manager, true);
}

void KindergartenDetailViewController::rightList()
{
    // The first two entries are offered to any viewer; the others depend on the flags, which are
    // independent of each other. The staff entry is thus at index 2 or 3, depending on whether the
    // quit entry precedes it.
    std::vector<std::string> titles { "分享", "幼儿园资料" };
    if (m_isShowQuitClass)
        titles.push_back("退出幼儿园");
    if (m_isManger)
        titles.push_back(kStaffManagerItem);
    auto weak = weakSelf();
    // The closure keeps its own copy of the titles and compares the chosen text, not a fixed
    // position, because the optional entries shift the indexes. An index outside the list, such as
    // one for cancel, does nothing.
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::nullopt, titles, std::string("取消"),
        [weak, titles](platform::UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen || index < 0 || static_cast<size_t>(index) >= titles.size())
                return;
            const std::string& chosen = titles[static_cast<size_t>(index)];
            if (chosen == "分享")
                screen->share();
            else if (chosen == "幼儿园资料")
                screen->content();
            else if (chosen == "退出幼儿园")
                screen->leaveClass();
            else if (chosen == kStaffManagerItem)
                screen->openStaffManager();
        });
    sheet->showInView(view());
}

void KindergartenDetailViewController::openStaffManager()
{
    // The school set-up area's manager, in management mode over the
    // principal's own session: this page offers it only to the principal of
    // the school it shows, which is the school that key manages.
    auto account = CloudManager::sharedInstance().currentAccount();
    // Checks the flag and session again when the entry is chosen, since the account may have
    // changed while the sheet was open. Without a session key there is nothing to hand to the
    // manager.
    if (!m_isManger || !account || !account->loginInfo || account->loginInfo->sessionKey.empty())
        return;
    auto manager = ScreenRegistry::shared().instantiate(kStaffManagerClass,
        { { "isManage", true }, { "sessionKey", account->loginInfo->sessionKey } });
    if (auto navigation = navigationController(); navigation && manager)
        navigation->pushViewController(manager, true);
}

void KindergartenDetailViewController::share()
{
    // The key comes from a blocking request: it runs on the global queue so
    // the page stays responsive, and a second tap meanwhile asks nothing.
    if (m_shareInFlight)
        return;
    // Set here and cleared in the main queue block, so the flag is touched on the main thread only
    // and needs no lock. It is cleared before the key is checked, so a failed attempt can be
    // repeated.
    m_shareInFlight = true;
    auto weak = weakSelf();
    // Copied so that the block on the global queue never reads the screen's fields from another
    // thread.
    const int64_t schoolId = m_schoolId;
    platform::dispatchAsyncGlobal([weak, schoolId] {
        auto key = CloudManager::sharedInstance().asyncRequestSchoolArchivesShareKeyWithSchoolId(schoolId);
        platform::dispatchAsyncMain([weak, key] {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->m_shareInFlight = false;
            if (!key || key->empty()) {
                // Without a key there is no page to share.
                HudHelper::showMessage("分享失败,请稍后再试", screen->view());
                return;
            }
            screen->openShare(*key);
        });
    });
}

// Title and logo stay empty when the profile has not arrived, and sharing still goes ahead with
// the key alone. The share view goes over the outermost view available: the tab bar controller's,
// then the navigation controller's, then this page's own.
void KindergartenDetailViewController::openShare(const std::string& sharedKey)
{
    const std::string title = m_schoolMessageModel ? m_schoolMessageModel->fullName : "";
    const std::string logo = m_schoolMessageModel ? m_schoolMessageModel->logo : "";
    auto tabBar = tabBarController();
    auto shownIn = tabBar ? tabBar->view() : (navigationController() ? navigationController()->view() : view());
    GeneralShareView::sharedWithSharedKey(sharedKey, title, std::string(kShareDescription), logo, shownIn, false, {});
}

// Needs the loaded profile, so the entry does nothing until it arrives. The material page gets the
// manager flag as its right to edit.
void KindergartenDetailViewController::content()
{
    if (!m_schoolMessageModel)
        return;
    auto material = std::dynamic_pointer_cast<KingdergartenMaterialViewController>(
        platform::UIStoryboard::storyboardWithName(kKindergartenStoryboard).instantiateViewControllerWithIdentifier("KindergartenMaterialSBID"));
    if (!material)
        return;
    material->setSchoolMessage(m_schoolMessageModel);
    material->setCanEdit(m_isManger);
    navigationItem().backBarButtonItem = platform::UIBarButtonItem::withTitleAndStyle("返回", platform::UIBarButtonItemStyle::Plain);
    if (auto navigation = navigationController())
        navigation->pushViewController(material, true);
}

// Goes by the m_isInClass value the opener supplied: without a class it only shows a notice.
// Otherwise it asks first, then sends the request, and leaves the page only when that succeeds.
void KindergartenDetailViewController::leaveClass()
{
    if (!m_isInClass) {
        UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::nullopt, std::string("您的孩子目前没有加入班级!"),
            platform::UIAlertViewStyle::Default, std::string("确定"), {}, {});
        return;
    }
    auto weak = weakSelf();
    UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::string("提示"), std::string("您确定要退出该班级吗?"),
        platform::UIAlertViewStyle::Default, std::string("点错了"), { "我确定" }, [weak](platform::UIAlertView&, long index) {
            auto screen = weak.lock();
            if (!screen || index != 1)
                return;
            // Looked up when the person confirms, because the child's record supplies the class to
            // quit and may have changed or gone while the alert was open.
            auto child = ClassChildModel::getClassChildModelWithChildId(screen->m_tempChildId);
            if (!child)
                return;
            auto navigation = screen->navigationController();
            auto hud = HudHelper::showMessag("请稍候...", navigation ? navigation->view() : screen->view());
            CloudManager::sharedInstance().asyncQuitClassOfKindergartenWithCompletion(child->classId, screen->m_tempChildId,
                [weak, hud](bool success, CMErrorPtr) {
                    // Hidden before the page is checked, so the waiting note also goes away when
                    // the request fails or the page has been closed meanwhile.
                    if (hud)
                        hud->hide(true);
                    auto page = weak.lock();
                    if (!page || !success)
                        return;
                    // The current class is reset before the opener's block runs, so a refresh made
                    // there already sees no class. The pop comes last, while this page is still
                    // held by the local pointer.
                    CloudManager::sharedInstance().changeCurrentClass(0);
                    if (page->quitClassRefreshVCBlock)
                        page->quitClassRefreshVCBlock();
                    if (auto stack = page->navigationController())
                        stack->popViewControllerAnimated(true);
                });
        });
}

// Runs each time a profile arrives and rebuilds the bar, as the recruiting class may have appeared
// or gone. At a width of 375 the join button takes all 375 without such a class, or 187.5 with the
// recruit button beside it.
void KindergartenDetailViewController::configToolBar()
{
    const double width = kindergartenScreenWidth();
    m_toolView = std::make_shared<UIView>(CGRect(0, 0, width, kJoinBarHeight));
    m_toolView->setBackgroundColor(UIColor::rgb(247, 247, 247));
    auto weak = weakSelf();
    const bool recruit = m_schoolMessageModel && m_schoolMessageModel->recruitClassId != 0;
    auto join = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    join->setFrame(CGRect(0, 0, recruit ? width / 2 : width, kJoinBarHeight));
    join->setTitle(std::string("加入幼儿园"), platform::UIControlStateNormal);
    join->setTitleColor(UIColor::rgb(64, 177, 253), platform::UIControlStateNormal);
    join->setTitleFont(UIFont::boldSystemFontOfSize(15));
    join->addTarget([weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->bundleClass();
    }, platform::UIControlEventTouchUpInside);
    m_toolView->addSubview(join);
    if (recruit) {
        auto separator = std::make_shared<UIView>(CGRect(width / 2, 0, 0.5, kJoinBarHeight));
        separator->setBackgroundColor(UIColor::rgb(0, 0, 0, 0.2));
        m_toolView->addSubview(separator);
        auto recruitButton = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
        recruitButton->setFrame(CGRect(width / 2, 0, width / 2, kJoinBarHeight));
        recruitButton->setTitle(std::string("加入招生班"), platform::UIControlStateNormal);
        recruitButton->setTitleColor(kAccentColor, platform::UIControlStateNormal);
        recruitButton->setTitleFont(UIFont::boldSystemFontOfSize(15));
        recruitButton->addTarget([weak](platform::UIControl&) {
            if (auto screen = weak.lock())
                screen->findStudentClass();
        }, platform::UIControlEventTouchUpInside);
        m_toolView->addSubview(recruitButton);
    }
    auto space = platform::UIBarButtonItem::flexibleSpace();
    setToolbarItems({ space, platform::UIBarButtonItem::withCustomView(m_toolView), space });
    // A profile may arrive while another page covers this one. Showing the bar then would put it
    // under that page; viewWillAppear shows it on return.
    if (m_onScreen)
        showToolBar(true);
}

// The bar is the stack's toolbar, shown while this page is the one shown.
void KindergartenDetailViewController::showToolBar(bool shown)
{
    if (auto navigation = navigationController())
        navigation->setToolbarHidden(!shown, true);
}

// More than a test: when it returns true it has already shown the notice, so callers just return.
bool KindergartenDetailViewController::childIsInClass()
{
    if (!m_isInClass)
        return false;
    UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::nullopt, std::string("您的孩子已在班级"), platform::UIAlertViewStyle::Default,
        std::string("确定"), {}, {});
    return true;
}

void KindergartenDetailViewController::bundleClass()
{
    if (childIsInClass())
        return;
    // The screen is made by its registered name and receives its values by key. The school's name
    // is empty if the profile has not arrived; joining by the ids does not wait for it.
    auto bind = ScreenRegistry::shared().instantiate("BindClassViewController",
        { { "fullName", m_schoolMessageModel ? m_schoolMessageModel->fullName : "" }, { "childId", m_tempChildId }, { "schoolId", m_schoolId } });
    if (auto navigation = navigationController(); bind && navigation)
        navigation->pushViewController(bind, true);
}

void KindergartenDetailViewController::findStudentClass()
{
    // The class check comes first, so a child already in a class gets the notice even when the
    // school has no recruiting class.
    if (childIsInClass() || !m_schoolMessageModel || m_schoolMessageModel->recruitClassId == 0)
        return;
    auto weak = weakSelf();
    // Kept by value, so the class joined is the one the alert asked about, even if a refresh
    // replaces the profile while it is open.
    const int64_t recruitClassId = m_schoolMessageModel->recruitClassId;
    UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::nullopt, std::string("确定加入【招生班】"), platform::UIAlertViewStyle::Default,
        std::string("取消"), { "确定" }, [weak, recruitClassId](platform::UIAlertView&, long index) {
            auto screen = weak.lock();
            if (!screen || index != 1)
                return;
            CloudManager::sharedInstance().asyncJoinClassWithClassId(recruitClassId, screen->m_tempChildId, [weak](bool success, CMErrorPtr) {
                auto page = weak.lock();
                if (!page || !success)
                    return;
                page->showToolBar(false);
                // Cleared so that viewWillAppear does not bring the join bar back if this page is
                // shown again.
                page->m_isShowJoinSchool = false;
                // The account learns the child's new class, as after any
                // class join.
                CloudManager::sharedInstance().asyncRequestSyncData();
                // Shown over the tab bar controller's view because this page is about to leave the
                // screen; a note on its own view would go with it.
                HudHelper::showSuccess("成功加入招生班", kindergartenNoteView(*page), 1.5);
                // When the stack contains the login screen, its root is no place to return to, so
                // the dashboard is presented instead of popping.
                if (MyHelper::isNavgationVCHaveLoginVC(page->shared_from_this())) {
                    page->presentViewController(
                        platform::UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("DashBoard"), false);
                    return;
                }
                if (auto stack = page->navigationController())
                    stack->popToRootViewControllerAnimated(true);
            });
        });
}

int64_t KindergartenDetailViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    // Row 0 is the title row and post i sits at row i + 1, so an empty archive still has one row.
    return static_cast<int64_t>(m_dataSource.size()) + 1;
}

std::shared_ptr<platform::UITableViewCell> KindergartenDetailViewController::tableViewCellForRowAtIndexPath(UITableView& table,
    const NSIndexPath& indexPath)
{
    if (indexPath.row == 0)
        return table.dequeueReusableCellWithIdentifier(TitleCell::kReuseIdentifier, indexPath);
    const size_t index = static_cast<size_t>(indexPath.row - 1);
    // A row past the list still needs a cell, so it gets an unfilled one;
    // tableViewHeightForRowAtIndexPath gives such a row no height.
    if (indexPath.row < 1 || index >= m_dataSource.size())
        return table.dequeueReusableCellWithIdentifier(RecordGeneralCell::kReadingIdentifier, indexPath);
    const auto& post = *m_dataSource[index];
    // The height method makes the same choice by type. A new kind of cell has to be added in both,
    // or its rows get another cell's height.
    if (post.type == kArchiveNotice) {
        auto cell = std::dynamic_pointer_cast<ClassAnnouncementCell>(
            table.dequeueReusableCellWithIdentifier(ClassAnnouncementCell::kReadingIdentifier, indexPath));
        if (cell)
            cell->configCellWithSchoolArchivesModel(post, false);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<RecordGeneralCell>(table.dequeueReusableCellWithIdentifier(RecordGeneralCell::kReadingIdentifier, indexPath));
    if (cell)
        cell->configCellWithSchoolArchivesModel(post, false);
    return cell;
}

double KindergartenDetailViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.row == 0)
        return TitleCell::kHeight;
    const size_t index = static_cast<size_t>(indexPath.row - 1);
    if (indexPath.row < 1 || index >= m_dataSource.size())
        return 0;
    // Asked once a row: the table keeps the sums, and a page appended is
    // inserted, so only its rows come here.
    const auto& post = *m_dataSource[index];
    return post.type == kArchiveNotice ? ClassAnnouncementCell::cellHeightWithSchoolArchivesModel(post, false)
                                       : RecordGeneralCell::cellHeightWithSureSchoolArchives(false);
}

double KindergartenDetailViewController::tableViewHeightForHeaderInSection(UITableView&, int64_t)
{
    return 10;
}

void KindergartenDetailViewController::tableViewWillDisplayCell(UITableView&, platform::UITableViewCell& cell, const NSIndexPath&)
{
    cell.setBackgroundColor(UIColor::rgb(232, 239, 245));
    cell.setSeparatorInset({ 0, 0, 0, 0 });
}

void KindergartenDetailViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // For row 0 the cast wraps to a huge number, but the row < 1 test below returns before it is
    // used. Tapping the title row therefore only deselects it.
    const size_t index = static_cast<size_t>(indexPath.row - 1);
    if (indexPath.row < 1 || index >= m_dataSource.size())
        return;
    openArchivePost(*this, *m_dataSource[index]);
}

// Lets a page further up the stack reload the kindergarten page after a save. It takes the first
// match in the stack's order and refreshes only that one.
bool refreshKindergartenPageBelow(const platform::UIViewController& screen)
{
    auto navigation = screen.navigationController();
    if (!navigation)
        return false;
    for (const auto& controller : navigation->viewControllers())
        if (auto page = std::dynamic_pointer_cast<KindergartenDetailViewController>(controller)) {
            page->refreshData();
            // True means that a page was found and its requests were started, not that the new
            // data has arrived.
            return true;
        }
    return false;
}

}
