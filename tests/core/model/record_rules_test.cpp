// The small rules the domain records carry: ratings, picture lists, course
// weeks, names of codes and states.
#include "core/model/archive_records.h"
#include "core/model/child_records.h"
#include "core/model/class_moment_records.h"
#include "core/model/classmate_records.h"
#include "core/model/course_records.h"
#include "core/model/picture_book_records.h"
#include "core/model/reward_records.h"
#include "core/model/school_records.h"
#include "core/model/topic_records.h"
#include "core/model/week_summary_records.h"

#include "core/helpers/web_image_size_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <vector>

namespace sprout {
namespace {

using nlohmann::json;
using Ratings = std::array<int64_t, kWeekSummaryAspects>;

// Checks the small rules of the domain records: packed texts read and written (ratings, summary
// words, picture lists), course weeks filled up and printed, codes and states turned into names,
// and simple checks such as membership expiry. The tests build records or replies in memory, call
// the rule and compare the result with literals. Many keep their cases in a table walked by a
// loop, where a trace or a streamed key names the row that failed. The course tests share day(),
// dayNames() and kWeek; the picture height test works through the shared WebImageSizeManager.
TEST(WeekSummaryRatings, ReadTheFirstSevenPartsAndDefaultTheRest)
{
    struct Case {
        const char* weekDetail;
        Ratings expected;
    };
    // "4;5;" sets two aspects and leaves 3 for the other five, while the eighth and ninth parts of
    // the long text are ignored. In "5;;x;2" the empty and the non-numeric part still take up
    // their positions, so the 2 lands on the fourth aspect, not the second.
    const std::vector<Case> cases {
        { "4;5;", { 4, 5, 3, 3, 3, 3, 3 } },
        { "", { 3, 3, 3, 3, 3, 3, 3 } },
        { "1;2;3;4;5;1;2;", { 1, 2, 3, 4, 5, 1, 2 } },
        { "1;2;3;4;5;1;2;5;5;", { 1, 2, 3, 4, 5, 1, 2 } },
        { "5;;x;2", { 5, 3, 3, 2, 3, 3, 3 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weekDetail);
        EXPECT_EQ(WeekSummary::ratingsOfWeekDetail(c.weekDetail), c.expected);
    }
}

TEST(WeekSummaryRatings, ANewSummaryRatesEveryAspectThreeAndRoundTrips)
{
    // Each rating is closed by a semicolon, the last one too, so seven ratings give seven
    // separators.
    EXPECT_EQ(WeekSummary::newWeekDetail(), "3;3;3;3;3;3;3;");
    // Read backwards, these values give a different list, so a writer or reader that reversed the
    // aspects would fail here.
    Ratings ratings { 5, 4, 3, 2, 1, 5, 4 };
    WeekSummary summary;
    summary.weekDetail = WeekSummary::weekDetailWithRatings(ratings);
    EXPECT_EQ(summary.weekDetail, "5;4;3;2;1;5;4;");
    EXPECT_EQ(summary.ratings(), ratings);
}

TEST(WeekSummaryWords, ComeFromTheJsonTextOrFromAList)
{
    // Empty text, malformed JSON and valid JSON that is no object all end in seven empty words;
    // none of them may throw.
    EXPECT_EQ(WeekSummaryDesp::despWithText("").texts(), (std::array<std::string, 7> {}));
    EXPECT_EQ(WeekSummaryDesp::despWithText("{not json").texts(), (std::array<std::string, 7> {}));
    EXPECT_EQ(WeekSummaryDesp::despWithText("[1]").texts(), (std::array<std::string, 7> {}));
    // A key absent from the object leaves its word empty, as sleepDesp shows.
    auto desp = WeekSummaryDesp::despWithText(R"({"eatDesp": "吃得好", "emotionsDesp": "开心"})");
    EXPECT_EQ(desp.eatDesp, "吃得好");
    EXPECT_EQ(desp.emotionsDesp, "开心");
    EXPECT_EQ(desp.sleepDesp, "");

    auto listed = WeekSummaryDesp::despWithTexts({ "a", "b", "c" });
    EXPECT_EQ(listed.texts(), (std::array<std::string, 7> { "a", "b", "c", "", "", "", "" }));
    // The seventh text goes to emotionsDesp; the eighth has no field left and must not disturb the
    // others.
    auto tooMany = WeekSummaryDesp::despWithTexts({ "1", "2", "3", "4", "5", "6", "7", "8" });
    EXPECT_EQ(tooMany.emotionsDesp, "7");
}

TEST(PictureListText, HoldsThePicturePathsOfTheReplyInOrder)
{
    // The middle entry has no picture, so it is skipped instead of adding an empty path: three
    // entries give two paths.
    json reply = json::parse(R"({"id": 9, "content": "c", "purview": 1,
        "childRecordPictures": [{"picture": "a.jpg", "childId": 1}, {"childId": 2}, {"picture": "b.jpg"}]})");
    auto record = ChildRecord::recordWithReply(reply);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->recordId, 9);
    EXPECT_EQ(record->pictureList(), (std::vector<std::string> { "a.jpg", "b.jpg" }));
    // Pretty-printed, as the rest of the cached JSON texts.
    EXPECT_NE(record->childRecordPictures.find('\n'), std::string::npos);

    auto show = ChildShow::showWithReply(json::parse(R"({"id": 4, "childRecordPictures": []})"));
    ASSERT_TRUE(show);
    EXPECT_EQ(show->recordId, 4);
    // Comparing the parsed value keeps this check independent of how the text is laid out.
    EXPECT_EQ(json::parse(show->childRecordPictures), json::array());

    // A reply that is no object gives no record, but an empty object does give one. Its picture
    // text must then hold an empty JSON array, since parsing an empty string would throw.
    EXPECT_FALSE(ChildRecord::recordWithReply(json::array()));
    EXPECT_EQ(json::parse(ChildRecord::recordWithReply(json::object())->childRecordPictures), json::array());
    EXPECT_TRUE(pictureListFromText("not json").empty());
}

TEST(ChildRecordRules, PurviewTextAndRanks)
{
    // Only 1 and 0 have a label; other values, negative ones included, give an empty text instead
    // of falling back to one of the two.
    const std::vector<std::pair<int64_t, std::string>> purviews { { 1, "(公开)" }, { 0, "(私密)" }, { 2, "" }, { -1, "" } };
    for (const auto& [purview, text] : purviews) {
        ChildRecord record;
        record.purview = purview;
        EXPECT_EQ(record.purviewText(), text) << purview;
    }

    // The rank comes from the position in the reply, counted from 1: the 99 sent for the first
    // child is replaced by 1, and the second child, sent without a rank, gets 2.
    auto ranks = ChildRank::rankedArrayWithReply(json::parse(R"([{"childId": 7, "rank": 99}, {"childId": 3}])"));
    ASSERT_EQ(ranks.size(), 2u);
    EXPECT_EQ(ranks[0]->childId, 7);
    EXPECT_EQ(ranks[0]->rank, 1);
    EXPECT_EQ(ranks[1]->rank, 2);
}

// Makes a day with at most one morning lesson; without firstCourse no lesson is added. The lesson
// tells apart two days of the same name when a failure is looked into.
std::shared_ptr<ClassCourse> day(const std::string& name, const std::string& firstCourse = {})
{
    auto course = std::make_shared<ClassCourse>();
    course->dayOfWeek = name;
    if (!firstCourse.empty()) {
        auto item = std::make_shared<ClassCourseContent>();
        item->content = firstCourse;
        course->morning.push_back(item);
    }
    return course;
}

// Reduces a week to its labels, so one comparison with kWeek checks length, order and duplicates
// together. Each day must be non-null, as it is dereferenced unchecked.
std::vector<std::string> dayNames(const std::vector<std::shared_ptr<ClassCourse>>& week)
{
    std::vector<std::string> names;
    for (const auto& d : week)
        names.push_back(d->dayOfWeek);
    return names;
}

// The index is the day's place in the week: Monday is 0, so Wednesday is expected at week[2].
const std::vector<std::string> kWeek { "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日" };

TEST(CourseWeek, AlwaysSevenDaysMondayFirst)
{
    auto empty = ClassCourse::getWholeCourseWithArray({});
    EXPECT_EQ(dayNames(empty), kWeek);
    for (const auto& d : empty)
        EXPECT_TRUE(d->morning.empty() && d->afternoon.empty());

    auto wednesday = day("星期三", "画画");
    // "周末" is none of the seven names, so that day is dropped. Wednesday is compared as a pointer:
    // the week must hold the very object passed in, not a copy.
    auto week = ClassCourse::getWholeCourseWithArray({ day("周末"), wednesday });
    EXPECT_EQ(dayNames(week), kWeek);
    EXPECT_EQ(week[2], wednesday);

    // Of two Mondays the first one given wins, and Sunday moves to the end although it came first
    // in the input.
    auto first = day("星期一", "first");
    week = ClassCourse::getWholeCourseWithArray({ day("星期日"), first, day("星期一", "second") });
    EXPECT_EQ(week[0], first);
    EXPECT_EQ(dayNames(week), kWeek);
}

TEST(CourseWeek, PlainTextListsEachHalfDayUnderItsDay)
{
    auto monday = CourseTimeModel::modelWithDayOfWeek("星期一");
    // Lessons are numbered from 1 within their half day. The afternoon is empty here, so its
    // heading is left out altogether.
    monday->morning = { CourseContentModel::modelWithType("语言", "儿歌"), CourseContentModel::modelWithType("数学", "数数") };
    EXPECT_EQ(CourseTimeModel::oldDataSourceScheduleOfContentWithArray({ monday }),
              "星期一\n    上午\n        第 1 节   语言 (儿歌)\n        第 2 节   数学 (数数)");

    auto tuesday = CourseTimeModel::modelWithDayOfWeek("星期二");
    tuesday->afternoon = { CourseContentModel::modelWithType("体育", "跑步") };
    // A day without lessons still prints its name. Days are joined by a single newline, with none
    // after the last.
    auto wednesday = CourseTimeModel::modelWithDayOfWeek("星期三");
    EXPECT_EQ(CourseTimeModel::oldDataSourceScheduleOfContentWithArray({ tuesday, wednesday }),
              "星期二\n    下午\n        第 1 节   体育 (跑步)\n星期三");
    EXPECT_EQ(CourseTimeModel::oldDataSourceScheduleOfContentWithArray({}), "");
}

TEST(ClassKinds, DisplayCodesAndCreationCodesAreSeparateNumberings)
{
    // Codes 5, 6 and 0 all read "其他", so the name can't be turned back into its code.
    const std::vector<std::pair<int64_t, std::string>> names {
        { 1, "托班" }, { 2, "小班" }, { 3, "中班" }, { 4, "大班" }, { 5, "其他" }, { 6, "其他" }, { 7, "招生班" }, { 0, "其他" },
    };
    for (const auto& [code, name] : names)
        EXPECT_EQ(classKindName(code), name) << code;

    // The same number means different things in the two lists: 5 is "其他" above but KINDERGARTEN
    // here. Unknown codes give an empty text here, where classKindName falls back to "其他".
    const std::vector<std::pair<int64_t, std::string>> texts {
        { 1, "SMALL" }, { 2, "YOUNGER" },      { 3, "MIDDLE" }, { 4, "BIG" }, { 5, "KINDERGARTEN" },
        { 6, "OTHER" }, { 7, "RECRUIT" }, { 0, "" },      { 8, "" },
    };
    for (const auto& [code, text] : texts)
        EXPECT_EQ(classCreationTypeText(code), text) << code;
}

TEST(StateTexts, NameKnownStatesAndNothingElse)
{
    const std::vector<std::pair<int32_t, std::string>> classStates { { 0, "未毕业" }, { 1, "未毕业" }, { 2, "毕业" }, { 3, "" } };
    for (const auto& [status, name] : classStates) {
        ClassProfile profile;
        profile.status = status;
        EXPECT_EQ(profile.statusName(), name) << status;
    }

    // Keys must match as spelled here. CHECK and AUDITING share one text, and a status not in the
    // list gives an empty one.
    const std::vector<std::pair<std::string, std::string>> bonusStates {
        { "CHECK", "审核中" },         { "CHECK_SUCCESS", "推荐成功" }, { "NO_APPLY", "未达标准" }, { "CAN_APPLY", "立即结算" },
        { "AUDITING", "审核中" },      { "AUDIT_NOT_PASS", "审核未通过" }, { "CLEARING", "结算中" }, { "CLEAREND", "结算完成" },
        { "SOMETHING_NEW", "" }, { "", "" },
    };
    for (const auto& [status, text] : bonusStates) {
        UserBonus bonus;
        bonus.status = status;
        EXPECT_EQ(bonus.statusText(), text) << status;
    }

    // The key that yields "幼师风采" is SCHOOL_TRACHER; SCHOOL_TEACHER has no name.
    const std::vector<std::pair<std::string, std::string>> sections {
        { "SCHOOL_SCENERY", "园区实景" }, { "SCHOOL_TRACHER", "幼师风采" }, { "SCHOOL_STUDENT", "招生简章" }, { "SCHOOL_TEACHER", "" },
    };
    for (const auto& [type, name] : sections) {
        SchoolDescriptionModel section;
        section.type = type;
        EXPECT_EQ(section.typeName(), name) << type;
    }
}

TEST(ClassMoments, MenuOfEachKindAndNoticeLabel)
{
    // Matching is case-sensitive, so "class_album" has no menu. No match is nullopt, not a number
    // that could pass for a menu id.
    const std::vector<std::pair<std::string, std::optional<int64_t>>> kinds {
        { "CLASS_ALBUM", 6 }, { "CLASS_NOTICE", 2 }, { "SCHOOL_FOOD", 5 }, { "WEEK_SUMMARY", 3 },
        { "CLASS_COURSE", 4 }, { "CLASS_MEMBER", 9 }, { "SCHOOL_NOTICE", std::nullopt }, { "class_album", std::nullopt },
    };
    for (const auto& [keyword, menuId] : kinds)
        EXPECT_EQ(ClassMomentMenu::menuIdForMomentType(keyword), menuId) << keyword;

    ClassMomentProfile moment;
    EXPECT_EQ(moment.noticeKindLabel(), "园区公告");
    moment.classId = 4;
    EXPECT_EQ(moment.noticeKindLabel(), "班级公告");
    // The class id is still 4 here, so an empty label shows that isBabySchedule takes precedence
    // over it.
    moment.isBabySchedule = true;
    EXPECT_EQ(moment.noticeKindLabel(), "");
}

TEST(ReplyPictureHeight, FitsTheColumnAndNeverDividesByZero)
{
    auto& sizes = WebImageSizeManager::sharedManager();
    // Sizes are remembered under the id and the class name together, so the size saved for id 4
    // under the other name must not be found for a TopicPostReply.
    sizes.saveImageSize({ 600, 400 }, 1, "TopicPostReply");
    sizes.saveImageSize({ 200, 100 }, 2, "TopicPostReply");
    sizes.saveImageSize({ 0, 100 }, 3, "TopicPostReply");
    sizes.saveImageSize({ 600, 400 }, 4, "TopicPostReplyV40Response");

    struct Case {
        int64_t replyId;
        double expected;
    };
    const std::vector<Case> cases {
        { 1, 400.0 * 290 / 600 }, // wider than the column: scaled down
        { 2, 100 },               // narrower: kept at its own height
        { 3, 0 },                 // a remembered width of 0 gives no height
        { 4, 0 },                 // remembered for another class
        { 5, 0 },                 // nothing remembered
    };
    for (const auto& c : cases) {
        TopicPostReply reply;
        reply.postReplyId = c.replyId;
        // With 320 passed, pictures are fitted to a width of 290: 600 by 400 becomes 400 * 290 /
        // 600, about 193.3, while 200 by 100 already fits.
        reply.fillImgHeight(320);
        EXPECT_NEAR(reply.imgHeight, c.expected, 1e-9) << c.replyId;
    }
}

TEST(ClassMateSections, OnlyNonEmptyListsInTheirFixedOrder)
{
    ClassMembersResponse response;
    response.childMembers = { std::make_shared<ClassChildMember>() };
    // Two invitees against one child member let the list sizes tell the sections apart.
    response.invitees = { std::make_shared<TeacherInviteModel>(), std::make_shared<TeacherInviteModel>() };
    auto sections = ClassMateSource::sourcesWithResponse(response);
    ASSERT_EQ(sections.size(), 2u);
    // Sections follow their type number, not the order in which the response was filled: invitees
    // are 1, child members 3, and the empty type 2 is left out.
    EXPECT_EQ(sections[0].sectionType, 1);
    EXPECT_EQ(std::get<0>(sections[0].listArray).size(), 2u);
    EXPECT_EQ(sections[1].sectionType, 3);
    EXPECT_EQ(std::get<1>(sections[1].listArray)[0], response.childMembers[0]);

    // Applying members slot in between, which moves the child members from index 1 to 2; callers
    // should go by sectionType, not by index.
    response.applingMembers = { std::make_shared<ClassChildMember>() };
    sections = ClassMateSource::sourcesWithResponse(response);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[1].sectionType, 2);
    EXPECT_TRUE(ClassMateSource::sourcesWithResponse({}).empty());
}

TEST(LendingMembership, ExpiryAndFullness)
{
    PictureBookVip vip;
    vip.expireTime = 1000;
    // The moment of expiry itself still counts as valid: 1000 is not expired, 1001 is.
    EXPECT_FALSE(vip.isExpiredAt(1000));
    EXPECT_TRUE(vip.isExpiredAt(1001));
    vip.maxBorrowCount = 2;
    vip.borrowCount = 1;
    EXPECT_FALSE(vip.isFull());
    // Reaching the maximum is enough to be full: 2 of 2 counts, 1 of 2 does not.
    vip.borrowCount = 2;
    EXPECT_TRUE(vip.isFull());

    RecruitClass recruit;
    // A fresh record has no class id and so isn't recruiting; setting the id alone changes that.
    EXPECT_FALSE(recruit.isRecruiting());
    recruit.recruitClassId = 5;
    EXPECT_TRUE(recruit.isRecruiting());
}

}
}
