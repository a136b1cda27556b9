// The generated models against replies as the server spells them: the keys
// that differ from the field names, the key tables that a model inherits or
// replaces, nested models and arrays.

#include "restapi/call_frame.h"
#include "restapi/model_mapping.h"
#include "restapi/models.h"
#include "restapi/reply_texts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace sprout;
using nlohmann::json;

namespace {

// When mapping fails the test is marked as failed, but a model at its defaults is returned, so
// that callers can use the arrow without a null check.
template<class T>
std::shared_ptr<T> from(const char* text)
{
    auto model = modelFromJson<T>(json::parse(text));
    EXPECT_TRUE(model) << text;
    return model ? model : std::make_shared<T>();
}

TEST(GeneratedModels, ServerIdentifiersArriveUnderId)
{
    EXPECT_EQ(from<GenLaunchAdResponse>(R"({"id":7})")->sid, 7);
    // Zero is the default of the field, which shows that the key sid was passed over.
    EXPECT_EQ(from<GenLaunchAdResponse>(R"({"sid":7})")->sid, 0) << "the field's own name is not its key";
    EXPECT_EQ(from<GenUserProfile>(R"({"id":7,"sid":8})")->sid, 7);
    EXPECT_EQ(from<GenTopicPostModel>(R"({"id":42})")->sid, 42);
    // The two numbers differ so that the server's id and the book's own bookId cannot be taken for
    // each other.
    EXPECT_EQ(from<GenPictureBookDetailResponse>(R"({"id":12,"bookId":34})")->sid, 12);
    EXPECT_EQ(from<GenPictureBookDetailResponse>(R"({"id":12,"bookId":34})")->bookId, 34);

    // Below GenResource the base's fields come first, then the model's own.
    auto info = from<GenUserInfo>(R"({"id":3,"updateTime":1418400000000,"deleted":true,"bankName":"B"})");
    EXPECT_EQ(info->sid, 3);
    EXPECT_EQ(info->updateTime, 1418400000000);
    EXPECT_TRUE(info->deleted);
    EXPECT_EQ(info->bankName, "B");

    // A model without GenResource that declares sid writes it back as "id".
    auto album = from<GenClassAlbumSimpleDTO>(R"({"id":5,"content":"c"})");
    json written = modelToJson(*album);
    // The second argument is what value returns when the key is missing, so a lost id shows up as
    // 0 instead of throwing.
    EXPECT_EQ(written.value("id", 0), 5);
    EXPECT_FALSE(written.contains("sid"));
}

TEST(GeneratedModels, AModelsOwnKeyTableReplacesItsBases)
{
    // The upgrade profile lists only its "new" keys, so its sid no longer
    // comes from "id".
    auto upgrade = from<GenClassUpgradeProfile>(
        R"({"id":5,"newClassName":"Big 1","newType":4,"newStatus":2,"className":"Middle 1"})");
    // The reply does carry "id":5. It is not used here, because the model's own table stands in
    // place of the inherited one and has no entry for sid.
    EXPECT_EQ(upgrade->sid, 0);
    EXPECT_EQ(upgrade->snewClassName, "Big 1");
    EXPECT_EQ(upgrade->snewType, 4);
    EXPECT_EQ(upgrade->snewStatus, 2);
    // A field without an entry in the table goes by its own name, so className still arrives
    // beside the renamed ones.
    EXPECT_EQ(upgrade->className, "Middle 1");
    // For the same reason sid is now read from the key sid.
    EXPECT_EQ(from<GenClassUpgradeProfile>(R"({"sid":9})")->sid, 9);

    // Models that declare no table keep their base's.
    EXPECT_EQ(from<GenClassAlbumDetailResponse>(R"({"id":6})")->sid, 6);
    EXPECT_EQ(from<GenClassChildMember>(R"({"id":11,"displayName":"Mia"})")->sid, 11);
    EXPECT_EQ(from<GenClassChildModel>(R"({"id":12})")->sid, 12);
    EXPECT_EQ(from<GenChildDetailModel>(R"({"id":13})")->sid, 13);
    // The reply mixes fields of the base with fields the derived model adds, such as
    // schoolLatitude, to show that one mapping fills both.
    auto check = from<GenTeacherCheckWithSchoolLocationResponse>(
        R"({"id":1,"updateTime":2,"deleted":true,"userName":"T","checkType":"LATE","schoolLatitude":31.25,"hour":8})");
    EXPECT_EQ(check->sid, 1);
    EXPECT_EQ(check->updateTime, 2);
    EXPECT_TRUE(check->deleted);
    EXPECT_EQ(check->userName, "T");
    EXPECT_EQ(check->schoolLatitude, 31.25);
    EXPECT_EQ(check->hour, 8);
}

TEST(GeneratedModels, FieldsThatWouldBeginWithNewOrCopyGoByTheServersKey)
{
    auto password = std::make_shared<GenChangePasswordRequest>();
    password->account = "13800000000";
    // The field has an s in front of the server's key newPassword. The renaming must work when
    // writing as well as when reading, or the server would get a key it does not know.
    password->snewPassword = "secret2";
    json body = modelToJson(*password);
    EXPECT_EQ(body.value("newPassword", ""), "secret2");
    EXPECT_FALSE(body.contains("snewPassword"));

    auto phone = std::make_shared<GenChangeAccountRequest>();
    phone->snewCellphone = "13900000000";
    EXPECT_EQ(modelToJson(*phone).value("newCellphone", ""), "13900000000");

    EXPECT_EQ(from<GenUserAttention>(R"({"newestMsgCount":3})")->snewestMsgCount, 3);
    // The counterpart to the line above: the field's own spelling is not accepted as a key.
    EXPECT_EQ(from<GenUserAttention>(R"({"snewestMsgCount":3})")->snewestMsgCount, 0);
    EXPECT_TRUE(from<GenClassCourseDetailResponse>(R"({"copyLastWeekCourse":true})")->scopyLastWeekCourse);
}

TEST(GeneratedModels, MisspelledServerKeysAreKept)
{
    // The spelling replyPiture is the key itself. The next line shows that the corrected spelling
    // finds no field, so renaming the field would lose the value.
    EXPECT_EQ(from<GenClassMomentReply>(R"({"replyPiture":"a.jpg"})")->replyPiture, "a.jpg");
    EXPECT_EQ(from<GenClassMomentReply>(R"({"replyPicture":"a.jpg"})")->replyPiture, "");
    EXPECT_EQ(from<GenChildShowRank>(R"({"childRecrodPicture":"p"})")->childRecrodPicture, "p");
    // Both spellings are in the reply, and the value 5 shows that the one with the underscore is
    // used.
    EXPECT_EQ(from<SabrelLuMoShowMineSearchDTO>(R"({"create_time":5,"createTime":6})")->create_time, 5);
    EXPECT_EQ(from<GenTopicMenuIndexResponse>(R"({"topicposts":[{"id":1},{"id":2}]})")->topicposts.size(), 2u);
    auto holders = from<GenChildWeekSummaryModel>(R"({"NO_SAID":1,"TEACHER_SAID":2,"PARENT_SAID":3})");
    // The three different values add up to 6 only if each arrives; a field left at 0 would lower
    // the sum.
    EXPECT_EQ(holders->NO_SAID + holders->TEACHER_SAID + holders->PARENT_SAID, 6);
}

TEST(GeneratedModels, NestedModelsAndArrays)
{
    auto course = from<GenClassCourseDetailResponse>(R"({
        "classWeekCourse": [
            {"dayOfWeek": "星期一", "morning": [{"id": 1, "content": "画画", "type": 1}], "afternoon": []},
            {"dayOfWeek": "星期二", "morning": [], "afternoon": [{"id": 2, "content": "唱歌"}, {"id": 3}]}
        ],
        "weekTasks": [{"id": 9, "momentPictures": [{"id": 91, "pictureIndex": 2}], "momentReplys": [{"replyPiture": "r"}]}]
    })");
    // ASSERT stops the test here if the list is too short, since the lines below index into it.
    // The same holds for the size checks that follow.
    ASSERT_EQ(course->classWeekCourse.size(), 2u);
    EXPECT_EQ(course->classWeekCourse[0]->dayOfWeek, "星期一");
    ASSERT_EQ(course->classWeekCourse[0]->morning.size(), 1u);
    EXPECT_EQ(course->classWeekCourse[0]->morning[0]->sid, 1);
    ASSERT_EQ(course->classWeekCourse[1]->afternoon.size(), 2u);
    // The second element has no content, and it must still be kept with its id 3.
    EXPECT_EQ(course->classWeekCourse[1]->afternoon[1]->sid, 3);
    ASSERT_EQ(course->weekTasks.size(), 1u);
    EXPECT_EQ(course->weekTasks[0]->sid, 9);
    ASSERT_EQ(course->weekTasks[0]->momentPictures.size(), 1u);
    EXPECT_EQ(course->weekTasks[0]->momentPictures[0]->pictureIndex, 2);
    EXPECT_EQ(course->weekTasks[0]->momentReplys[0]->replyPiture, "r");

    // The request built from the days goes back with the same keys.
    auto request = std::make_shared<GenClassCourseRequest>();
    request->classId = 7;
    request->classCourseTableType = 1;
    // The days read from the reply are reused as they are, so this covers the way back: sid must
    // be written as id at the third level of nesting too.
    request->classWeekCourse = course->classWeekCourse;
    json body = modelToJson(*request);
    EXPECT_EQ(body["classWeekCourse"][0]["dayOfWeek"], "星期一");
    EXPECT_EQ(body["classWeekCourse"][0]["morning"][0]["id"], 1);
    EXPECT_FALSE(body["classWeekCourse"][0]["morning"][0].contains("sid"));

    auto chat = from<GenChatMsg>(R"({"id":4,"updateTime":5,"deleted":false,"sender":{"userId":8,"userName":"S"},"receiver":{"userId":9}})");
    EXPECT_EQ(chat->sid, 4);
    EXPECT_EQ(chat->updateTime, 5);
    // Nested single models are pointers that may be null, so both are checked before they are
    // followed.
    ASSERT_TRUE(chat->sender && chat->receiver);
    EXPECT_EQ(chat->sender->userName, "S");
    EXPECT_EQ(chat->receiver->userId, 9);

    auto search = from<GenLuMoShowSearchResponse>(R"({"mineSearch":[{"id":1}],"otherSearch":[{"id":2},{"id":3}]})");
    EXPECT_EQ(search->mineSearch.size(), 1u);
    ASSERT_EQ(search->otherSearch.size(), 2u);
    EXPECT_EQ(search->otherSearch[1]->sid, 3);

    auto login = from<GenUserLoginResult>(R"({"children":[{"id":1},{"id":2}],"classes":[{"classId":5}]})");
    // A nested model that the reply leaves out stays null, unlike a missing list, which is simply
    // empty.
    EXPECT_FALSE(login->familyMergeProfile);
    ASSERT_EQ(login->children.size(), 2u);
    EXPECT_EQ(login->children[1]->sid, 2);
    EXPECT_EQ(login->classes[0]->classId, 5);
}

TEST(GeneratedModels, PlainArraysAndDictionariesStayAsTheyCame)
{
    auto check = from<GenCheckDataResult>(R"({"classesData":[3,8],"childrenData":[]})");
    // Numbers and nested dictionaries are kept as JSON values here, while pictureList below has a
    // declared element type and becomes a list of strings.
    EXPECT_EQ(check->classesData, (json { 3, 8 }));
    auto school = from<GenSchoolProfile_DATA>(R"({"pictures":{"a":[1,{"b":2}]},"desc":{"x":"y"}})");
    EXPECT_EQ(school->pictures, json::parse(R"({"a":[1,{"b":2}]})"));
    EXPECT_EQ(school->desc, (json { { "x", "y" } }));
    auto news = from<GenPictureBookServiceNewsResponse>(R"({"pictureList":["a.jpg","b.jpg"]})");
    EXPECT_EQ(news->pictureList, (std::vector<std::string> { "a.jpg", "b.jpg" }));
}

TEST(GeneratedModels, ServerCodesTheClientDoesNotReadArriveAsText)
{
    EXPECT_EQ(from<GenUserMessageModel>(R"({"category":"PICTURE_BOOK"})")->category, "PICTURE_BOOK");
    // The server sends the number 2, and the text field receives it as "2" instead of staying
    // empty.
    EXPECT_EQ(from<GenLoginResponse_LOGIN>(R"({"loginType":2})")->loginType, "2");
}

TEST(GeneratedModels, UpperCaseFieldsAreOrdinaryFields)
{
    auto po = from<GenTeacherInvitePO>(R"({"FIELD_ID":"id","id":3,"createTime":4})");
    // FIELD_ID is filled from a key of the same name and does not disturb sid, which is filled
    // from id in the same reply.
    EXPECT_EQ(po->FIELD_ID, "id");
    EXPECT_EQ(po->FIELD_CREATE_TIME, "");
    EXPECT_EQ(po->sid, 3);
    EXPECT_EQ(po->createTime, 4);
}

TEST(GeneratedModels, ListsMapEveryObjectElementInOrder)
{
    auto list = modelsFromJson<GenTopicPostSearchDTO>(json::parse(R"([{"id":1},{"id":2}])"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->sid, 1);
    EXPECT_EQ(list[1]->sid, 2);
    // A wrong shape gives an empty list when a list is wanted and a null pointer when a single
    // model is wanted; neither throws.
    EXPECT_TRUE(modelsFromJson<GenTopicPostSearchDTO>(json::object()).empty());
    EXPECT_FALSE(modelFromJson<GenTopicPostSearchDTO>(json::array()));
}

}

namespace {

// A reply's texts enter the models cut to what a screen could ever show, at
// every depth, never inside a character; shorter texts, and texts of the
// limit's length, arrive whole.
TEST(GeneratedModels, RepliesTextsAreCutWhereTheyEnterTheModels)
{
    // Exactly as long as the limit, so it has to arrive unchanged.
    const std::string whole(kMaxReplyTextLength, 'a');
    // 3 bytes and one unit each.
    const std::string chinese = [] {
        std::string text;
        // Ten characters more than the limit. The limit counts units and not bytes, so the part
        // that is kept is three times as many bytes long as the limit.
        for (std::size_t i = 0; i < kMaxReplyTextLength + 10; ++i)
            text += "字";
        return text;
    }();
    // An emoji (4 bytes, two units) across the limit is left out whole.
    const std::string straddling = std::string(kMaxReplyTextLength - 1, 'b') + "😀" + "tail";
    const std::string tooLong = whole + "more";

    RestReply reply;
    reply.status = 200;
    // The same long texts are put in the model itself, in a list of strings, in a list of models
    // and in a list inside that list, so that a level which skipped the cut would show.
    reply.value = { { "id", 9 }, { "content", tooLong }, { "label", chinese }, { "senderName", straddling }, { "channelName", whole },
        { "childInfo", "大一班" }, { "pictures", json::array({ tooLong, "/a.jpg" }) },
        { "wonderfulReplys", json::array({ { { "id", 1 }, { "content", chinese },
                                 { "replySimples", json::array({ { { "id", 2 }, { "content", tooLong } } }) } } }) } };
    auto show = replyModel<GenLuMoShowDetailResponse>(reply);
    ASSERT_TRUE(show);
    EXPECT_EQ(show->sid, 9);
    EXPECT_EQ(show->content, whole);
    EXPECT_EQ(show->label, chinese.substr(0, 3 * kMaxReplyTextLength));
    EXPECT_EQ(show->senderName, std::string(kMaxReplyTextLength - 1, 'b'));
    EXPECT_EQ(show->channelName, whole);
    EXPECT_EQ(show->childInfo, "大一班");
    EXPECT_EQ(show->pictures, (std::vector<std::string> { whole, "/a.jpg" }));
    ASSERT_EQ(show->wonderfulReplys.size(), 1u);
    // The label was compared with the expected cut above, so it can serve as the expected value
    // here: the same text must be cut alike at both levels.
    EXPECT_EQ(show->wonderfulReplys[0]->content, show->label);
    ASSERT_EQ(show->wonderfulReplys[0]->replySimples.size(), 1u);
    EXPECT_EQ(show->wonderfulReplys[0]->replySimples[0]->content, whole);

    // A list reply takes another way through replyList, so the cut is checked there as well; the
    // short name has to stay whole.
    reply.value = json::array({ { { "id", 3 }, { "content", tooLong }, { "senderName", "李静" } } });
    auto replies = replyList<GenLuMoShowReplyDTO>(reply);
    ASSERT_TRUE(replies && replies->size() == 1);
    EXPECT_EQ((*replies)[0]->content, whole);
    EXPECT_EQ((*replies)[0]->senderName, "李静");

    // A family emoji (three people joined, eight units) across the limit is
    // left out whole, not cut after its first person.
    const std::string family = std::string(kMaxReplyTextLength - 3, 'c') + "\U0001F468\u200D\U0001F469\u200D\U0001F467" + "tail";
    reply.value = json::array({ { { "id", 4 }, { "content", family } } });
    auto cut = replyList<GenLuMoShowReplyDTO>(reply);
    ASSERT_TRUE(cut && cut->size() == 1);
    EXPECT_EQ((*cut)[0]->content, std::string(kMaxReplyTextLength - 3, 'c'));
}

}
