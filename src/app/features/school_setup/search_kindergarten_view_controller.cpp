/*
 * Lets a parent find a kindergarten for a child, or wait for or withdraw an application already
 * made. The child's detail record is loaded first and again after join, revoke and account events;
 * its class status then selects the waiting text, the search list or leaving the screen. The list
 * is filled by the stored position at first, and by place code once the user picks a province,
 * city and area in an overlay on the window. Both searches share one list and one request counter,
 * so only the newest request may change the rows.
 */
#include "app/features/school_setup/search_kindergarten_view_controller.h"

#include "app/features/school_setup/school_search_cell.h"

#include "app/common/location/city_code_model.h"

#include "kit/alert_builders.h"
#include "kit/colors.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/foundation/format.h"
#include "platform/foundation/location_services.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace sprout {

using namespace platform;

namespace {

const UIColor kAccent = kAccentColor;

// Builds one of the selector's two text buttons. The tag is what later tells them apart: 0 for
// cancel and 1 for confirm.
std::shared_ptr<UIButton> selectorButton(const CGRect& frame, const std::string& title, int64_t tag)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(kAccent, UIControlStateNormal);
    button->setTitleColor(UIColor { 0, 0, 0, 0.5 }, UIControlStateHighlighted);
    button->setTag(tag);
    return button;
}

}

// MARK: - LocationSelectorView

LocationSelectorView::LocationSelectorView(const CGRect& frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::white(0.945));
    m_cancelBtn = selectorButton(CGRect(20, 15, 40, 25), "取消", 0);
    m_ensureBtn = selectorButton(CGRect(frame.width() - 20 - 40, 15, 40, 25), "确定", 1);
    // The picker starts at 55, below the buttons (15 + 25) and a gap of 15, and keeps 10 free at
    // the bottom. In a frame of 320 by 260 it measures 300 by 195. The clamps keep a very small
    // frame from giving negative sizes.
    m_pickerView = UIView::make<UIPickerView>(CGRect(10, 15 + 25 + 15, std::max(0.0, frame.width() - 20),
        std::max(0.0, frame.height() - (15 + 25 + 15) - 10)));
    for (const auto& button : { m_cancelBtn, m_ensureBtn }) {
        // The handler captures a plain this: shared_from_this cannot be used inside a constructor,
        // and a strong pointer would form a cycle, as the view holds the buttons and they hold the
        // handler.
        button->addTarget([this](UIControl& sender) { buttonClick(sender); }, UIControlEventTouchUpInside);
        addSubview(button);
    }
    addSubview(m_pickerView);
}

void LocationSelectorView::layoutSubviews()
{
    UIView::layoutSubviews();
    // Repeats the constructor's geometry for the current bounds, so the numbers in both places
    // must change together. The cancel button is not touched, because it is pinned to the left
    // edge and does not depend on the width.
    const double width = bounds().width();
    m_ensureBtn->setFrame(CGRect(width - 20 - 40, 15, 40, 25));
    m_pickerView->setFrame(CGRect(10, 55, std::max(0.0, width - 20), std::max(0.0, bounds().height() - 55 - 10)));
}

void LocationSelectorView::buttonClick(UIControl& sender)
{
    // The delegate is held weakly; once it is gone, a tap does nothing.
    if (auto delegate = m_delegate.lock())
        delegate->locationSelectorViewLocationSelectorButtonClick(*this, sender.tag());
}

// MARK: - SearchKindergartenViewController

SearchKindergartenViewController::~SearchKindergartenViewController()
{
    // Registration happens in viewDidLoad, so a screen whose view was never loaded has nothing to
    // remove. A plain pointer is passed because shared_from_this no longer works during
    // destruction.
    if (m_registered)
        CloudManager::sharedInstance().removeDelegate(static_cast<CloudManagerDelegate*>(this));
    // The overlay belongs to the window, not to this screen's view, so it would stay up after the
    // screen is gone, with buttons whose delegate no longer exists.
    if (auto layer = m_locationView.lock())
        layer->removeFromSuperview();
}

void SearchKindergartenViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // Only an integer is accepted; another type leaves the earlier id in place. The base class
    // gets the key in either case.
    if (key == "childId" && value.is_number_integer())
        m_childId = value.get<int64_t>();
    UIViewController::setValue(key, value);
}

void SearchKindergartenViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    setTitle(std::string(kTitle));
    navigationItem().backBarButtonItem = UIBarButtonItem::withTitleAndStyle("返回", platform::UIBarButtonItemStyle::Plain);
    auto self = std::static_pointer_cast<SearchKindergartenViewController>(shared_from_this());
    // From here on, join, revoke and account events reach this screen and make it reload the
    // child's record.
    CloudManager::sharedInstance().addDelegate(std::static_pointer_cast<CloudManagerDelegate>(self));
    m_registered = true;

    const CGRect screen = UIScreen::mainScreen().bounds();
    m_tableView = UIView::make<UITableView>(CGRect(0, 0, screen.width(), screen.height() - 64), UITableViewStyle::Plain);
    m_tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
    m_tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    m_tableView->setTableFooterView(UIView::make<UIView>());
    // The table, the waiting text and the withdraw button all start hidden, since the child's
    // state is unknown until the detail record arrives. The function decideState then shows the
    // matching ones.
    m_tableView->setHidden(true);

    m_requestedTextView = UIView::make<UILabel>(CGRect(0, 0, screen.width(), 140));
    m_requestedTextView->setTextColor(UIColor::blackColor());
    m_requestedTextView->setTextAlignment(NSTextAlignment::Center);
    m_requestedTextView->setFont(UIFont::systemFontOfSize(17));
    m_requestedTextView->setNumberOfLines(0);
    m_requestedTextView->setHidden(true);

    m_requestedCancelButton = UIButton::buttonWithType(UIButtonType::Custom);
    // Centred horizontally: on a screen 320 wide the button starts at 100. Its top at 150 leaves a
    // gap of 10 below the text, which is 140 high.
    m_requestedCancelButton->setFrame(CGRect((screen.width() - 120) / 2, 150, 120, 35));
    m_requestedCancelButton->setBackgroundColor(UIColor::rgb(249, 101, 86));
    m_requestedCancelButton->setTitle(std::string("撤销申请"), UIControlStateNormal);
    m_requestedCancelButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    m_requestedCancelButton->setTitleColor(UIColor::grayColor(), UIControlStateHighlighted);
    m_requestedCancelButton->addTarget(targetAction(self, &SearchKindergartenViewController::requestedCancelAction),
        UIControlEventTouchUpInside);
    m_requestedCancelButton->setHidden(true);

    m_bottomSearchView = UIView::make<UIView>(CGRect(0, screen.height() - 120, screen.width(), 70));
    m_bottomSearchView->setBackgroundColor(UIColor::whiteColor());
    // Its top stays 120 above the screen's foot, which is the view's foot
    // once the stack lays the view out below the bar.
    m_bottomSearchView->setAutoresizingMask(platform::UIViewAutoresizingFlexibleTopMargin);
    auto line = UIView::make<UIView>(CGRect(0, 0, screen.width(), 0.5));
    line->setBackgroundColor(UIColor::lightGrayColor());
    m_bottomSearchView->addSubview(line);

    root->addSubview(m_tableView);
    root->addSubview(m_requestedTextView);
    root->addSubview(m_requestedCancelButton);
    root->addSubview(m_bottomSearchView);

    // The wheels are filled before any request starts, so they are ready when the user can open
    // the place selector.
    m_wheels = AreaWheels(loadAreaList());
    m_provinceIndex = m_cityIndex = m_areaIndex = 0;
    m_firstIn = true;
    // The two steps are independent: the location alert does not hold back the detail request, and
    // a denied permission does not stop the search.
    loadChildDetail();
    checkLocationPermission();
}

void SearchKindergartenViewController::checkLocationPermission()
{
    // Only switched-off services or an explicit denial bring up the alert; any other authorization
    // status passes silently.
    const auto& services = LocationServices::shared();
    if (services.locationServicesEnabled() && services.authorizationStatus() != AuthorizationStatus::Denied)
        return;
    auto alert = CustomAlertView::make("定位失败", "请开启定位:设置 > 隐私 > 位置 > 定位服务 下 露莫应用 或手动选择地区", "我知道了", "去设置",
        [](bool cancelled, long) {
            if (!cancelled)
                UIApplication::sharedApplication().openURL("prefs:root=LOCATION_SERVICES");
        });
    alert->show();
}

void SearchKindergartenViewController::loadChildDetail()
{
    // Each call shows its own progress indicator, and the callback captures that one, so
    // overlapping reloads each hide the indicator they opened.
    auto hud = HudHelper::showMessag("", view());
    const uint64_t generation = ++m_detailGeneration;
    std::weak_ptr<SearchKindergartenViewController> weak = std::static_pointer_cast<SearchKindergartenViewController>(shared_from_this());
    CloudManager::sharedInstance().asyncGetChildDetailModelByChildId(m_childId,
        [weak, hud, generation](std::shared_ptr<ChildDetailModel> detail, CMErrorPtr) {
            // Hidden before any of the checks below, because a failed or outdated answer must take
            // its indicator down as well.
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            // Only the newest reload decides: an older answer would show a
            // state the child has left.
            if (!screen || generation != screen->m_detailGeneration || !detail)
                return;
            screen->m_childDetailModel = std::move(detail);
            screen->decideState();
        });
}

void SearchKindergartenViewController::decideState()
{
    // Chooses what the screen shows from the class status of the latest record. It runs after
    // every successful reload, so each branch sets the visibility of all the views it depends on
    // rather than relying on the previous state.
    if (!m_childDetailModel)
        return;
    switch (m_childDetailModel->classChildStatus) {
    case kClassChildWaitingApproval:
        m_state = State::Pending;
        m_requestedTextView->setText(stringWithFormat("您为【%s】申请绑定的是：\n【%s】\n\n请等待老师审核...",
            m_childDetailModel->displayName.c_str(), m_childDetailModel->className.c_str()));
        m_requestedTextView->setHidden(false);
        m_requestedCancelButton->setHidden(false);
        m_tableView->setHidden(true);
        m_bottomSearchView->setHidden(true);
        // The keyword search button is removed while an application is pending; showSearching puts
        // it back after a withdrawal.
        navigationItem().setRightBarButtonItem(nullptr);
        break;
    case kClassChildInClass:
        m_state = State::Left;
        // This screen's view is not passed for the message, as the pop just below takes the screen
        // off the stack.
        HudHelper::showMessage("您已经加入幼儿园", nullptr);
        if (auto navigation = navigationController())
            navigation->popViewControllerAnimated(true);
        break;
    default:
        // Every other status counts as not being in a class. A repeated reload that ends here
        // starts the position search afresh, so the rows loaded so far are replaced.
        showSearching();
        break;
    }
}

void SearchKindergartenViewController::showSearching()
{
    m_state = State::Searching;
    m_tableView->setHidden(false);
    m_bottomSearchView->setHidden(false);
    m_requestedTextView->setHidden(true);
    m_requestedCancelButton->setHidden(true);
    // The list is about to be emptied and refilled, so an old scroll position would no longer fit
    // it.
    m_tableView->setContentOffset(CGPoint(0, 0));
    searchByPosition();
    auto self = std::static_pointer_cast<SearchKindergartenViewController>(shared_from_this());
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("搜索", targetAction(self, &SearchKindergartenViewController::openKeywordSearch)));
}

void SearchKindergartenViewController::openKeywordSearch()
{
    // The place is read when the button is tapped, not when it is created, so the keyword search
    // covers the place picked last.
    auto results = ScreenRegistry::shared().instantiate("SearchKindergartenReasultViewController",
        { { "childId", m_childId }, { "keyCode", m_keyCode }, { "placeHolder", m_placeHolder } });
    if (!results)
        return;
    results->setTitle(std::string(kTitle));
    if (auto navigation = navigationController())
        navigation->pushViewController(results, true);
}

void SearchKindergartenViewController::resolvePlace()
{
    // Once a code or a name is set, this does nothing. That makes it cheap to call from both the
    // header and the search, and keeps the stored city from overwriting one the user has picked.
    if (!m_keyCode.empty() || !m_cityName.empty())
        return;
    if (auto stored = CityCodeModel::unarchiveFromUserDefaults()) {
        m_keyCode = stored->cityCode;
        m_placeHolder = stored->placeHolder;
        m_cityName = stored->cityName;
    }
    // A stored city without a name still contributes its code to the search; only the text shown
    // falls back to kNoPlace.
    if (m_cityName.empty())
        m_cityName = kNoPlace;
}

void SearchKindergartenViewController::searchByPosition()
{
    auto& defaults = UserDefaults::standard();
    const double latitude = defaults.floatForKey(kLocation_Latitude);
    const double longitude = defaults.floatForKey(kLocation_Longitude);
    // Cleared before the request because the reply only appends. The reload keeps the table's row
    // count in step with the emptied list.
    m_promptSchoolArray.clear();
    m_tableView->reloadData();
    resolvePlace();
    // The counter is shared with searchByPlace, so whichever search starts later cancels the
    // effect of the other's reply.
    const uint64_t generation = ++m_searchGeneration;
    std::weak_ptr<SearchKindergartenViewController> weak = std::static_pointer_cast<SearchKindergartenViewController>(shared_from_this());
    CloudManager::sharedInstance().asyncRequestGetKindergartenWithCityAndLocation(m_keyCode, latitude, longitude,
        [weak, generation](OptionalRecordList<SchoolSearchData> hits, CMErrorPtr) {
            auto screen = weak.lock();
            // A failed request leaves the list empty and m_firstIn set, so the next answered
            // search still counts as the first.
            if (!screen || generation != screen->m_searchGeneration || !hits)
                return;
            for (const auto& hit : *hits)
                if (hit)
                    screen->m_promptSchoolArray.push_back(hit);
            // An empty first answer needs no reload, because the table was already reloaded empty
            // when the search began.
            if (screen->m_firstIn) {
                screen->m_firstIn = false;
                if (hits->empty())
                    return;
            }
            // This search does not create a footer itself; there is one only after searchByPlace
            // has answered, and then its state is brought up to date here.
            if (auto footer = screen->m_tableView->refreshFooter()) {
                footer->endRefreshing();
                if (hits->empty())
                    footer->endRefreshingWithNoMoreData();
            }
            screen->m_tableView->reloadData();
        });
}

void SearchKindergartenViewController::searchByPlace()
{
    // One method serves both the first page and the later ones: after the list was cleared the
    // offset is 0, and with 20 rows held it is 20. Callers that want a new place must therefore
    // clear the list first.
    const auto offset = static_cast<int64_t>(m_promptSchoolArray.size());
    const uint64_t generation = ++m_searchGeneration;
    std::weak_ptr<SearchKindergartenViewController> weak = std::static_pointer_cast<SearchKindergartenViewController>(shared_from_this());
    // The keyword is empty, so the place code is all that narrows the request.
    CloudManager::sharedInstance().asyncRequestGetKindergartenWithCityAndKeyWord(m_keyCode, "", offset,
        [weak, generation](OptionalRecordList<SchoolSearchData> hits, CMErrorPtr) {
            auto screen = weak.lock();
            if (!screen)
                return;
            auto table = screen->m_tableView;
            if (generation != screen->m_searchGeneration || !hits) {
                // Only the failure of the newest request stops the spinner. An outdated reply
                // leaves it alone, since it may now belong to a later request.
                if (auto footer = table->refreshFooter(); footer && footer->isRefreshing() && generation == screen->m_searchGeneration)
                    footer->endRefreshing();
                return;
            }
            for (const auto& hit : *hits)
                if (hit)
                    screen->m_promptSchoolArray.push_back(hit);
            // The screen owns the table, the table its footer and the footer this block, so a
            // strong pointer in the block would keep the screen alive for good.
            std::weak_ptr<SearchKindergartenViewController> again = screen;
            auto footer = RefreshFooter::footerWithRefreshingBlock([again] {
                if (auto strong = again.lock())
                    strong->searchByPlace();
            });
            // Each answered page installs a fresh footer, so an end mark left over from the
            // previous place does not carry over to the new one.
            table->setRefreshFooter(footer);
            footer->endRefreshing();
            // An empty page means that the place has no further schools, and the end mark is set
            // after the refresh has been ended.
            if (hits->empty())
                footer->endRefreshingWithNoMoreData();
            table->reloadData();
        });
}

// MARK: Header and rows

std::shared_ptr<UIView> SearchKindergartenViewController::tableViewViewForHeaderInSection(UITableView&, int64_t)
{
    // The table may ask for its header before any search has run, so the place is settled here
    // too.
    resolvePlace();
    const double width = UIScreen::mainScreen().bounds().width();
    auto header = UIView::make<UIView>(CGRect(0, 0, width, kHeaderHeight));
    header->setBackgroundColor(UIColor::whiteColor());
    auto self = std::static_pointer_cast<SearchKindergartenViewController>(shared_from_this());
    std::weak_ptr<SearchKindergartenViewController> weak = self;

    // Every call builds a new header, and the member then points to the newest label, so that a
    // picked place can change its text directly. At width 320 the label spans 12 to 260, and the
    // change button starts at 270.
    m_addressLabel = UIView::make<UILabel>(CGRect(12, 7, width - 12 - 50 - 10, 35));
    m_addressLabel->setFont(UIFont::boldSystemFontOfSize(16));
    m_addressLabel->setTextColor(UIColor { 0, 0, 0, 0.8 });
    m_addressLabel->setText(m_cityName.empty() ? std::string(kNoPlace) : m_cityName);
    // Labels ignore touches by default, so the tap recognizer below would not fire without this.
    m_addressLabel->setUserInteractionEnabled(true);
    // Held weakly, because the screen keeps the label, which in turn keeps the recognizer and its
    // block.
    m_addressLabel->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->showLocationSelector();
    }));
    auto change = UIButton::buttonWithType(UIButtonType::Custom);
    change->setFrame(CGRect(width - 50, 7, 50, 35));
    change->setTitle(std::string("更换>"), UIControlStateNormal);
    change->setTitleFont(UIFont::systemFontOfSize(16));
    change->setTitleColor(kAccent, UIControlStateNormal);
    change->setTitleColor(UIColor { 0, 0, 0, 0.5 }, UIControlStateHighlighted);
    change->addTarget(targetAction(self, &SearchKindergartenViewController::showLocationSelector), UIControlEventTouchUpInside);
    auto line = UIView::make<UIView>(CGRect(0, kHeaderHeight - 1, width, 1));
    line->setBackgroundColor(UIColor::rgb(233, 233, 233));
    header->addSubview(m_addressLabel);
    header->addSubview(change);
    header->addSubview(line);
    return header;
}

int64_t SearchKindergartenViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_promptSchoolArray.size());
}

std::shared_ptr<UITableViewCell> SearchKindergartenViewController::tableViewCellForRowAtIndexPath(UITableView& table,
    const NSIndexPath& indexPath)
{
    auto cell = SchoolSearchCell::cellWithTableView(table);
    // A row outside the list still gets a cell, as the table needs one, but no record is put into
    // it.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_promptSchoolArray.size()))
        cell->setSchoolSearchData(m_promptSchoolArray[static_cast<size_t>(indexPath.row)]);
    return cell;
}

void SearchKindergartenViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_promptSchoolArray.size()))
        return;
    // The event is recorded only after the row check, so it counts taps that really lead to a
    // school.
    MyHelper::addZadTrackCustomEvent("newuser_addschool_fromsearch", std::nullopt);
    openKindergartenDetail(*this, m_childId, m_promptSchoolArray[static_cast<size_t>(indexPath.row)]->schoolId);
}

// MARK: Withdrawing

void SearchKindergartenViewController::requestedCancelAction()
{
    std::weak_ptr<SearchKindergartenViewController> weak = std::static_pointer_cast<SearchKindergartenViewController>(shared_from_this());
    UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::nullopt, "您确定取消绑定幼儿园的申请？", UIAlertViewStyle::Default, "撤销申请",
        { "继续等待" }, [weak](UIAlertView&, long index) {
            // The answer can come long after the question. The screen and its record are therefore
            // checked again, and the class id is taken from the record held at that moment. Index
            // 0 is the withdraw button; any other index keeps the application.
            auto screen = weak.lock();
            if (!screen || index != 0 || !screen->m_childDetailModel)
                return;
            CloudManager::sharedInstance().asyncRevokeJoinClass(screen->m_childDetailModel->classId, screen->m_childId);
        });
}

void SearchKindergartenViewController::didJoinClass(bool)
{
    // The result flag is ignored here and in didRevokeJoinClass: whether the call succeeded or
    // not, the reloaded record decides what is shown. A withdrawal made on this screen also comes
    // back this way.
    loadChildDetail();
}

void SearchKindergartenViewController::didRevokeJoinClass(bool)
{
    loadChildDetail();
}

void SearchKindergartenViewController::didUpdateAccountInfo()
{
    loadChildDetail();
}

// MARK: Place picker

void SearchKindergartenViewController::showLocationSelector()
{
    // Only one overlay may be open. The pointer is weak and the window owns the layer, so it locks
    // only while an overlay exists and closeLocationSelector has not let go of it.
    if (m_locationView.lock())
        return;
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return;
    const CGRect bounds = window->bounds();
    auto layer = UIView::make<UIView>(bounds);
    layer->setBackgroundColor(UIColor { 0, 0, 0, 0.2 });
    // Placed along the bottom edge of the dimmed layer, which covers the whole window including
    // the navigation bar.
    auto selector = UIView::make<LocationSelectorView>(CGRect(0, bounds.height() - kSelectorHeight, bounds.width(), kSelectorHeight));
    auto self = std::static_pointer_cast<SearchKindergartenViewController>(shared_from_this());
    selector->setDelegate(std::static_pointer_cast<LocationSelectorViewDelegate>(self));
    auto picker = selector->pickerView();
    picker->setDataSource(std::static_pointer_cast<UIPickerViewDataSource>(self));
    picker->setDelegate(std::static_pointer_cast<UIPickerViewDelegate>(self));
    // A remembered position beyond a list (or a list that changed) is
    // brought back inside it.
    auto positions = m_wheels.restore({ m_provinceIndex, m_cityIndex, m_areaIndex });
    m_provinceIndex = positions.province;
    m_cityIndex = positions.city;
    m_areaIndex = positions.area;
    // The reload has to come before the selection, because the city and area lists depend on the
    // restored positions and a row can be selected only once its list is known to the picker.
    picker->reloadAllComponents();
    picker->selectRow(m_provinceIndex, 0, false);
    picker->selectRow(m_cityIndex, 1, false);
    picker->selectRow(m_areaIndex, 2, false);
    layer->addSubview(selector);
    // Starts fully transparent, so that the animation at the end fades the overlay in over 0.3
    // seconds.
    layer->setAlpha(0);
    window->addSubview(layer);
    m_locationView = layer;
    m_locationSelectorView = selector;
    animateWithDuration(0.3, [layer] { layer->setAlpha(1); });
}

void SearchKindergartenViewController::closeLocationSelector()
{
    auto layer = m_locationView.lock();
    auto selector = m_locationSelectorView.lock();
    // Let go before the animation starts, so a second tap during the fade finds nothing to close
    // and a new selector can already be opened.
    m_locationView.reset();
    m_locationSelectorView.reset();
    if (!layer)
        return;
    const double height = layer->bounds().height();
    animateWithDuration(0.3,
        [layer, selector, height] {
            layer->setAlpha(0);
            if (selector) {
                auto frame = selector->frame();
                // Moving down by the whole layer height plus 1 puts the selector below the edge
                // wherever it stood: in a layer 568 high, a top of 308 ends at 877.
                frame.origin.y += height + 1;
                selector->setFrame(frame);
            }
        },
        [layer, selector](bool) {
            if (selector)
                selector->removeFromSuperview();
            layer->removeFromSuperview();
        });
}

void SearchKindergartenViewController::locationSelectorViewLocationSelectorButtonClick(LocationSelectorView& view, int64_t tag)
{
    auto picker = view.pickerView();
    // A picker reports -1 for a wheel without a selection, which is taken as the first row. The
    // positions are stored on cancel as well, so the selector reopens where the wheels were left,
    // although the searched place does not change.
    m_provinceIndex = std::max<int64_t>(0, picker->selectedRowInComponent(0));
    m_cityIndex = std::max<int64_t>(0, picker->selectedRowInComponent(1));
    m_areaIndex = std::max<int64_t>(0, picker->selectedRowInComponent(2));
    if (tag != 1) {
        closeLocationSelector();
        return;
    }
    auto choice = m_wheels.choiceAt(m_provinceIndex, m_cityIndex, m_areaIndex);
    closeLocationSelector();
    // Without a valid choice at these positions, the current place and its rows stay as they are.
    if (!choice)
        return;
    m_placeHolder = choice->placeHolder;
    m_keyCode = choice->code;
    m_cityName = choice->name;
    // The label does not exist until the table has asked for its header.
    if (m_addressLabel)
        m_addressLabel->setText(m_cityName);
    // Emptying the list is what makes searchByPlace start at offset 0. With 20 old rows left in,
    // it would skip the first 20 schools of the new place and append the rest to the old ones.
    m_promptSchoolArray.clear();
    m_tableView->reloadData();
    searchByPlace();
}

int64_t SearchKindergartenViewController::pickerViewNumberOfRowsInComponent(UIPickerView&, int64_t component)
{
    // Row counts and titles both come from m_wheels, so the picker matches it only if it is
    // reloaded after each change of province or city.
    return m_wheels.numberOfRowsInComponent(component);
}

std::optional<std::string> SearchKindergartenViewController::pickerViewTitleForRow(UIPickerView&, int64_t row, int64_t component)
{
    return m_wheels.titleForRow(row, component);
}

std::shared_ptr<UIView> SearchKindergartenViewController::pickerViewViewForRow(UIPickerView& picker, int64_t row, int64_t component,
    const std::shared_ptr<UIView>&)
{
    // A position without a title gives an empty row. The view offered for reuse is ignored, and a
    // row is built on each call.
    return tappableWheelRow(picker, m_wheels.titleForRow(row, component).value_or(""), row, component, 35);
}

void SearchKindergartenViewController::pickerViewDidSelectRow(UIPickerView& picker, int64_t row, int64_t component)
{
    // The wheels must take the new row first, since the reloads below ask them for the lists that
    // depend on it.
    m_wheels.didSelectRow(row, component);
    // A new province changes both lists below it, and a new city only the areas. The dependent
    // wheels return to row 0, because the old row may not exist in the new list: row 10 of 15
    // cities has no match among 3. A new area changes nothing else.
    if (component == 0) {
        picker.reloadComponent(1);
        picker.reloadComponent(2);
        picker.selectRow(0, 1, false);
        picker.selectRow(0, 2, false);
    } else if (component == 1) {
        picker.reloadComponent(2);
        picker.selectRow(0, 2, false);
    }
}

}
