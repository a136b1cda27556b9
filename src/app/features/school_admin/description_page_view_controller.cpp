/*
 * Shows one description page as the header of a table and gives the school's principal a menu for
 * editing it or changing its cover. viewDidLoad reads the name, time, school id and model once, so
 * they must be set before the view loads. The header view hands back its photos when it reports,
 * and those feed the photo viewer. A new cover goes from the menu through the choice of source and
 * the picker to uploadCover, which refreshes the kindergarten page below and leaves this screen.
 * Callbacks hold the screen weakly and do nothing once it is gone.
 */
#include "app/features/school_admin/description_page_view_controller.h"
#include "app/features/school_admin/kindergarten_support.h"

#include "app/features/school_admin/description_editor_view_controller.h"
#include "app/features/school_admin/kindergarten_detail_view_controller.h"

#include "app/common/app_image.h"
#include "app/common/moment_view/graphic_mixed_view.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/archive_records.h"
#include "core/model/class_moment_records.h"
#include "core/model/user_profile.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"

namespace sprout {

// True only for a signed-in account whose profile has the master flag and the same school id. An
// id of 0 is refused outright; otherwise a page without a school would match a profile whose
// school id is also 0.
bool isPrincipalOfSchool(int64_t schoolId)
{
    auto account = CloudManager::sharedInstance().currentAccount();
    return account && account->userProfile && account->userProfile->schoolMaster && schoolId != 0
        && account->userProfile->schoolId == schoolId;
}

std::weak_ptr<KinderArchivesHeaderDetailViewController> KinderArchivesHeaderDetailViewController::weakSelf()
{
    return std::static_pointer_cast<KinderArchivesHeaderDetailViewController>(shared_from_this());
}

void KinderArchivesHeaderDetailViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("园区档案图文详情");
    setTitle(m_kindergartenName);
    buildHeader();
    // An empty footer keeps the table from drawing separator lines for blank rows under the
    // header.
    tableView()->setTableFooterView(std::make_shared<platform::UIView>());
    // Decided once, at load; a change of account while the screen is open doesn't add or remove
    // the menu.
    m_principalMenu = isPrincipalOfSchool(m_schoolId);
    if (!m_principalMenu)
        return;
    auto weak = weakSelf();
    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withImage(
        appImageNamed("MyWebViewController.bundle/Session_Multi_More"), [weak](platform::UIControl&) {
            if (auto screen = weak.lock())
                screen->showPrincipalMenu();
        }));
}

// Without a model the header is still built, with only the update time filled in.
void KinderArchivesHeaderDetailViewController::buildHeader()
{
    auto profile = std::make_shared<ClassMomentProfile>();
    if (m_schoolDscripModel) {
        profile->title = m_schoolDscripModel->typeName();
        profile->content = m_schoolDscripModel->content;
        profile->momentPictures = m_schoolDscripModel->descriptionPictures;
    }
    profile->updateTime = m_uptime;
    auto weak = weakSelf();
    // The callback installs the view it is handed and not m_headerView, so it doesn't depend on
    // this assignment being finished.
    m_headerView = GraphicMixedView::initWithClassMomentProfile(profile, GraphicMixedView::kArchiveLayout,
        [weak](GraphicMixedView& view, const std::vector<ZoviPhotoPtr>& photos) {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->m_headerPhotoArray = photos;
            // Installed again so the table takes the header's new height.
            screen->tableView()->setTableHeaderView(std::static_pointer_cast<GraphicMixedView>(view.shared_from_this()));
        });
    m_headerView->showImgHandler = [weak](long index) {
        if (auto screen = weak.lock())
            screen->openPhotoViewer(index);
    };
    tableView()->setTableHeaderView(m_headerView);
}

// Does nothing until the header has reported its photos. Negative positions are turned away here,
// which keeps the cast to size_t below from becoming a huge number.
void KinderArchivesHeaderDetailViewController::openPhotoViewer(long index)
{
    if (m_headerPhotoArray.empty() || index < 0)
        return;
    auto browser = ZoviPhotoBrowser::create(std::static_pointer_cast<ZoviPhotoBrowserDelegate>(weakSelf().lock()));
    browser->setDisplayActionButton(true);
    browser->setZoomPhotosToFill(false);
    browser->setEnableGrid(false);
    browser->setDisplaySaveRecordButton(true);
    // The viewer counts photos while the tap gives a picture's position, so the header translates
    // one into the other.
    browser->setCurrentPhotoIndex(m_headerView ? m_headerView->photoIndexOfPicture(static_cast<size_t>(index)) : 0);
    if (auto navigation = navigationController())
        navigation->pushViewController(browser, true);
}

// The index is unsigned, so only the upper end needs a check; past it the viewer gets null.
ZoviPhotoPtr KinderArchivesHeaderDetailViewController::photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index)
{
    return index < m_headerPhotoArray.size() ? m_headerPhotoArray[index] : nullptr;
}

void KinderArchivesHeaderDetailViewController::showPrincipalMenu()
{
    auto weak = weakSelf();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::nullopt, { "编辑资料", "修改封面" }, std::string("取消"),
        [weak](platform::UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (index == 0)
                screen->openEditor();
            else if (index == 1)
                screen->changeCover();
        });
    sheet->showInView(view());
}

// The editor shares this screen's model and doesn't get a copy. Model and flag are set before the
// push because the editor reads them when its view loads.
void KinderArchivesHeaderDetailViewController::openEditor()
{
    auto editor = std::make_shared<PubKinderRealViewViewController>();
    editor->setDescriptionModel(m_schoolDscripModel);
    editor->setIsEdit(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(editor, true);
}

// Permission is asked for only after a choice, and only for the source chosen. If it is refused no
// picker opens, and any other index, such as cancel, does nothing.
void KinderArchivesHeaderDetailViewController::changeCover()
{
    auto weak = weakSelf();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(platform::localizedString("Replace Avatar"),
        platform::localizedString("Take Photo"), { platform::localizedString("Choose from Photos") }, platform::localizedString("Cancel"),
        [weak](platform::UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            using Source = platform::UIImagePickerControllerSourceType;
            // A device without a camera takes the picture from its library.
            if (index == 0 && MyHelper::hasPermissionForCapture())
                screen->presentPicker(platform::UIImagePickerController::isSourceTypeAvailable(Source::Camera) ? Source::Camera
                                                                                                             : Source::PhotoLibrary);
            else if (index == 1 && MyHelper::hasPermissionForPhotoGallery())
                screen->presentPicker(Source::PhotoLibrary);
        });
    sheet->showInView(view());
}

void KinderArchivesHeaderDetailViewController::presentPicker(platform::UIImagePickerControllerSourceType source)
{
    auto picker = std::make_shared<platform::UIImagePickerController>();
    picker->setSourceType(source);
    picker->setAllowsEditing(true);
    picker->setDelegate(std::static_pointer_cast<platform::UIImagePickerControllerDelegate>(weakSelf().lock()));
    presentViewController(picker, true);
}

void KinderArchivesHeaderDetailViewController::imagePickerControllerDidCancel(platform::UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

void KinderArchivesHeaderDetailViewController::imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
    const platform::UIImagePickerInfo& info)
{
    // Editing is switched on in presentPicker, so the picture as the user cropped it comes first
    // and the original is the fallback. With neither, the picker just closes.
    auto image = info.editedImage ? info.editedImage : info.originalImage;
    picker.dismissViewControllerAnimated(true);
    if (image)
        uploadCover(image);
}

// Needs the model, whose type tells the service which page the cover is for. While one upload
// runs, another picture is ignored.
void KinderArchivesHeaderDetailViewController::uploadCover(const platform::UIImagePtr& image)
{
    if (!m_schoolDscripModel || m_uploading)
        return;
    m_uploading = true;
    auto weak = weakSelf();
    CloudManager::sharedInstance().asyncCreateSchoolArchivesTitlePageWithImgae(image, m_schoolDscripModel->type, [weak](bool success, CMErrorPtr) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // Released before the result is looked at, so after a failure the principal can stay here
        // and try again.
        screen->m_uploading = false;
        if (!success) {
            HudHelper::showError("请检查网络", screen->view(), 1.5);
            return;
        }
        // The success message appears only if a page below was refreshed, but the screen is left
        // in either case. The message goes on the tab bar's view because this screen's own view is
        // about to be popped.
        if (refreshKindergartenPageBelow(*screen)) {
            auto tabBar = screen->tabBarController();
            HudHelper::showMessage("上传成功", tabBar ? tabBar->view() : nullptr);
        }
        if (auto navigation = screen->navigationController())
            navigation->popViewControllerAnimated(true);
    });
}

}
