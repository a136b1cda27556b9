/*
 * Checks how the teacher records are read from JSON and how a row of stars chooses its pictures,
 * with no screen or back end involved. The record tests pass literal JSON to objectWithKeyValues
 * and read the typed fields; one record also goes back through keyValues. The star test turns each
 * picture name into a letter, so a whole row compares as one short string.
 */
#include "app/features/school_admin/teacher_records.h"
#include "app/features/school_admin/teacher_records_star_view.h"

#include "core/model/json_mapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sprout;
using nlohmann::json;

TEST(RewardsTeacherRecordsTest, IdsComeFromTheKeyIdAndNoRecordNamesAFieldId)
{
    // One reply serves all thirteen records, since each maps the key id to a field with a name of
    // its own. The other keys are absent, so this also shows that a record can be read from a
    // partial reply.
    const json reply = { { "id", 12 } };
    EXPECT_EQ(objectWithKeyValues<TeacherNewsMenu>(reply)->menuId, 12);
    EXPECT_EQ(objectWithKeyValues<TeacherCollectNews>(reply)->collectionNewsId, 12);
    EXPECT_EQ(objectWithKeyValues<TopicPostReplySimpleDTO>(reply)->replySimpleDTOId, 12);
    EXPECT_EQ(objectWithKeyValues<TopicPostReplyResponse>(reply)->replyReqId, 12);
    EXPECT_EQ(objectWithKeyValues<TeacherTrainSimpleDTO>(reply)->trainCourseId, 12);
    EXPECT_EQ(objectWithKeyValues<TeacherTrainDetail>(reply)->trainCourseId, 12);
    EXPECT_EQ(objectWithKeyValues<TeacherTrainReplyResponse>(reply)->replyId, 12);
    EXPECT_EQ(objectWithKeyValues<TrainCompanyCourse>(reply)->trainId, 12);
    EXPECT_EQ(objectWithKeyValues<TeacherTrainOrderResponse>(reply)->trainOrderId, 12);
    EXPECT_EQ(objectWithKeyValues<UserTrainOrder>(reply)->trainOrderId, 12);
    EXPECT_EQ(objectWithKeyValues<UserTrainOrderDetail>(reply)->orderDetailId, 12);
    EXPECT_EQ(objectWithKeyValues<TeacherTrainSearch>(reply)->searchTrainId, 12);
    EXPECT_EQ(objectWithKeyValues<TeacherNewsSearch>(reply)->searchNewsId, 12);
    // Written back, the id goes out under "id" again.
    EXPECT_EQ(keyValues(*objectWithKeyValues<TeacherTrainSearch>(reply))["id"], 12);
}

TEST(RewardsTeacherRecordsTest, TheWiresOwnSpellingsListsAndNestedRecords)
{
    // Keys have to match the wire letter for letter. Correcting commpany or replys in a record
    // without mapping the old key would leave the field unfilled. The entry in replys is a record
    // itself and applies its own id mapping, so 3 lands in replyId.
    auto detail = objectWithKeyValues<TeacherTrainDetail>({ { "commpany", "育才培训" }, { "commpanyLogo", "/logo.png" }, { "commpanyId", 7 },
        { "replys", { { { "id", 3 }, { "content", "很好" }, { "score", 4 } } } }, { "canApply", true } });
    EXPECT_EQ(detail->commpany, "育才培训");
    EXPECT_EQ(detail->commpanyLogo, "/logo.png");
    EXPECT_EQ(detail->commpanyId, 7);
    ASSERT_EQ(detail->replys.size(), 1u);
    EXPECT_EQ(detail->replys[0]->replyId, 3);
    EXPECT_EQ(detail->replys[0]->score, 4);
    EXPECT_TRUE(detail->canApply);

    // Two plain strings in braces build a JSON array; the library makes an object only when each
    // element is a pair that starts with a string.
    auto news = objectWithKeyValues<TeacherCollectNews>({ { "pictureList", { "/a.png", "/b.png" } }, { "title", "新闻" } });
    EXPECT_EQ(news->pictureList, (std::vector<std::string> { "/a.png", "/b.png" }));

    auto index = objectWithKeyValues<TeacherNewsIndex>(
        { { "loopPictures", { { { "imageUrl", "/banner.png" }, { "location", "x" } } } }, { "teacherNews", { { { "id", 5 } } } } });
    ASSERT_EQ(index->loopPictures.size(), 1u);
    EXPECT_EQ(index->loopPictures[0]->imageUrl, "/banner.png");
    ASSERT_EQ(index->teacherNews.size(), 1u);
    EXPECT_EQ(index->teacherNews[0]->collectionNewsId, 5);

    auto order = objectWithKeyValues<UserTrainOrderDetail>({ { "consumptionCodes", { { { "code", "A1" }, { "status", 2 } } } },
        { "invoiceInfo", { { "userName", "王丽" }, { "invoice", "阳光幼儿园" } } } });
    ASSERT_EQ(order->consumptionCodes.size(), 1u);
    EXPECT_EQ(order->consumptionCodes[0]->code, "A1");
    // A single nested record is held through a pointer, so it is tested before it is read.
    ASSERT_TRUE(order->invoiceInfo);
    EXPECT_EQ(order->invoiceInfo->invoice, "阳光幼儿园");

    auto search = objectWithKeyValues<TeacherSearchResponse>({ { "trainSearchs", { { { "id", 1 } } } }, { "newsSearchs", { { { "id", 2 } } } } });
    ASSERT_EQ(search->trainSearchs.size(), 1u);
    ASSERT_EQ(search->newsSearchs.size(), 1u);
    EXPECT_EQ(search->newsSearchs[0]->searchNewsId, 2);

    auto toOrder = objectWithKeyValues<TeacherTrainOrderResponse>({ { "opened", true }, { "maxBuyCount", 3 } });
    EXPECT_TRUE(toOrder->isOpened());
    // Field widths are fixed at compile time, so a change breaks the build rather than a run. Note
    // that score is 32 bits wide in the train reply but 64 bits in the order and in the topic
    // reply request.
    static_assert(std::is_same_v<decltype(TeacherTrainOrderResponse::maxBuyCount), int32_t>);
    static_assert(std::is_same_v<decltype(TeacherTrainReplyResponse::score), int32_t>);
    static_assert(std::is_same_v<decltype(TeacherTrainOrderCreateRequest::quantity), int32_t>);
    static_assert(std::is_same_v<decltype(UserTrainOrder::score), int64_t>);
    static_assert(std::is_same_v<decltype(TopicPostReplyCreateRequest::score), int64_t>);
}

TEST(RewardsTeacherRecordsTest, StarRowsShowFullHalfAndEmptyStars)
{
    // Star numbers start at 1, hence the loop bounds. A dash marks a name that is none of the
    // three pictures, which is the case until a rating has been set.
    auto pictures = [](const ShowStarView& row) {
        std::string shown;
        for (int64_t n = 1; n <= row.totalCount(); ++n) {
            const std::string name = row.starImageName(n);
            shown += name == ShowStarView::kFullStar ? "F" : name == ShowStarView::kHalfStar ? "H" : name == ShowStarView::kEmptyStar ? "E" : "-";
        }
        return shown;
    };
    struct Case {
        double rating;
        const char* shown;
    };
    auto row = ShowStarView::initWithStarCount(5, { 0, 0, 150, 20 });
    EXPECT_EQ(pictures(*row), "-----") << "nothing before a rating";
    // Each whole point gives a full star and any remainder gives one half star, however small or
    // large: 4.01 shows FFFFH and 3.7 shows FFFHE. Ratings above the star count stop at a full
    // row. The same row is used throughout, so going from 7 to 0.2 also proves that old stars are
    // cleared.
    for (const auto& c : { Case { 0, "EEEEE" }, Case { 2.5, "FFHEE" }, Case { 4.01, "FFFFH" }, Case { 5, "FFFFF" }, Case { 3.7, "FFFHE" }, Case { 7, "FFFFF" },
             Case { 0.2, "HEEEE" }, Case { 1, "FEEEE" } }) {
        row->resetStarCount(c.rating);
        EXPECT_EQ(pictures(*row), c.shown) << c.rating;
    }
    // Still five views after eight ratings, so setting a rating must not pile up new ones.
    EXPECT_EQ(row->subviews().size(), 5u);
    auto star = row->viewWithTag(2);
    ASSERT_TRUE(star);
    // A star 17 high in a row 20 high leaves 3 points, 1.5 above and 1.5 below.
    EXPECT_EQ(star->frame(), (platform::CGRect { 33, 1.5, 18, 17 }));

    // A row without stars accepts a rating and stays empty.
    auto none = ShowStarView::initWithStarCount(0);
    none->resetStarCount(3);
    EXPECT_TRUE(none->subviews().empty());
}
