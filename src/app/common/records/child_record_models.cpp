/*
 * Copies growth records between the forms the screens use. A server record becomes a timeline row,
 * and either a stored show or a timeline row with its child becomes a show model. The copies are
 * field by field into a new object, with the time texts derived from the record time on the way. A
 * small parser turns a like count back from text into a number, the reverse of the to_string calls
 * that fill zanNum.
 */
#include "app/common/records/child_record_models.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/child_records.h"
#include "core/model/class_child_model.h"

#include "restapi/gen/models_children.h"
#include "restapi/gen/models_shared.h"

#include <charconv>

namespace sprout {

namespace {

constexpr int32_t kAvatarRule = 3;
constexpr int64_t kDayText = 0;
constexpr int64_t kClockText = 1;
constexpr int64_t kDayAndClockText = 2;

}

std::shared_ptr<ChildRecordModel> ChildRecordModel::getRecordModelWithChildRecord(const GenChildRecord& record)
{
    auto row = std::make_shared<ChildRecordModel>();
    // Null entries and empty paths are skipped, so an index into the row's list can differ from
    // the server's: "a", "", "b" becomes "a", "b", and "b" moves from 2 to 1.
    for (const auto& picture : record.childRecordPictures)
        if (picture && !picture->picture.empty())
            row->childRecordPictures.push_back(picture->picture);
    row->recordId = record.sid;
    row->childId = record.childId;
    row->content = record.content;
    row->recordTime = record.recordTime;
    row->recorderType = record.recorderType;
    row->recorderId = record.recorderId;
    row->purview = record.purview;
    row->flowers = record.flowers;
    row->height = record.height;
    row->weight = record.weight;
    row->label = record.label;
    row->recorderName = record.recorderName;
    row->sectionTime = DateHelper::formaterDate(static_cast<double>(record.recordTime), kDayText);
    row->sendTime = DateHelper::formaterDate(static_cast<double>(record.recordTime), kClockText);
    return row;
}

std::shared_ptr<ChildShowModel> ChildShowModel::fromChildShow(const ChildShow& show)
{
    auto model = std::make_shared<ChildShowModel>();
    model->time = DateHelper::formaterDate(static_cast<double>(show.recordTime), kDayAndClockText);
    model->recordTime = show.recordTime;
    model->zanNum = std::to_string(show.flowers);
    // When no address can be made for the picture, headerUrl is empty rather than unset.
    model->headerUrl = MyHelper::createImageUrl(show.childPicture, kAvatarRule).value_or("");
    model->pictures = show.pictureList();
    if (!model->pictures.empty())
        model->mainUrl = model->pictures.front();
    model->contents = show.content;
    model->name = show.childName;
    model->recordId = show.recordId;
    model->childId = show.childId;
    model->label = show.label;
    model->recorderName = show.recorderName;
    model->recorderId = show.recorderId;
    return model;
}

std::shared_ptr<ChildShowModel> ChildShowModel::fromRecordModel(const ChildRecordModel& row, const ClassChildModel& child)
{
    auto model = std::make_shared<ChildShowModel>();
    model->time = DateHelper::formaterDate(static_cast<double>(row.recordTime), kDayAndClockText);
    model->recordTime = row.recordTime;
    model->zanNum = std::to_string(row.flowers);
    model->headerUrl = MyHelper::createImageUrl(child.picture, kAvatarRule).value_or("");
    model->contents = row.content;
    model->pictures = row.childRecordPictures;
    model->name = child.displayName;
    model->recordId = row.recordId;
    model->childId = row.childId;
    model->recorderId = row.recorderId;
    model->recorderName = row.recorderName;
    // Only purview 1 counts as open; 0 and any other value give false.
    model->isOpen = row.purview == kRecordPublic;
    return model;
}

int64_t likeCountFromText(const std::string& text)
{
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    // The whole text must be consumed: "12" gives 12, while "12a" stops before the end and gives
    // 0. An empty text, a leading space or "+", or a number beyond 64 bits also gives 0; "-5" is
    // accepted as -5.
    return error == std::errc() && ptr == end ? value : 0;
}

}
