/*
 * Runs a paged screen from two parallel lists, titles and page controllers, which the pager reads
 * by index; a change to one list must be matched in the other and followed by a reload. An
 * optional header above the pages reports its height through a callback, and its taps come back as
 * numbered types that open other screens. The last index reply is kept, and a data sync compares
 * it with the account's children to decide whether to fetch again. Content offset notifications
 * set the transparency of a floating button that reloads the page on show. Callbacks hold the
 * screen weakly and do nothing once it is gone.
 */
#include "app/features/show_feed/baby_show_controller.h"

#include "app/common/app_image.h"

#include "app/features/show_feed/show_feed_support.h"

#include "app/features/show_feed/baby_show_selection_controller.h"
#include "app/features/show_feed/baby_show_topics_controller.h"
#include "app/features/show_feed/child_show_collection_view_controller.h"
#include "app/features/show_feed/rank_list_collection_view_controller.h"
#include "app/features/show_feed/show_tab_page.h"

#include "kit/colors.h"
#include "kit/fenk_parallax_header.h"
#include "kit/label_expand.h"

#include "restapi/resources.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/member_records.h"
#include "core/model/login_result_info.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_profile.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"

#include <algorithm>
#include <any>
#include <set>

namespace sprout {

using namespace platform;
using namespace show_feed;

namespace {


// False as well when there is no account or the account has no login info, so callers need no null
// checks of their own.
bool isLogined()
{
    auto account = CloudManager::sharedInstance().currentAccount();
    return account && account->loginInfo && account->loginInfo->isLogined;
}

}

// MARK: - BabyShowRefreshBtn

double BabyShowRefreshBtn::alphaWithOffset(double x)
{
    // Zero and negative heights land here too, so the button is fully opaque whenever the header
    // is practically out of sight.
    if (x < 10)
        return 1;
    // Falls in a straight line towards 0 at 30: a height of 15 gives (30 - 15) / 30 = 0.5, and 24
    // gives 0.2.
    if (x < 30)
        return (30 - x) / 30;
    if (x <= 50)
        return (x - 30) / x;
    return 0;
}

void BabyShowRefreshBtn::operateWithOffset(double visibleHeaderHeight)
{
    setAlpha(alphaWithOffset(visibleHeaderHeight));
}

// MARK: - BabyShowController

BabyShowController::~BabyShowController()
{
    // Both registrations were made under this object's identity, so the raw pointer is enough to
    // undo them. A weak or shared pointer to the screen can no longer be obtained at this stage.
    NotificationCenter::defaultCenter().removeObserver(this);
    CloudManager::sharedInstance().removeDelegate(this);
}

// Before the view is loaded the value is only stored, and configSegmentPager applies it later.
// Once loaded, it is passed straight to the inner pager.
void BabyShowController::setHidenTabBar(bool hiden)
{
    m_hidenTabBar = hiden;
    if (isViewLoaded())
        segmentedPager()->pager()->setHaveTabBar(!hiden);
}

void BabyShowController::setValue(const std::string& key, const nlohmann::json& value)
{
    // A known key with a value that is not a boolean falls through to the base class instead of
    // being converted.
    if (key == "hidenTabBar" && value.is_boolean())
        setHidenTabBar(value.get<bool>());
    else if (key == "hidenHeader" && value.is_boolean())
        m_hidenHeader = value.get<bool>();
    else
        OrvySegmentedPagerController::setValue(key, value);
}

std::shared_ptr<UIViewController> BabyShowController::makeSchoolGrid() const
{
    return ChildShowCollectionViewController::make(0);
}

void BabyShowController::viewDidLoad()
{
    OrvySegmentedPagerController::viewDidLoad();
    setPageName(kPageName);
    auto self = std::static_pointer_cast<BabyShowController>(shared_from_this());
    // Registered before the header's first fetch, so service events can arrive while no reply is
    // stored yet; the handlers allow for that.
    CloudManager::sharedInstance().addDelegate(self);

    // Taken once, so titles and pages below are built from the same answer and cannot end up with
    // different lengths.
    const bool school = SimpleClassModel::isInSchool() && isLogined();
    m_pageTitles = { "精选", "宝宝", "老师" };
    // Lands at index 3, after the three titles above, which is what kSchoolPosition states. A new
    // title placed before it means changing that constant as well.
    if (school)
        m_pageTitles.push_back(kSchoolTitle);
    m_pageTitles.insert(m_pageTitles.end(), { "明星", "专题" });
    // Same order as the titles, entry for entry: the pager asks for a title and a page with the
    // same index.
    m_pages = { std::make_shared<BabyShowSelectionController>(), ChildShowCollectionViewController::make(1),
        ChildShowCollectionViewController::make(1, true) };
    if (school)
        m_pages.push_back(makeSchoolGrid());
    m_pages.push_back(std::make_shared<RankListCollectionViewController>());
    m_pages.push_back(std::make_shared<BabyShowTopicsController>());

    configNav();
    // Must follow the filling of both lists, because it ends with a reload that reads them.
    configSegmentPager();

    std::weak_ptr<BabyShowController> weak = self;
    // The observer is listed under this for removal in the destructor, while the callback itself
    // goes through the weak pointer and never touches a destroyed screen.
    NotificationCenter::defaultCenter().addObserver(this, UIScrollViewParallaxHeader::kContentOffsetNotification, [weak](const Notification& note) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // any_cast matches the exact type only, so a float and a double each need their own try. A
        // payload of another type is ignored.
        if (const auto* value = std::any_cast<float>(&note.object))
            screen->getContentOffsetY(*value);
        else if (const auto* number = std::any_cast<double>(&note.object))
            screen->getContentOffsetY(*number);
    });

    const auto screenBounds = UIScreen::mainScreen().bounds();
    m_refrshBtn = std::make_shared<BabyShowRefreshBtn>();
    // Leaves 15 free at the right, since the button is 60 wide and starts 75 from the edge. On a
    // screen of 375 by 667 the origin is 300, 479.
    m_refrshBtn->setFrame(CGRect(screenBounds.width() - 75, screenBounds.height() - 64 - 49 - 75, 60, 60));
    m_refrshBtn->setBackgroundImage(appImageNamed(BabyShowRefreshBtn::kImage), UIControlStateNormal);
    m_refrshBtn->addTarget(targetAction(self, &BabyShowController::refreshBtnAction), UIControlEventTouchUpInside);
    // Added after the pager has been set up, so that the button lies above the pages and receives
    // the touches.
    view()->addSubview(m_refrshBtn);
}

void BabyShowController::configNav()
{
    view()->setBackgroundColor(kGroupedBackground);
    // The bar items belong to this screen's navigation item, so a strong pointer in their handlers
    // would form a cycle and keep the screen alive.
    std::weak_ptr<BabyShowController> weak = std::static_pointer_cast<BabyShowController>(shared_from_this());
    auto camera = UIBarButtonItem::withImage(appImageNamed("camera"), [weak](UIControl&) {
        if (auto screen = weak.lock())
            screen->pubRecordBarBtnAction();
    });
    auto search = UIBarButtonItem::withSystemItem(platform::UIBarButtonSystemItem::Search, [weak](UIControl&) {
        if (auto screen = weak.lock())
            screen->searchBarAcrion();
    });
    navigationItem().rightBarButtonItems = { camera, search };
}

void BabyShowController::configSegmentPager()
{
    const auto& pager = segmentedPager();
    // Each page fetches its list as it loads: only the page on screen does.
    pager->pager()->setOffPerLoad(true);
    // The tab bar lies over the bottom of the screen; the lists stop above it.
    pager->pager()->setHaveTabBar(!m_hidenTabBar);
    // With no minimum, the header can scroll away completely, which is also what lets the visible
    // height fall to 0 for the refresh button.
    pager->setMinimumHeaderHeight(0);
    pager->setBackgroundColor(UIColor::whiteColor());
    pager->setSegmentedControlPosition(OrvySegmentedPager::ControlTop);
    const auto& control = pager->segmentedControl();
    control->setBackgroundColor(UIColor::whiteColor());
    control->setTitleTextAttributes({ UIFont::systemFontOfSize(17), UIColor::blackColor() }, UIControlStateNormal);
    control->setTitleTextAttributes({ UIFont::systemFontOfSize(17), kAccentColor }, UIControlStateSelected);
    // With no indicator drawn, the selected segment is told apart by its accent colour alone.
    control->setSelectionIndicator(platform::UISegmentedControlSelectionIndicator::None, kAccentColor);
    const double width = UIScreen::mainScreen().bounds().width();
    auto topLine = UILabelExpand::labelOfCellLine();
    topLine->setFrame(CGRect(0, 0, width, 1));
    auto bottomLine = UILabelExpand::labelOfCellLine();
    // One less than the control's height, so the line is drawn inside the control's lower edge. It
    // relies on the control keeping its default height.
    bottomLine->setFrame(CGRect(0, OrvySegmentedPager::kDefaultControlHeight - 1, width, 1));
    control->addSubview(topLine);
    control->addSubview(bottomLine);
    // The header is set up ahead of the reload. When it is hidden, m_headerView stays null, and
    // the methods that use it check for that.
    if (!m_hidenHeader)
        configHeaderView();
    pager->reloadData();
}

void BabyShowController::configHeaderView()
{
    const double width = UIScreen::mainScreen().bounds().width();
    // Starts with no height; the real one is known only when the header view reports it through
    // the callback below.
    m_headerContainer = UIView::make<UIView>(CGRect(0, 0, width, 0));
    m_headerContainer->setBackgroundColor(UIColor::whiteColor());
    std::weak_ptr<BabyShowController> weak = std::static_pointer_cast<BabyShowController>(shared_from_this());
    // Uses the header passed in, not m_headerView, so it also works if it runs before
    // initWithFrame has returned and the member is assigned.
    m_headerView = BabyShowHeaderView::initWithFrame(CGRect(0, 0, width, 0), [weak, width](BabyShowHeaderView& header, bool first, double height) {
        auto screen = weak.lock();
        if (!screen)
            return;
        header.setFrame(CGRect(0, 0, width, height));
        // The callback can run again with a new height; the check keeps the view from being added
        // a second time.
        if (!header.superview())
            screen->m_headerContainer->addSubview(header.shared_from_this());
        // The container is installed once, on the first report, with height 0. The call after it
        // then sets the actual height, so it needs the container in place.
        if (first)
            screen->segmentedPager()->setParallaxHeaderView(screen->m_headerContainer, FenkParallaxHeader::TopFill, 0);
        screen->refreshHeaderWithHeight(height);
    });
    m_headerView->headerTapActionHandler = [weak](int64_t type, int64_t childId) {
        MyHelper::addZadTrackCustomEvent("lumoshow_featured_childportrait", std::nullopt);
        if (auto screen = weak.lock())
            screen->jumpWithType(type, childId);
    };
    m_headerView->promptTapActionHandler = [weak](int64_t type) {
        if (auto screen = weak.lock())
            screen->operationWithPromptType(type);
    };
    m_headerView->loopViewHandler = [weak](const std::shared_ptr<UIViewController>& pushed) {
        MyHelper::addZadTrackCustomEvent("'lumoshow_featureed_addchild", std::nullopt);
        auto screen = weak.lock();
        if (screen && pushed && screen->navigationController())
            screen->navigationController()->pushViewController(pushed, true);
    };
    // Comes last, so the tap handlers are already set when the reply fills the header.
    loadHeaderData();
}

// Told apart by list length: 5 titles means no school page, 6 means there is one. Before
// viewDidLoad the list is empty, so neither branch applies and nothing happens. A repeated call
// with an unchanged school state also does nothing, which makes it fit for calling after any
// account change.
void BabyShowController::refreshTitles()
{
    const bool school = SimpleClassModel::isInSchool();
    if (school && m_pageTitles.size() == 5) {
        auto titles = m_pageTitles;
        titles.insert(titles.begin() + kSchoolPosition, kSchoolTitle);
        m_pageTitles = titles;
        // Inserted at the same position as the title and before the reload. The pages from index 3
        // on move up by one, so "明星" goes from 3 to 4.
        m_pages.insert(m_pages.begin() + kSchoolPosition, makeSchoolGrid());
        rechangeTitles();
    } else if (!school && m_pageTitles.size() == 6) {
        // Keeps the page alive past the erase, so that its view and its parent link can still be
        // taken down below.
        auto leaving = m_pages[kSchoolPosition];
        m_pageTitles.erase(m_pageTitles.begin() + kSchoolPosition);
        m_pages.erase(m_pages.begin() + kSchoolPosition);
        if (leaving) {
            leaving->view()->removeFromSuperview();
            leaving->removeFromParentViewController();
        }
        rechangeTitles();
    }
}

// Reloads first, so that the scroll works on the new set of pages. It returns to the first page,
// whose index is the same with or without the school page, whereas later indexes may have shifted.
void BabyShowController::rechangeTitles()
{
    segmentedPager()->reloadData();
    segmentedPager()->scrollToPageAtIndex(0, true);
}

void BabyShowController::loadHeaderData()
{
    std::weak_ptr<BabyShowController> weak = std::static_pointer_cast<BabyShowController>(shared_from_this());
    LuMoShowResource::index_rdloadingView(nullptr, [weak](bool success, std::shared_ptr<GenLuMoShowIndexResponse> reply) {
        auto screen = weak.lock();
        // On failure the earlier reply and the header's content both stay as they were.
        if (!screen || !success || !reply)
            return;
        // Stored even without a header view, and used later by isRefreshHeaderData as the record
        // of which children have cards.
        screen->m_tempIndexResp = reply;
        if (screen->m_headerView)
            screen->m_headerView->refreshHeaderWithShowIndexResp(reply);
    });
}

void BabyShowController::refreshHeaderWithHeight(double height)
{
    // A height of exactly 0 is passed on as 0.5, so the pager never receives 0 from here; other
    // heights go through unchanged.
    segmentedPager()->updateParallaxHeaderViewHeight(height == 0 ? 0.5 : height);
}

void BabyShowController::refreshHeaderViewWithChildId(int64_t childId)
{
    // Updates the header view only. m_tempIndexResp keeps its content, so the next comparison
    // after a sync still uses the last full reply.
    if (m_headerView)
        m_headerView->refreshHeaderWithChildId(childId);
}

void BabyShowController::jumpWithType(int64_t type, int64_t childId)
{
    auto navigation = navigationController();
    auto account = CloudManager::sharedInstance().currentAccount();
    if (!navigation)
        return;
    // Falls back to 0 when there is no account or no profile; the opened screen still receives the
    // key.
    const int64_t userId = account && account->userProfile ? account->userProfile->userId : 0;
    std::shared_ptr<UIViewController> screen;
    // 10 opens a storyboard screen and 11 one from the registry, both with the same two values.
    // For any other type the pointer stays null and the method ends without a push.
    if (type == 10) {
        screen = UIStoryboard::storyboardWithName("ChildRecord").instantiateViewControllerWithIdentifier("BabyMessage");
        screen->setValue("childId", childId);
        screen->setValue("userId", userId);
    } else if (type == 11) {
        screen = ScreenRegistry::shared().instantiate("ChildRecordViewController", { { "childId", childId }, { "userId", userId } });
    }
    if (!screen)
        return;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

void BabyShowController::operationWithPromptType(int64_t type)
{
    // 1 goes to publishing without asking for a child, 2 to the form for adding one; other types
    // are ignored.
    if (type == 1) {
        MyHelper::addZadTrackCustomEvent("lumoshow_publish_from_featuredheader", std::nullopt);
        jumPubRecordVCWithNeedSelectChild(false);
    } else if (type == 2) {
        MyHelper::addZadTrackCustomEvent("lumoshow_featured_photographs", std::nullopt);
        auto navigation = navigationController();
        if (!navigation)
            return;
        auto form = UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("CreatebabyDetail");
        auto account = CloudManager::sharedInstance().currentAccount();
        // An empty string stands in when there is no login info, so the form always gets a string
        // under this key.
        form->setValue("sessionKey", account && account->loginInfo ? account->loginInfo->sessionKey : std::string());
        form->setValue("isAddChiled", true);
        form->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(form, true);
    }
}

void BabyShowController::jumPubRecordVCWithNeedSelectChild(bool needSelectChild)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // needSelectChild is true from the bar button, where no child has been chosen, and false from
    // the header prompt.
    auto publisher = ScreenRegistry::shared().instantiate("PublishViewController", { { "isRightItem", true }, { "needSelectChild", needSelectChild } });
    publisher->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(publisher, true);
}

void BabyShowController::searchBarAcrion()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // The search leads back by a plain 返回 rather than the pager's title.
    navigationItem().backBarButtonItem = UIBarButtonItem::withTitleAndStyle("返回", platform::UIBarButtonItemStyle::Done);
    auto search = ScreenRegistry::shared().instantiate("BabyShowSearchController");
    search->setHidesBottomBarWhenPushed(true);
    MyHelper::addZadTrackCustomEvent("lumoshow_featured_search", std::nullopt);
    navigation->pushViewController(search, true);
}

void BabyShowController::pubRecordBarBtnAction()
{
    // Nothing further happens for a user who does not pass this check, so the question about
    // adding a child is not shown to them.
    if (!MyHelper::isVisitorLogined())
        return;
    auto account = CloudManager::sharedInstance().currentAccount();
    // A missing account is handled like one without children: both go on to the alert.
    if (account && !account->children.empty()) {
        MyHelper::addZadTrackCustomEvent("lumoshow_publish_from_featuredrightbutton", std::nullopt);
        jumPubRecordVCWithNeedSelectChild(true);
        return;
    }
    std::weak_ptr<BabyShowController> weak = std::static_pointer_cast<BabyShowController>(shared_from_this());
    CustomAlertView::make(std::nullopt, "您还没有孩子,是否现在去添加孩子？", "取消", "确定", [weak](bool, long index) {
        auto screen = weak.lock();
        // Only the button with index 1 goes on to the form; any other answer just closes the
        // alert.
        if (!screen || index != 1)
            return;
        // Takes the same path as the header's prompt, so that path's own event is recorded in
        // addition to the one below.
        screen->operationWithPromptType(2);
        MyHelper::addZadTrackCustomEvent("lumoshow_featureed_addchild", std::nullopt);
    })->show();
}

void BabyShowController::refreshBtnAction()
{
    // The page this pager shows: the shared key may hold another pager's index.
    int64_t index = segmentedPager()->segmentedControl()->selectedSegmentIndex();
    // An index outside the list, such as -1 for no selection, falls back to the first page. The
    // empty check below then covers the one case where even 0 is out of range.
    if (index < 0 || index >= static_cast<int64_t>(m_pages.size()))
        index = 0;
    if (m_pages.empty())
        return;
    if (isLogined()) {
        if (index == 1)
            MyHelper::addZadTrackCustomEvent("lumoshow_baby_refresh", std::nullopt);
        else if (index == kSchoolPosition)
            MyHelper::addZadTrackCustomEvent("lumoshow_school_refresh", std::nullopt);
    } else if (index == 1 || index == 2) {
        MyHelper::addZadTrackCustomEvent("lumoshow_baby_refresh", std::nullopt);
    }
    // Pages that do not implement ShowTabPage are left alone.
    if (auto page = std::dynamic_pointer_cast<ShowTabPage>(m_pages[static_cast<size_t>(index)]))
        page->headerRefresh();
}

void BabyShowController::getContentOffsetY(double visibleHeaderHeight)
{
    // The observer is registered in viewDidLoad before the button is created, so a notification
    // may come while this is still null.
    if (m_refrshBtn)
        m_refrshBtn->operateWithOffset(visibleHeaderHeight);
}

int64_t BabyShowController::numberOfPagesInSegmentedPager(OrvySegmentedPager&)
{
    // Counts the titles, not the pages, which is another reason to keep the two lists equally
    // long.
    return static_cast<int64_t>(m_pageTitles.size());
}

std::optional<std::string> BabyShowController::segmentedPagerTitleForSectionAtIndex(OrvySegmentedPager&, int64_t index)
{
    // Checked because the list can shrink from 6 to 5 entries; an index the pager still remembers
    // then yields no title.
    if (index < 0 || index >= static_cast<int64_t>(m_pageTitles.size()))
        return std::nullopt;
    return m_pageTitles[static_cast<size_t>(index)];
}

std::shared_ptr<UIViewController> BabyShowController::segmentedPagerViewControllerForPageAtIndex(OrvySegmentedPager&, int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(m_pages.size()))
        return nullptr;
    return m_pages[static_cast<size_t>(index)];
}

void BabyShowController::didSyncData()
{
    if (!m_hidenHeader)
        isRefreshHeaderData();
}

void BabyShowController::didRemoveChildRecord(int64_t)
{
    // The event carries only a record id, which does not tell whose card changed, so the whole
    // header is fetched again.
    if (!m_hidenHeader)
        loadHeaderData();
}

void BabyShowController::didReceiveNewChildRecordWithChildId(int64_t childId)
{
    // Here the child is known, so one card is refreshed without fetching the whole index.
    if (!m_hidenHeader)
        refreshHeaderViewWithChildId(childId);
}

void BabyShowController::didUpdateChildData(const std::shared_ptr<ChildDetailModel>& child)
{
    if (!m_hidenHeader && child)
        refreshHeaderViewWithChildId(child->childId);
}

// Fetches the header again only if the account's children no longer match the cards of the last
// reply. Without a reply the card count is 0, so any child at all leads to a fetch, and an account
// without children to none.
void BabyShowController::isRefreshHeaderData()
{
    std::set<int64_t> cards;
    size_t cardCount = 0;
    if (m_tempIndexResp) {
        for (const auto& card : m_tempIndexResp->childPictures) {
            if (card)
                cards.insert(card->childId);
        }
        // The raw number of entries, unlike the set, which drops nulls and duplicates. Such
        // entries therefore count towards a mismatch.
        cardCount = m_tempIndexResp->childPictures.size();
    }
    std::vector<int64_t> children;
    if (auto account = CloudManager::sharedInstance().currentAccount()) {
        for (const auto& child : account->children) {
            if (child)
                children.push_back(child->childId);
        }
    }
    std::weak_ptr<BabyShowController> weak = std::static_pointer_cast<BabyShowController>(shared_from_this());
    // Works on copies, so the background thread never reads the screen's members or the account
    // while the main thread changes them.
    dispatchAsyncGlobal([weak, cards, cardCount, children] {
        bool fetch = cardCount != children.size();
        // Equal counts are not enough: with cards for 1 and 2 and children 1 and 3, both sides
        // count 2, yet 3 has no card and the header must be fetched.
        for (int64_t child : children)
            fetch = fetch || !cards.contains(child);
        if (!fetch)
            return;
        // Back to the main thread before the weak pointer is locked, so the screen is neither used
        // nor, by a last reference held here, destroyed on the background thread.
        dispatchAsyncMain([weak] {
            if (auto screen = weak.lock())
                screen->loadHeaderData();
        });
    });
}

}
