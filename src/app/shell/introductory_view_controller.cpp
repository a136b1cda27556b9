/*
 * Builds a row of full-size pictures in a horizontally paging scroll view and puts one button on
 * the last of them. Everything is laid out once, when the view loads, so displayCloseBtn and
 * isNewInstallation have to be set before that, directly or by name through setValue. The login
 * state is read from the store at the same moment and kept. Together with displayCloseBtn it
 * decides whether a tap on the button dismisses the screen or hands over to dismissBlock.
 */
#include "app/shell/introductory_view_controller.h"

#include "app/common/app_image.h"

#include "core/helpers/screen_registry.h"
#include "core/model/login_result_info.h"
#include "core/store/db_manager.h"

#include "platform/ui/screen.h"
#include "platform/ui/scroll_view.h"

#include <string>

namespace sprout {

void IntroductoryViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setPageName("引导页");
    initialize();
}

void IntroductoryViewController::initialize()
{
    // A missing login record counts as signed out, just like a record whose isLogined is 0.
    auto login = DBManager::sharedInstance().loadLoginInfo();
    bool loggedIn = login && login->isLogined != 0;

    auto bounds = view()->bounds();
    // Pinned to every edge of the view; a page at a time, with no indicator.
    m_scrollView = std::make_shared<UIScrollView>(bounds);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setBackgroundColor(UIColor::rgb(64, 177, 253));
    m_scrollView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    m_scrollView->setAccessibilityIdentifier("IntroductoryPages");
    view()->addSubview(m_scrollView);

    int count = isNewInstallation ? 3 : 2;
    // A height of exactly 480 is not tall. A new installation on a screen 568 high loads
    // index_welcome_1136_img1.jpg to index_welcome_1136_img3.jpg.
    bool tall = UIScreen::mainScreen().bounds().size.height > 480;
    std::string base = isNewInstallation ? (tall ? "index_welcome_1136_img" : "index_welcome_img")
                                         : (tall ? "index_welcome_upgrade_1136_img" : "index_welcome_upgrade_img");
    // The content ends at the last picture's right edge, which is what
    // bounds the scrolling: nothing lies past the last page.
    auto content = std::make_shared<UIView>(CGRect { 0, 0, bounds.size.width * count, bounds.size.height });
    m_scrollView->addSubview(content);
    m_scrollView->setContentSize(content->frame().size);
    m_pages.clear();
    // Picture names count from 1 while offsets count from 0: at a width of 320 the third picture
    // starts at 640.
    for (int n = 1; n <= count; ++n) {
        auto page = std::make_shared<UIImageView>(CGRect { bounds.size.width * (n - 1), 0, bounds.size.width, bounds.size.height });
        page->setImage(appImageNamed(base + std::to_string(n) + ".jpg"));
        page->setContentMode(UIViewContentMode::ScaleAspectFill);
        // Aspect fill can draw beyond the frame, which would spill onto the neighbouring page
        // without clipping.
        page->setClipsToBounds(true);
        // The button sits inside the last picture, so that picture has to accept touches for the
        // button to get them.
        page->setUserInteractionEnabled(true);
        content->addSubview(page);
        m_pages.push_back(page);
    }

    // There are at least two pages, so back() is valid here.
    auto& last = m_pages.back();
    double areaWidth = bounds.size.width - 40;
    // With a width of 320 the area is 280 and the button 98 wide, starting at 20 + 91 = 111, which
    // centres it.
    double buttonWidth = areaWidth * 0.35;
    m_enterButton = UIButton::buttonWithType(UIButtonType::Custom);
    m_enterButton->setFrame({ 20 + (areaWidth - buttonWidth) / 2, bounds.size.height - 10 - 40, buttonWidth, 40 });
    m_enterButton->layer().cornerRadius = 5;
    m_enterButton->layer().masksToBounds = true;
    if (loggedIn) {
        m_enterButton->setTitle(displayCloseBtn ? "关 闭" : "进 入", UIControlStateNormal);
        m_enterButton->setBackgroundColor(UIColor::rgb(64, 177, 253));
    } else {
        m_enterButton->setTitle("进入", UIControlStateNormal);
        m_enterButton->setBackgroundColor(UIColor::rgb(63, 185, 241));
    }
    // The controller owns the button, so a strong capture would form a cycle and keep both alive.
    std::weak_ptr<IntroductoryViewController> weak = std::static_pointer_cast<IntroductoryViewController>(shared_from_this());
    m_enterButton->addTarget([weak](UIControl&) {
        if (auto controller = weak.lock())
            controller->enterTapped();
    }, UIControlEventTouchUpInside);
    last->addSubview(m_enterButton);
    // Kept so that a tap acts on the same login state the button's title was chosen by.
    m_loggedIn = loggedIn;
}

void IntroductoryViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // A known key with a value that is not a boolean also goes to the base class, leaving the flag
    // as it was.
    if (key == "displayCloseBtn" && value.is_boolean())
        displayCloseBtn = value.get<bool>();
    else if (key == "isNewInstallation" && value.is_boolean())
        isNewInstallation = value.get<bool>();
    else
        BaseViewController::setValue(key, value);
}

void IntroductoryViewController::registerScreen()
{
    ScreenRegistry::shared().registerScreen("IntroductoryViewController", [](const nlohmann::json& arguments) {
        auto pages = std::make_shared<IntroductoryViewController>();
        // The values are applied before the screen is handed out, hence before its view loads.
        // Arguments that are not an object leave the defaults.
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                pages->setValue(key, value);
        return std::static_pointer_cast<UIViewController>(pages);
    }, { "displayCloseBtn", "isNewInstallation" });
}

void IntroductoryViewController::enterTapped()
{
    // Both conditions are needed: a signed-out user goes through dismissBlock even when
    // displayCloseBtn is set.
    if (m_loggedIn && displayCloseBtn) {
        dismissViewControllerAnimated(true);
        return;
    }
    if (dismissBlock)
        dismissBlock(true);
}

}
