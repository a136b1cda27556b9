/*
 * Publishes a teacher's task in two stages: the task with its pictures is uploaded, then a
 * completion notice is sent for the id the upload returned. submitData starts either stage,
 * uploadReported follows the upload and moves on to sendSuccessNotice, which closes the screen
 * when the notice is accepted. m_submitting blocks a second submission while a stage runs, and
 * m_pendingTaskId records that only the notice is still owed.
 */
#include "app/features/course_tasks/task_publisher.h"

#include "app/common/compose/upload_progress_hud.h"

#include "service/cloud_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"

namespace sprout {

namespace {

constexpr double kHudSeconds = 2;

}

bool taskPublisherAvailable()
{
    return true;
}

void pushTaskPublisher(platform::UIViewController& from, std::function<void()> refreshHandler)
{
    auto navigation = from.navigationController();
    if (!navigation)
        return;
    auto publisher = std::make_shared<BabyScheduleAddTaxkViewController>();
    publisher->refreshHandler = std::move(refreshHandler);
    navigation->pushViewController(publisher, false);
}

std::shared_ptr<BabyScheduleAddTaxkViewController> BabyScheduleAddTaxkViewController::self()
{
    return std::static_pointer_cast<BabyScheduleAddTaxkViewController>(shared_from_this());
}

void BabyScheduleAddTaxkViewController::viewDidLoad()
{
    PublicPublishViewController::viewDidLoad();
    maxImgCount = kMaxPictures;
    maxSeletedCount = kMaxPictures;
    setTitle(std::string(kTitle));
    setPageName(kTitle);
}

void BabyScheduleAddTaxkViewController::submitData()
{
    // The running check comes first, so a repeated tap during an upload does not even validate the
    // content again.
    if (m_submitting || !checkContent())
        return;
    // The task exists already and only its completion notice was refused:
    // send the notice again rather than a second task.
    if (!m_pendingTaskId.empty()) {
        m_submitting = true;
        sendSuccessNotice(m_pendingTaskId);
        return;
    }
    restructureData();
    auto submission = subPubModel();
    if (!submission)
        return;
    // Set only after a model was built, so the early return above leaves the screen ready for
    // another try.
    m_submitting = true;
    auto navigation = navigationController();
    m_hud = showUploadProgressHUD(navigation ? navigation->view() : view());
    const uint64_t total = submission->pubModelArray.size();
    std::weak_ptr<BabyScheduleAddTaxkViewController> weak = self();
    CloudManager::sharedInstance().asyncCreateWeekTaskPictureWithSubPubPubilshModel(*submission,
        [weak, total](bool success, uint64_t index, const std::string& taskId) {
            // Reports are moved to the main thread before they touch the screen or its HUD, and
            // are dropped if the screen has gone.
            platform::dispatchAsyncMain([weak, success, index, taskId, total] {
                if (auto screen = weak.lock())
                    screen->uploadReported(success, index, taskId, total);
            });
        });
}

void BabyScheduleAddTaxkViewController::uploadReported(bool success, uint64_t index, const std::string& taskId, uint64_t total)
{
    if (!success) {
        m_submitting = false;
        if (m_hud)
            failUploadProgress(*m_hud, kHudSeconds);
        return;
    }
    // An index below the total means more is to come. With three pictures, 1 and 2 update the HUD
    // and 3 ends the upload; with none, the first successful report, index 0, ends it.
    if (index < total) {
        if (m_hud)
            setUploadProgress(*m_hud, index, total, index + 1);
        return;
    }
    if (m_hud)
        finishUploadProgress(*m_hud, kHudSeconds);
    // Stored before the notice is sent, so a refusal leaves the id in place for the next
    // submission.
    m_pendingTaskId = taskId;
    sendSuccessNotice(taskId);
}

void BabyScheduleAddTaxkViewController::sendSuccessNotice(const std::string& taskId)
{
    std::weak_ptr<BabyScheduleAddTaxkViewController> weak = self();
    CloudManager::sharedInstance().asyncCreateWeekTaskSuccessNoticeWithMomentId(taskId, [weak](bool accepted, CMErrorPtr) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // Cleared on refusal as well as on success, otherwise the notice could not be sent again.
        screen->m_submitting = false;
        if (!accepted)
            return;
        screen->m_pendingTaskId.clear();
        if (screen->refreshHandler)
            screen->refreshHandler();
        if (auto navigation = screen->navigationController())
            navigation->popViewControllerAnimated(false);
    });
}

}
