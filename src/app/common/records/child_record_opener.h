#pragma once

// The ways other areas open a child's growth record and its slideshow,
// without knowing the screens: by scene and class name.

#include "platform/ui/forward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

inline constexpr const char* kChildRecordStoryboard = "ChildRecord";
inline constexpr const char* kChildRecordScene = "ChildRecord";
inline constexpr const char* kBabyMessageScene = "BabyMessage";
inline constexpr const char* kImagePlayerClassName = "ImagePlayerViewController";
inline constexpr const char* kRecordPublisherClassName = "PublishViewController";

// Opens the timeline of a child on the screen's navigation stack once the
// child's record house has arrived (the screen is handed "childModel",
// "childRecordSummary" and "currentUserId"). Without a house: the alert
// "提示" / "未获取到成长记" / "确定", whose button pops the top screen of
// the caller's stack. Main thread.
void pushChildRecordForChild(int64_t childId, int64_t userId, const std::shared_ptr<platform::UIViewController>& screen);

// The slideshow's inputs, set by key on the screen.
struct ImagePlayerInputs {
    std::string titleString;
    std::optional<std::string> loadingString;
    std::vector<std::string> pictures;
    std::vector<std::string> text1;
    std::vector<std::string> text2;
};

// Presents the slideshow from the
// screen's navigation controller (the screen itself without one).
void presentImagePlayer(const ImagePlayerInputs& inputs, const std::shared_ptr<platform::UIViewController>& screen);

}

namespace sprout {

// What an opener of the record publisher (made by class name) hands it:
// the block called once after every picture upload has answered, before
// the publisher closes.
class RecordPublisherHandBack {
public:
    virtual ~RecordPublisherHandBack() = default;
    virtual void setDidSendAllRecordBlock(std::function<void()> block) = 0;
};

}

namespace sprout {

inline constexpr const char* kFamilyMergeClassName = "FamilyMergeController";

// What the opener of the family merge page (made by class name, given
// "familyMergeProfile" by key) hands it: the block called once after the
// server accepted an answer, before the page closes.
class FamilyMergeHandBack {
public:
    virtual ~FamilyMergeHandBack() = default;
    virtual void setFamilyMergeOperateHandler(std::function<void()> handler) = 0;
};

}
