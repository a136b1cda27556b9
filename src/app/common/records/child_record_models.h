#pragma once

// The two forms a growth record takes on the screens: a row of a child's
// timeline (ChildRecordModel) and a record in show form (ChildShowModel),
// the source of the show-detail pager and the record comment panel. Both are
// made only by the conversions below and are never stored.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

struct ChildShow;
struct ClassChildModel;
struct GenChildRecord;

// Who made a record (ChildRecordModel::recorderType): the family; any
// other value is a teacher.
inline constexpr int64_t kRecorderFamily = 1;
// Visibility (purview): 1 public, 0 private; other values are neither.
inline constexpr int64_t kRecordPublic = 1;
inline constexpr int64_t kRecordPrivate = 0;

struct ChildRecordModel {
    int64_t recordId = 0;
    int64_t childId = 0;
    std::string content; // never null: an empty text instead
    std::string label;
    std::vector<std::string> childRecordPictures; // server paths, in order
    int64_t recordTime = 0;                      // ms since 1970
    std::string sectionTime;                     // day text, the timeline's section key
    std::string sendTime;                        // "HH:mm"
    int64_t recorderType = 0;
    int64_t recorderId = 0;
    std::string recorderName;
    int64_t purview = 0;
    int64_t flowers = 0;
    int64_t height = 0; // cm, 0 when not given
    int64_t weight = 0; // kg, 0 when not given
    std::optional<std::string> picture;
    std::optional<std::string> displayName;

    // A row for a server record: picture paths without the empty ones, the
    // day and time texts from the record time.
    static std::shared_ptr<ChildRecordModel> getRecordModelWithChildRecord(const GenChildRecord& record);
};

struct ChildShowModel {
    int64_t recordId = 0;
    int64_t childId = 0;
    int64_t recordTime = 0;
    std::string time;   // "M月d日 HH:mm", with the year for other years
    std::string zanNum; // like count in decimal
    std::string headerUrl;
    std::optional<std::string> mainUrl;
    std::string contents;
    std::string label;
    std::vector<std::string> pictures;
    std::string name;
    int64_t recorderId = 0;
    std::string recorderName;
    bool isOpen = false;
    int32_t zan = 0;

    // A stored show record: its picture list text parsed (an empty list for
    // a missing or damaged text), the first picture as mainUrl.
    static std::shared_ptr<ChildShowModel> fromChildShow(const ChildShow& show);
    // A timeline row with the timeline's child (its avatar and name).
    static std::shared_ptr<ChildShowModel> fromRecordModel(const ChildRecordModel& row, const ClassChildModel& child);
};

// The like count a text holds; a text that is not a whole number reads as 0.
int64_t likeCountFromText(const std::string& text);

}
