/*
 * Checks how the profile header lays itself out for each type, reports taps to its delegate and
 * shows its counters, and where the parallax header places it. The tests get their headers from
 * makeHeader, which fixes the frame at 320 by 260 and the user id at 31, so positions and recorded
 * ids can be compared as literals. RecordingHeaderDelegate turns a callback into one string, and
 * the tap test compares the whole list at once, which covers order, number and user id together.
 */
#include "app/features/profiles_inbox/profile_header_view.h"

#include "kit/fenk_parallax_header.h"

#include "platform/ui/screen.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sprout;
using namespace sprout::platform;

namespace {

// The entry for the follow button also stores the button's title at the moment of the call. That
// shows the title was still the old one when the delegate heard of the tap.
class RecordingHeaderDelegate : public ProfileHeaderViewDelegate {
public:
    void lookUserLogoClick(ProfileHeaderView&, int64_t userId) override { calls.push_back("logo " + std::to_string(userId)); }
    void lookUserFocusClick(ProfileHeaderView&, int64_t userId) override { calls.push_back("follows " + std::to_string(userId)); }
    void lookUserFansClick(ProfileHeaderView&, int64_t userId) override { calls.push_back("fans " + std::to_string(userId)); }
    void focusUserDidClick(ProfileHeaderView&, int64_t userId, UIButton& button) override
    {
        calls.push_back("follow " + std::to_string(userId) + " " + button.currentTitle().value_or(""));
    }
    void sendMessageDidClick(ProfileHeaderView&, int64_t userId) override { calls.push_back("message " + std::to_string(userId)); }
    void userNameHavePhoneNumber() override { calls.push_back("name"); }
    std::vector<std::string> calls;
};

// The id must be set before the profile is handed over, since the recorded calls are expected to
// end in 31.
std::shared_ptr<ProfileHeaderView> makeHeader(int64_t type, bool followed, bool message)
{
    auto header = ProfileHeaderView::initFrameWithProfileType(CGRect(0, 0, 320, 260), type, followed, message);
    auto profile = std::make_shared<UserProfile>();
    profile->userId = 31;
    header->setProfile(profile);
    return header;
}

TEST(ProfileHeaderViewTest, TheFollowBarDependsOnTypeAndMessageFlag)
{
    struct Case {
        const char* name;
        int64_t type;
        bool message;
        bool hasBar;
        double followX;
        double countersY;
    };
    // The x values count from the middle of the 320 wide frame, 160. With a message button beside
    // it the follow button starts at 160 - 108 = 52, alone at 160 - 50 = 110. The counters sit at
    // 215 where there is a bar and at 170 where there is none, 45 higher.
    const std::vector<Case> cases {
        { "type 2 with message", 2, true, true, 160 - 108, 215 },
        { "type 2 without message", 2, false, true, 160 - 50, 215 },
        { "type 0", 0, true, false, 0, 170 },
        { "type 1", 1, false, false, 0, 170 },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto header = makeHeader(each.type, false, each.message);
        EXPECT_EQ(header->profileCardType(), each.type);
        EXPECT_EQ(static_cast<bool>(header->focusButton()), each.hasBar);
        EXPECT_EQ(header->focusAndFansView()->frame().minY(), each.countersY);
        // Types 0 and 1 have no follow button, so everything that dereferences it has to stay
        // inside this check.
        if (each.hasBar) {
            EXPECT_EQ(header->focusButton()->frame().minX(), each.followX);
            EXPECT_EQ(static_cast<bool>(header->messageButton()), each.message);
            EXPECT_EQ(header->focusButton()->currentTitle(), "+加关注");
        }
    }
}

TEST(ProfileHeaderViewTest, TapsGoToTheDelegateWithTheUserId)
{
    // Built as already followed, which is why the recorded title is 已关注 and not +加关注.
    auto header = makeHeader(2, true, true);
    auto delegate = std::make_shared<RecordingHeaderDelegate>();
    header->setDelegate(delegate);
    ASSERT_TRUE(header->userProfileLogo()->tap());
    ASSERT_TRUE(header->bannerTabButtons().at(0)->tap());
    ASSERT_TRUE(header->bannerTabButtons().at(1)->tap());
    ASSERT_TRUE(header->focusButton()->tap());
    ASSERT_TRUE(header->messageButton()->tap());
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "logo 31", "follows 31", "fans 31", "follow 31 已关注", "message 31" }));
    // The header restyles nothing by itself; the delegate does.
    header->setFocusButtonStyle(false);
    EXPECT_EQ(header->focusButton()->currentTitle(), "+加关注");

    // A delegate that answers nothing makes the taps do nothing.
    header->setDelegate(std::make_shared<ProfileHeaderViewDelegate>());
    EXPECT_TRUE(header->focusButton()->tap());
}

TEST(ProfileHeaderViewTest, CountersStartAtZeroAndTakeOnlyGivenNumbers)
{
    auto header = makeHeader(0, false, false);
    EXPECT_EQ(header->bannerTabButtons().at(0)->numberLable()->text(), "0");
    // The missing second value leaves that counter at its 0 instead of blanking it.
    header->setTabBarButtonInfo("12", std::nullopt);
    EXPECT_EQ(header->bannerTabButtons().at(0)->numberLable()->text(), "12");
    EXPECT_EQ(header->bannerTabButtons().at(1)->numberLable()->text(), "0");
    header->setProfileHeaderView(nullptr, "", "王丽");
    EXPECT_EQ(header->userProfileName()->text(), "王丽");

    // The subviews come from initFrameWithProfileType, not from the constructor, so a header made
    // directly stays empty.
    auto plain = std::make_shared<ProfileHeaderView>(CGRect(0, 0, 320, 260));
    EXPECT_TRUE(plain->subviews().empty()) << "the plain view lays out nothing";
}

}

namespace {

// The parallax header knows this header by its class and lifts it by its
// type: 210 for type 1, 260 otherwise.
TEST(ProfileHeaderViewTest, TheParallaxHeaderPlacesItByItsType)
{
    auto window = std::make_shared<UIWindow>(CGRect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    auto scroll = UIView::make<UIScrollView>(CGRect(0, 0, 320, 400));
    window->addSubview(scroll);
    scroll->setContentSize({ 320, 1000 });
    auto content = UIView::make<UIView>();
    // Both headers start with the same 260 high frame and share one parent, so only their type can
    // explain different positions.
    auto withBar = makeHeader(2, false, true);
    auto card = makeHeader(1, false, false);
    content->addSubview(withBar);
    content->addSubview(card);
    UIScrollViewParallaxHeader::setParallaxHeaderView(*scroll, content, 3, 105);
    // An offset of -30 is the content pulled down by 30. The tops then land at 30 - 260 = -230 for
    // type 2 and 30 - 210 = -180 for type 1.
    scroll->setContentOffset({ 0, -30 });
    UIScrollViewParallaxHeader::shouldPositionParallaxHeader(*scroll);
    EXPECT_EQ(withBar->frame().minY(), 30 - 260);
    EXPECT_EQ(card->frame().minY(), 30 - 210);
}

}
