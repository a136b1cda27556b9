// The demo's answer to a notice edit as the notice editor sends it: what the
// teacher did not touch (cover, pictures, captions, text) is as it was.
#include "demo_area_test_support.h"

#include "service/cloud_manager.h"

#include "core/model/class_moment_records.h"
#include "core/model/publish_records.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

namespace sprout {
namespace {

constexpr const char* kNoticeEditTeacher = "13800000001";  // 王丽, 小一班's teacher and the principal
constexpr const char* kNoticeEditPassword = "sprout2026";

using NoticePictures = std::vector<std::tuple<int64_t, std::string, std::string>>;

NoticePictures noticePictures(const ClassMomentProfile& notice)
{
    NoticePictures pictures;
    for (const auto& picture : notice.momentPictures)
        if (picture)
            pictures.emplace_back(picture->momentPicId, picture->picture, picture->picDesc);
    return pictures;
}

// The submission of an edit that changes the title alone: every stored
// picture kept, in its place, with its caption, as the editor fills it.
SubmitPublicPublishModel titleOnlyEdit(const ClassMomentProfile& notice, const std::string& title)
{
    SubmitPublicPublishModel submission;
    submission.classNoticeReq = std::make_shared<ClassNoticeRequest>();
    submission.classNoticeReq->title = title;
    submission.classNoticeReq->content = notice.content;
    submission.classNoticeReq->pictureIds = "";
    int32_t index = 0;
    for (const auto& picture : notice.momentPictures) {
        auto kept = std::make_shared<PublicPublishModel>();
        kept->picId = picture->momentPicId;
        kept->isNotSubmitImg = true;
        kept->descriptionStr = picture->picDesc;
        kept->pictureIndex = ++index;
        submission.pubModelArray.push_back(kept);
    }
    return submission;
}

}

TEST_F(DemoAreaTest, ATitleOnlyEditOfANoticeOfEveryKindKeepsItsCoverPicturesAndText)
{
    ASSERT_TRUE(signIn(kNoticeEditTeacher, kNoticeEditPassword));
    struct Case {
        const char* kind;
        int64_t momentId;
        bool cover;
        size_t pictures;
    };
    const Case cases[] = {
        { "a cover only (图书角活动)", 10002, true, 0 },
        { "a cover and pictures (班级公告第4期)", 23004, true, 2 },
        { "pictures only (手工课作品展)", 10003, false, 2 },
        { "neither (秋季运动会通知)", 10001, false, 0 },
        { "a school notice with neither (元旦放假通知)", 10010, false, 0 },
    };
    // Each case in a function of its own, so one that stops leaves the others
    // to run.
    auto check = [&](const Case& c) {
        SCOPED_TRACE(c.kind);
        CMErrorPtr error;
        auto before = manager.requestClassMomentDetailWithMomentId(c.momentId, &error);
        ASSERT_TRUE(before);
        ASSERT_EQ(!before->cover.empty(), c.cover) << "the seed's notice is of this kind";
        ASSERT_EQ(before->momentPictures.size(), c.pictures);

        std::vector<std::string> outcome;
        manager.asyncEditClassNoticeWithSubPubPubilshModel(titleOnlyEdit(*before, before->title + "（已更新）"), *before,
            [&outcome](bool success, uint64_t count, const std::string& id) {
                outcome.push_back((success ? "YES " : "NO ") + std::to_string(count) + " " + id);
            });
        ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20)));
        ASSERT_FALSE(outcome.empty());
        EXPECT_EQ(outcome.back(), "YES " + std::to_string(c.pictures) + " " + std::to_string(c.momentId));

        auto after = manager.requestClassMomentDetailWithMomentId(c.momentId, &error);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->title, before->title + "（已更新）");
        EXPECT_EQ(after->cover, before->cover);
        EXPECT_EQ(noticePictures(*after), noticePictures(*before));
        EXPECT_EQ(after->content, before->content);
        EXPECT_EQ(after->classId, before->classId);
        EXPECT_EQ(after->replyCount, before->replyCount);
    };
    for (const auto& c : cases)
        check(c);
}

}
