/*
 * Shows whom a user follows and who follows them, as two paged lists under one segmented screen.
 * The outer screen receives its arguments through setValue, builds both pages from the storyboard
 * and gives each its kind and the profile before any page's view loads. A page requests rows with
 * its last row's updateTime as the cursor, appends what arrives and reloads its table. For the
 * signed-in user's own lists, both levels work on one stored UserDataSum record, which they read
 * afresh before changing and saving it.
 */
#include "app/features/profiles_inbox/follow_view_controller.h"

#include "app/common/app_image.h"
#include "app/features/profiles_inbox/profile_support.h"

#include "kit/image_web_cache.h"

#include "service/cloud_manager.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/json_mapper.h"
#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/table_view.h"

#include <algorithm>

namespace sprout {

FocusViewCell::FocusViewCell(std::string reuseIdentifier)
    : UITableViewCell(platform::UITableViewCellStyle::Default, std::move(reuseIdentifier))
{
    // The frames are fixed here from the screen's width, not the cell's own. On a screen 375 wide
    // the text views are made for 255, and the badge runs from 331 to 359, which leaves 16 at the
    // right edge.
    const double width = UIScreen::mainScreen().bounds().width();
    auto views = makeListedUserViews(width - 120);
    m_logoImageView = views.logo;
    m_titleLableView = views.title;
    m_contentLableView = views.content;
    m_useMsgLableView = UIView::make<UILabel>(CGRect(width - 44, 22, 28, 20));
    m_useMsgLableView->setFont(UIFont::systemFontOfSize(12));
    m_useMsgLableView->setTextColor(UIColor::whiteColor());
    m_useMsgLableView->setBackgroundColor(UIColor::redColor());
    m_useMsgLableView->setTextAlignment(platform::NSTextAlignment::Center);
    m_useMsgLableView->setHidden(true);
    // The element type is spelled out because the views have different pointer types, and a bare
    // braced list could not deduce a common one.
    for (const auto& view : std::initializer_list<std::shared_ptr<UIView>> { m_logoImageView, m_titleLableView, m_contentLableView, m_useMsgLableView })
        contentView()->addSubview(view);
}

std::shared_ptr<FocusViewCell> FocusViewCell::cellWithTableView(UITableView& table)
{
    // An empty reuse queue and a cell of another class both give null here, so either way a new
    // cell is made below.
    if (auto cell = std::dynamic_pointer_cast<FocusViewCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return cell;
    return UIView::make<FocusViewCell>(kReuseIdentifier);
}

// Fills the cell from one row. A null item is stored, but the views keep what they showed before.
void FocusViewCell::setFriendFocusItem(const std::shared_ptr<FriendFocusModel>& item)
{
    m_friendFocusItem = item;
    if (!item)
        return;
    UIImageViewExpandWebCache::setImageWithURL(m_logoImageView, MyHelper::createImageUrl(item->attentionUserPicture, 3), appImageNamed(kPlaceholder));
    m_titleLableView->setText(item->attentionUserName);
    m_contentLableView->setText(item->attentionTitle);
    // Cells are reused, so both outcomes set the badge completely. Without this branch a row with
    // no new items could show the count of the row that used the cell earlier.
    if (item->newestMsgCount <= 0) {
        m_useMsgLableView->setHidden(true);
        m_useMsgLableView->setText("");
        return;
    }
    m_useMsgLableView->setHidden(false);
    m_useMsgLableView->setText(std::to_string(item->newestMsgCount));
    m_useMsgLableView->setClipsToBounds(true);
    m_useMsgLableView->layer().cornerRadius = 3;
}

std::shared_ptr<FriendFocusViewController> FriendFocusViewController::self()
{
    return std::static_pointer_cast<FriendFocusViewController>(shared_from_this());
}

// The test for 0 keeps a profile without an id from counting as one's own, even if the signed-in
// id is 0 too.
bool FriendFocusViewController::isOwnList() const
{
    return m_profile && m_profile->userId != 0 && m_profile->userId == profileSignedInUserId();
}

// Resets the paging state before the first request. The kind and the profile must already be set,
// because asyncLoadData asks for nothing without them.
void FriendFocusViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    m_firstIn = true;
    m_friendGroup.clear();
    tableView()->setTableFooterView(UIView::make<UIView>());
    asyncLoadData();
}

void FriendFocusViewController::asyncLoadData()
{
    // One page at a time: a footer pull while a page loads asks for nothing.
    if (m_loading || !m_profile)
        return;
    std::shared_ptr<UserDataSum> sum;
    // The stored record is read for one's own list only. For another user sum stays null, so the
    // visit time is 0 and pageArrived is told to leave the counters alone.
    if (isOwnList())
        sum = DBManager::sharedInstance().loadTableFirstData<UserDataSum>();
    const int64_t visitTime = sum ? sum->updateTime : 0;
    // The cursor is 0 for the first page and the last held row's updateTime after that, so the
    // order of m_friendGroup must stay the order of arrival.
    const int64_t cursor = m_friendGroup.empty() ? 0 : m_friendGroup.back()->updateTime;
    const bool sumRead = sum != nullptr;
    // The completion holds the screen weakly: a pending request does not keep a closed screen
    // alive, and a reply that comes after it is gone is dropped.
    std::weak_ptr<FriendFocusViewController> weak = self();
    auto completion = [weak, sumRead](OptionalRecordList<FriendFocusModel> page, CMErrorPtr) {
        if (auto screen = weak.lock())
            screen->pageArrived(page, sumRead);
    };
    auto& manager = CloudManager::sharedInstance();
    // Only the request for follows carries the visit time. For fans the stored record matters just
    // through sumRead.
    if (m_focusDataType == kFollows)
        manager.asyncRequestGetMyFocusFriend(m_profile->userId, cursor, visitTime, completion);
    else if (m_focusDataType == kFans)
        manager.asyncRequestGetMyFansFriend(m_profile->userId, cursor, completion);
    else
        return;
    // An unknown kind returns before this point, so it does not leave the page marked as loading
    // with no reply to clear the mark.
    m_loading = true;
}

void FriendFocusViewController::pageArrived(const std::optional<std::vector<std::shared_ptr<FriendFocusModel>>>& page, bool sumRead)
{
    // Cleared before the result is looked at, so that the retry button and the footer can ask
    // again after a failure as well.
    m_loading = false;
    auto table = tableView();
    if (!page) {
        // A failed page is no empty list: the first one offers to try again,
        // a later one leaves the footer ready for another try.
        if (m_firstIn) {
            auto retry = UIView::make<UIButton>(CGRect(0, 0, UIScreen::mainScreen().bounds().width(), 120));
            retry->setTitle(kFailedText, platform::UIControlStateNormal);
            retry->setTitleColor(UIColor::grayColor(), platform::UIControlStateNormal);
            std::weak_ptr<FriendFocusViewController> weak = self();
            // m_firstIn is still true after a failed first page, so a successful retry goes
            // through the first-page setup below, which also replaces this button.
            retry->addTarget([weak](UIControl&) {
                if (auto screen = weak.lock())
                    screen->asyncLoadData();
            }, platform::UIControlEventTouchUpInside);
            table->setTableHeaderView(retry);
        } else if (m_footer) {
            m_footer->endRefreshing();
        }
        return;
    }
    for (const auto& row : *page)
        if (row)
            m_friendGroup.push_back(row);
    // The counters are cleared only when the record existed at the time of the request. It is
    // loaded again instead of being carried along, because the other page may have saved its own
    // change meanwhile; each page resets just the counter of its kind.
    if (isOwnList() && sumRead) {
        auto& db = DBManager::sharedInstance();
        if (auto sum = db.loadTableFirstData<UserDataSum>()) {
            if (m_focusDataType == kFollows)
                sum->attentionMoment = 0;
            else
                sum->myFansAddCount = 0;
            (void)db.saveData(*sum);
        }
    }
    if (m_firstIn) {
        m_firstIn = false;
        // An empty first page ends here without a footer, so the list offers no further loading.
        if (page->empty()) {
            table->setTableHeaderView(MyHelper::showNoDataWithString(m_focusDataType == kFollows ? kNoFollowsText : kNoFansText));
            table->setShowsVerticalScrollIndicator(false);
            table->reloadData();
            return;
        }
        // Removes the retry button that an earlier failed attempt may have left as the header.
        table->setTableHeaderView(nullptr);
        // The screen owns the footer and the footer owns this block, so a strong capture would
        // keep both alive in a cycle.
        std::weak_ptr<FriendFocusViewController> weak = self();
        m_footer = platform::RefreshFooter::footerWithRefreshingBlock([weak] {
            if (auto screen = weak.lock())
                screen->asyncLoadData();
        });
        table->setRefreshFooter(m_footer);
    }
    if (m_footer) {
        // The ordinary end comes first so that the no-more-data state is the one that remains.
        // Only an empty page marks the end, not a short one, so reaching it takes one request
        // beyond the last rows.
        m_footer->endRefreshing();
        if (page->empty())
            m_footer->endRefreshingWithNoMoreData();
    }
    table->reloadData();
}

int64_t FriendFocusViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_friendGroup.size());
}

std::shared_ptr<UITableViewCell> FriendFocusViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = FocusViewCell::cellWithTableView(table);
    const auto row = static_cast<size_t>(indexPath.row);
    // The sign is tested on the signed value, since the cast turns -1 into a huge index. A row out
    // of range returns the cell unfilled.
    if (indexPath.row >= 0 && row < m_friendGroup.size())
        cell->setFriendFocusItem(m_friendGroup[row]);
    return cell;
}

void FriendFocusViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || row >= m_friendGroup.size())
        return;
    const auto& item = m_friendGroup[row];
    pushProfileCardForListedUser(item->attentionUserId, item->attentionUserName, item->attentionUserPicture, *this);
    // The row object is shared with the list, so clearing its count and reloading removes the
    // badge without asking the server.
    item->newestMsgCount = 0;
    table.reloadData();
}

void FriendFocusViewController::viewDidDisappear(bool animated)
{
    BaseTableViewController::viewDidDisappear(animated);
    // Only one's own visit moves the stored visit time; looking at someone
    // else's lists must not hide one's own new-activity marks.
    if (isOwnList())
        UserDataSum::resetUpdateTime(static_cast<int64_t>(DateHelper::now()));
}

bool FocusViewController::isOwnList() const
{
    return m_profile && m_profile->userId != 0 && m_profile->userId == profileSignedInUserId();
}

// The base class sees every key first. A profile that cannot be mapped leaves the earlier one in
// place, and a selectedIndex that is not an integer is ignored.
void FocusViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    YompSegmentedPager::setValue(key, value);
    if (key == "profile") {
        if (auto profile = objectWithKeyValues<UserProfile>(value))
            m_profile = profile;
    } else if (key == "selectedIndex" && value.is_number_integer()) {
        m_selectedIndex = value.get<int64_t>();
    }
}

void FocusViewController::viewDidLoad()
{
    YompSegmentedPager::viewDidLoad();
    // The opening time is kept because viewWillDisappear stores this moment, not the moment of
    // leaving.
    m_currentTime = static_cast<int64_t>(DateHelper::now());
    if (!m_profile)
        m_profile = std::make_shared<UserProfile>();
    const bool own = isOwnList();
    const std::string prefix = own ? "我的" : "TA的";
    setTitle(prefix + "关注与粉丝");
    setPageName("关注与粉丝");
    if (own) {
        std::weak_ptr<FocusViewController> weak = std::static_pointer_cast<FocusViewController>(shared_from_this());
        navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle(kRecommendTitle, [weak](UIControl&) {
            if (auto pager = weak.lock())
                pager->recommendFocusClick();
        }));
    }
    auto storyboard = platform::UIStoryboard::storyboardWithName("Friend");
    std::vector<std::shared_ptr<platform::UIViewController>> pages;
    const std::pair<int64_t, const char*> kinds[] = { { FriendFocusViewController::kFollows, "关注" },
        { FriendFocusViewController::kFans, "粉丝" } };
    for (const auto& [type, name] : kinds) {
        auto scene = storyboard.instantiateViewControllerWithIdentifier("FocusFriendView");
        // The kind and the profile have to be in place before the page's view loads, because its
        // viewDidLoad sends the first request at once.
        if (auto page = std::dynamic_pointer_cast<FriendFocusViewController>(scene)) {
            page->setFocusDataType(type);
            page->setProfile(m_profile);
        }
        if (!scene)
            continue;
        scene->setTitle(prefix + name);
        pages.push_back(scene);
    }
    // The local vector hides the member function of the same name, hence the explicit this.
    this->pages() = std::move(pages);
    updateTitleLabels();
    if (!this->pages().empty())
        setSelectedPageIndex(0, false);
    // The size is made signed before 1 is taken off, so no pages gives -1 and no selection. With
    // two pages an index of 1 opens the fans, while 2 is ignored and the first page stays.
    if (m_selectedIndex > 0 && m_selectedIndex <= static_cast<int64_t>(this->pages().size()) - 1)
        setSelectedPageIndex(m_selectedIndex, false);
}

void FocusViewController::viewWillDisappear(bool animated)
{
    YompSegmentedPager::viewWillDisappear(animated);
    if (!isOwnList())
        return;
    auto& db = DBManager::sharedInstance();
    // Clears both counters, whether or not the fans page was ever loaded. With no stored record
    // nothing is created.
    if (auto sum = db.loadTableFirstData<UserDataSum>()) {
        sum->updateTime = m_currentTime;
        sum->attentionMoment = 0;
        sum->myFansAddCount = 0;
        (void)db.saveData(*sum);
    }
}

void FocusViewController::recommendFocusClick()
{
    MyHelper::addZadTrackCustomEvent("mine_header_recommend_attention", std::nullopt);
    auto recommend = platform::UIStoryboard::storyboardWithName("Friend").instantiateViewControllerWithIdentifier("RcommendFocus");
    if (auto navigation = navigationController(); navigation && recommend)
        navigation->pushViewController(recommend, true);
}

}
