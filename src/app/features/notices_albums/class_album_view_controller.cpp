/*
 * Shows a paged list of class albums and starts the ways to add one. loadData asks the service for
 * a page from the cursor that the paging state works out of the loaded rows, and its answer comes
 * back through pageArrived, which hands it to the same paging state. A tap remembers the opened
 * album, so that a later deletion can take just that row out. Adding goes from chooseImage to
 * chooseSource, then through the recorder or the photo picker to an editor pushed on this screen's
 * navigation stack. Callbacks hold the screen weakly and do nothing to it once it has gone.
 */
#include "app/features/notices_albums/class_album_view_controller.h"

#include "app/features/notices_albums/album_detail_view_controller.h"
#include "app/features/notices_albums/album_editing.h"
#include "app/features/notices_albums/album_photo_editor_view_controller.h"
#include "app/features/notices_albums/album_table_view_cell.h"
#include "app/features/notices_albums/album_video_editor_view_controller.h"

#include "app/common/media/video_record_hand_back.h"
#include "app/features/notices_albums/notices_support.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/class_moment_records.h"
#include "core/model/account_info.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_profile.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/alert.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"

#include <algorithm>

namespace sprout {

std::weak_ptr<ClassAlbumViewController> ClassAlbumViewController::weakSelf()
{
    // shared_from_this needs a shared_ptr that already owns the screen, so this cannot be used
    // from a constructor.
    return std::static_pointer_cast<ClassAlbumViewController>(shared_from_this());
}

void ClassAlbumViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // A value that does not convert to a number leaves both members as they were; for the flag,
    // any number but 0 means true. The base class gets each key as well, including the two handled
    // here.
    auto number = noticesIntegerValue(value);
    if (key == "extClassId" && number)
        m_extClassId = *number;
    else if (key == "hidenPubBtnAction" && number)
        m_hidenPubBtnAction = *number != 0;
    BaseTableViewController::setValue(key, value);
}

void ClassAlbumViewController::loadView()
{
    // The table lies on a plain view and fills it; placed below the bars,
    // the view and the table are 504 high, so the list's end is in sight.
    BaseTableViewController::loadView();
    // The table is fetched before setView puts the container in its place, and is then added back
    // as a subview. Both carry flexible width and height, so the table keeps filling the container
    // when that is resized from the screen bounds.
    auto table = tableView();
    auto container = std::make_shared<platform::UIView>(platform::UIScreen::mainScreen().bounds());
    container->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    container->setBackgroundColor(platform::UIColor::whiteColor());
    const auto bounds = container->bounds();
    table->setFrame(bounds);
    table->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    container->addSubview(table);
    setView(container);
}

void ClassAlbumViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(std::string("班级相册"));
    auto table = tableView();
    table->registerClass([](const std::string& identifier) {
        return LMTableViewCell::create<AlbumTableViewCell>(platform::UITableViewCellStyle::Default, identifier);
    }, AlbumTableViewCell::kReuseIdentifier);
    table->setTableFooterView(std::make_shared<platform::UILabel>());
    // Teachers publish albums here; a list opened from the archives
    // (hidenPubBtnAction) offers no publishing.
    navigationItem().setRightBarButtonItem(nullptr);
    auto account = CloudManager::sharedInstance().currentAccount();
    // Without an account or a profile the type falls back to 0, which matches neither 2 nor 3, so
    // no button appears.
    const int64_t userType = account && account->userProfile ? account->userProfile->userType : 0;
    if (!m_hidenPubBtnAction && (userType == 2 || userType == 3)) {
        // The screen owns its navigation item and so the button's block; a strong capture here
        // would keep the screen alive in a cycle.
        auto weak = weakSelf();
        navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle("添加", [weak](platform::UIControl&) {
            if (auto list = weak.lock())
                list->chooseImage();
        }));
    }
    m_dataSource.clear();
    // Must come before loadData, which reads firstIn to decide on the HUD and on emptying the
    // list.
    m_paging.startFirstLoad();
    loadData();
}

void ClassAlbumViewController::viewWillDisappear(bool animated)
{
    BaseTableViewController::viewWillDisappear(animated);
    // Runs on each disappearance, so pushing an album's detail clears the count too, not just
    // going back.
    CloudManager::sharedInstance().resetClassGroupMenuTipCount(kClassAlbumMenuId);
}

int64_t ClassAlbumViewController::nextCursor() const
{
    return m_paging.cursor(m_dataSource);
}

void ClassAlbumViewController::loadData()
{
    std::shared_ptr<platform::ProgressHUD> hud;
    if (m_paging.firstIn()) {
        hud = HudHelper::showMessag("", view());
        m_dataSource.clear();
    }
    // Taken after the clearing above, so a first load works out its cursor from an empty list and
    // later loads from the rows shown.
    const int64_t cursor = nextCursor();
    if (!m_paging.isHeaderRefresh())
        MyHelper::addZadTrackCustomEvent("classgroup_classalbum_loadmore", std::nullopt);
    // 0 stands for "no class given" and falls back to the current class; if there is none either,
    // the request goes out with 0.
    int64_t classId = m_extClassId;
    if (classId == 0)
        if (auto current = SimpleClassModel::getCurrentSimpleClass())
            classId = current->classId;
    auto weak = weakSelf();
    // The callback owns the HUD, so it is hidden even when the screen has gone; on loads after the
    // first it is null. The error is not read: pageArrived learns the outcome from the optional
    // rows alone.
    CloudManager::sharedInstance().asyncGetClassAlbumSimplesByClassId(classId, cursor,
        [weak, hud](OptionalRecordList<ClassAlbumSimple> rows, CMErrorPtr) {
            if (hud)
                hud->hide(true);
            if (auto screen = weak.lock())
                screen->pageArrived(rows);
        });
}

void ClassAlbumViewController::headerRefresh()
{
    // The refresh has to be marked first, because loadData and the cursor both consult the paging
    // state. The rows stay in place while the request runs, unless it still counts as the first
    // load.
    m_paging.beginHeaderRefresh();
    loadData();
}

void ClassAlbumViewController::pageArrived(const std::optional<std::vector<std::shared_ptr<ClassAlbumSimple>>>& rows)
{
    // The paging state decides what the answer does to the table; when it returns true, an empty
    // view replaces the present footer.
    if (m_paging.applyPage(weakSelf(), *tableView(), rows, m_dataSource, kEmptyText, kFailedText))
        tableView()->setTableFooterView(std::make_shared<platform::UIView>());
}

void ClassAlbumViewController::deleteSuccessReloadData()
{
    // Compares pointers, not ids: with A, B, C loaded and B opened last, A and C remain. If a
    // reload has since put new objects in the list, nothing matches and the table is merely drawn
    // again.
    auto found = std::find(m_dataSource.begin(), m_dataSource.end(), m_lastOpened);
    if (found != m_dataSource.end())
        m_dataSource.erase(found);
    tableView()->reloadData();
    if (m_dataSource.empty())
        tableView()->setTableFooterView(MyHelper::showNoDataWithString(kEmptyText));
}

int64_t ClassAlbumViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

std::shared_ptr<platform::UITableViewCell> ClassAlbumViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<AlbumTableViewCell>(table.dequeueReusableCellWithIdentifier(AlbumTableViewCell::kReuseIdentifier, indexPath));
    if (!cell)
        return cell;
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    // A row beyond the list yields a cell without a model instead of reading outside the vector.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_dataSource.size()))
        cell->configureModel(m_dataSource[static_cast<size_t>(indexPath.row)]);
    return cell;
}

double ClassAlbumViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    // Same range check as for the cell; a row without a record takes no height.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return 0;
    return AlbumTableViewCell::heightForCellWithModel(*m_dataSource[static_cast<size_t>(indexPath.row)]);
}

void ClassAlbumViewController::tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return;
    // Kept before the detail is pushed, since deleteSuccessReloadData relies on it to find the
    // row.
    m_lastOpened = m_dataSource[static_cast<size_t>(indexPath.row)];
    auto detail = ScreenRegistry::shared().instantiate("AlbumDetailViewController",
        { { "momentId", m_lastOpened->momentId }, { "isFromSchoolArchives", m_hidenPubBtnAction } });
    if (auto album = std::dynamic_pointer_cast<AlbumDetailViewController>(detail)) {
        auto weak = weakSelf();
        // The detail screen keeps this block, so it holds the list weakly. The table header is
        // removed before the refresh starts.
        album->updateAlbumBlock = [weak] {
            if (auto list = weak.lock()) {
                list->tableView()->setTableHeaderView(nullptr);
                list->headerRefresh();
            }
        };
    }
    if (auto navigation = navigationController(); navigation && detail)
        navigation->pushViewController(detail, true);
}

// --- Adding an album ---------------------------------------------------------------

void ClassAlbumViewController::chooseImage()
{
    if (!MyHelper::hasPermissionForPhotoGallery())
        return;
    auto weak = weakSelf();
    // The index goes on unchanged to chooseSource, which takes 0 as photos and 1 as video; other
    // values, such as a cancel, end there without effect.
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::string("图文"), { "视频" }, std::string("取消"),
        [weak](platform::UIActionSheet&, long index) {
            if (auto list = weak.lock())
                list->chooseSource(index);
        });
    sheet->showInView(view());
}

void ClassAlbumViewController::chooseSource(long index)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    if (index == 1) {
        if (!MyHelper::hasPermissionForCapture())
            return;
        auto recorder = ScreenRegistry::shared().instantiate("LumoRecordVideoViewController");
        if (!recorder)
            return;
        // The block is set before the recorder is pushed, so it is in place by the time a
        // recording can finish.
        if (auto handBack = std::dynamic_pointer_cast<LumoRecordVideoHandBack>(recorder)) {
            auto weak = weakSelf();
            handBack->lumoRecordVideoCompateBlock = [weak](const std::string& video, const std::string& thumbnail) {
                auto list = weak.lock();
                if (!list || !list->navigationController())
                    return;
                // The bar is brought back without animation before the editor appears, as the
                // editor is pushed on this same stack.
                list->navigationController()->setNavigationBarHidden(false, false);
                auto editor = std::make_shared<EditAlbumVedioViewController>();
                // Both paths are set before the push, because the editor expects its inputs before
                // its view loads.
                editor->videoPath = video;
                editor->thumbnailPath = thumbnail;
                list->navigationController()->pushViewController(editor, true);
            };
        }
        navigation->pushViewController(recorder, false);
        return;
    }
    if (index != 0 || !MyHelper::hasPermissionForPhotoGallery())
        return;
    auto picker = KebzImagePickerController::create();
    picker->setDelegate(std::static_pointer_cast<KebzImagePickerControllerDelegate>(weakSelf().lock()));
    picker->setFilterType(KebzImagePickerControllerFilterType::Photos);
    picker->setAllowsMultipleSelection(true);
    picker->setMaximumNumberOfSelection(0);
    // The picker gets a navigation controller of its own and is presented over the list, so both
    // of its delegate methods below must dismiss it.
    presentViewController(platform::UINavigationController::make(picker), true);
}

void ClassAlbumViewController::kebz_imagePickerControllerDidCancel(KebzImagePickerController&)
{
    dismissViewControllerAnimated(true);
}

void ClassAlbumViewController::kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController&, const KebzAssetList& assets)
{
    // The HUD gets no view of the list, whose screen is still covered by the picker at this point.
    auto hud = HudHelper::showMessag(EditAlbumCollectionViewController::kProcessing, nullptr);
    auto weak = weakSelf();
    // Full pictures are decoded off the main queue; the editor is made on it.
    platform::dispatchAsyncGlobal([weak, hud, assets] {
        auto picked = albumDecodePickedAssets(assets);
        // The worker waits here until the main queue has run the block. The decoded pictures are
        // moved in, not copied, and are dropped if the list has gone; the HUD is hidden before
        // that check so that it cannot stay up.
        platform::dispatchSyncMain([weak, hud, picked = std::move(picked)] {
            if (hud)
                hud->hide(true);
            auto list = weak.lock();
            if (!list)
                return;
            // The picker goes away without animation first, so that the editor is pushed on a
            // stack that is no longer covered.
            list->dismissViewControllerAnimated(false);
            if (!list->navigationController())
                return;
            auto editor = EditAlbumCollectionViewController::create();
            editor->imageArray = picked.photos;
            editor->thumbsArray = picked.thumbs;
            list->navigationController()->pushViewController(editor, true);
        });
    });
}

}
