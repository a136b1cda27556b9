/*
 * Runs the screens that lie over the shell: the welcome pages, a promotion popup and the launch
 * advert. A test first sets what the overlay depends on (screen bounds, stored account, last
 * version, stored advert), then opens the overlay directly or through the registry or the
 * delegate, taps it and moves the virtual clock. Results are read from the key window's view tree
 * and from counters that the callbacks raise. The order matters: state set after an overlay has
 * been built does not reach the checks made on it.
 */
#include "app/shell/shell_test_support.h"

#include "app/shell/app_push_view_controller.h"
#include "app/shell/introductory_view_controller.h"
#include "app/shell/launch_image_view.h"

#include "platform/ui/screen.h"

using namespace sprout;
using namespace sprout::platform;
using namespace std::chrono_literals;

// The screen is a process-wide object that the tests here resize, so this fixture puts it back.
class OverlayTest : public ShellTest {
protected:
    // Restores the 320 by 568 bounds before the base tears the run down. Being virtual, it is also
    // what startOver() runs between the cases of a table, so a height set by one case does not
    // leak into the next.
    void TearDown() override
    {
        UIScreen::mainScreen().setBounds({ 0, 0, 320, 568 });
        ShellTest::TearDown();
    }
};

TEST_F(OverlayTest, WelcomePagesByInstallationScreenAndSignIn)
{
    // One start: the inputs the pages depend on, then the picture names in page order and the
    // title of the last page's button.
    struct Case {
        const char* name;
        bool newInstallation;
        double screenHeight;
        bool signedIn;
        bool displayCloseBtn;
        std::vector<std::string> pictures;
        const char* button;
    };
    const Case cases[] = {
        { "new, small screen", true, 480, false, false,
          { "index_welcome_img1.jpg", "index_welcome_img2.jpg", "index_welcome_img3.jpg" }, "进入" },
        { "upgrade, tall screen, signed in", false, 568, true, false,
          { "index_welcome_upgrade_1136_img1.jpg", "index_welcome_upgrade_1136_img2.jpg" }, "进 入" },
        { "from the settings, signed in", false, 667, true, true,
          { "index_welcome_upgrade_1136_img1.jpg", "index_welcome_upgrade_1136_img2.jpg" }, "关 闭" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bounds must be in place before view() is first called below, because that call
        // builds the pages the test then reads.
        UIScreen::mainScreen().setBounds({ 0, 0, 320, c.screenHeight });
        if (c.signedIn)
            storeSignedInAccount(shellParentData(true));
        auto welcome = std::make_shared<IntroductoryViewController>();
        welcome->isNewInstallation = c.newInstallation;
        welcome->displayCloseBtn = c.displayCloseBtn;
        // The block captures this by reference, so the counter has to outlive the button tap
        // below; it starts again at zero for each case.
        int ended = 0;
        welcome->dismissBlock = [&](bool) { ++ended; };
        (void)welcome->view();

        std::vector<std::string> pictures;
        for (const auto& page : welcome->pages())
            pictures.push_back(page->image()->name);
        EXPECT_EQ(pictures, c.pictures);
        EXPECT_EQ(welcome->enterButton()->currentTitle(), c.button);

        // The pictures lie in a paging scroll view over the whole view whose
        // content ends with the last picture: a person swipes page by page
        // to the last one, and no swipe goes past it.
        auto scroll = welcome->scrollView();
        ASSERT_NE(scroll, nullptr);
        // The content is one view width per picture: three pictures at 320 give 960, two give 640.
        const double width = welcome->view()->bounds().width();
        EXPECT_EQ(scroll->frame(), welcome->view()->bounds());
        EXPECT_TRUE(scroll->isPagingEnabled());
        EXPECT_FALSE(scroll->showsHorizontalScrollIndicator());
        EXPECT_EQ(scroll->backgroundColor(), UIColor::rgb(64, 177, 253));
        EXPECT_EQ(scroll->contentSize().width, width * c.pictures.size());
        EXPECT_EQ(welcome->pages().back()->frameInWindow().maxX(), width * c.pictures.size());
        for (size_t swipe = 1; swipe <= c.pictures.size(); ++swipe) {
            // A drag of 0.6 of the width, 192 of 320, is enough for paging to settle on the next
            // picture. With two pictures the offsets read 320 and then 320 again, as min(swipe, 1)
            // stops at the last page; with three they read 320, 640, 640.
            scroll->drag(-width * 0.6, 0);
            EXPECT_EQ(scroll->contentOffset().x, width * std::min(swipe, c.pictures.size() - 1)) << "after swipe " << swipe;
        }
        EXPECT_EQ(welcome->pageName(), "引导页");
        EXPECT_FALSE(welcome->shouldAutorotate());
        welcome->enterButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        // The settings' copy closes itself instead of running the block.
        EXPECT_EQ(ended, c.displayCloseBtn ? 0 : 1);
        // Drops the stored account and the run, so the next case meets only the state it sets
        // itself.
        startOver();
    }
}

// The settings ask for the pages by class name, closing themselves.
TEST_F(OverlayTest, WelcomePagesAskedForByNameFromTheSettingsCloseThemselves)
{
    launchSignedIn(true);
    // The registry sets the properties from the map by name. The cast gives null if the name leads
    // to another class, which the assertion below catches before anything is presented.
    auto welcome = std::dynamic_pointer_cast<IntroductoryViewController>(ScreenRegistry::shared().instantiate(
        "IntroductoryViewController", { { "displayCloseBtn", true }, { "isNewInstallation", false } }));
    ASSERT_NE(welcome, nullptr);
    int ended = 0;
    welcome->dismissBlock = [&](bool) { ++ended; };
    dashboard()->presentViewController(welcome, false);
    settle();
    ASSERT_EQ(dashboard()->presentedViewController(), welcome);
    // Two pages are the upgrade set, which follows from isNewInstallation being false.
    EXPECT_EQ(welcome->pages().size(), 2u);
    EXPECT_EQ(welcome->enterButton()->currentTitle(), "关 闭");
    welcome->enterButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Closing takes virtual time, so the clock has to move before the dashboard is free of its
    // presented screen.
    advance(1s);
    EXPECT_EQ(dashboard()->presentedViewController(), nullptr);
    EXPECT_EQ(ended, 0);
}

TEST_F(OverlayTest, PromotionClosesBySkipOrTapAndRunsItsActionOnlyOnTap)
{
    // Marks the current version as already welcomed, so the start is not covered by the welcome
    // pages.
    setLastVersion(kShellTestVersion);
    launch();
    struct Case {
        bool tapPicture;
        bool withAction;
        int actions;
    };
    // Only a tap on the picture with a block set counts an action. The third case leaves
    // tapPictureBlock empty, so the popup has to cope with a tap that has nothing to run.
    for (const Case c : { Case { true, true, 1 }, Case { false, true, 0 }, Case { true, false, 0 } }) {
        auto popup = std::make_shared<AppPushViewController>();
        popup->image = UIImage::imageWithColor(UIColor::redColor(), { 4, 4 }, 1);
        int actions = 0;
        if (c.withAction)
            popup->tapPictureBlock = [&] { ++actions; };
        popup->show();
        auto window = UIApplication::sharedApplication().keyWindow();
        ASSERT_TRUE(popup->view()->isDescendantOfView(*window));
        EXPECT_EQ(popup->skipButton()->currentTitle(), " 点击跳过 ");
        if (c.tapPicture)
            ASSERT_TRUE(popup->imageView()->tap());
        else
            ASSERT_TRUE(popup->skipButton()->tap());
        // The picture is let go as soon as the tap is handled, before the clock moves; the view
        // itself leaves the window within the following second.
        EXPECT_EQ(popup->imageView()->image(), nullptr);
        advance(1s);
        EXPECT_FALSE(popup->view()->isDescendantOfView(*window));
        EXPECT_EQ(actions, c.actions);
        // The owner's later hide finds nothing more to take away.
        popup->hide();
        advance(1s);
        EXPECT_EQ(actions, c.actions);
    }
}

TEST_F(OverlayTest, AdvertSkipAndTimerCloseItOnceAndUnknownHeightsShowNoAdvert)
{
    launchSignedIn(true);
    // Set after the launch and before the overlay is built. At 800 the logo still gets a name made
    // from the height, while the advert area is 0 high.
    UIScreen::mainScreen().setBounds({ 0, 0, 320, 800 });
    LaunchAdResponse advert;
    advert.opened = true;
    advert.url = "https://example.com";
    // The advert has to be in the store before loadLaunchImageView() is called, as the call is
    // given nothing else to go by.
    EXPECT_TRUE(DBManager::sharedInstance().saveData(advert));
    delegate->loadLaunchImageView();
    auto window = UIApplication::sharedApplication().keyWindow();
    auto overlay = std::dynamic_pointer_cast<LaunchImageView>(window->viewWithTag(kLaunchImageViewTag));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->logoImageV()->image()->name, "launchImageView-800");
    EXPECT_EQ(overlay->advertisementImageV()->frame().size.height, 0);
    // The skip button starts at x 240 and is 60 wide, so it ends 20 short of the right edge.
    EXPECT_EQ(overlay->hidenLaunchBtn()->frame(), (CGRect { 320 - 80, 25, 60, 30 }));

    ASSERT_TRUE(overlay->hidenLaunchBtn()->tap());
    EXPECT_EQ(window->viewWithTag(kLaunchImageViewTag), nullptr);
    // Counted after the skip has removed the overlay. Three more seconds give the overlay's own
    // timer time to fire, and it must not take a second view off the window.
    auto childrenBefore = window->subviews().size();
    advance(3s);
    EXPECT_EQ(window->subviews().size(), childrenBefore);

    // A switched-off advert lays nothing over the dashboard.
    advert.opened = false;
    (void)DBManager::sharedInstance().cleanTableData<LaunchAdResponse>();
    // The earlier row was deleted first, so the switched-off advert is the one row left to find.
    EXPECT_TRUE(DBManager::sharedInstance().saveData(advert));
    delegate->loadLaunchImageView();
    EXPECT_EQ(window->viewWithTag(kLaunchImageViewTag), nullptr);
}
