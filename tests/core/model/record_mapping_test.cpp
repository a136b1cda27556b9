// Server JSON into the domain records: renamed and misspelled keys, element
// classes, and the dictionary form sent back.
#include "core/model/archive_records.h"
#include "core/model/chat_records.h"
#include "core/model/child_records.h"
#include "core/model/class_moment_records.h"
#include "core/model/classmate_records.h"
#include "core/model/course_records.h"
#include "core/model/discover_records.h"
#include "core/model/feedback_records.h"
#include "core/model/json_mapper.h"
#include "core/model/key_value_coding.h"
#include "core/model/member_records.h"
#include "core/model/picture_book_records.h"
#include "core/model/profile_records.h"
#include "core/model/reward_records.h"
#include "core/model/school_records.h"
#include "core/model/sync_records.h"
#include "core/model/topic_records.h"
#include "core/model/week_summary_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sprout {
namespace {

using nlohmann::json;

// Maps JSON text to a record held by value, so that test cases can read a field in one expression.
template <class T>
T mapped(const char* text)
{
    auto record = objectWithJSONString<T>(text);
    // A null result becomes a default record, so text that cannot be mapped shows up as wrong
    // field values instead of a null dereference. The copy shares nested records with the original
    // through their shared pointers, which keeps them alive after the original is gone.
    return record ? *record : T {};
}

// A key the server sends under another name than the field, and the value
// it must land in.
struct KeyCase {
    // Used just as a trace label, so that a failure in the table names the class and field
    // concerned.
    const char* field;
    // Deferring the mapping to the loop means it runs while the trace label is active. Returning
    // json lets integer and string fields share one table.
    std::function<json()> read;
    json expected;
};

TEST(RecordMapping, RenamedKeysFillTheirFields)
{
    // Rows with two keys include a decoy to show which one wins. For ChatMsg, "id" 7 beats "msgId"
    // 9, so the rename replaces the field's own name as key. ChildRecordVisitor is the opposite
    // case: recordVisitorId takes 19 from its own name and "id" 1 is ignored. The rows for Recipe
    // and RecipeProfile offer the same key in both capital and lower case, and the capitalised one
    // is read.
    const std::vector<KeyCase> cases {
        { "ChatMsg.msgId", [] { return mapped<ChatMsg>(R"({"id": 7, "msgId": 9})").msgId; }, 7 },
        { "ChatMsgAalysis.msgId", [] { return mapped<ChatMsgAalysis>(R"({"id": 8})").msgId; }, 8 },
        { "ChildProfile.childId", [] { return mapped<ChildProfile>(R"({"id": 3})").childId; }, 3 },
        { "UpdateChildRequest.childId", [] { return mapped<UpdateChildRequest>(R"({"id": 4})").childId; }, 4 },
        { "ClassChildMember.childId", [] { return mapped<ClassChildMember>(R"({"id": 5})").childId; }, 5 },
        { "ChildDetailModel.childId", [] { return mapped<ChildDetailModel>(R"({"id": 6})").childId; }, 6 },
        { "TeacherInviteModel.inviteId", [] { return mapped<TeacherInviteModel>(R"({"id": 11})").inviteId; }, 11 },
        { "WeekSummary.summaryId", [] { return mapped<WeekSummary>(R"({"id": 12})").summaryId; }, 12 },
        { "ClassMomentProfile.classMomentId", [] { return mapped<ClassMomentProfile>(R"({"id": 13})").classMomentId; }, 13 },
        { "ClassMomentPicture.momentPicId", [] { return mapped<ClassMomentPicture>(R"({"id": 14})").momentPicId; }, 14 },
        { "ClassMomentPicture.picDesc", [] { return mapped<ClassMomentPicture>(R"({"description": "d"})").picDesc; }, "d" },
        { "ClassMomentReply.momentReplyId", [] { return mapped<ClassMomentReply>(R"({"id": 15})").momentReplyId; }, 15 },
        { "ClassAlbumSimple.momentId", [] { return mapped<ClassAlbumSimple>(R"({"id": 16})").momentId; }, 16 },
        { "ClassAlbumDetailResponse.momentId", [] { return mapped<ClassAlbumDetailResponse>(R"({"id": 17})").momentId; }, 17 },
        { "ChildRecordReply.recordReplyId", [] { return mapped<ChildRecordReply>(R"({"id": 18})").recordReplyId; }, 18 },
        { "ChildRecordVisitor.recordVisitorId",
          [] { return mapped<ChildRecordVisitor>(R"({"id": 1, "recordVisitorId": 19})").recordVisitorId; }, 19 },
        { "ChildCheck.childCheckId", [] { return mapped<ChildCheck>(R"({"id": 20})").childCheckId; }, 20 },
        { "ChildRank.childRecrodPicture", [] { return mapped<ChildRank>(R"({"childRecrodPicture": "p.jpg"})").childRecrodPicture; },
          "p.jpg" },
        { "DiscoverGird.desc", [] { return mapped<DiscoverGird>(R"({"description": "about", "desc": "no"})").desc; }, "about" },
        { "TopicCircleMenu.topicMenuId", [] { return mapped<TopicCircleMenu>(R"({"id": 21})").topicMenuId; }, 21 },
        { "TopicMenuIndex.topicMenuId", [] { return mapped<TopicMenuIndex>(R"({"id": 22})").topicMenuId; }, 22 },
        { "TopicPostList.topicPostId", [] { return mapped<TopicPostList>(R"({"id": 23})").topicPostId; }, 23 },
        { "TopicPostDetailResponse.topicPostId", [] { return mapped<TopicPostDetailResponse>(R"({"id": 24})").topicPostId; }, 24 },
        { "TopicPostReplyV40Response.topicReplyId", [] { return mapped<TopicPostReplyV40Response>(R"({"id": 25})").topicReplyId; },
          25 },
        { "TopicPostReplySimpleV40DTO.topicReplyId", [] { return mapped<TopicPostReplySimpleV40DTO>(R"({"id": 26})").topicReplyId; },
          26 },
        { "TopicGroupPost.ID", [] { return mapped<TopicGroupPost>(R"({"id": 27})").ID; }, 27 },
        { "TopicGroup.topicGroupId", [] { return mapped<TopicGroup>(R"({"id": 28})").topicGroupId; }, 28 },
        { "TopicPost.topicPostId", [] { return mapped<TopicPost>(R"({"id": 29})").topicPostId; }, 29 },
        { "TopicPostPicture.postPicId", [] { return mapped<TopicPostPicture>(R"({"id": 30})").postPicId; }, 30 },
        { "TopicPostPicture.picDesc", [] { return mapped<TopicPostPicture>(R"({"description": "x"})").picDesc; }, "x" },
        { "TopicPostReply.postReplyId", [] { return mapped<TopicPostReply>(R"({"id": 31})").postReplyId; }, 31 },
        { "UserFavourite.userFavouriteId", [] { return mapped<UserFavourite>(R"({"id": 32})").userFavouriteId; }, 32 },
        { "UserMessage.userMessageId", [] { return mapped<UserMessage>(R"({"id": 33})").userMessageId; }, 33 },
        { "SchoolProfile.schoolId", [] { return mapped<SchoolProfile>(R"({"id": 34})").schoolId; }, 34 },
        { "SchoolSearchData.schoolId", [] { return mapped<SchoolSearchData>(R"({"id": 35})").schoolId; }, 35 },
        { "ClassProfile.classId", [] { return mapped<ClassProfile>(R"({"id": 36})").classId; }, 36 },
        { "UserReply.rid", [] { return mapped<UserReply>(R"({"id": 37})").rid; }, 37 },
        { "TopicPostSearch.topicPostId", [] { return mapped<TopicPostSearch>(R"({"id": 12})").topicPostId; }, 12 },
        { "TopicUserSearch.topicUserId", [] { return mapped<TopicUserSearch>(R"({"id": 38})").topicUserId; }, 38 },
        { "ChildRecordMessageList.dataId", [] { return mapped<ChildRecordMessageList>(R"({"id": 39})").dataId; }, 39 },
        { "ChildRecordMessageList.childRecordPicture",
          [] { return mapped<ChildRecordMessageList>(R"({"childRecordPicture": "r.jpg"})").childRecordPicture; }, "r.jpg" },
        { "SchoolArchivesModel.momentId", [] { return mapped<SchoolArchivesModel>(R"({"id": 31, "archived": true})").momentId; }, 31 },
        { "SchoolMessage.schoolId", [] { return mapped<SchoolMessage>(R"({"id": 8})").schoolId; }, 8 },
        { "TeacherInvitePO.inviteId", [] { return mapped<TeacherInvitePO>(R"({"id": 12})").inviteId; }, 12 },
        { "ClassCourseContent.courseContentId", [] { return mapped<ClassCourseContent>(R"({"id": 40})").courseContentId; }, 40 },
        { "BorrowBookHistory.historyId", [] { return mapped<BorrowBookHistory>(R"({"id": 41, "historyId": 1})").historyId; }, 41 },
        { "PictureBookReply.rid", [] { return mapped<PictureBookReply>(R"({"id": 42, "rid": 1})").rid; }, 42 },
        { "UserBonus.bonusId", [] { return mapped<UserBonus>(R"({"id": 43})").bonusId; }, 43 },
        { "Recipe.Content", [] { return mapped<Recipe>(R"({"Content": "粥", "content": "no"})").Content; }, "粥" },
        { "Recipe.Type", [] { return mapped<Recipe>(R"({"Type": "早餐", "type": "no"})").Type; }, "早餐" },
        { "RecipeProfile.Week", [] { return mapped<RecipeProfile>(R"({"Week": "星期六", "week": "no"})").Week; }, "星期六" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Both sides are json, so numbers and texts are compared by value and a mismatch prints
        // both.
        EXPECT_EQ(c.read(), c.expected);
    }
}

TEST(RecordMapping, LowerCaseKeysDoNotFillCapitalisedFields)
{
    // Keys are matched with case, so "week", "content" and "type" find no field. The list itself
    // is still mapped, because "recipes" matches its field exactly.
    auto day = mapped<RecipeProfile>(R"({"week": "星期日", "recipes": [{"content": "饭", "type": "午餐"}]})");
    EXPECT_EQ(day.Week, "");
    // An object in which no key matches still yields an element, with default fields. Only
    // elements that are not objects are dropped from a list of records.
    ASSERT_EQ(day.recipes.size(), 1u);
    EXPECT_EQ(day.recipes[0]->Content, "");
    EXPECT_EQ(day.recipes[0]->Type, "");
}

TEST(RecordMapping, ClassMembersReadTheServersSpellingOfJoinRequests)
{
    // The key "applingMembers" has to keep this spelling, since the field is matched by it. Its
    // elements have the same form as those of childMembers, with the parents as nested user
    // records.
    auto members = mapped<ClassMembersResponse>(R"({
        "invitees": [{"id": 3, "inviteePhone": "138", "inviteeUserName": "王"}],
        "childMembers": [{"id": 1, "displayName": "A", "father": {"userId": 10, "userName": "F"}}],
        "applingMembers": [{"id": 2, "mother": {"userId": 11}}],
        "sharedInviteModel": {"schoolName": "S", "inviteUrl": "http://x/i"}
    })");
    // The size is asserted before indexing, because reading element 0 of an empty vector is
    // undefined and would take down the whole test program.
    ASSERT_EQ(members.invitees.size(), 1u);
    EXPECT_EQ(members.invitees[0]->inviteId, 3);
    EXPECT_EQ(members.invitees[0]->inviteePhone, "138");
    ASSERT_EQ(members.childMembers.size(), 1u);
    EXPECT_EQ(members.childMembers[0]->childId, 1);
    ASSERT_TRUE(members.childMembers[0]->father);
    EXPECT_EQ(members.childMembers[0]->father->userName, "F");
    // No "mother" was sent for this child, so the pointer stays null. Code that shows a parent has
    // to test for that first.
    EXPECT_FALSE(members.childMembers[0]->mother);
    ASSERT_EQ(members.applingMembers.size(), 1u);
    EXPECT_EQ(members.applingMembers[0]->childId, 2);
    EXPECT_EQ(members.applingMembers[0]->mother->userId, 11);
    ASSERT_TRUE(members.sharedInviteModel);
    EXPECT_EQ(members.sharedInviteModel->inviteUrl, "http://x/i");
}

TEST(RecordMapping, MomentsNestPicturesRepliesAndWeekTasks)
{
    // A week task is mapped like a moment of its own: its "id" goes to classMomentId, and it can
    // carry its own momentPictures. The ids 5, 50, 60, 70 and 71 all differ, so a value that lands
    // on the wrong level is noticed.
    auto moment = mapped<ClassMomentProfile>(R"({
        "id": 5, "classId": 0, "type": "SCHOOL_NOTICE", "albumType": 1,
        "momentPictures": [{"id": 50, "momentId": 5, "picture": "a.jpg", "description": "cap"}],
        "momentReplys": [{"id": 60, "type": 2, "replyId": 0, "content": "好"}],
        "weekTasks": [{"id": 70, "title": "task", "momentPictures": [{"id": 71}]}]
    })");
    EXPECT_EQ(moment.classMomentId, 5);
    EXPECT_EQ(moment.albumType, 1);
    ASSERT_EQ(moment.momentPictures.size(), 1u);
    EXPECT_EQ(moment.momentPictures[0]->momentPicId, 50);
    EXPECT_EQ(moment.momentPictures[0]->picDesc, "cap");
    ASSERT_EQ(moment.momentReplys.size(), 1u);
    EXPECT_EQ(moment.momentReplys[0]->momentReplyId, 60);
    // Ties the number 2 in the JSON to the named constant, so changing the constant's value would
    // break this check.
    EXPECT_EQ(moment.momentReplys[0]->type, kMomentReplyComment);
    ASSERT_EQ(moment.weekTasks.size(), 1u);
    EXPECT_EQ(moment.weekTasks[0]->classMomentId, 70);
    // at(0) throws when the list is empty, which GoogleTest reports as a failure of this test, so
    // no separate size check is needed before it.
    EXPECT_EQ(moment.weekTasks[0]->momentPictures.at(0)->momentPicId, 71);

    // Sent back, the key field stands under "id" and the caption under
    // "description".
    json sent = keyValues(moment);
    // The rename table works in both directions, so a record read from "id" is also sent under
    // "id" and the field name never appears in the dictionary.
    EXPECT_EQ(sent["id"], 5);
    EXPECT_FALSE(sent.contains("classMomentId"));
    // Renaming is applied on nested levels as well, with the table of the nested record's own
    // class.
    EXPECT_EQ(sent["momentPictures"][0]["description"], "cap");
}

TEST(RecordMapping, AlbumDetailInheritsTheListFormsKeyAndAddsReplies)
{
    auto album = mapped<ClassAlbumDetailResponse>(
        R"({"id": 9, "albumType": 1, "video": "v.mp4", "momentPictures": [{"id": 1}], "momentReplys": [{"id": 2, "type": 1}]})");
    // The outer "id" and those inside the two lists go to differently named fields, since each
    // class brings its own rename table. The values 9, 1 and 2 keep them apart.
    EXPECT_EQ(album.momentId, 9);
    EXPECT_EQ(album.video, "v.mp4");
    EXPECT_EQ(album.momentPictures.at(0)->momentPicId, 1);
    EXPECT_EQ(album.momentReplys.at(0)->momentReplyId, 2);
}

TEST(RecordMapping, FetchedMessagesCarryBothUserCardsAndSliceToAStoredMessage)
{
    // The two user objects are mapped to nested records next to the plain message fields. Their
    // "userId" has the same name as the field and needs no rename.
    auto fetched = mapped<ChatMsgAalysis>(R"({"id": 100, "receiverType": 3, "receiverId": 7, "contentType": 3, "content": "v.amr",
        "contentDuration": 2, "senderId": 8, "sendTime": 1700000000123, "messageRevoked": false, "updateTime": 5,
        "sender": {"userId": 8, "userName": "B"}, "receiver": {"userId": 7, "userName": "A"}})");
    EXPECT_EQ(fetched.sender->userName, "B");
    EXPECT_EQ(fetched.receiver->userId, 7);
    // The assignment copies just the ChatMsg part. The sender and receiver records stay behind in
    // fetched, so the message to be stored has no trace of them in its dictionary.
    ChatMsg stored = fetched;
    EXPECT_EQ(stored.msgId, 100);
    // 1700000000123 does not fit into 32 bits, so this also fails if the field is ever narrowed.
    EXPECT_EQ(stored.sendTime, 1700000000123);
    EXPECT_EQ(keyValues(stored).contains("sender"), false);
}

TEST(RecordMapping, DiscoverPageMapsEveryElementClassAndRoundTrips)
{
    // The backslashes in the location value are JSON escapes inside a raw literal. After parsing,
    // the field holds ordinary text with quotes in it, not a nested object.
    const char* page = R"({"updateTime": 99,
        "childRecordPictures": [{"childId": 1, "picture": "c.jpg"}],
        "gridFunctions": [{"title": "g", "description": "gd", "location": "corvil_native_call:{\"action\":\"x\"}"}],
        "listFunctions": [{"title": "l", "functionItems": [{"title": "f", "description": "fd"}]}],
        "loopPictures": [{"imageUrl": "b.jpg", "location": "http://x"}],
        "topicPosts": [{"id": 4, "imageTextList": [{"id": 41, "description": "t"}]}]})";
    auto data = mapped<DiscoverData>(page);
    // The page's own updateTime is mapped along with its lists.
    EXPECT_EQ(data.updateTime, 99);
    EXPECT_EQ(data.childRecordPictures.at(0)->picture, "c.jpg");
    EXPECT_EQ(data.gridFunctions.at(0)->desc, "gd");
    // The items sit two lists deep, and their "description" still reaches desc.
    EXPECT_EQ(data.listFunctions.at(0)->functionItems.at(0)->desc, "fd");
    EXPECT_EQ(data.loopPictures.at(0)->imageUrl, "b.jpg");
    EXPECT_EQ(data.topicPosts.at(0)->topicPostId, 4);
    // Here the same key "description" fills picDesc instead of desc, because the rename belongs to
    // the class of the element and not to the key.
    EXPECT_EQ(data.topicPosts.at(0)->imageTextList.at(0)->picDesc, "t");

    // The cache keeps the page's dictionary; reading it back gives the same page.
    auto again = objectWithKeyValues<DiscoverData>(keyValues(data));
    ASSERT_TRUE(again);
    // Comparing the dictionaries compares nested records by content. Comparing the shared pointers
    // in the lists would compare addresses, which differ after a second mapping.
    EXPECT_EQ(keyValues(*again), keyValues(data));
    // The round trip above would also pass if both directions agreed on a wrong key, so the key
    // that is written is checked by itself.
    EXPECT_EQ(keyValues(data)["gridFunctions"][0]["description"], "gd");
}

TEST(RecordMapping, TopicPagesMapTheirNestedLists)
{
    // "topicposts" is all lower case in both the JSON and the field, unlike "topicPosts" on the
    // discover page. The two spellings cannot be exchanged.
    auto index = mapped<TopicMenuIndex>(R"({"id": 2, "showType": 3, "topicposts": [{"id": 5, "pictureList": ["a", "b"]}],
        "loopPictures": [{"imageUrl": "u"}]})");
    // pictureList holds plain strings, so its elements are copied as texts and not mapped as
    // records.
    EXPECT_EQ(index.topicposts.at(0)->pictureList, (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(index.loopPictures.at(0)->imageUrl, "u");

    // Replies carry simple replies inside them, and both classes put their "id" into a field
    // called topicReplyId. Distinct ids show that the inner 4 is not mistaken for the outer 3.
    auto detail = mapped<TopicPostDetailResponse>(R"({"id": 1, "imageTextList": [{"id": 2}],
        "wonderfulReplys": [{"id": 3, "replySimples": [{"id": 4, "replyToUserName": "Z"}]}], "freshReplys": [{"id": 5}]})");
    EXPECT_EQ(detail.wonderfulReplys.at(0)->replySimples.at(0)->topicReplyId, 4);
    EXPECT_EQ(detail.freshReplys.at(0)->topicReplyId, 5);

    auto group = mapped<TopicIndex>(R"({"topicGroup": {"id": 6, "topicGroupPost": {"id": 7, "title": "n"}},
        "topPosts": [{"id": 8}], "generalPosts": [{"id": 9}]})");
    // The group is a single nested record, not a list, so it is reached through a pointer, and its
    // post through another one.
    EXPECT_EQ(group.topicGroup->topicGroupId, 6);
    // The field is called ID in capitals, and keys are matched with case, so it needs a rename
    // entry to be filled from "id".
    EXPECT_EQ(group.topicGroup->topicGroupPost->ID, 7);
    EXPECT_EQ(group.topPosts.at(0)->topicPostId, 8);
    EXPECT_EQ(group.generalPosts.at(0)->topicPostId, 9);
}

TEST(RecordMapping, SearchAndProfileRepliesLeaveMissingListsEmpty)
{
    // Only one of the two lists is sent. The missing one stays an empty vector, so callers can
    // loop over it without a check.
    auto search = mapped<TopicSearch>(R"({"postSearch": [{"id": 12, "title": "t"}]})");
    ASSERT_EQ(search.postSearch.size(), 1u);
    EXPECT_EQ(search.postSearch[0]->topicPostId, 12);
    EXPECT_TRUE(search.userSearch.empty());

    // The user's "id" goes to userId, while the child items already send "childId" under the
    // field's own name. Both styles occur in one reply.
    auto card = mapped<UserHouseProfile>(R"({"userProfile": {"id": 3, "displayName": "D"}, "attentionStatus": "noAttention",
        "houseChildItems": [{"childId": 1, "childRecordPictures": [{"picture": "p"}]}], "topicPosts": [{"id": 2}]})");
    EXPECT_EQ(card.userProfile->userId, 3);
    // isFollowed is worked out from the attentionStatus text: "noAttention" gives false here, and
    // "attention" gives true below.
    EXPECT_FALSE(card.isFollowed());
    EXPECT_EQ(card.houseChildItems.at(0)->childRecordPictures.at(0)->picture, "p");
    EXPECT_EQ(card.topicPosts.at(0)->topicPostId, 2);
    EXPECT_TRUE(mapped<UserHouseProfile>(R"({"attentionStatus": "attention"})").isFollowed());

    // No key here needs a rename, and updateTime is filled from the reply like the other fields.
    auto fan = mapped<FriendFocusModel>(R"({"attentionUserId": 4, "attentionUserName": "N", "newestMsgCount": 2, "updateTime": 7})");
    EXPECT_EQ(fan.attentionUserId, 4);
    EXPECT_EQ(fan.updateTime, 7);
}

TEST(RecordMapping, SchoolProfileSendsItsIdAsId)
{
    // The descriptions send "momentId" under its own name, whereas the pictures inside them send
    // "id" and "description", which go to momentPicId and picDesc. The second description has no
    // pictures at all and must still be kept.
    auto message = mapped<SchoolMessage>(R"({"id": 8, "fullName": "F", "schoolDescriptions": [
        {"momentId": 1, "type": "SCHOOL_SCENERY", "descriptionPictures": [{"id": 2, "description": "c"}]},
        {"momentId": 3, "type": "SCHOOL_STUDENT"}]})");
    EXPECT_EQ(message.schoolId, 8);
    ASSERT_EQ(message.schoolDescriptions.size(), 2u);
    EXPECT_EQ(message.schoolDescriptions[0]->descriptionPictures.at(0)->momentPicId, 2);
    EXPECT_EQ(message.schoolDescriptions[0]->descriptionPictures.at(0)->picDesc, "c");

    json sent = keyValues(message);
    EXPECT_EQ(sent["id"], 8);
    EXPECT_FALSE(sent.contains("schoolId"));
    // With no descriptions sent, the list is empty and not an error.
    EXPECT_TRUE(mapped<SchoolMessage>(R"({"id": 1})").schoolDescriptions.empty());
}

TEST(RecordMapping, PictureBookDetailKeepsAnAbsentHotListApart)
{
    // The hot list is an optional vector and so has three states: not sent, sent but empty, and
    // sent with replies. A plain vector could not tell the first two apart.
    auto bare = mapped<PictureBook>(R"({"bookId": 1, "title": "T"})");
    EXPECT_FALSE(bare.hotPictureBookReply.has_value());
    auto detail = mapped<PictureBook>(R"({"bookId": 1, "hotPictureBookReply": []})");
    ASSERT_TRUE(detail.hotPictureBookReply.has_value());
    // An empty JSON array sets the optional to an empty list, so has_value alone does not mean
    // that there are replies to show.
    EXPECT_TRUE(detail.hotPictureBookReply->empty());
    auto hot = mapped<PictureBook>(R"({"hotPictureBookReply": [{"id": 4, "content": "读后"}]})");
    EXPECT_EQ(hot.hotPictureBookReply->at(0)->rid, 4);

    auto vip = mapped<PictureBookVip>(R"({"childId": 1, "borrowBookHistories": [{"id": 9, "status": "LOST_SOMEHOW"}]})");
    EXPECT_EQ(vip.borrowBookHistories.at(0)->historyId, 9);
    // The status is kept as the text that was sent, so a value unknown to the client survives
    // mapping instead of being replaced or dropped.
    EXPECT_EQ(vip.borrowBookHistories.at(0)->status, "LOST_SOMEHOW");

    auto service = mapped<PictureBookService>(R"({"serviceNews": [{"distance": 1.5, "pictureList": ["a.jpg"]}]})");
    // The news item mixes a list of plain strings with a fractional number, and each is converted
    // by the type of its own field.
    EXPECT_EQ(service.serviceNews.at(0)->pictureList, (std::vector<std::string> { "a.jpg" }));
    EXPECT_DOUBLE_EQ(service.serviceNews.at(0)->distance, 1.5);
    EXPECT_EQ(mapped<ElectronicPictureBook>(R"({"pictureBookImages": [{"index": 2, "picture": "p"}]})").pictureBookImages.at(0)->index,
              2);
}

TEST(RecordMapping, SyncTrafficLeavesTheClassListOutWhenThereIsNone)
{
    // The request is built by hand here, as the client would fill it before sending.
    CheckDataModel body;
    body.chatMessage = 5;
    EXPECT_FALSE(keyValues(body).contains("classesData"));
    // The optional has to be given a list before anything is pushed into it, since using -> on an
    // empty optional is undefined. Until then keyValues leaves the key out.
    body.classesData.emplace();
    auto row = std::make_shared<CachedListDataModel>();
    row->dataId = 3;
    body.classesData->push_back(row);
    EXPECT_EQ(keyValues(body)["classesData"][0]["dataId"], 3);

    // The reply uses the same key names as the request with other types: chatMessage is a boolean
    // here but took the number 5 above, and classesData is a list of plain ids instead of records.
    auto reply = mapped<CheckSyncData>(R"({"chatMessage": true, "classesData": [3, 4], "childrenData": [{"x": 1}]})");
    EXPECT_TRUE(reply.chatMessage);
    EXPECT_EQ(reply.classesData, (std::vector<int64_t> { 3, 4 }));

    // The reply mixes a filled list, an empty one and a single nested record, so each of the three
    // forms is mapped in one pass.
    auto config = mapped<AppConfig>(R"({"appPermissions": [{"keyword": "CLASS_GROUP", "open": 1}],
        "schoolActivities": [], "userDataSum": {"myFansCount": 2}, "permissionTime": 9})");
    EXPECT_EQ(config.appPermissions.at(0)->keyword, "CLASS_GROUP");
    EXPECT_TRUE(config.schoolActivities.empty());
    EXPECT_EQ(config.userDataSum->myFansCount, 2);

    // A notification wraps its events in a list, so the type is read from the event and not from
    // the outer record.
    auto batch = mapped<WebSocketNotification>(R"({"count": 1, "events": [{"type": "SYNC_DATA", "timestamp": 3}]})");
    EXPECT_EQ(batch.events.at(0)->type, "SYNC_DATA");
}

TEST(RecordMapping, RewardsAndFeedbackKeepWideNumbersAndNullCampaigns)
{
    // bonusActivity is not in the JSON, so its pointer stays null although the rest of the profile
    // is filled.
    EXPECT_FALSE(mapped<UserBonusProfile>(R"({"stockBonus": 3, "userInfo": {"bankCard": "6222"}})").bonusActivity);
    // The card number is kept as text, which preserves leading zeros and lengths that would not
    // fit an integer.
    EXPECT_EQ(mapped<UserBonusProfile>(R"({"userInfo": {"bankCard": "6222"}})").userInfo->bankCard, "6222");
    // The time is larger than 32 bits can hold and must arrive without being cut or refused.
    EXPECT_EQ(mapped<UserFeedbackPO>(R"({"sendTime": 1700000000000, "extra": 1})").sendTime, 1700000000000);
    PutFeedBack feedback;
    // A record that was never filled still sends its empty string, so the key "content" is present
    // in the request.
    EXPECT_EQ(keyValues(feedback)["content"], "");
}


TEST(RecordMapping, DictionaryConstructorsSetFieldsByNameAndRefuseUnknownKeys)
{
    // This path matches keys with field names directly. The reply's number therefore has to come
    // as "rid", although objectWithJSONString reads the same field from "id".
    auto reply = UserReply::replyWithDict(json::parse(R"({"rid": 5, "content": "c"})"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->rid, 5);
    // The rename table does not apply: "id" names no field.
    EXPECT_FALSE(UserReply::replyWithDict(json::parse(R"({"id": 5})")));
    EXPECT_FALSE(PictureBook::pictureBookWithDict(json::array()));
    // A value that cannot be converted refuses the whole dictionary. objectWithKeyValues is more
    // lenient: it would leave that one field at its default and return the record.
    EXPECT_FALSE(PictureBookVip::pictureBookVipWithDict(json::parse(R"({"childId": "not a number"})")));

    // Only the top level goes by field names. The nested reply still gets rid from "id", so
    // elements of a list are mapped with their rename table.
    auto book = PictureBook::pictureBookWithDict(json::parse(R"({"bookId": 3, "updateTime": 4, "hotPictureBookReply": [{"id": 1}]})"));
    ASSERT_TRUE(book);
    EXPECT_EQ(book->updateTime, 4);
    EXPECT_EQ(book->hotPictureBookReply->at(0)->rid, 1);

    UserHouseProfile card;
    // The field gets a value different from both its new value 9 and zero, so an overwrite and a
    // reset would each be noticed.
    card.levelCount = 2;
    // The valid key levelCount stands beside the unknown one, so this shows that a single bad key
    // also stops the good ones from being applied.
    EXPECT_FALSE(setValuesForKeysWithDictionary(card, json::parse(R"({"levelCount": 9, "nope": 1})")));
    EXPECT_EQ(card.levelCount, 2); // a refused dictionary changes nothing
    // The result is dereferenced at once, which relies on the key being a field name that
    // itemWithDict accepts.
    EXPECT_EQ(BaseFriendModel::itemWithDict(json::parse(R"({"attentionUserName": "N"})"))->attentionUserName, "N");
}

}
}
