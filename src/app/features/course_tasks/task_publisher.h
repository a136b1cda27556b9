#pragma once

#include "app/common/compose/public_publish_view_controller.h"

#include "platform/ui/forward.h"

#include <functional>
#include <string>

namespace sprout {

// A teacher's parent-child task for the current class: the general
// composer with up to twenty captioned pictures, published as a task whose
// pictures go up one by one under a counting progress HUD; once the server
// has the completion notice, refreshHandler runs and the screen pops. A
// refused notice is sent again by the next "提交" for the task already
// created, never a second task. Main thread.
class BabyScheduleAddTaxkViewController : public PublicPublishViewController {
public:
    static constexpr int64_t kMaxPictures = 20;
    static constexpr const char* kTitle = "亲子任务";

    std::string className() const override { return "BabyScheduleAddTaxkViewController"; }

    std::function<void()> refreshHandler;
    // The task created whose completion notice the server has not taken yet.
    const std::string& pendingTaskId() const { return m_pendingTaskId; }

    void submitData() override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<BabyScheduleAddTaxkViewController> self();
    void uploadReported(bool success, uint64_t index, const std::string& taskId, uint64_t total);
    void sendSuccessNotice(const std::string& taskId);

    std::shared_ptr<platform::ProgressHUD> m_hud;
    std::string m_pendingTaskId;
    bool m_submitting { false };
};

// Whether this build has the task publisher.
bool taskPublisherAvailable();
// Pushes the task publisher for the current class on the screen's stack,
// without animation; `refreshHandler` runs once the task is published.
void pushTaskPublisher(platform::UIViewController& from, std::function<void()> refreshHandler);

}
