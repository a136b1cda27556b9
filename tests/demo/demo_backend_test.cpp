// The demo back end as the application meets it: the service facade signs
// in, synchronises, fetches the seeded chat and sends a message that lands
// in the demo's database; requests the demo does not serve, or may not
// serve to that user, are refused with a reason.
#include "demo_area_test_support.h"

#include "demo/demo_backend.h"

#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_helpers.h"

#include "core/helpers/my_helper.h"
#include "core/model/chat_records.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/settings.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

namespace sprout {
namespace {

using namespace std::chrono_literals;

// Both accounts come from the default fixture that SetUp loads and share one password. The names,
// class ids and message counts expected below are those of that seed, so a change to the seed has
// to be carried into these tests. The teacher belongs to classes 101 and 102.
constexpr const char* kTeacherPhone = "13800000001";
constexpr const char* kParentPhone = "13900000001";  // 张伟, a parent in class 101 only
constexpr const char* kPassword = "sprout2026";

// Adds a view of the application's own store to the fixture. storedChat reads what the client
// kept, while demo->messageContents reads what the server kept; a test that asks both shows that a
// message arrived at both ends.
class DemoBackendTest : public DemoAreaTest {
protected:
    // Receiver type 1 is a class group, 2 the teachers' group and 3 a private chat; the id is read
    // within that type. Ordering by msgId makes front() the message with the lowest id and back()
    // the one with the highest. A conversation with nothing stored gives an empty list, which is
    // how the tests see that a user was not sent it.
    std::vector<std::string> storedChat(int64_t receiverType, int64_t receiverId)
    {
        std::vector<std::string> contents;
        for (const auto& message : DBManager::sharedInstance().loadTableData<ChatMsg>(
                 { " where receiverType = ? and receiverId = ? order by msgId", { receiverType, receiverId } }))
            contents.push_back(message->content);
        return contents;
    }
};

TEST_F(DemoBackendTest, ATeacherSignsInSyncsReadsTheSeededChatAndSends)
{
    // signIn returns only once the login event has come and the dispatch queues are quiet, so the
    // store can be read straight afterwards without another wait.
    auto response = signIn(kTeacherPhone, kPassword);
    ASSERT_TRUE(response);
    EXPECT_FALSE(recorder->lastError);
    ASSERT_TRUE(response->userLoginResult && response->userLoginResult->userProfile);
    EXPECT_EQ(response->userLoginResult->userProfile->displayName, "王丽");
    auto account = manager.currentAccount();
    ASSERT_TRUE(account);
    std::vector<int64_t> classes;
    for (const auto& cls : account->classes)
        classes.push_back(cls->classId);
    // The vectors are compared element by element, so the order of the classes counts as well as
    // their ids.
    EXPECT_EQ(classes, (std::vector<int64_t> { 101, 102 }));

    // The synchronisation fetched the chat of both classes, the teachers'
    // group and the private chat.
    auto classChat = storedChat(1, 101);
    // The size is asserted, not merely expected, because front() on an empty vector is undefined.
    ASSERT_EQ(classChat.size(), 5u);
    EXPECT_EQ(classChat.front(), "各位家长早上好！今天天气转凉，请给孩子多带一件外套。");
    EXPECT_EQ(storedChat(1, 102).size(), 2u);
    EXPECT_EQ(storedChat(2, 12).size(), 1u);

    // Nothing new: a second fetch brings nothing.
    auto again = manager.requestGetChatMsg();
    // A fetch that failed has no value, and one that found nothing has an empty list; the two are
    // checked apart so that a failure cannot pass for "nothing new".
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->empty());

    auto sent = manager.sendChatMsg("明天记得带水杯", 1, 101, 1);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->content, "明天记得带水杯");
    EXPECT_EQ(demo->messageContents(1, 101).back(), "明天记得带水杯");
    EXPECT_EQ(storedChat(1, 101).back(), "明天记得带水杯");
}

TEST_F(DemoBackendTest, AMessageThatIsNotUtf8IsRefusedAndTheChatKeepsWorking)
{
    ASSERT_TRUE(signIn(kTeacherPhone, kPassword));
    // Counted on the server before the attempt, so that a text refused to the sender but kept all
    // the same would show.
    const size_t before = demo->messageContents(1, 101).size();
    // The last two bytes open a three-byte UTF-8 character whose third byte is absent, so the text
    // as a whole is not valid UTF-8 although the characters before them are.
    EXPECT_FALSE(manager.sendChatMsg("半个字\xe5\x8d", 1, 101, 1)) << "refused, not stored";
    EXPECT_EQ(demo->messageContents(1, 101).size(), before);
    ASSERT_TRUE(manager.sendChatMsg("还能发", 1, 101, 1));
    // Fetched messages travel as JSON, which has to be valid UTF-8, so a single broken text in the
    // database could spoil the fetch for the whole class. That is why a fetch is tried here and
    // not only another send.
    auto fetched = manager.requestGetChatMsg();
    ASSERT_TRUE(fetched.has_value()) << "every member's fetch still answers";
    EXPECT_EQ(demo->messageContents(1, 101).back(), "还能发");
}

TEST_F(DemoBackendTest, OnlyTheSenderWithdrawsAMessageAndMembersFetchItWithdrawn)
{
    ASSERT_TRUE(signIn(kTeacherPhone, kPassword));
    auto sent = manager.sendChatMsg("这句发错了", 1, 101, 1);
    ASSERT_TRUE(sent);
    // The outcome is written into the message object passed in, so messageRevoked says nothing
    // until the queues have run quiet.
    manager.asyncRevokeChatMsg(sent);
    ASSERT_TRUE(platform::runUntilQuiet(20s));
    EXPECT_TRUE(sent->messageRevoked) << "the demo answered the withdrawal";

    // A parent of the class fetches the message as withdrawn, and may not
    // withdraw or delete the teacher's messages.
    ASSERT_TRUE(signIn(kParentPhone, kPassword));
    auto stored = DBManager::sharedInstance().loadTableFirstData<ChatMsg>({ " where msgId = ?", { sent->msgId } });
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->messageRevoked);
    // The withdrawn message is left out by its id, because the checks below need a message of the
    // same teacher whose messageRevoked is still false at the start.
    auto seeded = DBManager::sharedInstance().loadTableFirstData<ChatMsg>(
        { " where receiverType = 1 and receiverId = 101 and senderId = 1001 and msgId <> ?", { sent->msgId } });
    ASSERT_TRUE(seeded);
    manager.asyncRevokeChatMsg(seeded);
    manager.asyncDeleteChatMsg(seeded);
    // One wait covers both requests. A refusal shows only as flags left as they were, so looking
    // before the queues are quiet would pass without proving anything.
    ASSERT_TRUE(platform::runUntilQuiet(20s));
    EXPECT_FALSE(seeded->messageRevoked);
    EXPECT_FALSE(seeded->deleted);
    // The flags above cover only the local object. A withdrawal or deletion accepted by the server
    // would come back as a changed message in this fetch, so an empty list covers the server's
    // side.
    auto fetched = manager.requestGetChatMsg();
    ASSERT_TRUE(fetched.has_value());
    EXPECT_TRUE(fetched->empty()) << "nothing about the teacher's message changed";
}

TEST_F(DemoBackendTest, TheStoredSessionKeySignsInAgain)
{
    ASSERT_TRUE(signIn(kParentPhone, kPassword));
    std::string key = manager.getSessionKey();
    ASSERT_FALSE(key.empty());

    CMErrorPtr error;
    // Unlike signIn, this call hands its answer back directly and needs no recorder; the reason
    // for a failure arrives through the error pointer.
    auto again = manager.userLoginWithSessionKey(key, &error);
    ASSERT_TRUE(again) << (error ? error->errorInfo : "");
    EXPECT_EQ(again->userLoginResult->userProfile->displayName, "张伟");
    // Lets the work begun by this sign-in run out before the next attempt, so that the two do not
    // overlap.
    platform::runUntilQuiet(20s);

    EXPECT_FALSE(manager.userLoginWithSessionKey("not-a-session", &error));
    platform::runUntilQuiet(20s);
}

TEST_F(DemoBackendTest, AWrongPasswordIsRefusedWithTheReason)
{
    // A refusal arrives through the same login event as a success, only with a null response, so
    // signIn's own wait still holds. It clears lastResponse first, so the null belongs to this
    // attempt.
    auto response = signIn(kTeacherPhone, "wrong-password");
    EXPECT_FALSE(response);
    ASSERT_TRUE(recorder->lastError);
    EXPECT_EQ(recorder->lastError->errorInfo, "手机号或密码错误");
}

TEST_F(DemoBackendTest, AParentSeesTheirClassNewsAndWritesOnlyTheirOwnConversations)
{
    ASSERT_TRUE(signIn(kParentPhone, kPassword));
    EXPECT_EQ(storedChat(1, 101).size(), 5u);
    // The class's news reached its class-group menu.
    auto menus = ClassGroupMenu::loadClassGroupMenuWithClassId(101);
    // The notice is looked up by menu id rather than by position, and the iterator is checked
    // against end() before it is dereferenced.
    auto notice = std::find_if(menus.begin(), menus.end(), [](const auto& m) { return m->menuId == 2; });
    ASSERT_NE(notice, menus.end());
    EXPECT_EQ((*notice)->content, "周五下午举行亲子运动会，请家长准时参加。");
    EXPECT_EQ((*notice)->notificationCount, 0) << "news from before this install counts as read";

    EXPECT_TRUE(storedChat(1, 102).empty()) << "another class's group";
    EXPECT_TRUE(storedChat(2, 12).empty()) << "the teachers' group";

    // The name does double duty: it is the text that is sent and the label of a failed check. The
    // allowed flag sets both expectations, the result of the call and the change in the server's
    // count.
    struct Case {
        const char* name;
        int64_t receiverType;
        int64_t receiverId;
        bool allowed;
    };
    const Case cases[] = {
        { "own class group", 1, 101, true },
        { "private to a teacher", 3, 1001, true },
        { "another class group", 1, 102, false },
        { "the teachers' group", 2, 12, false },
        { "private to nobody", 3, 9999, false },
    };
    for (const auto& c : cases) {
        // Counted afresh for each case. An allowed send must raise the server's count by exactly
        // one, say from 5 to 6, and a refused one must leave it alone, even for a receiver that
        // does not exist.
        size_t before = demo->messageContents(c.receiverType, c.receiverId).size();
        auto sent = manager.sendChatMsg(c.name, c.receiverType, c.receiverId, 1);
        EXPECT_EQ(sent != nullptr, c.allowed) << c.name;
        EXPECT_EQ(demo->messageContents(c.receiverType, c.receiverId).size(), before + (c.allowed ? 1 : 0)) << c.name;
    }
}

TEST_F(DemoBackendTest, RequestsItDoesNotServeOrThatAreUnsignedAreRefusedWithAReason)
{
    ASSERT_TRUE(signIn(kTeacherPhone, kPassword));
    // These requests go through HttpUtil rather than the facade, so the test can choose paths and
    // bodies the facade would not send and can read the bare status. The session key then has to
    // be added to each query by hand.
    std::string base = demo->baseUrl() + "/api/rest";
    std::string key = "sessionKey=" + manager.getSessionKey();

    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(base + "/v1/chat/config/unknown?" + key, {}, nullptr, &status);
    EXPECT_EQ(status, 404);
    ASSERT_TRUE(reply.isDictionary());
    // The reason quotes the method and the path but leaves out the query, so the session key is
    // not repeated in it.
    EXPECT_EQ(reply.json().value("moreInfo", ""), "演示服务器尚不支持此请求：GET /api/rest/v1/chat/config/unknown");

    // A body of the wrong shape is refused, and the server goes on serving.
    reply = HttpUtil::httpPost(base + "/v4/checkdata?" + key, {}, nlohmann::json { { "classesData", { { { "dataId", "101" } } } } }, &status);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(reply.json().value("moreInfo", ""), "请求格式错误");
    reply = HttpUtil::httpPost(base + "/v4/checkdata?" + key, {}, nlohmann::json { { "chatMessage", 0 } }, &status);
    EXPECT_EQ(status, 200);
    // The chat fetch starts after a time, which a word is not.
    reply = HttpUtil::httpGet(base + "/v1/chat/fetch/update/latest/profile?syncTime=0&" + key, {}, nullptr, &status);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(reply.json().value("moreInfo", ""), "消息时间不对");

    // An unknown session is refused as expired; the application then signs
    // out, which ends its own session too, so this comes last.
    reply = HttpUtil::httpGet(base + "/v1/chat/fetch/update/0/profile?syncTime=0&sessionKey=expired", {}, nullptr, &status);
    EXPECT_EQ(status, 401);

    // Without the salt, later requests go out unsigned, so this has to follow the requests that
    // need a signature. The 403 tells a missing signature apart from the 401 of an unknown
    // session. TearDown resets the settings for the next test.
    platform::Settings::shared().clear("signSalt");
    reply = HttpUtil::httpGet(base + "/v1/chat/fetch/update/0/profile?syncTime=0&" + key, {}, nullptr, &status);
    EXPECT_EQ(status, 403) << "unsigned";
}

// No text longer than its screen lets a person type it is kept, with the
// reason; and however long the messages a class holds, one page of its chat
// stays bounded and the next page brings the rest.
TEST_F(DemoBackendTest, TextsLongerThanTheirScreensAllowAreRefusedAndAChatPageIsBounded)
{
    ASSERT_TRUE(signIn(kTeacherPhone, kPassword));
    const std::string base = demo->baseUrl() + "/api/rest";
    const std::string key = "sessionKey=" + manager.getSessionKey();
    // The character takes three bytes in UTF-8, so text(500) is 1500 bytes long. That it is
    // accepted shows that the limits count characters and not bytes.
    auto text = [](size_t units) {
        std::string made;
        for (size_t i = 0; i < units; ++i)
            made += "字";
        return made;
    };
    // A reply that is not a JSON object gives an empty string, so the comparison with the expected
    // reason fails plainly instead of reading JSON that is not there.
    auto moreInfo = [](const HttpResult& reply) { return reply.isDictionary() ? reply.json().value("moreInfo", "") : std::string(); };

    // put chooses between PUT and POST. The refusal is compared only when the expected status is
    // not 200, so accepted cases leave it empty.
    struct Case {
        const char* what;
        std::string path;
        nlohmann::json body;
        bool put;
        int status;
        const char* refusal;
    };
    // The first two cases sit on either side of the limit, 500 accepted and 501 refused. In the
    // notice cases only one field is too long, title or content, so the limit named in the reason
    // shows which field was measured.
    const Case cases[] = {
        { "a chat text as its bar takes it", "/v1/chat/send/1/101?type=1", rawBody(text(500)), true, 200, "" },
        { "a chat text one longer", "/v1/chat/send/1/101?type=1", rawBody(text(501)), true, 400, "字数超过500限制" },
        { "a chat text of three megabytes", "/v1/chat/send/1/101?type=1", rawBody(std::string(3 << 20, 'a')), true, 400,
          "字数超过500限制" },
        { "a reply to a show", "/lumo/show/v40/1/reply/create", nlohmann::json { { "content", text(201) } }, false, 400, "字数超过200限制" },
        { "a notice's title", "/v3/school/class/moment/101/create", nlohmann::json { { "title", text(51) }, { "content", "x" } }, false, 400,
          "字数超过50限制" },
        { "a text no screen limits on its own", "/v3/school/class/moment/101/create",
          nlohmann::json { { "title", "标题五个字" }, { "content", text(5001) } }, false, 400, "字数超过5000限制" },
    };
    const size_t before = demo->messageContents(1, 101).size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t status = 0;
        // A path that already has a query takes the key after "&", as in
        // "...?type=1&sessionKey=...", and the others after "?".
        const std::string url = base + c.path + (c.path.find('?') == std::string::npos ? "?" : "&") + key;
        HttpResult reply = c.put ? HttpUtil::httpPut(url, {}, c.body, &status) : HttpUtil::httpPost(url, {}, c.body, &status);
        EXPECT_EQ(status, c.status);
        if (c.status != 200) {
            EXPECT_EQ(moreInfo(reply), c.refusal);
        }
    }
    // Three cases write to this chat and one of them is within the limit, hence one more message.
    EXPECT_EQ(demo->messageContents(1, 101).size(), before + 1) << "only the text within its limit was kept";

    // Cards of nearly the longest text a card may carry, more than one page
    // holds; each its own (the same card again would be its resend).
    const std::string text4900 = text(4900);
    // The number in the title makes each card's text differ, which also lets the set below tell
    // the cards apart by their content.
    const auto card = [&](size_t i) { return nlohmann::json { { "title", "班级相册" + std::to_string(i) }, { "content", text4900 } }.dump(); };
    // Each card's content is 4900 characters of three bytes, 14,700 bytes, so 120 of them come to
    // 1,764,000 bytes. That is more than the 1,048,576 bytes of text one page may hold, so at
    // least two pages are needed.
    constexpr size_t kCards = 120;
    // Holds the cards still to be fetched; they are taken out as the pages bring them.
    std::set<std::string> cards;
    for (size_t i = 0; i < kCards; ++i) {
        int32_t status = 0;
        HttpUtil::httpPut(base + "/v1/chat/send/1/101?type=5&" + key, {}, rawBody(card(i)), &status);
        ASSERT_EQ(status, 200) << i;
        cards.insert(card(i));
    }
    size_t cardsFetched = 0;
    int64_t syncTime = 0;
    // Starts from time 0 and stops once all cards have come. The limit of four pages keeps the
    // test from running on if the server's paging stood still.
    for (int page = 0; page < 4 && cardsFetched < kCards; ++page) {
        int32_t status = 0;
        HttpResult reply = HttpUtil::httpGet(base + "/v1/chat/fetch/update/" + std::to_string(syncTime) + "/profile?syncTime="
            + std::to_string(syncTime) + "&" + key, {}, nullptr, &status);
        ASSERT_EQ(status, 200);
        ASSERT_TRUE(reply.isDictionary());
        // A megabyte of texts, and the messages' other fields beside them.
        EXPECT_LE(reply.json().dump().size(), (size_t(1) << 20) + (128 << 10)) << "one page stays bounded";
        // erase returns 1 when a card is met for the first time and 0 for a seeded message, an
        // earlier chat text or a card already seen. The total therefore reaches 120 only if each
        // card came, and repeats cannot make up for one left out.
        for (const auto& message : reply.json()["chatMsgs"])
            cardsFetched += cards.erase(message.value("content", ""));
        // The next request starts from this time, so it has to grow strictly; an equal value would
        // ask for the same page again. An answer without the field counts as 0 and fails here.
        EXPECT_GT(reply.json().value("syncTime", int64_t(0)), syncTime) << "each page moves on";
        syncTime = reply.json().value("syncTime", int64_t(0));
    }
    EXPECT_EQ(cardsFetched, kCards) << "the pages together bring every card once";
}

TEST_F(DemoBackendTest, ThePicturesTheSeedNamesAreServedUnsigned)
{
    // The application builds picture addresses on the image host.
    EXPECT_EQ(MyHelper::createImageBaseUrl("/demo/pictures/moment-1.png"), demo->baseUrl() + "/demo/pictures/moment-1.png@!");
    // Nobody has signed in, and without the salt nothing is signed, so the pictures must be served
    // on their address alone.
    platform::Settings::shared().clear("signSalt");
    struct Case {
        const char* path;
        int status;
    };
    // A size suffix after "@!" still finds the picture. A name that climbs out of the folder,
    // written plainly or with %2F for the slash, and an empty name get the same 404 as a picture
    // that does not exist.
    const Case cases[] = {
        { "/demo/pictures/moment-1.png", 200 },
        { "/demo/pictures/avatar-teacher.png", 200 },
        { "/demo/pictures/moment-2.png@!small", 200 },
        { "/demo/pictures/missing.png", 404 },
        { "/demo/pictures/..%2Fschool.sql", 404 },
        { "/demo/pictures/../school.sql", 404 },
        { "/demo/pictures/", 404 },
    };
    for (const auto& c : cases) {
        int32_t status = 0;
        HttpResult reply = HttpUtil::httpGet(demo->baseUrl() + c.path, {}, nullptr, &status);
        EXPECT_EQ(status, c.status) << c.path;
        if (c.status == 200) {
            ASSERT_TRUE(reply.isBytes()) << c.path;
            // A PNG file begins with these four bytes. The escape ends after 89 because P is not a
            // hexadecimal digit.
            EXPECT_EQ(reply.bytes().substr(0, 4), "\x89PNG") << c.path;
        }
    }
}

TEST_F(DemoBackendTest, AVoiceMessageIsKeptAndServedBackFromTheFileHost)
{
    ASSERT_TRUE(signIn(kTeacherPhone, kPassword));
    // Two seconds: a hundred frames of 20 ms.
    std::string amr = "#!AMR\n";
    // Each frame is 32 bytes, one header byte and 31 of data, so the recording is 6 + 100 * 32 =
    // 3206 bytes with its opening mark. The frames at 20 ms each agree with the contentDuration of
    // 2 set below.
    for (int frame = 0; frame < 100; ++frame)
        amr += std::string(1, '\x3c') + std::string(31, '\xf1');
    ChatMsg voice;
    voice.contentType = 3;
    voice.contentDuration = 2;
    voice.receiverType = 1;
    voice.receiverId = 101;
    auto sent = manager.sendChatMessage(voice, amr);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->contentType, 3);
    EXPECT_EQ(sent->contentDuration, 2);
    // The content of a voice message is not the sound but the path under which the demo keeps it;
    // the application turns that path into an address when it wants to play it.
    ASSERT_TRUE(sent->content.starts_with("/demo/files/")) << sent->content;
    EXPECT_EQ(demo->messageContents(1, 101).back(), sent->content);

    // The application fetches it from the file host, unsigned.
    auto address = MyHelper::createFileUrl(sent->content);
    ASSERT_TRUE(address);
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(*address, {}, nullptr, &status);
    EXPECT_EQ(status, 200);
    ASSERT_TRUE(reply.isBytes());
    EXPECT_EQ(reply.bytes(), amr);

    // What is no AMR is refused as a voice; conversations of others too;
    // unknown files are not there.
    EXPECT_FALSE(manager.sendChatMessage(voice, "RIFF....WAVE"));
    // The recording is the valid one again, so only the receiver can be the reason for this
    // refusal.
    voice.receiverId = 999;
    EXPECT_FALSE(manager.sendChatMessage(voice, amr));
    // An unknown number, a name that is no number, another extension and a path out of the folder
    // are each answered as not found.
    for (const char* path : { "/demo/files/9999.amr", "/demo/files/abc.amr", "/demo/files/1.sql", "/demo/files/../school.sql" }) {
        HttpUtil::httpGet(demo->baseUrl() + path, {}, nullptr, &status);
        EXPECT_EQ(status, 404) << path;
    }
}

TEST_F(DemoBackendTest, AVideoAndItsThumbnailAreKeptAndServedBackSideBySide)
{
    ASSERT_TRUE(signIn(kTeacherPhone, kPassword));
    // The demo's clip of 2.9 s, as the recorder makes one.
    std::ifstream clip(DemoBackend::defaultFixture().parent_path() / "video" / "clip.mp4", std::ios::binary);
    const std::string mp4 { std::istreambuf_iterator<char>(clip), std::istreambuf_iterator<char>() };
    // A stream that could not open its file reads as empty without raising an error, so an absent
    // clip has to be caught here.
    ASSERT_FALSE(mp4.empty());
    // The bytes that open a JPEG, followed by plain text; the demo accepts this as a thumbnail, so
    // no real picture is needed. The space ends the last escape.
    const std::string thumb = "\xff\xd8\xff thumbnail";
    // After the parts come the content type 4, the duration, and the receiver's type and id. The
    // clip's 2.9 s are given as 3 whole seconds.
    auto sent = manager.sendChatMultipartData({ { "video", mp4 }, { "thumb", thumb } }, 4, 3, 1, 101);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->contentType, 4);
    EXPECT_EQ(sent->contentDuration, 3);
    ASSERT_TRUE(sent->content.starts_with("/demo/files/") && sent->content.ends_with(".mp4")) << sent->content;
    EXPECT_EQ(demo->messageContents(1, 101).back(), sent->content);

    // The chat finds the thumbnail beside the video, as on the file host.
    for (const auto& [suffix, bytes] : { std::pair<std::string, std::string> { "", mp4 }, { "_thumb", thumb } }) {
        int32_t status = 0;
        // The suffix goes after the whole path, extension included, so the thumbnail of a video
        // ending in ".mp4" is fetched under ".mp4_thumb".
        HttpResult reply = HttpUtil::httpGet(*MyHelper::createFileUrl(sent->content + suffix), {}, nullptr, &status);
        EXPECT_EQ(status, 200) << suffix;
        ASSERT_TRUE(reply.isBytes()) << suffix;
        EXPECT_EQ(reply.bytes(), bytes) << suffix;
    }

    // No thumbnail, no MP4, someone else's class: refused, nothing kept.
    const size_t kept = demo->messageContents(1, 101).size();
    // Each of the three sends spoils one thing and leaves the rest valid, so each refusal has a
    // single possible cause. The count afterwards shows that none of them left a message behind.
    EXPECT_FALSE(manager.sendChatMultipartData({ { "video", mp4 } }, 4, 3, 1, 101));
    EXPECT_FALSE(manager.sendChatMultipartData({ { "video", "RIFF....AVI " }, { "thumb", thumb } }, 4, 3, 1, 101));
    EXPECT_FALSE(manager.sendChatMultipartData({ { "video", mp4 }, { "thumb", thumb } }, 4, 3, 1, 999));
    EXPECT_EQ(demo->messageContents(1, 101).size(), kept);
}

// A plain TEST, because the fixture's SetUp would already have started a working demo; here start
// itself is on trial and must return null with the reason in error.
TEST(DemoBackendStartTest, AMissingOrBrokenFixtureIsReported)
{
    std::string error;
    EXPECT_FALSE(DemoBackend::start("/nonexistent/school.sql", &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;

    auto broken = testScratchFolder() / "sprout-demo-broken.sql";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before start reads it.
    std::ofstream(broken) << "CREATE TABLE x (;";
    EXPECT_FALSE(DemoBackend::start(broken, &error));
    EXPECT_NE(error.find("does not load"), std::string::npos) << error;
    // Reached even when a check above fails, since EXPECT, unlike ASSERT, lets the test go on.
    std::filesystem::remove(broken);
}

}
}

namespace sprout {

TEST_F(DemoBackendTest, TheClassChatsMembersAddressBookAndMuteSettingAreServedToTheirOwnClass)
{
    ASSERT_TRUE(signIn(kParentPhone, kPassword));
    // Kept for the contacts check at the end, where the signed-in user must not appear.
    const int64_t me = manager.currentAccount()->loginInfo->userId;
    CMErrorPtr error;
    auto members = manager.getClassGroupMembersListByClassId(101, &error);
    ASSERT_TRUE(members);
    EXPECT_FALSE(members->members.empty());
    ASSERT_TRUE(members->config);
    EXPECT_EQ(members->config->keyword, "CLASS_GROUP");
    EXPECT_EQ(members->config->value, "FALSE");

    // The setting travels as the words TRUE and FALSE, and any other word, such as "maybe", must
    // be refused.
    EXPECT_TRUE(manager.modifyMuteNotificationsSetting({ { "keyword", "CLASS_GROUP" }, { "value", "TRUE" } }));
    EXPECT_FALSE(manager.modifyMuteNotificationsSetting({ { "keyword", "CLASS_GROUP" }, { "value", "maybe" } }));
    // Read again from the server after both attempts: TRUE shows that the first change was kept
    // and that the refused one did not overwrite it.
    members = manager.getClassGroupMembersListByClassId(101, &error);
    ASSERT_TRUE(members && members->config);
    EXPECT_EQ(members->config->value, "TRUE");

    EXPECT_FALSE(manager.getClassGroupMembersListByClassId(102, &error)) << "another class";
    EXPECT_FALSE(manager.getTeacherGroupMembersListWithError(&error)) << "a parent has no teachers' group";

    auto contacts = manager.getPeerContactsMembersListWithUpdateTime(&error);
    ASSERT_TRUE(contacts);
    EXPECT_FALSE(contacts->empty());
    for (const auto& contact : *contacts) {
        EXPECT_NE(contact->userId, me) << "the user is not their own contact";
        EXPECT_FALSE(contact->groupName.empty());
    }
}

}

namespace sprout {

// A demo held by a static (as a benchmark keeps its one demo) ends while
// the process exits, after statics made later than it are gone: what it
// forgets on its way out must still be there, so the exit is clean.
TEST(DemoLifetime, ADemoHeldByAStaticEndsCleanlyAtExit)
{
    // In this style the child process runs the test program afresh instead of carrying on from a
    // fork, so threads and statics left by earlier tests play no part in the exit being examined.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The static pointer is set up before start runs, so statics that start creates are destroyed
    // ahead of it. Exit code 2 marks a demo that did not start; a crash on the way out ends the
    // child without code 0 and fails the test too. The empty pattern accepts whatever the child
    // prints.
    EXPECT_EXIT(
        {
            static std::unique_ptr<DemoBackend> demo;
            std::string error;
            demo = DemoBackend::start(DemoBackend::defaultFixture(), &error);
            std::exit(demo ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

}
