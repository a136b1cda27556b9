/*
 * Drives one progress HUD through an upload, from the first display to its hiding.
 * showUploadReport is the decision point: it sends each report to the failure, progress or finish
 * function and tells the caller which of the three it was. The check mark is attached when the HUD
 * is made and appears only when the finish switches the mode.
 */
#include "app/common/compose/upload_progress_hud.h"

#include "app/common/app_image.h"

#include "platform/ui/image.h"
#include "platform/ui/progress_hud.h"

namespace sprout {

std::shared_ptr<ProgressHUD> showUploadProgressHUD(const std::shared_ptr<platform::UIView>& view)
{
    auto hud = ProgressHUD::showHUDAddedTo(view, true);
    hud->setMode(ProgressHUDMode::Determinate);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setCustomView(std::make_shared<platform::UIImageView>(appImageNamed(kUploadCheckmarkImage)));
    return hud;
}

void setUploadProgress(ProgressHUD& hud, uint64_t done, uint64_t total, uint64_t shown)
{
    hud.setMode(ProgressHUDMode::Determinate);
    // Without pictures the division would be 0 by 0. The casts keep the fraction: 3 of 4 gives
    // 0.75, where whole numbers would give 0.
    hud.setProgress(total == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(total));
    hud.setLabelText("正在上传: " + std::to_string(shown) + " / " + std::to_string(total));
}

void finishUploadProgress(ProgressHUD& hud, double hideDelay, const std::string& label, const std::string& details)
{
    hud.setMode(ProgressHUDMode::CustomView);
    // An empty label leaves the text already on the HUD, such as the last count.
    if (!label.empty())
        hud.setLabelText(label);
    if (!details.empty())
        hud.setDetailsLabelText(details);
    hud.hide(true, hideDelay);
}

void failUploadProgress(ProgressHUD& hud, double hideDelay)
{
    hud.setMode(ProgressHUDMode::Text);
    hud.setLabelText(kUploadFailedText);
    hud.setMargin(10);
    hud.hide(true, hideDelay);
}

UploadStep showUploadReport(ProgressHUD& hud, bool success, uint64_t count, uint64_t total, const UploadReportLook& look)
{
    if (!success) {
        failUploadProgress(hud, look.hideDelay);
        return UploadStep::Failed;
    }
    // With countFromNext and 5 pictures, a count of 2 reads 3 / 5. A count of 5 would read 6 / 5,
    // so that last update is left out; without countFromNext it is shown as 5 / 5 before the end.
    if (count < total || !look.countFromNext)
        setUploadProgress(hud, count, total, look.countFromNext ? count + 1 : count);
    if (count < total)
        return UploadStep::Progress;
    finishUploadProgress(hud, look.hideDelay, look.finishedLabel, look.finishedDetails);
    return UploadStep::Finished;
}

}
