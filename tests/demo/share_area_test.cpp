// The demo serves the forwarding targets of the signed-in user, and a share
// card sent to one of them lands in that chat.
#include "demo_area_test_support.h"

#include "app/common/share/share_card_info.h"

#include "demo/demo_backend.h"

#include "service/cloud_manager.h"

#include "core/model/chat_records.h"
#include "core/model/member_records.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <chrono>

namespace sprout {
namespace {

using namespace std::chrono_literals;

class DemoShareAreaTest : public DemoAreaTest {
protected:
    // The base class sets up first because signing in needs its demo. A failed ASSERT here keeps
    // the test body from running.
    void SetUp() override
    {
        DemoAreaTest::SetUp();
        ASSERT_TRUE(signIn("13800000001", "sprout2026"));
    }
};

TEST_F(DemoShareAreaTest, ATeacherForwardsACardIntoHerClassGroup)
{
    CMErrorPtr error;
    auto contacts = manager.getAppInsiderShareContacts(&error);
    ASSERT_TRUE(contacts);
    EXPECT_TRUE(contacts->shareEnable);
    int groups = 0, teachers = 0, people = 0;
    for (const auto& target : contacts->shareableModels) {
        // Each comparison adds 0 or 1, so one pass sorts the targets into three tallies.
        groups += target->dataType == 1;
        teachers += target->dataType == 2;
        people += target->dataType == 3;
        // Both parts must match to count as herself: the number 1001 under another dataType is a
        // different target and allowed.
        EXPECT_NE(target->dataId == 1001 && target->dataType == 3, true) << "the teacher herself is no target";
    }
    EXPECT_GE(groups, 1);
    EXPECT_EQ(teachers, 1);
    EXPECT_GE(people, 1);

    ShareCardInfo card;
    card.title = "春游相册";
    card.shareNativeCall = std::make_shared<ShareNativeCall>(ShareNativeCall { "classPicture", "3" });
    ChatMsg message;
    message.contentType = 5;
    // The card travels as the message's text. Parsing the returned content below shows that the
    // text came through sending in a form that still reads as a card.
    message.content = shareCardText(card);
    message.receiverType = 1;
    message.receiverId = 101;
    // The empty second argument means that no picture bytes go with the message.
    auto sent = manager.sendChatMessage(message, {});
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->contentType, 5);
    auto back = shareCardFromText(sent->content);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, "春游相册");
}

}
}
