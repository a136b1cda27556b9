/*
 * Runs the signed-in user's tab screen: a table with a stretching header, five sections of at most
 * one row, and two bar buttons, from which other screens are pushed. Loading builds the header,
 * registers for cloud and notification updates, then restyles the navigation bar. News counts live
 * in the stored UserDataSum, and didUpdateUserData redraws the header, the table and the tab's dot
 * from it. A tap on a header counter sets m_canUpdateHeaderTab, which viewWillDisappear consumes
 * to run that redraw. The unread message count takes a separate path, from the database to the
 * bell.
 */
#include "app/features/me_settings/more_view_controller.h"

#include "app/features/me_settings/me_settings_support.h"

#include "app/common/app_image.h"
#include "app/common/media/audio_book_player.h"
#include "app/common/web/my_web_view_controller.h"
#include "app/common/web/web_address.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/informations.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"

#include <charconv>

namespace sprout {

using namespace platform;

namespace {

// User types as the profile carries them. Parents get no Recommend row, type 3 gets no My School
// row, and teachers reach their school through the current class instead of through a child.
constexpr int64_t kParentType = 1;
constexpr int64_t kTeacherType = 2;
constexpr int64_t kNoSchoolRowType = 3;
constexpr const char* kUserDataSumRefreshed = "kUserDataSumRefreshed";
constexpr const char* kSettingTab = "TAB_SETTING";

// Indexed by section number, so order and count must match the Section enum; a section added there
// without a title here would make the cell code read past the end.
const char* const kMoreRowTitles[] = { "我的学校", "我的话题", "我的收藏", "推荐奖励", "帮助与反馈" };

void trackMine(const char* event)
{
    MyHelper::addZadTrackCustomEvent(event, std::nullopt);
}

// The settings button is a picture; people and the terminal read it as "设置".
class SettingsBarButton : public UIButton {
public:
    using UIButton::UIButton;
    std::string displayedText() const override { return "设置"; }
};

// Parses the leading digits and ignores what follows: "12" gives 12 and "99+" gives 99. Empty
// text, text that does not start with a number, and a number too large for int64_t give 0, which
// the caller treats as nothing unread.
int64_t unreadCountOf(const std::string& text)
{
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

// Null both when there is no account and when the account has no profile, so callers have one
// pointer to test.
std::shared_ptr<UserProfile> currentProfile()
{
    auto account = CloudManager::sharedInstance().currentAccount();
    return account ? account->userProfile : nullptr;
}

// The profile in the form that screens opened by name accept; without a profile it is a JSON null,
// not an empty object.
nlohmann::json profileValue()
{
    auto profile = currentProfile();
    return profile ? keyValues(*profile) : nlohmann::json();
}

}

MoreViewController::MoreViewController()
    : BaseTableViewController(UITableViewStyle::Grouped)
{
}

MoreViewController::~MoreViewController()
{
    // Both removals go by the raw address, because self() cannot work here: when the destructor
    // runs, no shared owner is left.
    NotificationCenter::defaultCenter().removeObserver(this);
    CloudManager::sharedInstance().removeDelegate(this);
}

// Works only while a shared_ptr owns the screen, so not from the constructor or destructor.
// Callbacks store the result as a weak_ptr and therefore do not keep the screen alive.
std::shared_ptr<MoreViewController> MoreViewController::self()
{
    return std::static_pointer_cast<MoreViewController>(shared_from_this());
}

// Reads the profile taken at load, not the live account. Without a profile the result is 0, which
// matches none of the type constants, so both the school and the recommendation rows are shown.
int64_t MoreViewController::userType() const
{
    return m_currentUser ? m_currentUser->userType : 0;
}

void MoreViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("我");
    setTitle("我");
    m_canUpdateHeaderTab = false;
    // Has to precede the header and table work, since the number of rows and the section spacing
    // depend on the user type.
    m_currentUser = currentProfile();
    addHeaderView();
    didUpdateAccountInfo();
    auto& manager = CloudManager::sharedInstance();
    // Removing first keeps the screen registered only once, even if this method runs again.
    manager.removeDelegate(this);
    manager.addDelegate(std::static_pointer_cast<CloudManagerDelegate>(self()));
    refreshedUserDataSum();
    std::weak_ptr<MoreViewController> weak = self();
    NotificationCenter::defaultCenter().addObserver(this, kUserDataSumRefreshed, [weak](const Notification&) {
        if (auto screen = weak.lock())
            screen->refreshedUserDataSum();
    });
    // The bar's own shadow must be kept before the next step replaces it;
    // resetNavIsTranslucent(false) puts it back when the screen is left.
    if (auto navigation = navigationController())
        m_navShadowImage = navigation->navigationBar().shadowImage;
    resetNavIsTranslucent(true);
    configBarButtomItem();

    // The new-feature mark of the recommendation row, until the rewards
    // screen has been seen once.
    m_hasNewFuncLabel = UIView::make<UILabel>(CGRect(0, 0, 36, 18));
    m_hasNewFuncLabel->setText("NEW");
    m_hasNewFuncLabel->setFont(UIFont::systemFontOfSize(11));
    m_hasNewFuncLabel->setTextColor(UIColor::whiteColor());
    m_hasNewFuncLabel->setBackgroundColor(UIColor::redColor());
    m_hasNewFuncLabel->setTextAlignment(NSTextAlignment::Center);
}

void MoreViewController::addHeaderView()
{
    auto table = tableView();
    table->setShowsVerticalScrollIndicator(false);
    const double screenWidth = UIScreen::mainScreen().bounds().width();
    // Held weakly, so the completion does not keep the table alive and does nothing once the table
    // is gone.
    std::weak_ptr<UITableView> weakTable = table;
    m_meHeaderInfoView = MineTableHeadInfoView::initWithFrame(CGRect(0, 0, screenWidth, MineTableHeadInfoView::kHeight),
        [weakTable](const std::shared_ptr<MineTableHeadInfoView>& header) {
            if (auto table = weakTable.lock())
                table->setTableHeaderView(header);
        });
    std::weak_ptr<MoreViewController> weak = self();
    m_meHeaderInfoView->headerMyLogoClickEvent = [weak] {
        auto screen = weak.lock();
        if (!screen)
            return;
        trackMine("mine_grouplist_userinfo");
        pushHidingBottomBar(*screen, viewControllerWithStoryboardName(kSettingStoryboard, "MyProfile"));
    };
    m_meHeaderInfoView->setButtonTabEvent = [weak](int64_t tag) {
        if (auto screen = weak.lock())
            screen->headerTabTapped(tag);
    };
    // Fills the new header from the sums already stored, so it has counters to show before a sync
    // brings newer ones.
    didUpdateUserData();
}

// Tags 0 and 1 share one friends screen and tag 2 opens the level page; other tags do nothing.
// Each branch sets m_canUpdateHeaderTab before pushing, because the push makes this screen
// disappear and viewWillDisappear reads the flag then.
void MoreViewController::headerTabTapped(int64_t tag)
{
    if (tag == 0 || tag == 1) {
        trackMine("mine_heade _fansandattention");
        m_canUpdateHeaderTab = true;
        auto focus = viewControllerWithStoryboardName("Friend", "FocusFriend");
        focus->setValue("profile", profileValue());
        // Only tag 1 passes an index; for tag 0 the friends screen keeps its own starting
        // selection.
        if (tag == 1)
            focus->setValue("selectedIndex", 1);
        pushHidingBottomBar(*this, focus);
    } else if (tag == 2) {
        trackMine("mine_header_experience");
        m_canUpdateHeaderTab = true;
        auto& db = DBManager::sharedInstance();
        // Opening the level page marks the level news as seen. The zero is stored before the push,
        // so the redraw on leaving already reads it: with attentionMoment 0, myFansAddCount 0 and
        // levelAddCount now 0, the tab's dot goes out.
        if (auto sum = db.loadTableFirstData<UserDataSum>()) {
            sum->levelAddCount = 0;
            (void)db.replaceData<UserDataSum>({}, *sum);
        }
        // The web host as configured, port included, as every web page of
        // the application is addressed.
        auto web = MyWebViewController::initWithURL(webHostBaseAddress() + kLevelPagePath);
        pushHidingBottomBar(*this, web);
    }
}

void MoreViewController::configBarButtomItem()
{
    auto settings = UIView::make<SettingsBarButton>(CGRect(0, 0, 25, 25));
    settings->setBackgroundImage(appImageNamed("icon_setting"), UIControlStateNormal);
    settings->setAccessibilityIdentifier("settingButton");
    settings->addTarget(targetAction(self(), &MoreViewController::rightBarBtnAction), UIControlEventTouchUpInside);
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withCustomView(settings));

    // Kept as a member as well as in the bar item, because its count changes long after the bar is
    // built.
    m_bellButton = UIView::make<ShakeButton>(CGRect(0, 0, 30, 44));
    m_bellButton->setAccessibilityIdentifier("messageBell");
    m_bellButton->addTarget(targetAction(self(), &MoreViewController::leftBarBtnAction), UIControlEventTouchUpInside);
    navigationItem().setLeftBarButtonItem(UIBarButtonItem::withCustomView(m_bellButton));
    // UIKit shows this item on the screen pushed above this one, not on this screen itself.
    navigationItem().backBarButtonItem = UIBarButtonItem::withTitleAndStyle("返回", platform::UIBarButtonItemStyle::Bordered);
}

// The bar belongs to the navigation controller and is shared by the screens on its stack. What is
// set for this screen must therefore be undone on leaving, or the next screen would inherit the
// see-through look.
void MoreViewController::resetNavIsTranslucent(bool translucent)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    auto& bar = navigation->navigationBar();
    bar.translucent = translucent;
    bar.backgroundImage = appImageNamed(translucent ? "navBarTranslucent" : "navBar");
    bar.shadowImage = translucent ? appImageNamed("navBarTranslucent") : m_navShadowImage;
}

// A count that arrives before the bell is built is dropped; viewWillAppear later brings in a
// positive count from the database.
void MoreViewController::resetShakeBtnCount(const std::string& count)
{
    if (m_bellButton)
        m_bellButton->setMsgCount(count);
}

// Clears the unread count in three places: the bell, the text badge on the tab and the database.
// The stored zero matters most, since viewWillAppear reads that item back and would otherwise
// bring the old count up again.
void MoreViewController::leftBarBtnAction()
{
    resetShakeBtnCount("0");
    CloudManager::sharedInstance().getDelegate().invoke(&CloudManagerDelegate::didTabBadgeTextUpdate, std::string("0"),
        std::string(kSettingTab));
    DBManager::sharedInstance().saveInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, "0");
    auto inbox = ScreenRegistry::shared().instantiate("MessageNotificationViewController", { { "isBookNotification", false } });
    pushHidingBottomBar(*this, inbox);
}

void MoreViewController::rightBarBtnAction()
{
    pushHidingBottomBar(*this, viewControllerWithStoryboardName(kSettingStoryboard, "AppSetting"));
}

// Requests a sync, then redraws from whatever sums are stored at that moment. It serves both the
// first load and the refreshed notification.
void MoreViewController::refreshedUserDataSum()
{
    CloudManager::sharedInstance().asyncRequestSyncUserData();
    didUpdateUserData();
}

// Also called by the cloud manager as a delegate, hence the guards for a missing header and a view
// that is not loaded.
void MoreViewController::didUpdateUserData()
{
    if (m_meHeaderInfoView)
        m_meHeaderInfoView->updateUserDataSumOfTabButtons();
    if (isViewLoaded())
        tableView()->reloadData();
    // The Me tab's dot follows the news counts (the dashboard listens).
    auto sum = DBManager::sharedInstance().loadTableFirstData<UserDataSum>();
    // One kind of news is enough: counts of 0, 2 and 0 light the dot. With no stored row, sum is
    // empty and the dot is switched off.
    bool show = sum && (sum->attentionMoment > 0 || sum->myFansAddCount > 0 || sum->levelAddCount > 0);
    CloudManager::sharedInstance().getDelegate().invoke(&CloudManagerDelegate::didTabBadgePointUpdate, show, std::string(kSettingTab));
}

void MoreViewController::didUpdateAccountInfo()
{
    if (m_meHeaderInfoView)
        m_meHeaderInfoView->refreshUserNameAndHeaderImg();
}

void MoreViewController::updateMessageTip(const std::string& tip)
{
    resetShakeBtnCount(tip);
}

void MoreViewController::viewWillAppear(bool animated)
{
    BaseTableViewController::viewWillAppear(animated);
    // Checked on each appearance, so the mark disappears on coming back once the seen key has been
    // stored. Any value counts; only its presence is tested.
    if (m_hasNewFuncLabel)
        m_hasNewFuncLabel->setHidden(UserDefaults::standard().objectForKey(kRecommendSeenKey).has_value());
    std::weak_ptr<MoreViewController> weak = self();
    // The database is read off the main thread to keep the transition smooth, and the bell is
    // touched only back on the main queue. The weak pointer lets the screen go away in between.
    dispatchAsyncGlobal([weak] {
        auto text = DBManager::sharedInstance().getInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, "0");
        // A stored zero leaves the bell as it is; leftBarBtnAction does the clearing.
        if (unreadCountOf(text) <= 0)
            return;
        dispatchAsyncMain([weak, text] {
            if (auto screen = weak.lock())
                screen->resetShakeBtnCount(text);
        });
    });
}

void MoreViewController::viewDidAppear(bool animated)
{
    BaseTableViewController::viewDidAppear(animated);
    // Needed again here because viewWillDisappear made the bar opaque, while viewDidLoad does not
    // run on the way back.
    resetNavIsTranslucent(true);
    if (m_meHeaderInfoView)
        m_meHeaderInfoView->updateUserDataSumOfTabButtons();
    LumoAudioBookListView::dismissAudioBookListView();
}

void MoreViewController::viewWillDisappear(bool animated)
{
    BaseTableViewController::viewWillDisappear(animated);
    resetNavIsTranslucent(false);
    // Reads and clears the flag in one step, so a header tap causes one redraw and leaving by
    // another route causes none.
    if (std::exchange(m_canUpdateHeaderTab, false))
        didUpdateUserData();
}

// --- Table -------------------------------------------------------------------

int64_t MoreViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    // A hidden row leaves its section in place with no rows. Section numbers thus stay equal to
    // the enum values that the titles and the selection switch rely on.
    if (section == MySchool)
        return userType() == kNoSchoolRowType ? 0 : 1;
    if (section == Recommend)
        return userType() == kParentType ? 0 : 1;
    return section >= 0 && section < SectionCount ? 1 : 0;
}

double MoreViewController::tableViewHeightForHeaderInSection(UITableView&, int64_t section)
{
    // An empty section shrinks to 0.1 rather than 0, because grouped tables in UIKit take 0 as a
    // request for the default height.
    if (section == MySchool)
        return userType() == kNoSchoolRowType ? 0.1 : 12;
    if (section == Recommend)
        return userType() == kParentType ? 0.1 : 10;
    return 10;
}

std::shared_ptr<UITableViewCell> MoreViewController::tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.section < 0 || indexPath.section >= SectionCount)
        return nullptr;
    auto cell = makeSettingRow(kMoreRowTitles[indexPath.section]);
    if (indexPath.section == Recommend && m_hasNewFuncLabel) {
        // There is a single mark but a new cell on each call, so after a reload the mark is taken
        // off the old cell and moved to the current one.
        m_hasNewFuncLabel->removeFromSuperview();
        m_hasNewFuncLabel->setFrame(CGRect(110, 13, 36, 18));
        cell->contentView()->addSubview(m_hasNewFuncLabel);
    }
    return cell;
}

// Deselects first, so the row is no longer highlighted when the user comes back from the pushed
// screen.
void MoreViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    auto account = CloudManager::sharedInstance().currentAccount();
    switch (indexPath.section) {
    case MySchool:
        openMySchool();
        break;
    case MyTopics: {
        trackMine("mine_grouplist_mytopic");
        pushHidingBottomBar(*this, ScreenRegistry::shared().instantiate("PubulishMeViewController", { { "profile", profileValue() } }));
        break;
    }
    case MyFavourites: {
        trackMine("mine_grouplist_myfavorite");
        // Subsystem 13's favourites list when it is there; until then the
        // favourites list of this area.
        auto& registry = ScreenRegistry::shared();
        auto favourites = registry.hasScreen("CollectionMeTViewController")
            ? registry.instantiate("CollectionMeTViewController", { { "profile", profileValue() } })
            : registry.instantiate("MyCollectedViewController");
        pushHidingBottomBar(*this, favourites);
        break;
    }
    case Recommend:
        // The rewards screen belongs to the school-setup area; it is opened
        // by its scene name, as the storyboard's segue would.
        pushHidingBottomBar(*this, viewControllerWithStoryboardName(kSettingStoryboard, "RecommendSchool"));
        break;
    case Help:
        trackMine("mine_grouplist_helpandfeedback");
        pushHidingBottomBar(*this, ScreenRegistry::shared().instantiate("OnlineHelpViewController"));
        break;
    default:
        break;
    }
}

// Passes on each scroll position; pulling the table down makes y negative, which is what stretches
// the banner.
void MoreViewController::scrollViewDidScroll(UIScrollView& scrollView)
{
    if (m_meHeaderInfoView)
        m_meHeaderInfoView->setOffsetY(scrollView.contentOffset().y);
}

// --- My school -----------------------------------------------------------------

void MoreViewController::openMySchool()
{
    trackMine("mine_grouplist_myschool");
    auto account = CloudManager::sharedInstance().currentAccount();
    // The type is read from the live account here, not from the profile kept at load. A teacher's
    // school comes from the current class, with 0 when there is none, and the children are not
    // consulted.
    if (account && account->userProfile && account->userProfile->userType == kTeacherType) {
        auto current = SimpleClassModel::getCurrentSimpleClass();
        m_schoolId = current ? current->schoolId : 0;
        openKindergartenDetail();
        return;
    }
    // Works on a copy of the list, so the popover's rows stay the same while it is open even if
    // the account's children change.
    m_children = account ? account->children : std::vector<std::shared_ptr<ClassChildModel>> {};
    // Null entries go before counting: they would distort the choice between one, several and no
    // children, and the popover reads displayName without a check.
    std::erase(m_children, nullptr);
    if (m_children.size() == 1)
        openChildSchool(m_children.front());
    else if (m_children.size() > 1)
        selectChild();
    else
        haveNotChild();
}

// Reached directly for an only child and from the popover for one of several. A child in a class
// goes to the kindergarten's page, any other child to the kindergarten search.
void MoreViewController::openChildSchool(const std::shared_ptr<ClassChildModel>& child)
{
    if (!child)
        return;
    if (child->isInClass()) {
        auto account = CloudManager::sharedInstance().currentAccount();
        m_schoolId = account ? account->getChildSchoolId(child->childId) : 0;
        m_childId = child->childId;
        m_isInClass = true;
        openKindergartenDetail();
        return;
    }
    pushHidingBottomBar(*this, ScreenRegistry::shared().instantiate("SearchKindergartenViewController", { { "childId", child->childId } }));
}

// Takes its arguments from the members, so the caller sets m_schoolId, and the child's fields
// where there is a child, before calling.
void MoreViewController::openKindergartenDetail()
{
    // The kindergarten page is a screen made in code; the storyboard's
    // segue hands it what prepareForSegue would.
    auto detail = ScreenRegistry::shared().instantiate("KindergartenDetailViewController",
        { { "schoolId", m_schoolId }, { "tempChildId", m_childId }, { "isInClass", m_isInClass } });
    pushHidingBottomBar(*this, detail);
}

void MoreViewController::selectChild()
{
    const double width = UIScreen::mainScreen().bounds().width() * 3 / 5;
    const double count = static_cast<double>(m_children.size());
    // Each child adds 60 to a base of 30, so two children give 150. From six children on the
    // height is fixed at 300.
    const double height = m_children.size() > 5 ? 300 : 60 * count + 30;
    m_listView = PopoverListView::initWithFrame(CGRect(0, 0, width, height));
    m_listView->titleName()->setText("选择孩子");
    m_listView->setDatasource(std::static_pointer_cast<PopoverListDatasource>(self()));
    m_listView->setDelegate(std::weak_ptr<PopoverListDelegate>(std::static_pointer_cast<PopoverListDelegate>(self())));
    m_listView->show();
}

int64_t MoreViewController::popoverListViewNumberOfRowsInSection(PopoverListView&, int64_t)
{
    return static_cast<int64_t>(m_children.size());
}

std::shared_ptr<UITableViewCell> MoreViewController::popoverListViewCellForRowAtIndexPath(PopoverListView& popover,
    const NSIndexPath& indexPath)
{
    auto cell = popover.dequeueReusablePopoverCellWithIdentifier("identifier");
    if (!cell)
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "identifier");
    // The cast turns a negative row into a huge number, so the signed value is tested as well
    // before indexing.
    auto row = static_cast<size_t>(indexPath.row);
    cell->textLabel()->setText(indexPath.row >= 0 && row < m_children.size() ? m_children[row]->displayName : std::string());
    return cell;
}

void MoreViewController::popoverListViewDidSelectRowAtIndexPath(PopoverListView& popover, const NSIndexPath& indexPath)
{
    auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row >= 0 && row < m_children.size())
        openChildSchool(m_children[row]);
    popover.dismiss();
    // Comes last: the popover argument may be the very object this member keeps alive, so nothing
    // may use it after the reset.
    m_listView.reset();
}

void MoreViewController::haveNotChild()
{
    std::weak_ptr<MoreViewController> weak = self();
    // The second button, index 1, leads on to creating a child; any other index just closes the
    // alert. The screen is held weakly because it may be gone by the time of the answer.
    CustomAlertView::make(std::nullopt, std::string(kNoChildMessage), std::string("取消"), std::string("确定"), [weak](bool, long index) {
        auto screen = weak.lock();
        if (!screen || index != 1)
            return;
        // Looked up when the button is pressed, so the session key is the one valid then and not
        // the one from when the alert opened.
        auto account = CloudManager::sharedInstance().currentAccount();
        auto create = viewControllerWithStoryboardName("Login", "CreatebabyDetail");
        if (account && account->loginInfo)
            create->setValue("sessionKey", account->loginInfo->sessionKey);
        pushHidingBottomBar(*screen, create);
    })->show();
}

void VisitorMeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setPageName("我");
    setTitle("我");
    view()->setBackgroundColor(UIColor::whiteColor());
}

}
