/*
 * Fills the composer from an existing notice and sends the changed version to the cloud. The
 * notice comes in as JSON through setValue, which must happen before viewDidLoad and loadData read
 * it. A submit builds the request, shows the progress HUD and blocks further submits until the
 * upload reports back. On success the notice list below in the navigation stack is reloaded and
 * shown again.
 */
#include "app/features/notices_albums/notice_edit_view_controller.h"

#include "app/features/notices_albums/class_notice_view_controller.h"

#include "app/common/compose/upload_progress_hud.h"

#include "service/cloud_manager.h"

#include "core/model/json_mapper.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"

namespace sprout {

void ClassNoticeDetailEditViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // The base class sees the key first; a notice that is not a JSON object leaves the field as it
    // was.
    PublicPublishViewController::setValue(key, value);
    if (key == "classMomentProfile" && value.is_object())
        classMomentProfile = objectWithKeyValues<ClassMomentProfile>(value);
}

void ClassNoticeDetailEditViewController::viewDidLoad()
{
    PublicPublishViewController::viewDidLoad();
    setTitle(std::string("公告编辑"));
    std::vector<StoredComposerPicture> pictures;
    if (classMomentProfile)
        for (const auto& picture : classMomentProfile->momentPictures)
            if (picture)
                pictures.push_back({ picture->momentPicId, picture->picture, picture->picDesc });
    preFill(std::move(pictures), 3);
}

void ClassNoticeDetailEditViewController::loadData()
{
    // Without a notice the title and content keep whatever they held.
    if (!classMomentProfile)
        return;
    titleStr = classMomentProfile->title;
    content = classMomentProfile->content;
}

void ClassNoticeDetailEditViewController::configSubmitData()
{
    auto request = std::make_shared<ClassNoticeRequest>();
    request->title = titleView()->text();
    request->content = contentView()->text();
    request->pictureIds = fillEditPictures();
    subPubModel()->classNoticeReq = request;
}

void ClassNoticeDetailEditViewController::submitData()
{
    // One edit at a time: a second "提交" while one runs would send it twice.
    if (m_sending || !classMomentProfile || !checkContent())
        return;
    // Must run before the size of pubModelArray is read below, so that the HUD's total belongs to
    // the model being sent.
    configSubmitData();
    auto navigation = navigationController();
    auto hud = showUploadProgressHUD(navigation ? navigation->view() : view());
    m_sending = true;
    const uint64_t total = subPubModel()->pubModelArray.size();
    // The upload's callback holds the screen weakly, so a running upload does not keep a closed
    // screen alive.
    std::weak_ptr<ClassNoticeDetailEditViewController> weak = selfAs<ClassNoticeDetailEditViewController>();
    CloudManager::sharedInstance().asyncEditClassNoticeWithSubPubPubilshModel(*subPubModel(), *classMomentProfile,
        [report = uploadReports<ClassNoticeDetailEditViewController>(hud, total, {}, weak,
             [](ClassNoticeDetailEditViewController& screen, bool finished) {
                 // Cleared after a failure as well, so that the edit can be submitted again.
                 screen.m_sending = false;
                 if (finished)
                     screen.returnToNoticeList();
             })](bool success, uint64_t count, const std::string&) { report(success, count); });
}

// Does nothing when there is no navigation controller or no notice list in its stack; the editor
// then stays open.
void ClassNoticeDetailEditViewController::returnToNoticeList()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // The first notice list from the bottom of the stack reloads; every
    // screen above it (the notice's detail too) goes.
    for (const auto& screen : navigation->viewControllers())
        if (auto list = std::dynamic_pointer_cast<ClassNoticeViewController>(screen)) {
            // The list is told to reload before the pop starts.
            list->editSuccessReloadData();
            navigation->popToViewController(list, true);
            return;
        }
}

}
