/*
 * Lists recommended users and lets each be followed or unfollowed from its row. The controller
 * fetches the list once on load, fills reused cells from it and makes itself their delegate. A tap
 * on a cell's button travels through recommendClick to recommendCellDidAddFocus, which reads the
 * button's title to choose between the follow and the unfollow request. The row changes its look
 * only after the service reports success. Outcomes are shown as HUDs on the key window.
 */
#include "app/features/profiles_inbox/recommend_focus_controller.h"

#include "app/common/app_image.h"
#include "app/features/profiles_inbox/profile_support.h"

#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"

namespace sprout {

namespace {

// Fill for a user not yet followed; the grey below is for one already followed. The colour is only
// for show, as a tap goes by the title.
const UIColor kRecommendOrange { 0.965, 0.528, 0.272, 1 };
const UIColor kRecommendGrey { 0.82, 0.82, 0.82, 1 };

}

FriendRecommendViewCell::FriendRecommendViewCell(std::string reuseIdentifier)
    : UITableViewCell(platform::UITableViewCellStyle::Default, std::move(reuseIdentifier))
{
    const double width = UIScreen::mainScreen().bounds().width();
    // On a screen 320 wide the texts are 160 wide and end at 226. The button runs from 236 to 308,
    // which leaves a margin of 12, and from 18 to 46 in height, the middle of a 64-high row.
    auto views = makeListedUserViews(width - 160);
    m_logoImageView = views.logo;
    m_titleLabelView = views.title;
    m_contentLabelView = views.content;
    m_recommandBtn = UIView::make<UIButton>(CGRect(width - 84, 18, 72, 28));
    m_recommandBtn->setTitleFont(UIFont::systemFontOfSize(13));
    m_recommandBtn->setTitle(kFollowTitle, platform::UIControlStateNormal);
    m_recommandBtn->setTitleColor(UIColor::whiteColor(), platform::UIControlStateNormal);
    m_recommandBtn->setBackgroundColor(kRecommendOrange);
    for (const auto& view : std::initializer_list<std::shared_ptr<UIView>> { m_logoImageView, m_titleLabelView, m_contentLabelView, m_recommandBtn })
        contentView()->addSubview(view);
}

std::shared_ptr<FriendRecommendViewCell> FriendRecommendViewCell::cellWithTableView(UITableView& table)
{
    // The cast gives null both when the table has no spare cell and when the spare one is of
    // another class; either way a new cell is made.
    std::shared_ptr<FriendRecommendViewCell> cell = std::dynamic_pointer_cast<FriendRecommendViewCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier));
    if (!cell)
        cell = UIView::make<FriendRecommendViewCell>(kReuseIdentifier);
    // The button is wired once the cell has its shared owner.
    if (cell->m_recommandBtn->targetCount(platform::UIControlEventTouchUpInside) == 0) {
        // A reused cell already has its target, and adding a second would report each tap twice.
        // The cell owns the button and the button owns this block, so a strong pointer here would
        // keep the cell alive for good.
        std::weak_ptr<FriendRecommendViewCell> weak = cell;
        cell->m_recommandBtn->addTarget([weak](UIControl&) {
            if (auto row = weak.lock())
                row->recommendClick();
        }, platform::UIControlEventTouchUpInside);
    }
    return cell;
}

void FriendRecommendViewCell::setRecommandFriendItem(const std::shared_ptr<RecommendFriendModel>& item)
{
    // Stored even when null: the controller then ignores taps on the button, since there is no
    // user to follow.
    m_recommandFriendItem = item;
    m_recommandBtn->setBackgroundColor(kRecommendOrange);
    m_recommandBtn->layer().cornerRadius = 5;
    if (!item)
        return;
    UIImageViewExpandWebCache::setImageWithURL(m_logoImageView, MyHelper::createImageUrl(item->attentionUserPicture, 3), appImageNamed(kPlaceholder));
    m_titleLabelView->setText(item->attentionUserName);
    m_contentLabelView->setText(item->attentionDescription);
}

void FriendRecommendViewCell::setFollowed(bool followed)
{
    // Colour and title change together. The title has to be exactly one of the two constants,
    // because the controller compares it with kFollowTitle on the next tap.
    m_recommandBtn->setBackgroundColor(followed ? kRecommendGrey : kRecommendOrange);
    m_recommandBtn->setTitle(followed ? kFollowedTitle : kFollowTitle, platform::UIControlStateNormal);
}

void FriendRecommendViewCell::recommendClick()
{
    // The delegate is held weakly, so a tap after the screen has gone does nothing.
    if (auto delegate = m_delegate.lock())
        delegate->recommendCellDidAddFocus(std::static_pointer_cast<FriendRecommendViewCell>(shared_from_this()));
}

void FocusRecommendController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle("推荐关注");
    setPageName("关注与粉丝");
    m_friendGroup.clear();
    // In UIKit an empty footer view stops a plain table from drawing separators for blank rows
    // below the last one.
    tableView()->setTableFooterView(UIView::make<UIView>());
    asyncLoadData();
}

void FocusRecommendController::asyncLoadData()
{
    // The answer may come after the screen was closed; the weak pointer lets the screen go and the
    // answer is then dropped.
    std::weak_ptr<FocusRecommendController> weak = std::static_pointer_cast<FocusRecommendController>(shared_from_this());
    CloudManager::sharedInstance().asyncRequestGetRecommendFocus([weak](OptionalRecordList<RecommendFriendModel> list, CMErrorPtr) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // The new list replaces the old one as a whole. Null entries are left out here, which is
        // why the row methods can use an item without checking it. When no list came, the table is
        // left empty.
        screen->m_friendGroup.clear();
        if (list)
            for (const auto& item : *list)
                if (item)
                    screen->m_friendGroup.push_back(item);
        screen->tableView()->reloadData();
    });
}

void FocusRecommendController::recommendCellDidAddFocus(const std::shared_ptr<FriendRecommendViewCell>& cell)
{
    // Covers a cell that has not been given a user, whose id could not be read below.
    if (!cell || !cell->recommandFriendItem())
        return;
    const int64_t userId = cell->recommandFriendItem()->attentionUserId;
    // The request can outlast the row. The HUD is shown in any case, but the button is restyled
    // only if the cell still exists.
    std::weak_ptr<FriendRecommendViewCell> weakCell = cell;
    auto& manager = CloudManager::sharedInstance();
    // The title on the button is the row's follow state.
    if (cell->recommandBtn()->titleForState(platform::UIControlStateNormal).value_or("") == FriendRecommendViewCell::kFollowTitle) {
        // The title stays "加关注" until success is reported, so after a failure another tap sends
        // the follow request again.
        manager.asyncPutAddFocusByattentionUserId(userId, [weakCell](bool success, CMErrorPtr) {
            if (!success) {
                HudHelper::showError(kFollowFailedText, profileKeyWindowView(), 2);
                return;
            }
            HudHelper::showSuccess(kFollowedText, profileKeyWindowView(), 2);
            if (auto row = weakCell.lock())
                row->setFollowed(true);
        });
        return;
    }
    // Reached for any title other than kFollowTitle, including none at all, which value_or turns
    // into an empty text.
    manager.asyncPostRemoveFocusByattentionUserId(userId, [weakCell](bool success, CMErrorPtr) {
        if (!success) {
            HudHelper::showError(kUnfollowFailedText, profileKeyWindowView(), 2);
            return;
        }
        HudHelper::showSuccess(kUnfollowedText, profileKeyWindowView(), 2);
        if (auto row = weakCell.lock())
            row->setFollowed(false);
    });
}

int64_t FocusRecommendController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_friendGroup.size());
}

std::shared_ptr<UITableViewCell> FocusRecommendController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = FriendRecommendViewCell::cellWithTableView(table);
    const auto row = static_cast<size_t>(indexPath.row);
    // A negative row turns into a huge size_t in the cast, so the sign is tested on the original
    // value. A row outside the list gives a cell without new content.
    if (indexPath.row >= 0 && row < m_friendGroup.size())
        cell->setRecommandFriendItem(m_friendGroup[row]);
    // Set on each pass, since the cell may have just been made and have no delegate yet.
    cell->setDelegate(std::static_pointer_cast<FocusRecommendController>(shared_from_this()));
    return cell;
}

void FocusRecommendController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // Done before the range check so that the highlight goes away even when no card is opened.
    table.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || row >= m_friendGroup.size())
        return;
    const auto& item = m_friendGroup[row];
    pushProfileCardForListedUser(item->attentionUserId, item->attentionUserName, item->attentionUserPicture, *this);
}

}
