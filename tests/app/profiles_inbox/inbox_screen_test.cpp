/*
 * Runs the message inbox against a local database and a scripted backend and checks that the list,
 * the stored rows and the unread counts stay in step. Messages are stored before the screen opens,
 * because opening loads the list and marks that inbox's messages read. User messages and
 * picture-book messages share one table and are told apart by category. A reply or a deletion goes
 * to the server first, and the stored row changes only once the server has accepted it. The last
 * test covers the enclosing message pages, which mark both categories read when they are left.
 */
#include "app/features/profiles_inbox/message_notification_view_controller.h"
#include "inbox_test_support.h"

#include "platform/ui/driver.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/table_view.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

// The id of the oldest message on screen is appended, so the server returns what lies before it.
constexpr const char* kOldPrefix = "/api/rest/v4/user/message/list/old/";
constexpr const char* kReplyPath = "/api/rest/v4/user/message/reply";
constexpr const char* kDeletePrefix = "/api/rest/v4/user/message/delete/";

class InboxTest : public InboxScreenTest {
protected:
    // The flag selects the picture-book category; without it the inbox shows user messages.
    std::shared_ptr<MessageNotificationViewController> openInbox(bool book = false)
    {
        return open<MessageNotificationViewController>("MessageNotificationViewController", { { "isBookNotification", book } });
    }
    // One replyable notice message (id 7); the service refuses the first
    // reply and takes the second.
    std::shared_ptr<MessageNotificationViewController> openWithAReplyableMessage()
    {
        // The message is changed after it was stored, so it has to be saved again for the inbox to
        // load it as replyable.
        auto stored = storeMessage(7, false, kUserMessageCategory, "CLASS_NOTICE");
        stored->replyable = true;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(db.saveData(*stored));
        backend.on("POST", kReplyPath, ScriptedReply::error(500, 500, "服务器忙"));
        backend.on("POST", kReplyPath, ScriptedReply::text("ok"));
        return openInbox();
    }
    // Counts in the database, not on screen, so it also sees messages of a category the open inbox
    // does not list.
    int64_t unreadStored(const char* category)
    {
        // The count takes a bare condition, while the load calls below pass a clause that starts
        // with "where".
        return db.getTableDataCount<UserMessage>({ " category = ? and unread = 1 ", { std::string(category) } });
    }
    // An empty result means there is no header or no label in it; the deletion test relies on this
    // to show that the no-data text is absent.
    std::string headerText(MessageNotificationViewController& screen)
    {
        auto header = screen.tableView()->tableHeaderView();
        if (!header)
            return {};
        for (const auto& view : header->subviews())
            if (auto label = std::dynamic_pointer_cast<UILabel>(view))
                return label->text();
        return {};
    }
};

TEST_F(InboxTest, FirstLoadListsEveryUnreadMessageOfItsInboxThenTheNewestFifty)
{
    // Ids 1 to 10 are read and 11 to 130 unread, which makes 120 unread messages, more than the
    // usual page of fifty.
    for (int64_t id = 1; id <= 130; ++id)
        storeMessage(id, id > 10);
    // These have the highest ids, so they would head the list if the categories were mixed.
    for (int64_t id = 200; id < 205; ++id)
        storeMessage(id, true, kPictureBookMessageCategory, "PICTURE_BOOK");
    db.saveInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, "120");

    auto inbox = openInbox();
    ASSERT_TRUE(inbox);
    // All 120 unread messages are listed in spite of the page size, from 130 down to 11, and the
    // ten read ones are left out.
    ASSERT_EQ(inbox->dataSourceM().size(), 120u);
    EXPECT_EQ(inbox->dataSourceM().front()->userMessageId, 130);
    EXPECT_EQ(inbox->dataSourceM().back()->userMessageId, 11);
    EXPECT_EQ(unreadStored(kUserMessageCategory), 0);
    EXPECT_EQ(unreadStored(kPictureBookMessageCategory), 5);
    EXPECT_EQ(db.getInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, ""), "0");

    // Nothing is unread on the second opening, so the page is the newest fifty: 130 down to 81.
    inbox = openInbox();
    ASSERT_EQ(inbox->dataSourceM().size(), 50u);
    EXPECT_EQ(inbox->dataSourceM().front()->userMessageId, 130);
    EXPECT_EQ(inbox->dataSourceM().back()->userMessageId, 81);
}

TEST_F(InboxTest, ThePictureBookInboxClearsThePictureBookCountNotTheBells)
{
    storeMessage(1, false, kPictureBookMessageCategory, "PICTURE_BOOK");
    storeMessage(2, true, kPictureBookMessageCategory, "PICTURE_BOOK");
    storeMessage(3, true, kUserMessageCategory);
    db.saveInformationItem(KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT, "1");
    db.saveInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, "1");

    auto inbox = openInbox(true);
    // Message 1 is already read and stays out, since a first load with unread messages lists just
    // those.
    ASSERT_EQ(inbox->dataSourceM().size(), 1u);
    EXPECT_EQ(inbox->dataSourceM().front()->userMessageId, 2);
    EXPECT_EQ(db.getInformationItem(KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT, ""), "0");
    // The two counts are stored under separate keys, and opening one inbox must not reset the
    // other's.
    EXPECT_EQ(db.getInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, ""), "1");
    EXPECT_EQ(unreadStored(kUserMessageCategory), 1);
    EXPECT_TRUE(inbox->navigationItem().rightBarButtonItems.empty());
}

TEST_F(InboxTest, AnEmptyInboxSaysSoAndOffersNoMore)
{
    // One message is stored, but in the other category, so this inbox still counts as empty.
    storeMessage(1, true, kPictureBookMessageCategory, "PICTURE_BOOK");
    auto inbox = openInbox();
    EXPECT_TRUE(inbox->dataSourceM().empty());
    EXPECT_EQ(headerText(*inbox), MessageNotificationViewController::kEmptyText);
    // The footer exists here but is hidden, so the check reads its state and not its absence.
    EXPECT_TRUE(inbox->footer()->isHidden());
}

TEST_F(InboxTest, OlderPagesComeFromTheStoreThenFromTheServer)
{
    // With no unread messages the first page is 60 down to 11, which leaves ten in the store for
    // the next pull.
    for (int64_t id = 1; id <= 60; ++id)
        storeMessage(id, false);
    backend.on("GET", std::string(kOldPrefix) + "1", ScriptedReply::json(nlohmann::json::array()));
    auto inbox = openInbox();
    ASSERT_EQ(inbox->dataSourceM().size(), 50u);

    ASSERT_TRUE(scrollToEnd());
    settle();
    ASSERT_EQ(inbox->dataSourceM().size(), 60u);
    EXPECT_EQ(inbox->dataSourceM().back()->userMessageId, 1);
    // The second page came from the store alone; a request here would mean the server was asked
    // too early.
    EXPECT_TRUE(backend.requests().empty());

    ASSERT_TRUE(scrollToEnd());
    settle();
    // The store has run out, so the server is asked for messages before id 1, the oldest one
    // shown.
    auto asked = requestsTo("GET", std::string(kOldPrefix) + "1");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().queryValue("category").value_or(""), kUserMessageCategory);
    EXPECT_EQ(inbox->dataSourceM().size(), 60u);
    EXPECT_EQ(inbox->footer()->displayedText(), "没有更多数据了");
}

TEST_F(InboxTest, AReplyGoesOutWithItsTextAndTheStoredRowIsReplacedOnlyOnSuccess)
{
    auto inbox = openWithAReplyableMessage();

    ASSERT_TRUE(tapText("回复"));
    settle();
    EXPECT_FALSE(inbox->toolView()->isHidden());
    EXPECT_EQ(inbox->currentUserMessage()->userMessageId, 7);
    // Text made up of spaces counts as empty and must not reach the server.
    inbox->sendCommmentMsg("   ", nullptr);
    settle();
    EXPECT_TRUE(requestsTo("POST", kReplyPath).empty());

    // Picks message 7 as the one to answer again, since a send applies to the current message.
    inbox->startReply(inbox->dataSourceM().front());
    inbox->sendCommmentMsg("九点集合", nullptr);
    settle();
    EXPECT_EQ(hudTexts().back(), MessageNotificationViewController::kReplyFailed);
    EXPECT_FALSE(db.loadTableFirstData<UserMessage>({ " where userMessageId = 7", {} })->hasReplyed);

    inbox->startReply(inbox->dataSourceM().front());
    inbox->sendCommmentMsg("九点集合", nullptr);
    settle();
    // Two requests: the refused reply and the accepted one. The blank text added none.
    auto sent = requestsTo("POST", kReplyPath);
    ASSERT_EQ(sent.size(), 2u);
    auto body = nlohmann::json::parse(sent.back().body, nullptr, false);
    EXPECT_EQ(body.value("messageId", int64_t { 0 }), 7);
    EXPECT_EQ(body.value("content", std::string()), "九点集合");
    EXPECT_EQ(hudTexts().back(), MessageNotificationViewController::kReplied);
    // A single row shows that the answered message replaced the stored one and was not added
    // beside it.
    auto rows = db.loadTableData<UserMessage>({ " where userMessageId = 7", {} });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows.front()->hasReplyed);
    EXPECT_TRUE(visibleViewWithText("已回复"));
}

TEST_F(InboxTest, AnAcceptedReplyEmptiesTheBarAndEndsEditingAFailedOneStaysInIt)
{
    auto inbox = openWithAReplyableMessage();
    // The same text view serves all three replies below, so what one reply leaves in it is there
    // for the next.
    auto input = inbox->toolView()->GrowingTextView()->internalTextView();
    // A fatal assertion inside this lambda leaves the lambda only, and the test carries on after
    // the call.
    auto replyWith = [&](const std::string& button, const std::string& text) {
        ASSERT_TRUE(tapText(button));
        settle();
        EXPECT_TRUE(input->isFirstResponder()) << "the bar is raised with the keyboard";
        ASSERT_TRUE(typeText(text));
        pressReturnKey();
        settle();
    };

    replyWith("回复", "九点集合");
    EXPECT_EQ(hudTexts().back(), MessageNotificationViewController::kReplyFailed);
    EXPECT_TRUE(inbox->toolView()->isHidden());
    EXPECT_FALSE(input->isFirstResponder());
    EXPECT_EQ(input->text(), "九点集合") << "a refused reply is kept for another try";

    // Nothing is typed this time: the text kept from the refused reply is what the return key
    // sends.
    ASSERT_TRUE(tapText("回复"));
    settle();
    EXPECT_TRUE(input->isFirstResponder());
    pressReturnKey();
    settle();
    EXPECT_EQ(hudTexts().back(), MessageNotificationViewController::kReplied);
    EXPECT_TRUE(inbox->toolView()->isHidden());
    EXPECT_FALSE(input->isFirstResponder()) << "editing ends with the hidden bar";
    EXPECT_EQ(input->text(), "");

    // The two replies registered by the helper are used up, so the third send needs its own.
    backend.on("POST", kReplyPath, ScriptedReply::text("ok"));
    // The button changed its text once the reply was accepted, and an answered message can be
    // answered again.
    replyWith("已回复", "操场见");
    auto sent = requestsTo("POST", kReplyPath);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(sent.back().body, nullptr, false).value("content", std::string()), "操场见")
        << "the next reply starts from an empty bar";
}

TEST_F(InboxTest, SwipingAwayDeletesOnTheServerAndInTheStoreAndAFailureKeepsTheRow)
{
    // The list runs newest first, so row 0 is message 2, the one both scripted replies are for.
    storeMessage(1, false);
    storeMessage(2, false);
    backend.on("DELETE", std::string(kDeletePrefix) + "2", ScriptedReply::error(500, 500, "服务器忙"));
    backend.on("DELETE", std::string(kDeletePrefix) + "2", ScriptedReply::text("ok"));
    auto inbox = openInbox();

    ASSERT_TRUE(swipeToDelete(0, 0));
    settle();
    EXPECT_EQ(inbox->dataSourceM().size(), 2u);
    EXPECT_EQ(hudTexts().back(), MessageNotificationViewController::kDeleteFailed);
    // After the refusal both messages are still stored, matching the two rows on screen.
    EXPECT_EQ(db.getTableDataCount<UserMessage>(), 2);

    ASSERT_TRUE(swipeToDelete(0, 0));
    settle();
    ASSERT_EQ(inbox->dataSourceM().size(), 1u);
    EXPECT_EQ(inbox->dataSourceM().front()->userMessageId, 1);
    EXPECT_EQ(db.getTableDataCount<UserMessage>(), 1);
    // The last row going leaves an empty list without the no-data text.
    backend.on("DELETE", std::string(kDeletePrefix) + "1", ScriptedReply::text("ok"));
    ASSERT_TRUE(swipeToDelete(0, 0));
    settle();
    EXPECT_TRUE(inbox->dataSourceM().empty());
    // The no-data text belongs to a load that finds nothing; emptying the list by hand does not
    // bring it up.
    EXPECT_EQ(headerText(*inbox), "");
}

TEST_F(InboxTest, EachKindOpensItsTargetWithItsInputs)
{
    // The value is JSON so that numbers, booleans and strings fit one table and compare the same
    // way. An empty key means the page's inputs are not checked.
    struct TargetCase {
        const char* type;
        const char* dataUrl;
        const char* opens; // storyboard identifier, or "" for nothing
        const char* key;
        nlohmann::json value;
    };
    // Targets that take an id expect 42, the dataId set on every message below. A web link opens
    // with an http or https address; another scheme or a bare host name leaves the inbox in place.
    const TargetCase cases[] = {
        { "LIKE_CHILD_RECORD", "", "BabyShowDetailController", "showId", 42 },
        { "REPLY_TOPIC_POST", "", "TopicPostViewController", "postId", 42 },
        { "CLASS_NOTICE", "", "ClassNoticeDetailController", "isFromMsgNotVC", true },
        { "CLASS_ALBUM", "", "AlbumDetailViewController", "momentId", 42 },
        { "ONLINE_CHAT", "", "OnlineCustomerServiceViewController", "putFeedBackType", 1 },
        { "PICTURE_BOOK", "", "PictrueBooksParents", "childId", 42 },
        { "WEB_URL", "https://www.example.com/a", "MyWebViewController", "address", "https://www.example.com/a" },
        { "WEB_URL", "javascript:alert(1)", "", "", nullptr },
        { "WEB_URL", "www.example.com", "", "", nullptr },
        { "BOOK_DETAIL", "", "BookDetailNewViewController", "bookId", 42 },
        { "SCHOOL_INVITE", "", "SchoolInviteController", "", nullptr },
        { "SYSTEM_MESSAGE", "", "", "", nullptr },
        { "TEACHER_NEWS", "", "", "", nullptr },
        { "MY_TRAIN", "", "", "", nullptr },
        { "UNKNOWN", "", "", "", nullptr },
    };
    // Each round starts from an empty table, so the message under test is the only row and row 0
    // is sure to be it.
    for (const auto& c : cases) {
        (void)db.cleanTableData<UserMessage>();
        auto stored = storeMessage(1, false, kUserMessageCategory, c.type);
        stored->dataId = 42;
        stored->dataUrl = c.dataUrl;
        EXPECT_TRUE(db.saveData(*stored));
        auto inbox = openInbox();
        ASSERT_TRUE(tapRow(0, 0)) << c.type;
        settle();
        auto shown = top();
        // No target is expected, so the inbox itself must still be on top after the tap.
        if (std::string(c.opens).empty()) {
            EXPECT_EQ(shown, inbox) << c.type << " " << c.dataUrl;
            continue;
        }
        ASSERT_NE(shown, inbox) << c.type;
        EXPECT_EQ(shown->storyboardIdentifier(), c.opens) << c.type;
        if (!std::string(c.key).empty()) {
            EXPECT_EQ(shown->valueForKey(c.key).value_or(nullptr), c.value) << c.type;
        }
    }
}

TEST_F(InboxTest, AFamilyMergeRequestCarriesItsProfile)
{
    // The profile travels as JSON text inside the message. Message 2 has none, and being newer it
    // takes row 0, with message 1 at row 1.
    auto stored = storeMessage(1, false, kUserMessageCategory, "FAMILY_MERGE_INVITE");
    stored->addition = R"({"userName":"刘芳","userPhone":"13900000002"})";
    EXPECT_TRUE(db.saveData(*stored));
    storeMessage(2, false, kUserMessageCategory, "FAMILY_MERGE_INVITE");
    auto inbox = openInbox();
    ASSERT_TRUE(tapRow(0, 1));
    settle();
    ASSERT_NE(top(), inbox);
    EXPECT_EQ(top()->storyboardIdentifier(), "FamilyMergeController");
    EXPECT_EQ(top()->valueForKey("familyMergeProfile").value_or(nullptr).value("userName", std::string()), "刘芳");
    navigation->popViewControllerAnimated(false);
    settle();
    // A message without a profile opens the page without one.
    ASSERT_TRUE(tapRow(0, 0));
    settle();
    EXPECT_FALSE(top()->valueForKey("familyMergeProfile").has_value());

    // The front message is 2, the one without a profile. Handling the result removes it from the
    // list and from the store, leaving message 1.
    inbox->familyMergeResultOperateWithModel(inbox->dataSourceM().front());
    settle();
    EXPECT_EQ(inbox->dataSourceM().size(), 1u);
    EXPECT_EQ(db.getTableDataCount<UserMessage>(), 1);
}

TEST_F(InboxTest, OnlyWebAddressesOpenFromAWebLinkMessage)
{
    EXPECT_EQ(MessageNotificationViewController::webMessageAddress("http://a.example.com/x"), "http://a.example.com/x");
    // The scheme is recognised in capitals too, and the address comes back exactly as it was
    // given.
    EXPECT_EQ(MessageNotificationViewController::webMessageAddress("HTTPS://a.example.com"), "HTTPS://a.example.com");
    EXPECT_FALSE(MessageNotificationViewController::webMessageAddress("file:///etc/passwd"));
    EXPECT_FALSE(MessageNotificationViewController::webMessageAddress("corvil://topic"));
    EXPECT_FALSE(MessageNotificationViewController::webMessageAddress(""));
}

}

namespace {

TEST_F(InboxTest, LeavingTheMessagePagesMarksEveryMessageRead)
{
    // One unread message in each category, so the sum below reaches 0 only if both are marked.
    storeMessage(1, true);
    storeMessage(2, true, kPictureBookMessageCategory, "PICTURE_BOOK");
    auto pages = ScreenRegistry::shared().instantiate("MessageViewController");
    ASSERT_EQ(pages->className(), "MessageViewController");
    // A plain controller sits at the root, so the message pages can be popped off the stack.
    navigation = UINavigationController::make(std::make_shared<UIViewController>());
    window->setRootViewController(navigation);
    navigation->pushViewController(pages, false);
    settle();
    // Showing the pages has marked nothing yet, so the change checked at the end comes from
    // leaving them.
    EXPECT_EQ(unreadStored(kUserMessageCategory) + unreadStored(kPictureBookMessageCategory), 2);
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(unreadStored(kUserMessageCategory) + unreadStored(kPictureBookMessageCategory), 0);
}

}
