// What one person does with another's growth record, show, topic post or
// comment, the other then reads as it is: a like kept once however often it
// is asked (and by either of the two like requests), a comment written in a
// record's show detail kept with the record's comments, a teacher's record
// for a child of her class, a favourite of a record, and a message in the
// other's inbox for every like and reply of a record, show, post or class
// moment (none for a like given before, nor for a like of a class album,
// which has no message type of its own, and which is also kept once); an
// answer from the inbox's reply bar under the item it answers, and in the
// inbox of the one answered; a reply to a topic post, written under it or
// from the inbox, among the replier's comments on topics; a followed
// person's new public records and topic posts on the follower's list; a
// topic post read days after it was published, at that moment, behind the
// posts that read as newer; a
// class moment deleted with a reason, which reaches the teacher who
// published it; a chat message withdrawn, which the class reads as
// withdrawn; a task published, which reads as published then.
#include "demo_sessions_test_support.h"

#include "demo/demo_support.h"
#include "service/http_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace sprout {
namespace {
namespace records_seen {

// The accounts are phone numbers, the form sessionOf takes, while the cases match rows by the
// numeric ids noted beside them. A case acted by kTeacher therefore looks for senderId or userId
// 1001, and the two must be kept in step when an account is changed.
constexpr const char* kTeacher = "13800000001";       // 王丽 (1001), principal, teaches 101 and 102
constexpr const char* kOtherTeacher = "13800000002";  // 李静 (1002), teaches 102 only
constexpr const char* kFather = "13900000001";        // 张伟 (2001), father of 张小明 (301, class 101)
constexpr const char* kOtherMother = "13900000002";   // 刘芳 (2002), mother of 刘欣怡 (302, class 101)
constexpr const char* kOtherSchoolParent = "13900000004";  // father of 周小宇 (304, another school)
// The test compares a read's path with this text exactly, and only on a match does it read the
// inbox whole. An inbox read spelled any other way would be counted on the plain answer of one
// request.
constexpr const char* kInbox = "/api/rest/v4/user/message/list/sync/new/0";
// A step to this path names the message it answers by "messageId" and says nothing of the record,
// post or moment behind it; the reads then check that the answer landed under the right "dataId".
constexpr const char* kInboxReply = "/api/rest/v4/user/message/reply";

// Milliseconds of the machine's own clock. demoMoveClock does not shift it, and matchingRows
// relies on that: after the demo has been moved on by two days, this still gives the real time of
// the run.
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// One request of the person who acts: its answer's status and, when given,
// its text. "{id}" in a path stands for what an earlier step made (the "id"
// of its answer, or its answer when that is a number alone).
struct Step {
    // "PUT" and "POST" are told apart by name and any other word is sent as a DELETE, so a step
    // cannot be a GET. The word is not consulted when `parts` is filled.
    const char* method;
    std::string path;
    // Leaving the body out gives an empty object, but the `{}` written in a case to reach the
    // later fields gives a JSON null, since that is how nlohmann::json reads empty braces.
    nlohmann::json body = nlohmann::json::object();
    // Refusals are steps too: a case that expects 400, 403 or 404 states it here, and its reads
    // then show that nothing was kept or told.
    int status = 200;
    // Compared with the whole text of the answer; nullptr leaves the text unchecked. For likes it
    // is the new count, or "-1" when the like was already there: record 15002 answers "13", then
    // "-1" twice, and its detail then shows a likeCount of 13.
    const char* answer = nullptr;
    // When not empty, the step goes out as a multipart POST and `body` is not sent. The replies to
    // topic posts need this: their JSON travels as text in the part "topicPostReply".
    MultipartParts parts = {};
};

// What the other person then reads: how many rows of the answer (the
// answer itself when it is one object, the inbox's "userMessages", the
// chat's "chatMsgs", a week's "weekTasks") hold every field of `match` and,
// when `recent` names a field, a time in it from the case's own run.
struct Read {
    // May hold "{id}" like a step's path, filled with the last id the steps made. The query is
    // passed on as written, so an id cannot be put there that way.
    std::string path;
    std::string query;
    // Fields not named here are ignored, so name enough of them to tell the new row from rows the
    // demo already holds. The double braces matter even for one field: `{ { "userId", 1001 } }` is
    // an object, while `{ "userId", 1001 }` would be an array of two values, which matches no row.
    nlohmann::json match;
    // An exact count, not a minimum: 1 fails on a duplicate as well as on a missing row, and 0
    // says that the row must not be there.
    size_t rows;
    const char* what;
    // Names the field that holds the time. Its value must lie between the start of the case and
    // the moment of the check, so a fixture row with the same title does not pass for the new one.
    // Left null, no time is looked at.
    const char* recent = nullptr;
};

// Filled by position in the table, so a field added anywhere but at the end shifts the values of
// every row. The test framework keeps the rows long after cases() has returned; the plain `const
// char*` fields must therefore point to string literals, never into a temporary string.
struct Case {
    const char* what;
    const char* actor;
    // Sent in this order with one session, the actor's. Later steps may depend on earlier ones, as
    // when a task is created and then notified by its "{id}".
    std::vector<Step> steps;
    // May be the actor too: the favourite is read back by the teacher who set it, and the teacher
    // who deletes her own album looks into her own inbox.
    const char* reader;
    std::vector<Read> reads;
    // How long after the steps the other reads: the demo's clock is moved
    // on by it.
    int64_t laterMs = 0;
};

// GoogleTest finds this by argument lookup in the namespace of Case and uses it to show the
// parameter of a failed test. The tests are named by index alone, so this sentence is what tells a
// reader which case failed.
void PrintTo(const Case& row, std::ostream* out)
{
    *out << row.what;
}

// A post in 育儿交流, a circle every person of the school has joined.
nlohmann::json topicPost(const char* title)
{
    // The circle is the one the last case reads back through "menu/11001/posts", and the content
    // is the same for every post, so reads have to tell posts apart by title.
    return { { "groupId", 11001 }, { "title", title }, { "content", "大家可以试试。" } };
}

// Both ids at 0 make a comment on the item itself; an answer names the person and the comment, as
// in 1001 with 15703. The text is copied into the JSON, which is why a case may pass the c_str()
// of a temporary string of 201 letters.
nlohmann::json replyBody(const char* content, int64_t replyToUserId = 0, int64_t replyToId = 0)
{
    return { { "content", content }, { "replyToUserId", replyToUserId }, { "replyToId", replyToId } };
}

// Runs once, when GoogleTest registers the tests and before the first of them starts, so the times
// taken in here are earlier than the `started` of any case. Each row expects the demo's data
// untouched by the others: one case leaves record 15011 with a freshReplyCount of 2, and the next
// expects 1 after its refused comments.
std::vector<Case> cases()
{
    // Describes a like's message by kind, item and sender together. The type alone would also
    // count likes of other items, and without the sender a like by someone else would be counted.
    const auto inboxRow = [](const char* type, int64_t dataId, int64_t senderId) {
        // The type is spelled out because a lambda without a declared return type cannot deduce
        // one from bare braces.
        return nlohmann::json { { "type", type }, { "dataId", dataId }, { "senderId", senderId } };
    };
    // The follower's last look at her follows, before anything was published.
    const int64_t lastLook = nowMs() - 1000;
    // recordTime is a minute back, 59 seconds before lastLook. The case of the followed teacher
    // still expects her public records to count as new, so it holds only while newness goes by the
    // time of publishing and not by recordTime. This record is published third in that case and
    // must leave the count at 2; its purview of 0 is what sets it apart.
    const nlohmann::json familyOnlyRecord { { "childId", 301 }, { "content", "只给家人看的记录。" }, { "recordTime", nowMs() - 60000 },
        { "purview", 0 } };
    // Shared by the accepted, the refused and the followed-teacher cases, so that who sends it is
    // the only difference between the first two: 1001, who teaches class 101, is let through, and
    // 1002 gets 403. The reads take the content from here, so a changed text stays in step.
    const nlohmann::json teacherRecord { { "childId", 301 }, { "content", "今天在班里认真画了一幅画。" }, { "recordTime", nowMs() - 60000 },
        { "purview", 1 } };
    // Each row gives the sentence, the actor, the steps, the reader, the reads and, in the last
    // row only, the delay. Zero-row reads carry the negative half of a case: a refused deletion
    // expects no SYSTEM_MESSAGE and, beside it, notice 5 still listed once. The looks "later" than
    // the publishing use a time 86,400,000 ms ahead, one day, against which nothing published in
    // the run can be new.
    return {
        { "a like of a record, asked again and by the flowers request, counts once", kTeacher,
            { { "POST", "/api/rest/lumo/show/v40/15002/liked", {}, 200, "13" }, { "POST", "/api/rest/lumo/show/v40/15002/liked", {}, 200, "-1" },
                { "PUT", "/api/rest/v2/child/show/flowers/15002", {}, 200, "-1" } },
            kFather,
            { { "/api/rest/lumo/show/v40/15002/detail", "", { { "likeCount", 13 }, { "liked", false } }, 1, "the count once higher" },
                { "/api/rest/lumo/show/v40/301/15002/messages", "type=1", { { "userId", 1001 } }, 1, "one row of 王丽 in 收到的赞" },
                { "/api/rest/lumo/show/v40/15002/liked", "", { { "userId", 1001 } }, 1, "王丽 once among the likers" },
                { kInbox, "", inboxRow("LIKE_CHILD_RECORD", 15002, 1001), 1, "one message of the like" } } },
        { "a like given before is answered -1 and tells nobody again", kTeacher,
            { { "POST", "/api/rest/lumo/show/v40/15011/liked", {}, 200, "-1" } }, kFather,
            { { "/api/rest/lumo/show/v40/15011/detail", "", { { "likeCount", 6 } }, 1, "the count as it was" },
                { "/api/rest/lumo/show/v40/301/15011/messages", "type=1", { { "userId", 1001 } }, 1, "the one row of the earlier like" },
                { kInbox, "", inboxRow("LIKE_CHILD_RECORD", 15011, 1001), 0, "no message" } } },
        { "a teacher's comment in the show detail of a family's record", kTeacher,
            { { "POST", "/api/rest/lumo/show/v40/15011/reply/create", replyBody("海豚好聪明！") } }, kFather,
            { { "/api/rest/lumo/show/v40/reply/15011/list", "", { { "content", "海豚好聪明！" }, { "senderId", 1001 } }, 1, "the comment listed" },
                { "/api/rest/lumo/show/v40/15011/detail", "", { { "freshReplyCount", 2 } }, 1, "counted with the earlier one" },
                { "/api/rest/lumo/show/v40/301/15011/messages", "type=3", { { "message", "海豚好聪明！" } }, 1, "in 收到的评论" },
                { kInbox, "", { { "type", "REPLY_CHILD_RECORD" }, { "dataId", 15011 }, { "content", "海豚好聪明！" }, { "replyable", true } }, 1,
                    "a message of the comment" } } },
        { "a blank or overlong comment is refused and nothing kept", kTeacher,
            { { "POST", "/api/rest/lumo/show/v40/15011/reply/create", replyBody("  "), 400 },
                { "POST", "/api/rest/lumo/show/v40/15011/reply/create", replyBody(std::string(201, 'a').c_str()), 400 },
                { "POST", "/api/rest/lumo/show/v40/15001/reply/create", replyBody("看不到的"), 403 } },
            kFather,
            { { "/api/rest/lumo/show/v40/15011/detail", "", { { "freshReplyCount", 1 } }, 1, "only the earlier comment" },
                { kInbox, "", { { "type", "REPLY_CHILD_RECORD" }, { "dataId", 15011 } }, 0, "no message" } } },
        { "an answer naming one who never commented there reaches nobody", kFather,
            { { "POST", "/api/rest/lumo/show/v40/15011/reply/create", replyBody("看看这个", 2002, 0) } }, kOtherMother,
            { { kInbox, "", { { "dataId", 15011 } }, 0, "no message naming the record" } } },
        { "an answer under an album naming one who never commented there", kTeacher,
            { { "PUT", "/api/rest/v3/school/class/moment/101/reply/10020", { { "type", 2 }, { "content", "你好" }, { "replyId", 2001 } } } }, kFather,
            { { kInbox, "", { { "dataId", 10020 }, { "type", "CLASS_ALBUM" } }, 0, "no message naming the album" } } },
        { "the father's answer to the teacher's comment", kFather,
            { { "POST", "/api/rest/lumo/show/v40/15011/reply/create", replyBody("谢谢王老师", 1001, 15703) } }, kTeacher,
            { { kInbox, "", { { "type", "REPLY_CHILD_RECORD_REPLY" }, { "dataId", 15011 }, { "senderId", 2001 }, { "content", "谢谢王老师" } }, 1,
                "a message of the answer" } } },
        { "a like of a comment on a record, asked again, counts once", kFather,
            { { "POST", "/api/rest/lumo/show/v40/reply/15703/liked", {}, 200, "1" },
                { "POST", "/api/rest/lumo/show/v40/reply/15703/liked", {}, 200, "-1" } },
            kTeacher, { { "/api/rest/lumo/show/v40/reply/15011/list", "", { { "id", 15703 }, { "likeCount", 1 } }, 1, "one like on it" } } },
        { "a favourite of a record opened as a show, asked again, is one favourite", kTeacher,
            { { "POST", "/api/rest/lumo/show/v40/setFavourite/15011" }, { "POST", "/api/rest/lumo/show/v40/setFavourite/15011" } }, kTeacher,
            { { "/api/rest/lumo/show/v40/15011/detail", "", { { "favourite", true } }, 1, "已收藏 in the detail" },
                { "/api/rest/v40/user/favorite/list/0", "", { { "favouriteId", 15011 }, { "title", "去海洋馆看了海豚表演。" } }, 1,
                    "once in the favourites, named by the record" } } },
        { "a teacher's record for a child of her class", kTeacher, { { "PUT", "/api/rest/lumo/show/v40/create", teacherRecord } }, kFather,
            { { "/api/rest/lumo/show/v40/fetch/301", "", { { "content", teacherRecord["content"] }, { "recorderType", 2 }, { "recorderId", 1001 } },
                1, "in the child's timeline, from the teacher" } } },
        { "a teacher's record for a child of a class she does not teach", kOtherTeacher,
            { { "PUT", "/api/rest/lumo/show/v40/create", teacherRecord, 403 } }, kFather,
            { { "/api/rest/lumo/show/v40/fetch/301", "", { { "content", teacherRecord["content"] } }, 0, "nothing kept" } } },
        { "a principal's record for a child of another school", kTeacher,
            { { "PUT", "/api/rest/lumo/show/v40/create", { { "childId", 304 }, { "content", "别的幼儿园的孩子" }, { "recordTime", nowMs() }, { "purview", 1 } },
                403 } },
            kOtherSchoolParent, { { "/api/rest/lumo/show/v40/fetch/304", "", { { "content", "别的幼儿园的孩子" } }, 0, "nothing kept" } } },
        { "a like of a teacher's show, asked again", kFather,
            { { "POST", "/api/rest/lumo/show/v40/25002/liked", {}, 200, "1" }, { "POST", "/api/rest/lumo/show/v40/25002/liked", {}, 200, "-1" } },
            kTeacher, { { kInbox, "", inboxRow("LIKE_CHILD_RECORD", 25002, 2001), 1, "one message of the like" } } },
        { "a reply on a teacher's show", kFather, { { "POST", "/api/rest/lumo/show/v40/25002/reply/create", replyBody("折纸真好看") } }, kTeacher,
            { { kInbox, "", { { "type", "REPLY_CHILD_RECORD" }, { "dataId", 25002 }, { "content", "折纸真好看" } }, 1, "a message of the reply" } } },
        { "a like of a topic post, asked again", kFather,
            { { "PUT", "/api/rest/topic/v40/like/11501", {}, 200, "2" }, { "PUT", "/api/rest/topic/v40/like/11501", {}, 200, "-1" } }, kTeacher,
            { { kInbox, "", inboxRow("LIKE_TOPIC_POST", 11501, 2001), 1, "one 赞了我 for the post" } } },
        { "a reply on a topic post", kFather,
            { { "POST", "/api/rest/topic/v40/reply/create/11501", {}, 200, nullptr,
                { { "topicPostReply", R"({"content":"谢谢推荐","replyToId":0,"replyToUserId":0})" } } } },
            kTeacher, { { kInbox, "", { { "type", "REPLY_TOPIC_POST" }, { "dataId", 11501 }, { "content", "谢谢推荐" } }, 1, "a message of the reply" },
                { "/api/rest/v4/user/house/2001/postreply", "minDataId=0",
                    { { "content", "谢谢推荐" }, { "dataId", 11501 }, { "dataTitle", "本月推荐绘本" }, { "picture", "" }, { "type", "TOPIC_POST" } }, 1,
                    "the newest of his comments on topics, naming the post" } } },
        { "a reply on a topic post with pictures", kFather,
            { { "POST", "/api/rest/topic/v40/reply/create/11101", {}, 200, nullptr,
                { { "topicPostReply", R"({"content":"饺子这个办法好","replyToId":0,"replyToUserId":0})" } } } },
            kTeacher,
            { { "/api/rest/v4/user/house/2001/postreply", "minDataId=0",
                { { "content", "饺子这个办法好" }, { "dataTitle", "孩子不爱吃青菜怎么办？" }, { "picture", "/demo/pictures/moment-1.png" } }, 1,
                "among his comments on topics with the post's first picture" } } },
        { "a comment on a class notice", kFather,
            { { "PUT", "/api/rest/v3/school/class/moment/101/reply/10001", { { "type", 2 }, { "content", "收到，谢谢老师" }, { "replyId", 0 } } } }, kTeacher,
            { { kInbox, "", { { "type", "CLASS_NOTICE" }, { "dataId", 10001 }, { "senderId", 2001 }, { "content", "收到，谢谢老师" }, { "replyable", true } },
                1, "a 回复我: of the comment" } } },
        { "a teacher's answer to a parent under an album, and a like of it", kTeacher,
            { { "PUT", "/api/rest/v3/school/class/moment/101/reply/10020", { { "type", 2 }, { "content", "欢迎下次再来" }, { "replyId", 2002 } } },
                { "PUT", "/api/rest/v3/school/class/moment/101/reply/10020", { { "type", 1 }, { "momentId", 10020 }, { "replyId", 0 } } } },
            kOtherMother,
            { { kInbox, "", { { "type", "CLASS_ALBUM" }, { "dataId", 10020 }, { "senderId", 1001 } }, 1, "the answer alone" },
                { kInbox, "", { { "type", "CLASS_ALBUM" }, { "content", "欢迎下次再来" }, { "dataContent", "秋游：植物园" } }, 1,
                    "naming the album" } } },
        { "the principal deletes a colleague's class notice with a reason", kTeacher,
            { { "POST", "/api/rest/v3/school/class/moment/delete/5", { { "reason", "体检日期写错了，请改成下周三再发" } } } }, kOtherTeacher,
            { { kInbox, "", { { "type", "SYSTEM_MESSAGE" }, { "senderId", 1001 }, { "replyable", false }, { "dataContent", "体检通知" },
                    { "content", "王丽删除了您发布的【班级公告】，原因：体检日期写错了，请改成下周三再发" } },
                  1, "a service message with the reason" },
                { "/api/rest/v4/school/class/notice/12/102/list", "type=CLASS_NOTICE", { { "id", 5 } }, 0, "the notice gone from her list" } } },
        { "the principal deletes a colleague's album with a reason", kTeacher,
            { { "POST", "/api/rest/v3/school/class/moment/delete/6", { { "reason", "照片发错班级了" } } } }, kOtherTeacher,
            { { kInbox, "", { { "type", "SYSTEM_MESSAGE" }, { "dataContent", "户外活动" }, { "content", "王丽删除了您发布的【班级相册】，原因：照片发错班级了" } },
                1, "a service message with the reason" } } },
        { "a deletion without a reason is refused and tells nobody", kTeacher,
            { { "POST", "/api/rest/v3/school/class/moment/delete/5", { { "reason", " \n " } }, 400 } }, kOtherTeacher,
            { { kInbox, "", { { "type", "SYSTEM_MESSAGE" } }, 0, "no message" },
                { "/api/rest/v4/school/class/notice/12/102/list", "type=CLASS_NOTICE", { { "id", 5 } }, 1, "the notice still listed" } } },
        { "a teacher deleting her own album tells nobody", kOtherTeacher,
            { { "POST", "/api/rest/v3/school/class/moment/delete/6", { { "reason", "不要了" } } } }, kOtherTeacher,
            { { kInbox, "", { { "type", "SYSTEM_MESSAGE" } }, 0, "no message to herself" } } },
        { "a teacher of another class cannot delete a task", kOtherTeacher,
            { { "POST", "/api/rest/v3/school/class/moment/delete/22001", { { "reason", "删错了" } }, 403 } }, kTeacher,
            { { kInbox, "", { { "type", "SYSTEM_MESSAGE" }, { "dataContent", "寻找圆形" } }, 0, "no message" },
                { "/api/rest/v3/school/class/moment/22001/detail", "", { { "id", 22001 }, { "replyCount", 2 } }, 1, "the task with its replies" } } },
        { "a message withdrawn after it was read", kTeacher,
            { { "PUT", "/api/rest/v1/chat/send/1/101", { { kRawDataPostBody, "明早八点半集合" } } }, { "POST", "/api/rest/v1/chat/revoke/{id}" } },
            kFather,
            { { "/api/rest/v1/chat/fetch/update/0/profile", "", { { "content", "明早八点半集合" }, { "messageRevoked", true } }, 1, "withdrawn" },
                { "/api/rest/v1/chat/fetch/update/0/profile", "", { { "content", "明早八点半集合" }, { "messageRevoked", false } }, 0,
                    "never as a message" } } },
        { "a like of a record liked before, from the timeline", kTeacher,
            { { "POST", "/api/rest/lumo/show/v40/15011/liked", {}, 200, "-1" }, { "POST", "/api/rest/lumo/show/v40/15011/liked", {}, 200, "-1" } },
            kFather, { { "/api/rest/lumo/show/v40/fetch/301", "", { { "id", 15011 }, { "flowers", 6 } }, 1, "the timeline's count as it was" } } },
        { "a task published now", kTeacher,
            { { "PUT", "/api/rest/v3/school/class/moment/101/weektask/create", { { "title", "看日出" }, { "content", "和宝宝早起看一次日出" } } },
                { "POST", "/api/rest/v3/school/class/moment/notify_transfer_completed/{id}" } },
            kFather,
            { { "/api/rest/v3/school/class/moment/{id}/detail", "", { { "title", "看日出" } }, 1, "the detail at the moment it was published",
                  "updateTime" },
                { "/api/rest/class/course/v41/101/detail", "weekTime=" + std::to_string(nowMs()), { { "title", "看日出" } }, 1,
                    "this week's row at that moment", "updateTime" } } },
        { "a like of a class album, asked again, counts once", kFather,
            { { "PUT", "/api/rest/v3/school/class/moment/101/reply/10020", { { "type", 1 }, { "momentId", 10020 }, { "replyId", 0 } } },
                { "PUT", "/api/rest/v3/school/class/moment/101/reply/10020", { { "type", 1 }, { "momentId", 10020 }, { "replyId", 0 } } } },
            kTeacher,
            { { "/api/rest/class/album/351/101/list", "", { { "id", 10020 }, { "likeCount", 3 } }, 1,
                "the two earlier likes and his, once" } } },
        { "the father's answer from the inbox's reply bar to the teacher's comment on his show", kFather,
            { { "POST", kInboxReply, { { "messageId", 21101 }, { "content", "谢谢王老师的鼓励" } }, 200, "ok" } }, kTeacher,
            { { kInbox, "", { { "type", "REPLY_CHILD_RECORD_REPLY" }, { "dataId", 12105 }, { "senderId", 2001 }, { "content", "谢谢王老师的鼓励" } },
                  1, "a 回复我: of the answer" },
                { "/api/rest/v4/user/house/2001/recordreply", "", { { "dataId", 12105 }, { "content", "谢谢王老师的鼓励" } }, 1,
                    "under the show, among his comments" } } },
        { "the father's answer from the inbox's reply bar to the teacher's answer on his show", kFather,
            { { "POST", kInboxReply, { { "messageId", 21182 }, { "content", "小明说谢谢老师" } }, 200, "ok" } }, kTeacher,
            { { kInbox, "", { { "type", "REPLY_CHILD_RECORD_REPLY" }, { "dataId", 12105 }, { "senderId", 2001 }, { "content", "小明说谢谢老师" } },
                1, "a 回复我: of the answer" } } },
        { "the father's answer from the inbox's reply bar to the teacher's answer under his reply to her post", kFather,
            { { "POST", kInboxReply, { { "messageId", 21102 }, { "content", "好的，下次再分享" } }, 200, "ok" } }, kTeacher,
            { { kInbox, "", { { "type", "REPLY_TOPIC_POST_REPLY" }, { "dataId", 11101 }, { "senderId", 2001 }, { "content", "好的，下次再分享" } },
                1, "a 回复我: of the answer" },
                { kInbox, "", { { "type", "REPLY_TOPIC_POST" }, { "dataId", 11101 }, { "content", "好的，下次再分享" } }, 0,
                    "no second message of it" },
                { "/api/rest/v4/user/house/2001/postreply", "minDataId=0", { { "dataId", 11101 }, { "content", "好的，下次再分享" } }, 1,
                    "under the post, among his comments on topics" } } },
        { "the father's answer from the inbox's reply bar to the teacher's comment on a class notice", kFather,
            { { "POST", kInboxReply, { { "messageId", 21161 }, { "content", "好的，明天带运动鞋" } }, 200, "ok" } }, kTeacher,
            { { kInbox, "", { { "type", "CLASS_NOTICE" }, { "dataId", 10001 }, { "senderId", 2001 }, { "content", "好的，明天带运动鞋" } }, 1,
                "a 回复我: of the answer" } } },
        { "the teacher's answer from the inbox's reply bar to a mother's comment on an album", kTeacher,
            { { "POST", kInboxReply, { { "messageId", 21062 }, { "content", "谢谢刘芳妈妈" } }, 200, "ok" } }, kOtherMother,
            { { kInbox, "", { { "type", "CLASS_ALBUM" }, { "dataId", 10020 }, { "senderId", 1001 }, { "content", "谢谢刘芳妈妈" } }, 1,
                "a 回复我: of the answer" } } },
        { "an answer from the inbox to another person's message is refused and reaches nobody", kFather,
            { { "POST", kInboxReply, { { "messageId", 21001 }, { "content", "不是我的消息" } }, 404 } }, kOtherMother,
            { { kInbox, "", { { "content", "不是我的消息" } }, 0, "no message" } } },
        { "a followed teacher's public records, new since the follower's last look", kTeacher,
            { { "PUT", "/api/rest/lumo/show/v40/create", teacherRecord }, { "PUT", "/api/rest/lumo/show/v40/create", teacherRecord },
                { "PUT", "/api/rest/lumo/show/v40/create", familyOnlyRecord } },
            kOtherMother,
            { { "/api/rest/v4/user/attention/2002/", "minDataTime=0&updateTime=" + std::to_string(lastLook),
                  { { "attentionUserId", 1001 }, { "newestMsgCount", 2 } }, 1, "two new, the family-only one not counted" },
                { "/api/rest/v4/user/attention/2002/", "minDataTime=0&updateTime=" + std::to_string(nowMs() + 86400000),
                    { { "attentionUserId", 1001 }, { "newestMsgCount", 0 } }, 1, "none after a later look" } } },
        { "a followed teacher's topic posts, new since the follower's last look", kTeacher,
            { { "POST", "/api/rest/topic/v40/create/topic_post", topicPost("午睡前读一本绘本") },
                { "POST", "/api/rest/topic/v40/create/topic_post", topicPost("发错了") }, { "DELETE", "/api/rest/topic/v40/delete/{id}" } },
            kOtherMother,
            { { "/api/rest/v4/user/attention/2002/", "minDataTime=0&updateTime=" + std::to_string(lastLook),
                  { { "attentionUserId", 1001 }, { "newestMsgCount", 1 } }, 1, "one new, the deleted one not counted" },
                { "/api/rest/v4/user/attention/2002/", "minDataTime=0&updateTime=" + std::to_string(nowMs() + 86400000),
                    { { "attentionUserId", 1001 }, { "newestMsgCount", 0 } }, 1, "none after a later look" } } },
        { "a topic post read two days after it was published", kTeacher,
            { { "POST", "/api/rest/topic/v40/create/topic_post", topicPost("秋游带什么") } }, kFather,
            { { "/api/rest/topic/v40/post/{id}/detail", "", { { "title", "秋游带什么" } }, 1, "the detail at the moment it was published",
                  "createTime" },
                { "/api/rest/topic/v40/post/list/bysender", "senderId=1001&offset=0", { { "title", "秋游带什么" } }, 0,
                    "not on her first page: her four fixture posts read as newer" },
                { "/api/rest/topic/v40/post/list/bysender", "senderId=1001&offset=4", { { "title", "秋游带什么" } }, 1,
                    "after them, at the moment it was published", "createTime" },
                { "/api/rest/topic/v40/menu/11001/posts", "offset=0", { { "title", "秋游带什么" } }, 0,
                    "not among the circle's newest" },
                { "/api/rest/topic/v40/menu/11001/posts", "offset=10", { { "title", "秋游带什么" } }, 1,
                    "between the fixture posts of 2600 and of 3000 minutes ago" },
                { "/api/rest/v4/user/house/new/1001", "", { { "title", "秋游带什么" } }, 0, "not among the three newest on her card" } },
            2 * 24 * 60 * 60 * 1000 },
    };
}

// The session fixture takes its GoogleTest base as a template argument; giving it
// TestWithParam<Case> is what makes GetParam available next to the sessions.
class OneDoesOtherSeesRecordsTest : public DemoSessionsTest<::testing::TestWithParam<Case>> {
protected:
    // GoogleTest calls this even when an ASSERT has ended the test early, so the clock is also put
    // back after a failed read.
    void TearDown() override
    {
        // Zero is what a case without a delay passes as well. Without this, the two days of the
        // last case could carry over into whatever runs next in the same process.
        demoMoveClock(0);
        // The override replaces the fixture's own clean-up, so it has to be called here by hand.
        DemoSessionsTest::TearDown();
    }
};

// A time no earlier than `since` and no later than now.
struct Recent {
    // Null switches the time check off, which is also what the default argument of matchingRows
    // gives.
    const char* field = nullptr;
    int64_t since = 0;
};

// Counts the rows that fit, whatever the shape of the answer: a known list inside an object is
// counted in its place, an object without one counts as a single row, an array is counted row by
// row, and anything else, such as null or plain text, holds no rows.
size_t matchingRows(const nlohmann::json& answer, const nlohmann::json& match, const Recent& recent = {})
{
    const auto matches = [&](const nlohmann::json& row) {
        // Equality is that of JSON values, so the number 1001 does not equal the text "1001", and
        // a field expected to be false must be present. The test for the key comes before the
        // look-up because indexing a const object by a missing key is not allowed.
        for (const auto& [key, value] : match.items())
            if (!row.is_object() || !row.contains(key) || row[key] != value)
                return false;
        if (!recent.field)
            return true;
        // A row without the field reads as 0, which is earlier than any start, and so does not
        // count. value() throws on anything but an object; the fields matched above have already
        // turned such rows away.
        const int64_t time = row.value(recent.field, int64_t { 0 });
        // Both ends are included, and the upper one is taken afresh from the real clock. A post
        // stamped or shown with the demo's moved time would lie two days ahead and fail here.
        return time >= recent.since && time <= nowMs();
    };
    // The first name found decides, and the fields beside the list are then out of reach of
    // `match`. The call on the list itself ends in the loop below, since the list is an array.
    for (const char* list : { "userMessages", "chatMsgs", "weekTasks", "topicPosts" })
        if (answer.is_object() && answer.contains(list))
            return matchingRows(answer[list], match, recent);
    // A detail page can thus give only 1 or 0, which are the counts its reads ask for.
    if (answer.is_object())
        return matches(answer) ? 1 : 0;
    size_t rows = 0;
    if (answer.is_array())
        for (const auto& row : answer)
            rows += matches(row) ? 1 : 0;
    return rows;
}

// Works on its own copy of the path, so the shared table keeps its placeholder.
// "/api/rest/v1/chat/revoke/{id}" with "57" becomes "/api/rest/v1/chat/revoke/57"; a path without
// the mark comes back unchanged.
std::string withId(std::string path, const std::string& id)
{
    // Only the first mark is replaced, and 4 is the length of "{id}". If no step has made an id
    // yet, the mark is replaced by nothing.
    if (auto at = path.find("{id}"); at != std::string::npos)
        path.replace(at, 4, id);
    return path;
}

// Plays one row of the table: the actor's steps over HTTP, then the clock, then the reader's
// requests. What passes from the first half to the second is the id last made and the time the
// case began.
TEST_P(OneDoesOtherSeesRecordsTest, TheOtherReadsWhatWasDone)
{
    const Case& row = GetParam();
    // Taken before the first request, so whatever the steps publish is stamped no earlier than
    // this.
    const int64_t started = nowMs();
    const std::string actor = sessionOf(row.actor);
    // Holds the latest id only. In the case of the two topic posts the second creation overwrites
    // the first id, so the DELETE removes the second post and one new post is left to count.
    std::string made;
    for (const auto& step : row.steps) {
        int32_t status = 0;
        const std::string address = url(withId(step.path, made), actor);
        const std::string method = step.method;
        // The parts are looked at first, because a multipart step also names "POST" and would
        // otherwise be sent with its empty body.
        HttpResult reply = !step.parts.empty() ? HttpUtil::httpPostMultipart(address, {}, step.parts, &status)
            : method == "PUT"                   ? HttpUtil::httpPut(address, {}, step.body, &status)
            : method == "POST"                  ? HttpUtil::httpPost(address, {}, step.body, &status)
                                                : HttpUtil::httpDelete(address, {}, nullptr, &status);
        // A wrong status is reported without stopping the case, so the remaining steps and reads
        // still show how far the damage goes.
        EXPECT_EQ(status, step.status) << step.method << " " << step.path;
        if (step.answer) {
            EXPECT_EQ(reply.responseString().value_or(""), step.answer) << step.method << " " << step.path;
        }
        const std::string text = reply.responseString().value_or("");
        // An "id" field is preferred to bare text. Text counts only when it is all digits: a
        // like's "13" is kept, harmlessly where no later path has a mark, while "-1" and "ok"
        // leave the earlier id standing.
        if (reply.isDictionary() && reply.json().contains("id"))
            made = std::to_string(reply.json().value("id", int64_t { 0 }));
        else if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos)
            made = text;
    }
    // Opened after the steps but before the clock moves, so only the reads themselves happen at
    // the later time.
    const std::string reader = sessionOf(row.reader);
    // In the last case this is 172,800,000 ms, or 2,880 minutes. The new post therefore falls
    // between the fixture posts of 2,600 and 3,000 minutes ago, which is why it is expected at
    // offset 10 of the circle's list and not at offset 0.
    demoMoveClock(row.laterMs);
    for (const auto& read : row.reads) {
        int32_t status = 0;
        HttpResult answer = HttpUtil::httpGet(url(withId(read.path, made), reader, read.query), {}, nullptr, &status);
        // Stops the case, unlike the check of the steps: an error answer holds no matching rows,
        // so a read that expects 0 would otherwise pass on it.
        ASSERT_EQ(status, 200) << read.path;
        // The inbox comes a page at a time: read whole, as the phone does.
        const nlohmann::json shown = read.path == kInbox ? demoWholeInbox(demo->baseUrl(), reader) : answer.json();
        // The whole answer is printed on a mismatch, since the count alone does not show whether a
        // row is missing or merely differs in one field.
        EXPECT_EQ(matchingRows(shown, read.match, { read.recent, started }), read.rows)
            << read.what << ": " << read.path << " " << shown.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Records, OneDoesOtherSeesRecordsTest, ::testing::ValuesIn(cases()),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

}
}
}
