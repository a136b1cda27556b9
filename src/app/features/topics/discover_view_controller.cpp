/*
 * Runs the discover home screen. The home loads the circles and embeds a pager made from a
 * storyboard, or shows a view that reloads on a tap. The pager makes one page for each joined
 * circle and keeps m_pageCircles parallel to pages(), so that an index means the same circle in
 * both; code that adds or removes a page has to change both. The page set changes when the channel
 * editor hands back a list, when a notification announces a joined circle, or when a circle is
 * removed.
 */
#include "app/features/topics/discover_view_controller.h"

#include "app/features/topics/change_topic_chanel_view_controller.h"
#include "app/features/topics/topic_cicle_cloumn_view_controller.h"

#include "app/common/app_image.h"
#include "app/features/topics/topics_support.h"
#include "app/common/navigation_controllers.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "kit/colors.h"

#include "platform/foundation/log.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"

#include <charconv>

namespace sprout {

using namespace platform;

namespace {

// Reads a value that may be sent as text or as a whole number, so an id of 42 and one of "42" both
// come out as "42". A missing key or another type gives an empty string, which wholeNumber() then
// rejects.
std::string userInfoText(const platform::UserInfo& info, const char* key)
{
    auto found = info.find(key);
    if (found == info.end())
        return {};
    if (found->second.is_string())
        return found->second.get<std::string>();
    if (found->second.is_number_integer())
        return std::to_string(found->second.get<int64_t>());
    return {};
}

// Accepts the text only if all of it is a number that fits: "42" gives 42, while "", "42a", " 42"
// and a value beyond 64 bits give nullopt. The end check is needed because from_chars stops at the
// first foreign character and reports success for "42a".
std::optional<int64_t> wholeNumber(const std::string& text)
{
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}

// MARK: - Pager

DiscoverCloumnRootViewController::~DiscoverCloumnRootViewController()
{
    // The observer is registered under this address in viewDidLoad(), so the entry has to go
    // before the object does.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void DiscoverCloumnRootViewController::viewDidLoad()
{
    const CGRect bounds = view()->bounds();
    // The segments leave room on their right for the channel-editor button.
    auto control = UIView::make<UISegmentedControl>();
    control->setFrame({ 0, 0, bounds.width() - kAddButtonWidth, kControlHeight });
    view()->addSubview(control);
    setPageControl(control);
    YompSegmentedPager::viewDidLoad();
    setPageName("探索首页列表父页面");
    // Each circle's segment as wide as its name; more circles than the row
    // holds scroll it.
    control->setSegmentWidthStyle(UISegmentedControlSegmentWidthStyle::Dynamic);
    view()->setBackgroundColor(kGroupedTableBackgroundColor);

    m_addCloumnBtn = UIButton::buttonWithType(UIButtonType::Custom);
    m_addCloumnBtn->setFrame({ bounds.width() - kAddButtonWidth, 0, kAddButtonWidth, kControlHeight });
    m_addCloumnBtn->setBackgroundColor(UIColor::whiteColor());
    m_addCloumnBtn->setImage(appImageNamed("topic_add_cloumn"), UIControlStateNormal);
    m_addCloumnBtn->setTitle("频道", UIControlStateNormal);
    m_addCloumnBtn->setTitleFont(UIFont::systemFontOfSize(12));
    m_addCloumnBtn->setTitleColor(UIColor { 0, 0, 0, 0.8 }, UIControlStateNormal);
    auto self = std::static_pointer_cast<DiscoverCloumnRootViewController>(shared_from_this());
    m_addCloumnBtn->addTarget(targetAction(self, &DiscoverCloumnRootViewController::addCloumnClick), UIControlEventTouchUpInside);
    view()->addSubview(m_addCloumnBtn);

    addPages();
    // A strong pointer in the observer's block would keep the pager alive for as long as it is
    // registered, and the destructor that unregisters it would never run.
    std::weak_ptr<DiscoverCloumnRootViewController> weak = self;
    NotificationCenter::defaultCenter().addObserver(this, kAddTopicCiccleMenuNotification, [weak](const Notification& note) {
        if (auto pager = weak.lock())
            pager->receiveAddTopicCiccleMenuNotification(note);
    });
}

std::shared_ptr<UIViewController> DiscoverCloumnRootViewController::makePage(const std::shared_ptr<TopicCircleMenu>& circle,
    bool fromNotification) const
{
    // A circle from the notification carries no website, as
    // receiveAddTopicCiccleMenuNotification() fills in only its id, name and type. It therefore
    // gets the ordinary page even when its type is the web page one; a rebuild from a full list
    // goes through addPages() and can give it the web page.
    if (circle->showType == kTopicShowTypeWebPage && !fromNotification) {
        auto page = std::make_shared<TopicCircleCloumnWebViewController>();
        page->setTitle(circle->name);
        page->setWebUrl(circle->website);
        return page;
    }
    auto page = std::make_shared<TopicCicleCloumnViewController>();
    page->setTopicCircleMenu(circle);
    page->setTitle(circle->name);
    return page;
}

void DiscoverCloumnRootViewController::addPages()
{
    std::vector<std::shared_ptr<UIViewController>> pages;
    m_pageCircles.clear();
    for (const auto& circle : m_cloumnArray) {
        // Unjoined circles stay in m_cloumnArray but get no page. With A joined, B not and C
        // joined, the pages are A and C, so page 1 is C although C is at position 2 of the full
        // list.
        if (!circle || !circle->joined)
            continue;
        pages.push_back(makePage(circle, false));
        m_pageCircles.push_back(circle);
    }
    this->pages() = std::move(pages);
    showPages(0);
}

void DiscoverCloumnRootViewController::showPages(int64_t selected)
{
    updateTitleLabels();
    // The index is capped at the last page: asking for 3 when two pages are left selects 1. With
    // no pages there is nothing to select, so the page view is emptied instead of still showing a
    // removed page.
    if (!pages().empty())
        setSelectedPageIndex(std::min<int64_t>(selected, static_cast<int64_t>(pages().size()) - 1), false);
    else if (pageViewController())
        pageViewController()->setViewControllers({}, UIPageViewControllerNavigationDirection::Forward, false);
}

void DiscoverCloumnRootViewController::updatePagesWithMenus(const std::vector<std::shared_ptr<TopicCircleMenu>>* menus)
{
    // Null keeps the present pages and only goes back to the first. An empty list is different: it
    // replaces the circles and leaves the pager without pages.
    if (menus) {
        m_cloumnArray = *menus;
        addPages();
    }
    showPages(0);
}

void DiscoverCloumnRootViewController::addTopicCloumnPage(const std::shared_ptr<TopicCircleMenu>& circle)
{
    // Read before the titles are rebuilt and written back afterwards, so that a circle joined
    // elsewhere does not move the user off the current page. No selection (-1) is taken as 0.
    const int64_t selected = pageControl() ? std::max<int64_t>(pageControl()->selectedSegmentIndex(), 0) : 0;
    pages().push_back(makePage(circle, true));
    m_pageCircles.push_back(circle);
    updateTitleLabels();
    // The first page has to be selected through the pager, as no page was on screen before it.
    // Later pages only need the segment restored, because the page being shown stays the same.
    if (pages().size() == 1)
        setSelectedPageIndex(0, false);
    else if (pageControl())
        pageControl()->setSelectedSegmentIndex(selected);
}

void DiscoverCloumnRootViewController::removeCurrentPages(const std::shared_ptr<TopicCircleMenu>& circle)
{
    if (!circle)
        return;
    // Walks backwards so that two pages of one circle side by side are both
    // removed.
    for (size_t i = m_pageCircles.size(); i-- > 0;) {
        if (m_pageCircles[i]->topicMenuId != circle->topicMenuId)
            continue;
        // Both lists lose the same position in the same step; otherwise later indexes would pair a
        // page with the wrong circle.
        m_pageCircles.erase(m_pageCircles.begin() + static_cast<std::ptrdiff_t>(i));
        pages().erase(pages().begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The full list drops the circle too, whether or not it had a page.
    std::erase_if(m_cloumnArray, [&](const auto& listed) { return listed && listed->topicMenuId == circle->topicMenuId; });
    showPages(0);
}

void DiscoverCloumnRootViewController::receiveAddTopicCiccleMenuNotification(const Notification& notification)
{
    if (notification.userInfo.empty())
        return;
    auto id = wholeNumber(userInfoText(notification.userInfo, "topicMenuId"));
    if (!id || *id <= 0) {
        NSLog("DiscoverCloumnRootViewController: a joined circle without an id is not added");
        return;
    }
    // A circle that already has its page keeps that one page.
    for (const auto& shown : m_pageCircles)
        if (shown->topicMenuId == *id)
            return;
    auto circle = std::make_shared<TopicCircleMenu>();
    circle->topicMenuId = *id;
    circle->name = userInfoText(notification.userInfo, "name");
    // A missing or unreadable type counts as 0 and does not stop the circle from being added,
    // unlike a missing id.
    circle->showType = static_cast<int32_t>(wholeNumber(userInfoText(notification.userInfo, "showType")).value_or(0));
    circle->joined = true;
    m_cloumnArray.push_back(circle);
    addTopicCloumnPage(circle);
}

void DiscoverCloumnRootViewController::addCloumnClick()
{
    if (!MyHelper::isVisitorLogined())
        return;
    MyHelper::addZadTrackCustomEvent("topic_recommend_edittopicchannel", std::nullopt);
    auto editor = std::make_shared<ChangeTopicChanelViewController>();
    // The circle on screen: the one of the selected page, not the circle at
    // that position of the full list (unjoined circles would shift it).
    const int64_t selected = pageControl() ? pageControl()->selectedSegmentIndex() : -1;
    // Fails when there is no control, no selection or no page; the editor then opens without a
    // current circle.
    if (selected >= 0 && selected < static_cast<int64_t>(m_pageCircles.size()))
        editor->setCurrentTopicGroup(m_pageCircles[static_cast<size_t>(selected)]);
    std::weak_ptr<DiscoverCloumnRootViewController> weak
        = std::static_pointer_cast<DiscoverCloumnRootViewController>(shared_from_this());
    // The index counts joined circles, which is the order of the pages. It is checked on arrival
    // because the pages may have been rebuilt since the editor opened, and a negative index
    // selects nothing.
    editor->selectDiscoverCloumnBolck = [weak](const std::shared_ptr<TopicCircleMenu>&, int64_t index) {
        auto pager = weak.lock();
        if (pager && index >= 0 && index < static_cast<int64_t>(pager->pages().size()))
            pager->setSelectedPageIndex(index, false);
    };
    // The success flag is not looked at: whatever list the editor hands over replaces the circles
    // and rebuilds the pages.
    editor->updateCloumnHandler = [weak](bool, const std::shared_ptr<void>&, const std::vector<std::shared_ptr<TopicCircleMenu>>& menus) {
        if (auto pager = weak.lock())
            pager->updatePagesWithMenus(&menus);
    };
    editor->setHidesBottomBarWhenPushed(true);
    presentViewController(editor, true);
}

// MARK: - Home

void DiscoverViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setPageName("探索首页");
    setTitle("探索");
    auto self = std::static_pointer_cast<DiscoverViewController>(shared_from_this());
    navigationItem().rightBarButtonItems = {
        UIBarButtonItem::withTitle("发帖", targetAction(self, &DiscoverViewController::editBtnAction)),
        UIBarButtonItem::withTitle("搜索", targetAction(self, &DiscoverViewController::searchBtnAction)),
    };
    loadData();
}

void DiscoverViewController::loadData()
{
    // Held weakly so that an answer arriving after the screen is gone is dropped. The pointer
    // handed to circlesArrived() is valid only during that call, which is why the circles are
    // copied into a list of their own there.
    std::weak_ptr<DiscoverViewController> weak = std::static_pointer_cast<DiscoverViewController>(shared_from_this());
    CloudManager::sharedInstance().asyncGetTopicCircleMenus([weak](OptionalRecordList<TopicCircleMenu> circles, CMErrorPtr) {
        if (auto home = weak.lock())
            home->circlesArrived(circles ? &*circles : nullptr);
    });
}

void DiscoverViewController::circlesArrived(const std::vector<std::shared_ptr<TopicCircleMenu>>* circles)
{
    if (m_loadFaildView)
        m_loadFaildView->removeFromSuperview();
    // Null means that the load failed. An empty list is a success and leads to a pager without
    // pages.
    if (!circles) {
        if (!m_loadFaildView)
            m_loadFaildView = loadFailView();
        // The failure view is made once and put back on each failure. A pager from an earlier load
        // is left embedded beneath it, since this path returns before the replacement below.
        view()->addSubview(m_loadFaildView);
        return;
    }
    // A reload replaces the pager the last load embedded.
    if (m_pager) {
        m_pager->view()->removeFromSuperview();
        m_pager->removeFromParentViewController();
    }
    auto pager = std::dynamic_pointer_cast<DiscoverCloumnRootViewController>(
        UIStoryboard::storyboardWithName(DiscoverCloumnRootViewController::kStoryboard)
            .instantiateViewControllerWithIdentifier(DiscoverCloumnRootViewController::kScene));
    if (!pager)
        return;
    std::vector<std::shared_ptr<TopicCircleMenu>> list;
    for (const auto& circle : *circles)
        if (circle)
            list.push_back(circle);
    // The circles must be set before view() is first called: that call loads the view, and
    // viewDidLoad() builds the pages from this list.
    pager->setCloumnArray(std::move(list));
    pager->view()->setFrame(view()->bounds());
    addChildViewController(pager);
    view()->addSubview(pager->view());
    m_pager = pager;
}

std::shared_ptr<UIView> DiscoverViewController::loadFailView()
{
    const CGRect bounds = view()->bounds();
    auto failView = UIView::make<UIView>(bounds);
    failView->setBackgroundColor(UIColor::whiteColor());
    // This object keeps the failure view, the view keeps the recognizer and the recognizer keeps
    // the block, so a strong pointer here would close a cycle and none of them would be freed.
    std::weak_ptr<DiscoverViewController> weak = std::static_pointer_cast<DiscoverViewController>(shared_from_this());
    failView->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer&) {
        if (auto home = weak.lock())
            home->loadData();
    }));
    auto icon = UIView::make<UIImageView>(appImageNamed("MyWebViewController.bundle/WebView_LoadFail_Refresh_Icon"));
    const double side = 60;
    // Centred near the top: in a view 320 wide the icon starts at 130 and ends at 70 down, where
    // the text begins.
    icon->setFrame({ (bounds.width() - side) / 2, 10, side, side });
    icon->setContentMode(UIViewContentMode::ScaleAspectFit);
    icon->setUserInteractionEnabled(true);
    auto label = UIView::make<UILabel>(CGRect(0, icon->frame().maxY(), bounds.width(), 20));
    label->setText(kFailText);
    label->setFont(UIFont::systemFontOfSize(12));
    label->setTextColor(UIColor::lightGrayColor());
    label->setTextAlignment(NSTextAlignment::Center);
    failView->addSubview(icon);
    failView->addSubview(label);
    return failView;
}

void DiscoverViewController::searchBtnAction()
{
    MyHelper::addZadTrackCustomEvent("topic_publish_fromrecommend_search", std::nullopt);
    auto search = ScreenRegistry::shared().instantiate("TopicSearchController");
    // The screen is created by name and may be null, and pushing needs a navigation controller;
    // without either the tap has no effect beyond the tracked event.
    if (!search || !navigationController())
        return;
    search->setHidesBottomBarWhenPushed(true);
    navigationController()->pushViewController(search, false);
}

void DiscoverViewController::editBtnAction()
{
    if (!MyHelper::isVisitorLogined())
        return;
    MyHelper::addZadTrackCustomEvent("opic_publish_fromrecommend_rightbutton", std::nullopt);
    // No circle: the editor asks for one.
    auto composer = ScreenRegistry::shared().instantiate("PublishTopicPostViewController", { { "isSelectTopicCircle", true } });
    // A presented screen is outside this screen's navigation stack, so the composer is wrapped in
    // a navigation controller of its own.
    if (composer)
        presentViewController(RootNavigationViewController::make(composer), true);
}

}
