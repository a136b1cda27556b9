#pragma once

// The progress HUD the composers show while a post and its pictures go up:
// determinate, over the given view (the navigation controller's, so the bar
// is covered too), the photo viewer's check mark ready as its custom view
// for the end, and taken off its view once hidden.

#include "platform/foundation/dispatch.h"
#include "platform/ui/forward.h"

#include <cstdint>
#include <functional>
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


// The report the publishers hand to an upload: each report goes to the main
// thread and onto the HUD; once the upload has ended, well or not, `ended`
// runs there with whether it went up, if the screen is still there.
template<typename Screen>
std::function<void(bool success, uint64_t count)> uploadReports(std::shared_ptr<platform::ProgressHUD> hud, uint64_t total,
    UploadReportLook look, std::weak_ptr<Screen> weak, std::function<void(Screen& screen, bool finished)> ended)
{
    return [hud = std::move(hud), total, look = std::move(look), weak = std::move(weak), ended = std::move(ended)](bool success, uint64_t count) {
        platform::dispatchAsyncMain([hud, total, look, weak, ended, success, count] {
            const UploadStep step = showUploadReport(*hud, success, count, total, look);
            auto screen = weak.lock();
            if (screen && step != UploadStep::Progress)
                ended(*screen, step == UploadStep::Finished);
        });
    };
}

}
