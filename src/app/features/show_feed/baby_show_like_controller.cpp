/*
 * Loads likers a page at a time and shows each in a cell that can follow the person. The
 * controller asks for the page starting at its current row count, appends the answer and reloads
 * the table; the refresh footer triggers the next page. Cells share their records with the
 * controller's list, so a successful follow is written into the record and survives scrolling. A
 * tap on the avatar or on the row leads to openProfile(). Replies may arrive after a cell has been
 * reused or the list has grown, and both callbacks check for that.
 */
#include "app/features/show_feed/baby_show_like_controller.h"

#include "app/common/app_image.h"
#include "app/features/show_feed/show_feed_support.h"

#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "restapi/resources.h"

#include "service/cloud_manager.h"
#include "service/cloud_manager_focus.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/ui/text_measure.h"
#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>

namespace sprout {

using namespace show_feed;

BabyShowLikeCell::BabyShowLikeCell(platform::UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier)
{
}

// Runs once, from the first configCellWithModel() and not from the constructor, because
// shared_from_this() needs a shared_ptr that already owns the cell.
void BabyShowLikeCell::build()
{
    m_built = true;
    const double width = screenWidth();
    std::weak_ptr<BabyShowLikeCell> weak = std::static_pointer_cast<BabyShowLikeCell>(shared_from_this());
    m_headerImgv = std::make_shared<platform::UIImageView>(CGRect(10, 10, 50, 50));
    m_headerImgv->layer().cornerRadius = 3;
    m_headerImgv->setClipsToBounds(true);
    // The person is looked up when the tap comes, so a reused cell reports the one it shows now
    // and a cell without a record ignores the tap.
    addTapAction(m_headerImgv, [weak] {
        auto cell = weak.lock();
        if (cell && cell->m_tempShowLike && cell->headerBtnActionHandler)
            cell->headerBtnActionHandler(cell->m_tempShowLike->userId);
    });
    // The label frames given here are starting values; layoutTexts() fits all three to their texts
    // each time a record is shown. The avatar and the button keep their frames, and the labels are
    // placed against them.
    m_nameLabel = std::make_shared<UILabel>(CGRect(70, 15, width - 150, 20));
    m_nameLabel->setFont(UIFont::systemFontOfSize(15));
    m_nameLabel->setTextColor(kText);
    m_showLabel = std::make_shared<UILabel>(CGRect(70, 40, 80, 16));
    m_showLabel->setFont(UIFont::systemFontOfSize(13));
    m_showLabel->setTextColor(kDimmed);
    m_topicLabel = std::make_shared<UILabel>(CGRect(158, 40, 80, 16));
    m_topicLabel->setFont(UIFont::systemFontOfSize(13));
    m_topicLabel->setTextColor(kDimmed);
    m_likeBtn = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    // A top of 23 and a height of 24 put the button's centre at 35, the middle of a 70-high row.
    m_likeBtn->setFrame(CGRect(width - 10 - 55, 23, 55, 24));
    m_likeBtn->layer().cornerRadius = 2;
    m_likeBtn->setClipsToBounds(true);
    m_likeBtn->setTitleFont(UIFont::systemFontOfSize(12));
    m_likeBtn->addTarget([weak](platform::UIControl&) {
        if (auto cell = weak.lock())
            cell->likeBtnAction();
    }, platform::UIControlEventTouchUpInside);
    for (const auto& view : std::vector<std::shared_ptr<platform::UIView>> { m_headerImgv, m_nameLabel, m_showLabel, m_topicLabel, m_likeBtn })
        contentView()->addSubview(view);
}

// Called again for every row the cell is reused for, so whatever depends on the person must be set
// here.
void BabyShowLikeCell::configCellWithModel(const std::shared_ptr<GenLuMoShowLikeDto>& model)
{
    if (!m_built)
        build();
    // Stored before the null check: with a null model the cell forgets the former person, and taps
    // on the avatar or button do nothing.
    m_tempShowLike = model;
    if (!model)
        return;
    UIImageViewExpandWebCache::setImageWithURLStr(m_headerImgv, MyHelper::createImageUrl(model->pictrue, 3).value_or(""), appImageNamed("parent_default_header"));
    m_nameLabel->setText(model->userName);
    m_showLabel->setText("露莫秀:" + std::to_string(model->recordCount));
    m_topicLabel->setText("话题:" + std::to_string(model->topicCount));
    // Has to follow the three setText() calls, since it measures the labels' current texts.
    layoutTexts();
    // The button is drawn from m_likedStatus, so this copy must be refreshed before
    // resetLikeBtn().
    m_likedStatus = model->attention;
    resetLikeBtn();
}

void BabyShowLikeCell::layoutTexts()
{
    // Each text is as wide as it reads: the name centred 10 above the
    // avatar's centre (ending before the follow button at the most), the
    // show count 5 under it and the topic count 8 right of the show count.
    const auto fitted = [](const std::shared_ptr<UILabel>& label) {
        // Rounding up keeps a fractional text width from being cut off at the end.
        return CGSize(std::ceil(platform::measureText(label->text(), label->font()).width), platform::lineHeightForFontSize(label->font().pointSize));
    };
    // The order matters: the show count is placed from the name's frame, and the topic count from
    // the show count's.
    const double left = m_headerImgv->frame().maxX() + 10;
    const CGSize name = fitted(m_nameLabel);
    // On a screen 375 wide the button starts at 310 and the text at 70, so a long name is held to
    // 310 - 5 - 70 = 235.
    const double nameWidth = std::min(name.width, m_likeBtn->frame().minX() - 5 - left);
    m_nameLabel->setFrame(CGRect(left, m_headerImgv->frame().center().y - 10 - name.height / 2, nameWidth, name.height));
    const CGSize shows = fitted(m_showLabel);
    m_showLabel->setFrame(CGRect(left, m_nameLabel->frame().maxY() + 5, shows.width, shows.height));
    const CGSize topics = fitted(m_topicLabel);
    m_topicLabel->setFrame(CGRect(m_showLabel->frame().maxX() + 8, m_showLabel->frame().center().y - topics.height / 2, topics.width, topics.height));
}

// Both branches set the same border, background and title properties, so that nothing of the other
// state is left when a cell is reused. A property added to one branch belongs in the other as
// well.
void BabyShowLikeCell::resetLikeBtn()
{
    auto& layer = m_likeBtn->layer();
    if (m_likedStatus) {
        layer.borderWidth = 0;
        layer.borderColor = UIColor::clearColor();
        m_likeBtn->setBackgroundColor(UIColor(0.906, 0.906, 0.906, 1));
        m_likeBtn->setTitle("已关注", UIControlStateNormal);
        m_likeBtn->setTitleColor(UIColor(0.6, 0.6, 0.6, 1), UIControlStateNormal);
        return;
    }
    layer.borderWidth = 1;
    layer.borderColor = kAccent;
    m_likeBtn->setBackgroundColor(UIColor::whiteColor());
    m_likeBtn->setTitle("+ 关注", UIControlStateNormal);
    m_likeBtn->setTitleColor(kAccent, UIControlStateNormal);
}

// Follows only: once the person is followed, a tap ends here and nothing is undone.
void BabyShowLikeCell::likeBtnAction()
{
    if (m_likedStatus || !m_tempShowLike)
        return;
    // Tells the listener about the tap itself, before the request is sent and whatever its result.
    if (likeBtnActionHandler)
        likeBtnActionHandler();
    std::weak_ptr<BabyShowLikeCell> weak = std::static_pointer_cast<BabyShowLikeCell>(shared_from_this());
    // The reply needs the person who was tapped, and m_tempShowLike may point to someone else by
    // then.
    auto liker = m_tempShowLike;
    CloudManager::sharedInstance().asyncPutAddFocusByattentionUserId(liker->userId, [weak, liker](bool success, CMErrorPtr) {
        auto cell = weak.lock();
        if (!cell || !success)
            return;
        HudHelper::showSuccess("关注成功", platform::UIApplication::sharedApplication().keyWindow(), 1);
        // The record follows too, so the row drawn again stays followed.
        liker->attention = true;
        // The cell was reused while the request ran. The record is already marked, but the button
        // now belongs to another person and must not change.
        if (cell->m_tempShowLike != liker)
            return;
        cell->m_likedStatus = true;
        cell->resetLikeBtn();
    });
}

// The cell class is registered before the first load, because a reload dequeues cells by that
// identifier. The footer is attached after loadData() starts, and the reply copes with a table
// that has none.
void BabyShowLikeController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("露莫秀_精选点赞详情页");
    setTitle("赞过的人");
    m_offset = 0;
    m_dataSource.clear();
    auto table = tableView();
    table->setTableFooterView(std::make_shared<platform::UIView>());
    table->registerClass<BabyShowLikeCell>(BabyShowLikeCell::kReuseIdentifier);
    table->setSeparatorInset({ 0, 0, 0, 0 });
    loadData();
    std::weak_ptr<BabyShowLikeController> weak = std::static_pointer_cast<BabyShowLikeController>(shared_from_this());
    table->setRefreshFooter(platform::RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto list = weak.lock())
            list->footerRefresh();
    }));
}

void BabyShowLikeController::footerRefresh()
{
    // The number of rows held is the next offset: with 20 rows loaded, the next page is asked for
    // from 20.
    m_offset = static_cast<int32_t>(m_dataSource.size());
    loadData();
}

void BabyShowLikeController::loadData()
{
    std::weak_ptr<BabyShowLikeController> weak = std::static_pointer_cast<BabyShowLikeController>(shared_from_this());
    // Captured by value so that the reply can be matched with the request it answers, even if
    // m_offset has changed since.
    const int32_t offset = m_offset;
    LuMoShowResource::getChildRecordLike_rdWithRecordId(sId, offset, view(),
        [weak, offset](bool success, std::optional<std::vector<std::shared_ptr<GenLuMoShowLikeDto>>> page) {
            auto list = weak.lock();
            if (!list)
                return;
            auto footer = list->tableView()->refreshFooter();
            if (!success) {
                // Failed: the rows stay and the footer may be pulled again.
                if (footer)
                    footer->endRefreshing();
                return;
            }
            if (footer)
                footer->endRefreshing();
            // A successful answer without rows marks the end of the list, so the footer is told
            // there is no more data. Its refresh has already been ended above.
            if (!page || page->empty()) {
                if (footer)
                    footer->endRefreshingWithNoMoreData();
                return;
            }
            // An answer for an offset the list has moved past would double rows.
            if (offset != static_cast<int32_t>(list->m_dataSource.size()))
                return;
            // Null entries are dropped here, which is why row selection can read userId from a
            // list item unchecked. The offset check before this means that of two answers for
            // offset 20, the second is ignored once the first has added rows.
            for (const auto& liker : *page)
                if (liker)
                    list->m_dataSource.push_back(liker);
            list->tableView()->reloadData();
        });
}

// The profile screen is created by its registered name, with the user id as a parameter. Nothing
// happens if the name yields no screen or this controller isn't inside a navigation controller.
void BabyShowLikeController::openProfile(int64_t userId)
{
    auto navigation = navigationController();
    auto card = ScreenRegistry::shared().instantiate("ProfileCardHomeViewController", { { "userId", userId } });
    if (navigation && card)
        navigation->pushViewController(card, true);
}

int64_t BabyShowLikeController::tableViewNumberOfRowsInSection(platform::UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

std::shared_ptr<platform::UITableViewCell> BabyShowLikeController::tableViewCellForRowAtIndexPath(platform::UITableView& table,
    const platform::NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<BabyShowLikeCell>(table.dequeueReusableCellWithIdentifier(BabyShowLikeCell::kReuseIdentifier, indexPath));
    if (!cell)
        return nullptr;
    // A row outside the list gives the cell a null record instead of reading past the end of the
    // vector.
    const bool inList = indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_dataSource.size());
    cell->configCellWithModel(inList ? m_dataSource[static_cast<size_t>(indexPath.row)] : nullptr);
    // The cell sends the follow request and redraws its button itself, so the list has nothing to
    // add.
    cell->likeBtnActionHandler = [] { };
    std::weak_ptr<BabyShowLikeController> weak = std::static_pointer_cast<BabyShowLikeController>(shared_from_this());
    cell->headerBtnActionHandler = [weak](int64_t userId) {
        if (auto list = weak.lock())
            list->openProfile(userId);
    };
    return cell;
}

void BabyShowLikeController::tableViewDidSelectRowAtIndexPath(platform::UITableView& table, const platform::NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // The index is checked against the current list before the record is read; a row outside it is
    // only deselected.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_dataSource.size()))
        openProfile(m_dataSource[static_cast<size_t>(indexPath.row)]->userId);
}

}
