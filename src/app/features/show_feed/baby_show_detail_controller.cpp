/*
 * Shows a list of shows as horizontally swiped pages, with a menu to share, open or hide, and
 * delete the one on screen. The caller sets oldData and index before the view loads; viewDidLoad
 * copies the list to m_dataSource, and currentIndex then keeps m_currentDTO in step with the page.
 * Pages hand their loaded details back to a cache, from which resetRightBarState derives the menu
 * flags and the detail to share. Requests capture the record id and a weak pointer, so an answer
 * is applied to the show it was asked for, even after the user has swiped on.
 */
#include "app/features/show_feed/baby_show_detail_controller.h"

#include "app/common/app_image.h"
#include "app/common/share/general_share_view.h"
#include "app/common/share/inside_forward_select_view_controller.h"
#include "app/common/share/share_card_info.h"
#include "app/features/show_feed/baby_show_detail_view.h"
#include "app/features/show_feed/child_show_collection_view_controller.h"
#include "app/features/show_feed/show_feed_support.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"

#include "restapi/resources.h"

#include "service/cloud_manager.h"
#include "service/cloud_manager_child_record.h"

#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/login_result_info.h"
#include "core/helpers/screen_registry.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/holed_overlay_view.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace sprout {

using namespace show_feed;

namespace {

// Gives 0 when there is no account, no login info or no active login; callers treat 0 as not
// signed in.
int64_t signedInUserId()
{
    auto account = CloudManager::sharedInstance().currentAccount();
    return account && account->loginInfo && account->loginInfo->isLogined ? account->loginInfo->userId : 0;
}

constexpr const char* kPageName = "露莫秀_精选详情页";

std::shared_ptr<UIView> keyWindow()
{
    return platform::UIApplication::sharedApplication().keyWindow();
}

}

// Wraps a single id in a one-entry list, so the pager works the same as when opened from a longer
// one. The delete handler does nothing, as there is no outside list to update.
std::shared_ptr<BabyShowDetailController> BabyShowDetailController::getPushShowDetailControllerWithId(int64_t recordId)
{
    auto pager = std::make_shared<BabyShowDetailController>();
    pager->setStoryboardIdentity("", "BabyShowDetailController");
    pager->oldData = { BabyShowDetailModel::getDetailModelWithId(recordId) };
    pager->index = 0;
    pager->deleteRecordHandler = [](int64_t) { };
    return pager;
}

void BabyShowDetailController::pushWithRecordId(int64_t recordId, const std::shared_ptr<UIViewController>& viewController)
{
    // Without a navigation controller there is nothing to push onto, so the call ends before a
    // pager is made.
    auto navigation = viewController ? viewController->navigationController() : nullptr;
    if (!navigation)
        return;
    auto pager = getPushShowDetailControllerWithId(recordId);
    pager->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(pager, true);
}

void BabyShowDetailController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setPageName(kPageName);
    std::weak_ptr<BabyShowDetailController> weak = std::static_pointer_cast<BabyShowDetailController>(shared_from_this());
    const double width = platform::UIScreen::mainScreen().bounds().width();
    const double height = platform::UIScreen::mainScreen().bounds().height();
    m_titleLabel = std::make_shared<UILabel>(CGRect(0, 0, width - 200, 44));
    m_titleLabel->setText("详情");
    m_titleLabel->setFont(UIFont::boldSystemFontOfSize(20));
    m_titleLabel->setTextColor(kAccent);
    m_titleLabel->setTextAlignment(platform::NSTextAlignment::Center);
    // The notification carries the record id of the current show, which tells a receiver which
    // page is meant. The id is read at tap time, so it follows the swiping.
    addTapAction(m_titleLabel, [weak] {
        auto pager = weak.lock();
        if (pager && pager->m_currentDTO)
            platform::NotificationCenter::defaultCenter().postNotification(
                { BabyShowDetailView::kScrollToTopKey, std::any(pager->m_currentDTO->recordId), {} });
    });
    navigationItem().titleView = m_titleLabel;
    m_isThisRecordOpen = false;
    m_isThisRecordEdit = false;
    view()->setBackgroundColor(UIColor::whiteColor());
    // Deleting removes entries from this copy and leaves oldData as the caller set it.
    m_dataSource = oldData;
    m_tableView = HorizontalTableView::create(CGRect(0, 0, width, height - 64));
    // The delegate has to be in place before refreshData, because the table gets its column count,
    // widths and views from it.
    m_tableView->setDelegate(std::static_pointer_cast<BabyShowDetailController>(shared_from_this()));
    view()->addSubview(m_tableView);
    // With five shows, index 2 opens the third page, while -1 or 5 falls back to page 0 and avoids
    // reading past the list.
    const bool inList = index >= 0 && index < static_cast<int64_t>(m_dataSource.size());
    m_tableView->setPhysicalPageIndex(inList ? static_cast<uint64_t>(index) : 0);
    m_tableView->refreshData();
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withImage(appImageNamed("detail_more"), [weak](UIControl&) {
        if (auto pager = weak.lock())
            pager->rightBarAction();
    }));
    m_currentDTO = inList ? m_dataSource[static_cast<size_t>(index)] : nullptr;
    addHoledView();
}

void BabyShowDetailController::addHoledView()
{
    auto& defaults = platform::UserDefaults::standard();
    // The guide is shown once; the flag written at the end makes later visits return here.
    if (defaults.boolForKey(kGuideKey))
        return;
    auto overlay = platform::HoledOverlayView::showInKeyWindow();
    if (overlay) {
        auto bounds = overlay->bounds();
        auto image = std::make_shared<platform::UIImageView>(bounds);
        image->setImage(appImageNamed("babyShowDetail_ guide prompt"));
        image->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
        overlay->addSubview(image);
    }
    defaults.setBool(kGuideKey, true);
}

// Looks through the table's column containers for the page whose record id matches the current
// show. Matching by id avoids relying on the order of the containers. The result is null when the
// table or the current show is missing, or when no page for that show exists at the moment.
std::shared_ptr<BabyShowDetailView> BabyShowDetailController::currentPage() const
{
    if (!m_tableView || !m_currentDTO)
        return nullptr;
    for (const auto& column : m_tableView->pageViews()) {
        if (!column)
            continue;
        for (const auto& sub : column->subviews()) {
            auto page = std::dynamic_pointer_cast<BabyShowDetailView>(sub);
            if (page && page->showDetailRespId() == m_currentDTO->recordId)
                return page;
        }
    }
    return nullptr;
}

// MARK: - Pages

int64_t BabyShowDetailController::numberOfColumnsForTableView(HorizontalTableView&)
{
    return static_cast<int64_t>(m_dataSource.size());
}

double BabyShowDetailController::columnWidthForTableView(HorizontalTableView&)
{
    // Falls back to the screen's width while the view has no width yet, so that a column is not
    // zero wide.
    return view()->bounds().width() > 0 ? view()->bounds().width() : platform::UIScreen::mainScreen().bounds().width();
}

std::shared_ptr<UIView> BabyShowDetailController::tableViewViewForIndex(HorizontalTableView& tableView, int64_t position)
{
    // Containers are recycled, but the page inside is made anew each time, so no text or handler
    // of the previous show carries over.
    auto container = tableView.dequeueColumnView();
    if (!container)
        container = std::make_shared<UIView>(tableView.bounds());
    // Walks a copy of the subview list, because removeFromSuperview changes the original during
    // the loop.
    for (const auto& sub : std::vector<std::shared_ptr<UIView>>(container->subviews()))
        sub->removeFromSuperview();
    auto page = BabyShowDetailView::initWithFrame(container->bounds());
    page->setTag(kPageTag);
    std::weak_ptr<BabyShowDetailController> weak = std::static_pointer_cast<BabyShowDetailController>(shared_from_this());
    // This and the handlers below capture the pager weakly: it owns the table and, through it, the
    // pages, so strong captures would form a cycle.
    page->likeBGViewHandler = [weak](int64_t recordId) {
        auto pager = weak.lock();
        // Lists of likes and profile cards are for signed-in users; the check comes before the
        // event is logged and the screen pushed.
        if (!pager || !MyHelper::isVisitorLogined())
            return;
        MyHelper::addZadTrackCustomEvent("lumoshow_detail_checkLikeview", std::nullopt);
        pager->pushScreen(ScreenRegistry::shared().instantiate("BabyShowLikeController", { { "sId", recordId } }));
    };
    page->profileCardHandler = [weak](int64_t userId) {
        auto pager = weak.lock();
        if (pager && MyHelper::isVisitorLogined())
            pager->pushScreen(ScreenRegistry::shared().instantiate("ProfileCardHomeViewController", { { "userId", userId } }));
    };
    page->imageActionHandler = [weak](const std::vector<std::string>& pictures, int64_t at) {
        MyHelper::addZadTrackCustomEvent("lumoshow_detail_lookbgImage", std::nullopt);
        if (auto pager = weak.lock())
            pager->lookBigImageWithUrsArr(pictures, at);
    };
    // This is how a detail loaded by a page reaches the menu and the share.
    page->saveCurrentTempDetailResp = [weak](const std::shared_ptr<GenLuMoShowDetailResponse>& detail) {
        if (auto pager = weak.lock())
            pager->operateCacheDataWithShowDetailResponse(detail);
    };
    page->urlTapActionHandler = [weak](const std::string& address) {
        if (auto pager = weak.lock())
            pager->pushScreen(ScreenRegistry::shared().instantiate("MyWebViewController", { { "address", address } }));
    };
    // A channel tap passes the id and name without a label, whereas a label tap passes channel 0
    // and just the label.
    page->channelTapActionHandler = [weak](int64_t channelId, const std::string& name) {
        if (auto pager = weak.lock())
            pager->jumpShowCollection(channelId, name, std::nullopt);
    };
    page->labelTapActionHandler = [weak](const std::string& label) {
        if (auto pager = weak.lock())
            pager->jumpShowCollection(0, std::nullopt, label);
    };
    container->addSubview(page);
    // The handlers are set before this call, so a detail that arrives during it already has
    // somewhere to go. A position outside the list leaves the page unfilled.
    if (position >= 0 && position < static_cast<int64_t>(m_dataSource.size()))
        page->configUIWithModel(m_dataSource[static_cast<size_t>(position)]->recordId);
    return container;
}

void BabyShowDetailController::currentIndex(int64_t position)
{
    // Closes the keyboard, so that text entry started on one page does not stay open over the
    // next.
    view()->endEditing(true);
    index = position;
    // Must be updated before resetRightBarState, which looks up the cached detail by this show's
    // id.
    m_currentDTO = position >= 0 && position < static_cast<int64_t>(m_dataSource.size()) ? m_dataSource[static_cast<size_t>(position)] : nullptr;
    resetRightBarState();
}

// MARK: - Menu state

void BabyShowDetailController::operateCacheDataWithShowDetailResponse(const std::shared_ptr<GenLuMoShowDetailResponse>& detail)
{
    if (!detail)
        return;
    // Replacing by sid keeps one entry per show, so a page loaded again refreshes its detail
    // instead of leaving an outdated one to be found first.
    auto same = std::find_if(m_cacheData.begin(), m_cacheData.end(), [&](const auto& held) { return held->sid == detail->sid; });
    if (same != m_cacheData.end())
        *same = detail;
    else
        m_cacheData.push_back(detail);
    // The menu and the share follow the show on screen as soon as its detail is here.
    if (m_currentDTO && detail->sid == m_currentDTO->recordId)
        resetRightBarState();
}

// Sets the two menu flags and the detail to share together from the cache entry of the current
// show. It is called after a page change, when a detail arrives, after a delete, and before the
// menu or a share is used.
void BabyShowDetailController::resetRightBarState()
{
    const int64_t current = m_currentDTO ? m_currentDTO->recordId : -1;
    auto found = std::find_if(m_cacheData.begin(), m_cacheData.end(), [current](const auto& held) { return held->sid == current; });
    // Until the detail has arrived, the show counts as neither open nor editable, which limits the
    // menu to sharing.
    if (found == m_cacheData.end()) {
        m_isThisRecordOpen = false;
        m_isThisRecordEdit = false;
        // A share must never pair this show's key with another show's text.
        m_shareDetailResp = nullptr;
        return;
    }
    // A purview of 1 means the show is public; changePurview writes 1 or 0 back into the same
    // field.
    m_isThisRecordOpen = (*found)->purview == 1;
    m_isThisRecordEdit = (*found)->editable;
    m_shareDetailResp = *found;
}

std::vector<std::string> BabyShowDetailController::menuTitles()
{
    // Refreshes the flags first, so that the titles describe the show on screen now.
    resetRightBarState();
    std::vector<std::string> titles { "分享" };
    // A guest, or a user who may not edit the show, gets only "分享". An editor of a public show
    // gets "分享", "设为私密" and "删除", in that order, and rightBarAction relies on these positions.
    if (signedInUserId() != 0 && m_isThisRecordEdit) {
        titles.push_back(m_isThisRecordOpen ? "设为私密" : "设为公开");
        titles.push_back("删除");
    }
    return titles;
}

void BabyShowDetailController::rightBarAction()
{
    const auto titles = menuTitles();
    std::weak_ptr<BabyShowDetailController> weak = std::static_pointer_cast<BabyShowDetailController>(shared_from_this());
    // The number of titles is captured with the closure, so a button index outside the list,
    // negative or too large, is ignored. Adding or reordering titles in menuTitles means changing
    // the branches below as well.
    UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::nullopt, titles, "取消", [weak, count = titles.size()](platform::UIActionSheet&, long button) {
        auto pager = weak.lock();
        if (!pager || button < 0 || static_cast<size_t>(button) >= count)
            return;
        if (button == 0)
            pager->shareAction();
        else if (button == 1)
            pager->changePurview();
        else if (button == 2)
            pager->deleteRecord();
    })->showInView(view());
}

// MARK: - Actions

std::string BabyShowDetailController::shareTitle(const GenLuMoShowDetailResponse& detail)
{
    // The child's name takes precedence, and the sender's name is used when it is empty.
    if (!detail.childName.empty())
        return detail.childName + "的成长记";
    return detail.senderName + "的相册";
}

// Asks for a share key first and opens the share view once it has arrived. The title, text and
// picture come from the cached detail, so a show whose detail has not loaded yet ends with the
// failure message.
void BabyShowDetailController::shareAction()
{
    MyHelper::addZadTrackCustomEvent("lumoshow_detail_share", std::nullopt);
    resetRightBarState();
    // This local pointer keeps the detail that belongs to recordId; the member may change to
    // another show while the key is on its way.
    auto detail = m_shareDetailResp;
    if (!m_currentDTO || !detail) {
        // The show's own text and picture are not here yet.
        HudHelper::showMessage(kShareFailed, view());
        return;
    }
    const int64_t recordId = m_currentDTO->recordId;
    platform::ProgressHUD::showHUDAddedTo(view(), true);
    std::weak_ptr<BabyShowDetailController> weak = std::static_pointer_cast<BabyShowDetailController>(shared_from_this());
    CloudManager::sharedInstance().asyncRequestSharePublicKey(recordId, [weak, detail, recordId](std::optional<std::string> key) {
        auto pager = weak.lock();
        if (!pager)
            return;
        // Hidden before the key is checked, so the progress display goes away on failure too.
        platform::ProgressHUD::hideHUDForView(pager->view(), true);
        if (!key || key->empty()) {
            HudHelper::showMessage(kShareFailed, pager->view());
            return;
        }
        const std::string title = shareTitle(*detail);
        const std::string description = detail->content;
        std::optional<std::string> picture;
        // Without pictures the value stays empty, as front() on an empty vector is undefined.
        if (!detail->pictures.empty())
            picture = detail->pictures.front();
        // Class sharing is offered to signed-in users; the callback forwards the card inside the
        // app if the pager still exists.
        const bool classShare = signedInUserId() != 0;
        GeneralShareView::sharedWithSharedKey(key, title, description, picture, keyWindow(), classShare, [weak, recordId](const ShareCardInfoPtr& card) {
            auto held = weak.lock();
            if (held && card)
                InsideForwardSelectViewController::forwardCard(held, card, 1, recordId);
        });
    });
}

void BabyShowDetailController::changePurview()
{
    if (!m_currentDTO)
        return;
    MyHelper::addZadTrackCustomEvent("lumoshow_detail_open", std::nullopt);
    const int64_t recordId = m_currentDTO->recordId;
    std::weak_ptr<BabyShowDetailController> weak = std::static_pointer_cast<BabyShowDetailController>(shared_from_this());
    // Sends the record id without a wanted state; the answer's text gives the state that now
    // holds, "1" for public. The message, the cache and the delegates all follow that answer
    // rather than the menu title that was tapped.
    LuMoShowResource::editChildRecordPurviewWithChildRecordId(recordId, view(), [weak, recordId](bool success, std::optional<std::string> text) {
        auto pager = weak.lock();
        if (!pager || !success)
            return;
        const std::string status = text.value_or("");
        HudHelper::showSuccess(status == "1" ? "已公开" : "不公开", keyWindow(), 1);
        // The cached detail follows, so the menu read again later agrees.
        for (const auto& held : pager->m_cacheData)
            if (held->sid == recordId)
                held->purview = status == "1" ? 1 : 0;
        // The flag describes the show on screen, so it is left alone if the user has swiped to
        // another one.
        if (pager->m_currentDTO && pager->m_currentDTO->recordId == recordId)
            pager->m_isThisRecordOpen = status == "1";
        // Tells the listeners about the change whichever page is showing by now.
        CloudManager::sharedInstance().getDelegate().invoke(&CloudManagerDelegate::didChangeRecordStatus, status, recordId);
    });
}

void BabyShowDetailController::deleteRecord()
{
    if (!m_currentDTO)
        return;
    MyHelper::addZadTrackCustomEvent("lumoshow_detail_delete", std::nullopt);
    // Fixed before the question is asked, so the confirmation applies to the show the menu was
    // opened for.
    const int64_t recordId = m_currentDTO->recordId;
    std::weak_ptr<BabyShowDetailController> weak = std::static_pointer_cast<BabyShowDetailController>(shared_from_this());
    platform::CustomAlertView::make(std::nullopt, "确定删除吗？", "否", "是", [weak, recordId](bool cancelled, long) {
        auto pager = weak.lock();
        if (!pager || cancelled)
            return;
        // The request starts after the user has confirmed, and the list is touched only once it
        // succeeds. The inner closure takes the weak pointer, not the locked one, so a pending
        // request does not keep the pager alive.
        LuMoShowResource::deleteChildRecordWithChildRecordId(recordId, pager->view(), [weak, recordId](bool success, std::optional<std::string>) {
            auto held = weak.lock();
            if (held && success)
                held->removeRecord(recordId);
        });
    })->show();
}

// Tells the caller's handler and the cloud delegates first, then drops the show from the local
// list and moves to a neighbour, or leaves the screen if it was the last one.
void BabyShowDetailController::removeRecord(int64_t recordId)
{
    if (deleteRecordHandler)
        deleteRecordHandler(recordId);
    CloudManager::sharedInstance().getDelegate().invoke(&CloudManagerDelegate::didRemoveChildRecord, recordId);
    HudHelper::showSuccess("删除成功!", view(), 1);
    auto found = std::find_if(m_dataSource.begin(), m_dataSource.end(), [recordId](const auto& held) { return held->recordId == recordId; });
    if (found == m_dataSource.end())
        return;
    // Worked out before the erase, which invalidates the iterator.
    const auto position = static_cast<size_t>(found - m_dataSource.begin());
    m_dataSource.erase(found);
    // Must come before size() - 1 below, which would wrap round to a huge number for an empty
    // list.
    if (m_dataSource.empty()) {
        if (auto navigation = navigationController())
            navigation->popViewControllerAnimated(true);
        return;
    }
    // The next show slides into the freed position. Deleting position 0 of three keeps position 0;
    // deleting position 2 leaves two shows, and min(2, 1) picks the new last one.
    m_currentDTO = m_dataSource[std::min(position, m_dataSource.size() - 1)];
    m_tableView->refreshData();
    // Comes after m_currentDTO has moved on, so the menu and the share stop referring to the
    // deleted show.
    resetRightBarState();
}

// MARK: - Screens a page asks for

void BabyShowDetailController::pushScreen(const std::shared_ptr<UIViewController>& screen)
{
    // A null screen is ignored along with a missing navigation controller, so callers can pass on
    // what the registry returns without checking it.
    auto navigation = navigationController();
    if (!navigation || !screen)
        return;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

// Opens the grid for either a channel or a label. A missing channel name becomes an empty title,
// while a missing label is passed on as absent.
void BabyShowDetailController::jumpShowCollection(int64_t channelId, const std::optional<std::string>& channelName, const std::optional<std::string>& label)
{
    auto grid = ChildShowCollectionViewController::make(1);
    grid->setSepecialTitle(channelName.value_or(""));
    grid->setTopic(label);
    grid->setChannelId(channelId);
    pushScreen(grid);
}

void BabyShowDetailController::lookBigImageWithUrsArr(const std::vector<std::string>& pictures, int64_t at)
{
    // The photos are kept in a member because the browser fetches them through the delegate
    // methods below. The list is rebuilt before the browser is created, so it does not start with
    // an earlier show's pictures.
    m_zoviPhotoArray.clear();
    // A path that yields no address still adds an entry, which keeps photo positions equal to
    // picture positions and lets the tapped index stay valid.
    for (const auto& path : pictures)
        m_zoviPhotoArray.push_back(ZoviPhoto::photoWithURL(MyHelper::createImageUrl(path, 0).value_or("")));
    auto browser = ZoviPhotoBrowser::create(std::static_pointer_cast<BabyShowDetailController>(shared_from_this()));
    browser->setZoomPhotosToFill(false);
    browser->setEnableSwipeToDismiss(true);
    // Clamped before the cast, since -1 would turn into a huge unsigned index.
    browser->setCurrentPhotoIndex(static_cast<std::uint64_t>(std::max<int64_t>(0, at)));
    if (auto navigation = navigationController())
        navigation->pushViewController(browser, true);
}

std::uint64_t BabyShowDetailController::numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&)
{
    return m_zoviPhotoArray.size();
}

ZoviPhotoPtr BabyShowDetailController::photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t at)
{
    // An index beyond the list gives null instead of reading outside the vector.
    return at < m_zoviPhotoArray.size() ? m_zoviPhotoArray[at] : nullptr;
}

}
