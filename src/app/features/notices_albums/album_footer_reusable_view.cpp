/*
 * Shows the foot of an album: the photo or video count, the show-all and like buttons, the likers'
 * names and the comments. The view has to come from create(); configureModel() then splits the
 * record's replies into names and comment rows and decides what is hidden, and layoutSubviews()
 * stacks the parts accordingly. heightForFooterWithModel() derives the height from the record
 * alone. A like appears at once and is then sent, after which it is either added to the shared
 * record or taken back. displayShowAllBtn has to be set before configureModel(), which reads it.
 */
#include "app/features/notices_albums/album_footer_reusable_view.h"

#include "app/common/app_image.h"
#include "app/common/base_view_controller.h"
#include "app/features/notices_albums/class_notice_detail_cell.h"
#include "app/features/notices_albums/notices_support.h"

#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/class_moment_records.h"
#include "core/model/user_profile.h"

#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

#include <algorithm>

namespace sprout {

namespace {

UIColor albumLinkColor()
{
    return UIColor::rgb(8, 80, 142);
}

double albumNamesHeight(const std::string& names)
{
    // The 13 is the font size of m_likeLabel; change the two together or the measured height no
    // longer fits the text.
    return MyHelper::textFrameWithString(names, static_cast<float>(noticesScreenWidth() - 30), 13).height;
}

}

std::shared_ptr<AlbumFooterReusableView> AlbumFooterReusableView::create()
{
    // Built in two steps because initialize() calls weakSelf(), and shared_from_this() works only
    // once a shared_ptr owns the object. The setup therefore can't move into the constructor.
    auto view = std::make_shared<AlbumFooterReusableView>();
    view->initialize();
    return view;
}

std::weak_ptr<AlbumFooterReusableView> AlbumFooterReusableView::weakSelf()
{
    return std::static_pointer_cast<AlbumFooterReusableView>(shared_from_this());
}

void AlbumFooterReusableView::initialize()
{
    m_sumLabel = std::make_shared<platform::UILabel>();
    m_sumLabel->setFont(UIFont::systemFontOfSize(14));
    m_sumLabel->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.5));
    m_showAllImageBtn = std::make_shared<platform::UIButton>();
    m_showAllImageBtn->setTitle(std::string(kShowAllTitle), platform::UIControlStateNormal);
    m_showAllImageBtn->setTitleFont(UIFont::systemFontOfSize(15));
    m_showAllImageBtn->setTitleColor(albumLinkColor(), platform::UIControlStateNormal);
    m_lineView = std::make_shared<platform::UIView>();
    m_lineView->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.3));
    m_likeView = std::make_shared<platform::UIImageView>(appImageNamed("btn_zan_icon_b"));
    m_likeLabel = std::make_shared<platform::UILabel>();
    m_likeLabel->setFont(UIFont::systemFontOfSize(13));
    // Zero means no line limit, so a long list of likers wraps instead of being cut off.
    m_likeLabel->setNumberOfLines(0);
    m_likeLabel->setTextColor(albumLinkColor());
    m_likeBtn = std::make_shared<platform::UIButton>();
    m_likeBtn->setTitle(std::string(kLikeTitle), platform::UIControlStateNormal);
    m_likeBtn->setImage(appImageNamed("btn_zan_icon_b"), platform::UIControlStateNormal);
    m_likeBtn->setTitleFont(UIFont::systemFontOfSize(14));
    m_likeBtn->setTitleColor(albumLinkColor(), platform::UIControlStateNormal);
    m_tableView = std::make_shared<UITableView>();
    // The comments don't scroll on their own: heightForFooterWithModel() counts every comment row
    // into the footer's height.
    m_tableView->setScrollEnabled(false);
    auto self = weakSelf().lock();
    m_tableView->setDataSource(std::static_pointer_cast<platform::UITableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<platform::UITableViewDelegate>(self));
    m_tableView->registerClass([](const std::string& identifier) {
        return LMTableViewCell::create<ClassNoticeDetailCell>(platform::UITableViewCellStyle::Default, identifier);
    }, kReplyCellIdentifier);
    // An empty footer view keeps the table from drawing separators for blank rows below the last
    // comment.
    m_tableView->setTableFooterView(std::make_shared<platform::UIView>());
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::UIView>> { m_sumLabel, m_showAllImageBtn, m_lineView, m_likeView,
             m_likeLabel, m_likeBtn, m_tableView })
        addSubview(view);
}

// Can run again on the same view for another record or after a change, so rows, hidden flags and
// button targets are reset before being set anew. The record is kept by shared pointer, which lets
// likeAlbum() add a stored like to it.
void AlbumFooterReusableView::configureModel(const std::shared_ptr<ClassAlbumDetailResponse>& model,
                                             std::function<void(const std::shared_ptr<ClassMomentReply>&)> selectCommentBlock)
{
    m_selectBlock = std::move(selectCommentBlock);
    m_profile = model;
    m_replyArray.clear();
    if (!model)
        return;
    std::string names;
    bool likedByMe = false;
    for (const auto& reply : model->momentReplys) {
        // Null replies are dropped here, so m_replyArray holds no null and the row methods can
        // dereference its entries unchecked.
        if (!reply)
            continue;
        if (reply->type == kMomentReplyLike) {
            likedByMe = likedByMe || MyHelper::isCurrentUser(reply->senderId);
            names += reply->senderName + ",";
        } else if (reply->type == kMomentReplyComment) {
            m_replyArray.push_back(reply);
        }
    }
    m_likeBtn->setHidden(true);
    m_likeView->setHidden(true);
    m_showAllImageBtn->setHidden(true);
    // Targets add up. Without this, a view configured twice would run its handler twice for one
    // tap, sending two likes or flipping displayShowAllBtn back again.
    m_likeBtn->removeAllTargets();
    m_showAllImageBtn->removeAllTargets();
    // The buttons belong to this view, so a strong pointer in their handlers would form a cycle
    // and keep the view alive.
    auto weak = weakSelf();
    // The like button is offered only while the current user isn't among the likers. m_momentId is
    // needed just for that button, so it is set only here.
    if (!likedByMe) {
        m_likeBtn->setHidden(false);
        m_momentId = model->momentId;
        m_likeBtn->addTarget([weak](platform::UIControl&) {
            if (auto footer = weak.lock())
                footer->likeAlbum();
        }, platform::UIControlEventTouchUpInside);
    }
    if (!names.empty()) {
        m_likeView->setHidden(false);
        m_likeLabel->setHidden(false);
        // Drops the comma left after the last name: likes from Ann and Bo collect as "Ann,Bo," and
        // show as "Ann,Bo".
        names.pop_back();
        m_likeLabel->setText(names);
    }
    if (displayShowAllBtn) {
        m_showAllImageBtn->setHidden(false);
        m_showAllImageBtn->addTarget([weak](platform::UIControl&) {
            if (auto footer = weak.lock())
                footer->showAllImage();
        }, platform::UIControlEventTouchUpInside);
    }
    if (model->albumType == kPictureAlbum)
        m_sumLabel->setText("共" + std::to_string(model->momentPictures.size()) + "张照片");
    else if (model->albumType == kVideoAlbum)
        m_sumLabel->setText("共1个视频");
    updateConstraintsAction();
    m_tableView->reloadData();
}

// Starts from 86 for the fixed parts, then adds each comment's row height and, if there are
// likers, the height of their names. One line of names and two comments of 40 each give 86 + 15 +
// 80 = 181. A null record gets the bare 86.
double AlbumFooterReusableView::heightForFooterWithModel(const ClassAlbumDetailResponse* model)
{
    double height = 86;
    if (!model)
        return height;
    std::string names;
    for (const auto& reply : model->momentReplys) {
        if (!reply)
            continue;
        if (reply->type == kMomentReplyComment)
            height += ClassNoticeDetailCell::heightForCellWithModel(*reply);
        else if (reply->type == kMomentReplyLike)
            names += reply->senderName + ",";
    }
    // The floor of 15 is the height of the like icon beside the names; layoutSubviews() uses the
    // same minimum.
    if (!names.empty())
        height += std::max(15.0, albumNamesHeight(names));
    return height;
}

void AlbumFooterReusableView::showAllImage()
{
    // Flipped before the block runs, so an owner reading the flag there sees the new value. The
    // button itself changes only at the next configureModel().
    displayShowAllBtn = !displayShowAllBtn;
    if (showAllImageBlock)
        showAllImageBlock();
}

// Shows the like before the server answers and keeps the old names so that a failure can restore
// them.
void AlbumFooterReusableView::likeAlbum()
{
    ClassMomentReply like;
    like.type = kMomentReplyLike;
    like.momentId = m_momentId;
    // A hidden label counts as having no likers, whatever text it still holds.
    const std::string oldText = m_likeLabel->isHidden() ? std::string() : m_likeLabel->text();
    auto account = CloudManager::sharedInstance().currentAccount();
    std::string text = account && account->userProfile ? account->userProfile->displayName : std::string();
    // The user's own name goes in front: if Ann had liked the album, Bo's tap shows "Bo,Ann".
    if (!oldText.empty())
        text += "," + oldText;
    m_likeLabel->setText(text);
    // Hidden before the request goes out, so a second tap can't send another like while the first
    // is pending.
    m_likeBtn->setHidden(true);
    m_likeLabel->setHidden(false);
    m_likeView->setHidden(false);
    updateConstraintsAction();

    auto weak = weakSelf();
    // Held strongly by the callback, so a stored like reaches the record even if the footer is
    // gone by then. It also tells the failure branch which album the like was for.
    auto profile = m_profile;
    CloudManager::sharedInstance().asyncReplyClassMomentWithMomentId(m_momentId, like,
        [weak, profile, oldText](std::shared_ptr<ClassMomentReply> stored) {
            if (stored) {
                // The record is the screen's: the names are rebuilt from it
                // at the next reload, in the server's order.
                if (profile)
                    profile->momentReplys.push_back(stored);
                return;
            }
            // Undoes the display only if the footer still shows the same record; after a
            // configureModel() with another one, the old names would land under the wrong album.
            if (auto footer = weak.lock(); footer && footer->m_profile == profile) {
                footer->m_likeBtn->setHidden(false);
                if (oldText.empty()) {
                    footer->m_likeView->setHidden(true);
                    footer->m_likeLabel->setHidden(true);
                    footer->m_likeLabel->setText("");
                } else {
                    footer->m_likeLabel->setText(oldText);
                }
                footer->updateConstraintsAction();
            }
            // Shown even when the footer is gone or has moved on, since the like failed either
            // way.
            HudHelper::showMessage(kLikeFailed, nullptr);
        });
}

int64_t AlbumFooterReusableView::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_replyArray.size());
}

std::shared_ptr<platform::UITableViewCell> AlbumFooterReusableView::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<ClassNoticeDetailCell>(table.dequeueReusableCellWithIdentifier(kReplyCellIdentifier, indexPath));
    if (!cell)
        return cell;
    auto weak = weakSelf();
    // The footer's own handler is looked up at the time of the tap, so one assigned after this
    // cell was set up is still used.
    cell->openUserHomePage = [weak](int64_t userId) {
        auto footer = weak.lock();
        if (footer && footer->openUserHomePage)
            footer->openUserHomePage(userId);
    };
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_replyArray.size()))
        cell->configureModel(m_replyArray[static_cast<size_t>(indexPath.row)]);
    return cell;
}

double AlbumFooterReusableView::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    // Out-of-range rows get height 0. Valid ones use the same cell measurement as
    // heightForFooterWithModel(), which keeps the table's content and the footer's height in step.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_replyArray.size()))
        return 0;
    return ClassNoticeDetailCell::heightForCellWithModel(*m_replyArray[static_cast<size_t>(indexPath.row)]);
}

void AlbumFooterReusableView::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // The block gets the shared reply object itself, not an index, so the receiver doesn't depend
    // on the row order.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_replyArray.size()) && m_selectBlock)
        m_selectBlock(m_replyArray[static_cast<size_t>(indexPath.row)]);
    table.deselectRowAtIndexPath(indexPath, true);
}

void AlbumFooterReusableView::layoutSubviews()
{
    UICollectionReusableView::layoutSubviews();
    const CGRect area = bounds();
    // Measuring against a width of 1000 gives the text's width on a single line.
    const double sumWidth = MyHelper::textFrameWithString(m_sumLabel->text(), 1000, 14).width;
    m_sumLabel->setFrame(CGRect(10, 10, sumWidth, 15));
    const double showAllWidth = MyHelper::textFrameWithString(kShowAllTitle, 1000, 15).width;
    m_showAllImageBtn->setFrame(CGRect(area.width() - 20 - showAllWidth, 10, showAllWidth, 15));
    m_lineView->setFrame(CGRect(10, m_sumLabel->frame().maxY() + 10.5, std::max(area.width() - 10, 0.0), 0.5));
    m_likeView->setFrame(CGRect(10, m_lineView->frame().maxY() + 10, 15, 15));
    const double namesWidth = std::max(area.width() - 10 - m_likeView->frame().maxX() - 5, 0.0);
    const double namesHeight = std::max(15.0, MyHelper::textFrameWithString(m_likeLabel->text(), static_cast<float>(namesWidth), 13).height);
    m_likeLabel->setFrame(CGRect(m_likeView->frame().maxX() + 5, m_likeView->frame().minY(), namesWidth, namesHeight));
    const double likeWidth = MyHelper::textFrameWithString(kLikeTitle, 1000, 14).width + 20;
    // Hidden parts give up their space. Without likers the line ends at 36, so the button spans 41
    // to 61; with one line of names ending at 61, it spans 66 to 86.
    const double likeTop = (m_likeView->isHidden() ? m_lineView->frame().maxY() : m_likeLabel->frame().maxY()) + 5;
    m_likeBtn->setFrame(CGRect(area.width() - 20 - likeWidth, likeTop, likeWidth, 20));
    // With the like button hidden, the comments start 5 below the names instead, at 66 for a
    // single line. The table takes the height that is left, never less than zero.
    const double tableTop = (m_likeBtn->isHidden() ? m_likeLabel->frame().maxY() : m_likeBtn->frame().maxY()) + 5;
    m_tableView->setFrame(CGRect(0, tableTop, area.width(), std::max(area.height() - tableTop, 0.0)));
}

}
