/*
 * Checks the tool bar above the topic keyboard: its emoji button flips between two states and
 * reports each change through a callback, its picture button has a callback of its own, and both
 * have fixed places.
 */
#include "app/common/compose/topic_tool_view.h"

#include "platform/ui/image.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

struct TopicToolFixture : ::testing::Test {
    void SetUp() override
    {
        // The tests tell the button's states apart by image name, so the names must be registered
        // before a bar is built.
        UIImage::registerNamedImage("topic_toolbar_picture", { 20, 20 });
        UIImage::registerNamedImage("topic_emoticonbutton_background", { 20, 20 });
        UIImage::registerNamedImage("topic_keyboardbutton_background", { 20, 20 });
    }
    void TearDown() override { UIImage::unregisterNamedImages(); }
};

}

TEST_F(TopicToolFixture, EmojiButtonTogglesAndReportsWhichKeyboardIsWanted)
{
    auto bar = TopicToolView::initWithFrame(CGRect(0, 460, 320, 44));
    std::vector<bool> wanted;
    int pictures = 0;
    bar->changeKeyboardCallBack = [&](bool emoji) { wanted.push_back(emoji); };
    bar->selectPictureCallBack = [&] { ++pictures; };

    EXPECT_TRUE(bar->EmotionBtn()->tap());
    // The button shows what the next tap brings: with the emoji keyboard wanted, it offers the
    // ordinary one.
    EXPECT_EQ(bar->EmotionBtn()->imageForState(UIControlStateNormal)->name, "topic_keyboardbutton_background");
    EXPECT_TRUE(bar->EmotionBtn()->tap());
    EXPECT_EQ(wanted, (std::vector<bool> { true, false }));
    EXPECT_EQ(bar->EmotionBtn()->imageForState(UIControlStateNormal)->name, "topic_emoticonbutton_background");
    EXPECT_EQ(pictures, 0);

    EXPECT_TRUE(bar->selectPicBtn()->tap());
    EXPECT_EQ(pictures, 1);
    // Choosing a picture neither reports a keyboard change nor flips the state.
    EXPECT_EQ(wanted.size(), 2u);
    EXPECT_FALSE(bar->isEmojiKeyboard());
}

TEST_F(TopicToolFixture, ButtonsAreThirtyFiveSquareAlongTheBottomLeft)
{
    auto bar = TopicToolView::initWithFrame(CGRect(0, 460, 320, 44));
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->selectPicBtn()->frame(), CGRect(5, 4, 35, 35));
    // 5 + 35 + 5 gives x 45; y 4 leaves 5 points below in a bar 44 high.
    EXPECT_EQ(bar->EmotionBtn()->frame(), CGRect(45, 4, 35, 35));
}
