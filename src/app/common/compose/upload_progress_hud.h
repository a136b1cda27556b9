#pragma once

// The progress HUD the composers show while a post and its pictures go up:
// determinate, over the given view (the navigation controller's, so the bar
// is covered too), the photo viewer's check mark ready as its custom view
// for the end, and taken off its view once hidden.

#include "platform/ui/forward.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sprout {

inline constexpr const char* kUploadCheckmarkImage = "ZoviPhotoBrowser.bundle/images/Checkmark.png";
inline constexpr const char* kUploadFailedText = "发送失败,请检查您的网络";

std::shared_ptr<platform::ProgressHUD> showUploadProgressHUD(const std::shared_ptr<platform::UIView>& view);
// "正在上传: <shown> / <total>" and the progress done ÷ total (0 without
// pictures).
void setUploadProgress(platform::ProgressHUD& hud, uint64_t done, uint64_t total, uint64_t shown);
// The check mark with the label and details (either may be empty), hidden
// after the delay.
void finishUploadProgress(platform::ProgressHUD& hud, double hideDelay, const std::string& label = {},
                          const std::string& details = {});
// Text only, "发送失败,请检查您的网络" with a margin of 10, hidden after the
// delay.
void failUploadProgress(platform::ProgressHUD& hud, double hideDelay);

// One report of an upload (a success flag and the pictures done, as the
// publishers hand them over), shown on the HUD: a failure, the progress
// (labelled with the next picture when countFromNext, else with the count
// itself), or the end with the check mark. Says which it was.
enum class UploadStep { Progress, Finished, Failed };
struct UploadReportLook {
    bool countFromNext { true };
    double hideDelay { 2 };
    std::string finishedLabel;
    std::string finishedDetails;
};
UploadStep showUploadReport(platform::ProgressHUD& hud, bool success, uint64_t count, uint64_t total, const UploadReportLook& look);

}
