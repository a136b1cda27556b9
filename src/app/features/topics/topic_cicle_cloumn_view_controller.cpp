/*
 * Shows a topic circle as a table of posts, as a web page or as a page of rules. The post column
 * starts two independent requests when its view loads: one for the circle's index, which becomes
 * the table header, and one for posts, which become row frames in m_topicFrameDataSourse. That
 * list is what the row methods read, what likes and deletions edit, and what gives the next
 * request its offset. Header and cells report taps through blocks that hold the column weakly, and
 * the column then calls the service or pushes another screen. Service replies also lock a weak
 * pointer first and do nothing to a column that is gone.
 */
#include "app/features/topics/topic_cicle_cloumn_view_controller.h"

#include "app/common/app_image.h"
#include "app/common/compose/publish_topic_post_view_controller.h"
#include "app/common/navigation_controllers.h"
#include "app/common/share/general_share_view.h"
#include "app/common/share/inside_forward_select_view_controller.h"
#include "app/common/share/loop_view.h"
#include "app/common/topic_cards/topic_cloumn_cell.h"
#include "app/common/web/web_address.h"
#include "app/features/topics/topic_post_view_controller.h"
#include "app/features/topics/topics_support.h"

#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace sprout {

using namespace platform;

namespace {

constexpr const char* kJoinFailed = "操作失败,请检查您的网络";
constexpr const char* kShareFailed = "分享失败";


std::shared_ptr<UIView> keyWindowView() { return topicKeyWindowView(); }

void pushOn(UIViewController& from, const std::shared_ptr<UIViewController>& screen, bool animated = true)
{
    topicPush(from, screen, animated);
}

}

// MARK: - Circle header

TopicClumnTableHeader::TopicClumnTableHeader()
    : TopicClumnTableHeader(CGRect(0, 0, topicScreenWidth(), kHeight))
{
}

// The two label widths and the button position come from the screen width and not from this frame,
// so a narrower frame does not move the subviews.
TopicClumnTableHeader::TopicClumnTableHeader(const CGRect& frame)
    : UIView(frame)
{
    createUI();
}

void TopicClumnTableHeader::createUI()
{
    // With a width of 320 the labels run from 80 to 260 and the button from 270 to 300, which
    // leaves a gap of 10 between them.
    const double width = topicScreenWidth();
    setBackgroundColor(UIColor::whiteColor());
    m_bgView = UIView::make<UIImageView>(CGRect(0, 0, width, kHeight));
    // Image views ignore touches by default, so without this the tap recogniser added below would
    // not fire.
    m_bgView->setUserInteractionEnabled(true);
    m_bgView->setImage(appImageNamed("topic_header_bg"));
    // The header lives inside its column's table; its recognisers and
    // buttons go with it.
    m_bgView->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([this](UITapGestureRecognizer&) { jumpToTopicDesc(); }));
    m_topicView = UIView::make<UIImageView>(CGRect(10, 10, 60, 60));
    m_topicView->layer().cornerRadius = 5;
    m_topicView->setClipsToBounds(true);
    m_topicMemberCountLabel = UIView::make<UILabel>(CGRect(80, 18, width - 140, 20));
    m_topicPostCountLabel = UIView::make<UILabel>(CGRect(80, 40, width - 140, 20));
    for (const auto& label : { m_topicMemberCountLabel, m_topicPostCountLabel }) {
        label->setFont(UIFont::systemFontOfSize(14));
        label->setTextColor(UIColor::whiteColor());
    }
    m_addBtn = UIButton::buttonWithType(UIButtonType::Custom);
    m_addBtn->setFrame({ width - 50, 15, 30, 30 });
    m_addBtn->setBackgroundImage(appImageNamed("add_topicClumn"), UIControlStateNormal);
    m_addBtn->setAccessibilityIdentifier("joinCircle");
    m_addBtn->addTarget([this](UIControl&) { joinGroup(); }, UIControlEventTouchUpInside);
    m_addLabel = UIView::make<UILabel>(CGRect(width - 48, 40, 30, 30));
    m_addLabel->setText("加入");
    m_addLabel->setFont(UIFont::systemFontOfSize(13));
    m_addLabel->setTextColor(UIColor::whiteColor());
    m_addLabel->setTextAlignment(NSTextAlignment::Center);
    // Subviews added later lie on top, so the background has to go in first or it would cover the
    // logo, the labels and the button.
    addSubview(m_bgView);
    addSubview(m_topicView);
    addSubview(m_topicMemberCountLabel);
    addSubview(m_topicPostCountLabel);
    addSubview(m_addBtn);
    addSubview(m_addLabel);
}

// Fills the header from the circle's index. The record is shared with the caller and not copied. A
// null index is stored, but the images, counts and button keep what they showed before.
void TopicClumnTableHeader::setTopicMenuIndex(std::shared_ptr<TopicMenuIndex> index)
{
    m_topicMenuIndex = std::move(index);
    if (!m_topicMenuIndex)
        return;
    // The bundled picture is passed as the placeholder, and a record without a usable image
    // address hands over an empty one instead of failing.
    UIImageViewExpandWebCache::setImageWithURLStr(m_bgView, MyHelper::createImageUrl(m_topicMenuIndex->banner, 0).value_or(""),
        appImageNamed("topic_header_bg"));
    UIImageViewExpandWebCache::setImageWithURLStr(m_topicView, MyHelper::createImageUrl(m_topicMenuIndex->logo, 3).value_or(""),
        appImageNamed("childshow_placeholder"));
    m_topicMemberCountLabel->setText("成员: " + topicCountText(m_topicMenuIndex->memberCount));
    m_topicPostCountLabel->setText("话题: " + topicCountText(m_topicMenuIndex->topicCount));
    // The button and its caption are separate views, so both have to be switched together; they
    // show just for a circle that is not joined yet.
    m_addBtn->setHidden(m_topicMenuIndex->joined);
    m_addLabel->setHidden(m_topicMenuIndex->joined);
}

// Hides the join button and also marks the record as joined. Since the record is shared, passing
// the same one to setTopicMenuIndex again keeps the button hidden.
void TopicClumnTableHeader::setaddBtnAndLabelHidden()
{
    if (m_topicMenuIndex)
        m_topicMenuIndex->joined = true;
    m_addBtn->setHidden(true);
    m_addLabel->setHidden(true);
}

// The header makes no request itself: the column sets the block and does the joining. Without a
// block the tap does nothing.
void TopicClumnTableHeader::joinGroup()
{
    if (joinTopicCircleBlock)
        joinTopicCircleBlock();
}

void TopicClumnTableHeader::jumpToTopicDesc()
{
    if (lookTopicDescBlock)
        lookTopicDescBlock();
}

// MARK: - Column

TopicCicleCloumnViewController::TopicCicleCloumnViewController()
    : BaseTableViewController(UITableViewStyle::Plain)
{
}

// Gives a typed owning pointer from which the callbacks take their weak ones. The column must
// already be owned by a shared_ptr, so this can't be called from the constructor.
std::shared_ptr<TopicCicleCloumnViewController> TopicCicleCloumnViewController::self()
{
    return std::static_pointer_cast<TopicCicleCloumnViewController>(shared_from_this());
}

// Sets one opening argument by name. A known key whose value has the wrong JSON type matches no
// branch here and goes on to the base class, so a string for "topicMenuId" leaves the id as it
// was.
void TopicCicleCloumnViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // The branches below write into the circle without a check, so it has to exist before the
    // first key is looked at.
    if (!m_topicCircleMenu)
        m_topicCircleMenu = std::make_shared<TopicCircleMenu>();
    if (key == "isFromMenuBtn" && value.is_boolean())
        m_isFromMenuBtn = value.get<bool>();
    else if (key == "topicMenuId" && value.is_number_integer())
        m_topicCircleMenu->topicMenuId = value.get<int64_t>();
    else if (key == "name" && value.is_string())
        m_topicCircleMenu->name = value.get<std::string>();
    else if (key == "topicCircleMenu" && value.is_object()) {
        // The nested object is fed back through this method key by key: { "topicCircleMenu": {
        // "topicMenuId": 7 } } ends as the plain key "topicMenuId" with 7, and keeps the other
        // fields of the circle.
        for (const auto& [inner, innerValue] : value.items())
            setValue(inner, innerValue);
    } else if (key == "title" && value.is_string())
        setTitle(value.get<std::string>());
    else
        UIViewController::setValue(key, value);
}

void TopicCicleCloumnViewController::registerScreen()
{
    // Lets other areas open a column by class name with JSON arguments. Arguments that are not an
    // object are skipped, and the column then opens with an empty circle.
    ScreenRegistry::shared().registerScreen("TopicCicleCloumnViewController", [](const nlohmann::json& arguments) {
        auto column = std::make_shared<TopicCicleCloumnViewController>();
        column->setStoryboardIdentity("", "TopicCicleCloumnViewController");
        // A fresh circle for each column, so that the arguments of one never reach another.
        column->setTopicCircleMenu(std::make_shared<TopicCircleMenu>());
        // The JSON object hands out its keys in sorted order, whatever order the caller wrote them
        // in. "topicMenuId" therefore comes after "topicCircleMenu" and wins over an id inside it,
        // while "name" comes before it and loses to a name inside it.
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                column->setValue(key, value);
        return std::static_pointer_cast<UIViewController>(column);
    }, { "topicCircleMenu", "topicMenuId", "name", "title", "isFromMenuBtn" });
}

// Sets up the table, then starts both loads. The circle and m_isFromMenuBtn must be set before the
// view loads, since the bar buttons, the title and the ids of both requests are read here.
void TopicCicleCloumnViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    if (!m_topicCircleMenu)
        m_topicCircleMenu = std::make_shared<TopicCircleMenu>();
    auto me = self();
    if (m_isFromMenuBtn) {
        navigationItem().rightBarButtonItems = {
            UIBarButtonItem::withImage(appImageNamed("topic_header_edit"), targetAction(me, &TopicCicleCloumnViewController::editBtnAction)),
            UIBarButtonItem::withSystemItem(platform::UIBarButtonSystemItem::Search,
                targetAction(me, &TopicCicleCloumnViewController::searchBtnAction)),
        };
    }
    // The circle's name replaces a title set earlier. With an empty name that title stays until
    // the index arrives and brings its own.
    if (!m_topicCircleMenu->name.empty())
        setTitle(m_topicCircleMenu->name);
    // Must be set before asyncLoadData, which shows the progress display just for the first load,
    // and before postsArrived, which attaches the refresh controls then.
    m_firstIn = true;
    setPageName("话题圈列表页面");
    configtableView();
    m_topicFrameDataSourse.clear();
    loadTopicMenuIndexData();
    asyncLoadData();
}

void TopicCicleCloumnViewController::configtableView()
{
    auto table = tableView();
    table->setBackgroundColor(topicListBackgroundColor());
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table->setTableFooterView(UIView::make<UIView>(CGRect(0, 0, topicScreenWidth(), 20)));
}

// Asks for the circle's index and builds the table header from it. Without an index the table
// simply has no header; the posts do not depend on it.
void TopicCicleCloumnViewController::loadTopicMenuIndexData()
{
    std::weak_ptr<TopicCicleCloumnViewController> weak = self();
    CloudManager::sharedInstance().asyncGetTopicCircleMenuIndexDetailWithMenuId(m_topicCircleMenu->topicMenuId,
        [weak](std::shared_ptr<TopicMenuIndex> index, CMErrorPtr) {
            auto column = weak.lock();
            if (!column || !index)
                return;
            // Stored before the header is built, because joining, the rules page and the composer
            // all take the circle from this member.
            column->m_topicMenuIndex = index;
            // A name the column was opened with is kept; the index supplies the title just when
            // there was none.
            if (column->m_topicCircleMenu->name.empty())
                column->setTitle(index->name);
            column->tableView()->setTableHeaderView(column->recommandHaderView(index));
        });
}

// Builds the table header from up to two parts: the circle header, for a column opened with
// m_isFromMenuBtn, and the banner loop, for an index that has pictures. With neither it is an
// empty strip 10 high.
std::shared_ptr<UIView> TopicCicleCloumnViewController::recommandHaderView(const std::shared_ptr<TopicMenuIndex>& index)
{
    const double width = topicScreenWidth();
    auto container = UIView::make<UIView>();
    container->setBackgroundColor(UIColor::clearColor());
    double height = 0;
    std::weak_ptr<TopicCicleCloumnViewController> weak = self();
    if (m_isFromMenuBtn) {
        m_topicClumnHeader = UIView::make<TopicClumnTableHeader>(CGRect(0, 0, width, TopicClumnTableHeader::kHeight));
        m_topicClumnHeader->setTopicMenuIndex(index);
        // The column owns this header, so a strong pointer in its blocks would form a cycle and
        // neither would ever be freed.
        m_topicClumnHeader->joinTopicCircleBlock = [weak] {
            if (auto column = weak.lock())
                column->joinGroup();
        };
        m_topicClumnHeader->lookTopicDescBlock = [weak] {
            if (auto column = weak.lock())
                column->jumpToTopicDesc();
        };
        container->addSubview(m_topicClumnHeader);
        height = TopicClumnTableHeader::kHeight;
    }
    if (index && !index->loopPictures.empty()) {
        std::vector<std::string> urls;
        std::vector<std::string> locations;
        for (const auto& banner : index->loopPictures) {
            // A null banner adds an empty string to both lists, so that a picture and its location
            // keep the same index.
            urls.push_back(banner ? banner->imageUrl : "");
            locations.push_back(banner ? banner->location : "");
        }
        // At a width of 320 the loop is 320 * 6 / 16 = 120 high. Without the circle header it
        // starts at 0 and the container becomes 120 + 10 = 130 high. With it the loop starts at 90
        // and the container is kHeight + 120 + 10 + 10.
        const double bannerHeight = width * 6 / 16;
        m_loopView = LoopView::create(CGRect(0, m_isFromMenuBtn ? 90 : 0, width, bannerHeight), urls, locations,
            [weak](const UIViewControllerPtr& screen) {
                auto column = weak.lock();
                if (column && screen)
                    pushOn(*column, screen);
            });
        container->addSubview(m_loopView);
        height += bannerHeight + (m_isFromMenuBtn ? 10 : 0);
    }
    // The frame is set last, when the height of the parts is known; the extra 10 leaves a gap
    // above the first post.
    container->setFrame({ 0, 0, width, height + 10 });
    return container;
}

// Requests the next posts, both for the first load and for the footer. m_loading turns away a
// second call while one is under way, which would otherwise send the same offset and add the same
// posts twice.
void TopicCicleCloumnViewController::asyncLoadData()
{
    if (m_loading)
        return;
    m_loading = true;
    // Later loads are shown by the refresh header or footer, so the progress display is limited to
    // the first.
    HudHelper::HudPtr hud = m_firstIn ? HudHelper::showMessag("", view()) : nullptr;
    std::weak_ptr<TopicCicleCloumnViewController> weak = self();
    // The number of rows held is the offset: an empty list sends 0, and after 20 rows the request
    // carries 20. Adding rows to the list that did not come from this request would shift the next
    // page.
    CloudManager::sharedInstance().asyncGetTopicCirclePostListWithMenuId(m_topicCircleMenu->topicMenuId,
        static_cast<int64_t>(m_topicFrameDataSourse.size()), kPostType,
        [weak, hud](OptionalRecordList<TopicPostList> posts, CMErrorPtr) {
            // The display is captured strongly and hidden before the column is looked up, so it
            // goes away even if the column was closed in the meantime.
            if (hud)
                hud->hide(true);
            // The pointer refers to the reply's own list and holds during this call, so
            // postsArrived must not keep it.
            if (auto column = weak.lock())
                column->postsArrived(posts ? &*posts : nullptr);
        });
}

// Turns a reply into row frames, settles the refresh controls and redraws the table. A null list
// adds no rows but still runs the rest, so that the loading flag and the controls do not stay
// stuck.
void TopicCicleCloumnViewController::postsArrived(const std::vector<std::shared_ptr<TopicPostList>>* posts)
{
    m_loading = false;
    size_t added = 0;
    if (posts) {
        for (const auto& post : *posts) {
            // Null posts never become rows, which is why the selection method can read the post's
            // id without a check.
            if (!post)
                continue;
            auto frame = std::make_shared<TopicCloumnCellFrame>();
            frame->setIsTopPost(false);
            frame->setShowType(m_topicCircleMenu->showType);
            frame->setTopicPostList(post);
            m_topicFrameDataSourse.push_back(frame);
            ++added;
        }
    }
    auto table = tableView();
    // The refresh controls are attached when the first reply is in, so nobody can pull for more
    // while the first load is still running. The flag is then cleared so that they are attached
    // once.
    if (m_firstIn) {
        std::weak_ptr<TopicCicleCloumnViewController> weak = self();
        table->setRefreshFooter(RefreshFooter::footerWithRefreshingBlock([weak] {
            if (auto column = weak.lock())
                column->footerRefresh();
        }));
        table->setRefreshHeader(RefreshHeader::headerWithRefreshingBlock([weak] {
            if (auto column = weak.lock())
                column->headerRefresh();
        }));
        m_firstIn = false;
    }
    if (auto header = table->refreshHeader(); header && header->isRefreshing())
        header->endRefreshing();
    if (auto footer = table->refreshFooter()) {
        // A reply that adds no rows puts the footer in its "no more" state. A reply with rows
        // first clears that state, which an earlier reply may have left, for instance before a
        // pull on the header.
        if (added == 0) {
            footer->endRefreshingWithNoMoreData();
        } else {
            footer->resetNoMoreData();
            footer->endRefreshing();
        }
    }
    table->reloadData();
}

// Starts again from the top: emptying the list makes the offset of the next request 0. The table
// itself is redrawn when the reply comes, so until then it can still hold rows that have no frame.
void TopicCicleCloumnViewController::headerRefresh()
{
    m_topicFrameDataSourse.clear();
    m_loading = false;
    asyncLoadData();
}

void TopicCicleCloumnViewController::reloadData() { headerRefresh(); }

void TopicCicleCloumnViewController::footerRefresh() { asyncLoadData(); }

int64_t TopicCicleCloumnViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_topicFrameDataSourse.size());
}

// Heights come ready from the frames. A row past the end of the list, possible while a refresh has
// emptied it, gets 0 instead of reading out of bounds.
double TopicCicleCloumnViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_topicFrameDataSourse.size()))
        return 0;
    return m_topicFrameDataSourse[static_cast<size_t>(indexPath.row)]->cellHeight();
}

std::shared_ptr<UITableViewCell> TopicCicleCloumnViewController::tableViewCellForRowAtIndexPath(UITableView& table,
    const NSIndexPath& indexPath)
{
    // The table needs a cell for whatever row it asks for, so a row without a frame gets one that
    // is not filled and has no blocks set here.
    auto cell = TopicCloumnCell::cellWithTableView(table);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_topicFrameDataSourse.size()))
        return cell;
    cell->setTopicCloumnCellFrame(m_topicFrameDataSourse[static_cast<size_t>(indexPath.row)]);
    // The blocks are set again for each row shown and hold the column weakly, because the cells
    // belong to a table that the column itself owns.
    std::weak_ptr<TopicCicleCloumnViewController> weak = self();
    cell->lookTopicCloumnBlock = [weak](const std::shared_ptr<TopicPostList>& post) {
        if (auto column = weak.lock())
            column->openCircle(post);
    };
    cell->shareTopicCloumnBlock = [weak](const std::shared_ptr<TopicPostList>& post) {
        if (auto column = weak.lock())
            column->shareAcition(post);
    };
    cell->addLikeTopicCloumnBlock = [weak](int64_t postId) {
        if (auto column = weak.lock())
            column->likePost(postId);
    };
    cell->addReplyTopicCloumnBlock = [weak](int64_t postId) {
        // The reply button opens the post, and the reply bar takes the focus just for an account
        // that is signed in.
        if (auto column = weak.lock())
            column->openPost(postId, topicAccountSignedIn());
    };
    return cell;
}

void TopicCicleCloumnViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_topicFrameDataSourse.size()))
        return;
    // The frame stays in the list, so this reference holds while the id is read; nothing in
    // between may change the list.
    const auto& post = m_topicFrameDataSourse[static_cast<size_t>(indexPath.row)]->topicPostList();
    auto detail = std::make_shared<TopicPostViewController>();
    detail->setPostId(post->topicPostId);
    std::weak_ptr<TopicCicleCloumnViewController> weak = self();
    // The post screen reports a deletion by id and not by row, since the list may have been
    // reloaded while that screen was open.
    detail->deleteTopicPostBlock = [weak](int64_t postId) {
        if (auto column = weak.lock())
            column->deletePost(postId);
    };
    pushOn(*this, detail);
}

void TopicCicleCloumnViewController::openPost(int64_t postId, bool focusBar)
{
    pushOn(*this, ScreenRegistry::shared().instantiate("TopicPostViewController", { { "postId", postId }, { "toolViewFoucs", focusBar } }));
}

// Opens the circle a post belongs to as a new column. The post supplies just the id and the name;
// the new column loads the rest itself.
void TopicCicleCloumnViewController::openCircle(const std::shared_ptr<TopicPostList>& post)
{
    if (!post)
        return;
    MyHelper::addZadTrackCustomEvent("topic_recommend_comment", std::nullopt);
    auto circle = std::make_shared<TopicCircleMenu>();
    circle->topicMenuId = post->menuId;
    circle->name = post->menuName;
    auto column = std::make_shared<TopicCicleCloumnViewController>();
    column->setTopicCircleMenu(circle);
    // Must be set before the push: the new view reads it while loading to decide on the bar
    // buttons and the join header.
    column->setIsFromMenuBtn(true);
    column->setTitle(post->menuName);
    pushOn(*this, column);
}

// Likes a post for a signed-in visitor. The row changes after the service has answered; no answer
// leaves the count as it was.
void TopicCicleCloumnViewController::likePost(int64_t postId)
{
    if (!MyHelper::isVisitorLogined())
        return;
    std::weak_ptr<TopicCicleCloumnViewController> weak = self();
    CloudManager::sharedInstance().asyncLikeTopicPostByPostId(postId, [weak, postId](std::optional<std::string> reply) {
        auto column = weak.lock();
        if (!column || !reply)
            return;
        // The reply "-1" means the post was already liked, so the count must not go up again.
        if (*reply == "-1") {
            HudHelper::showMessage("已经支持过啦~", keyWindowView());
            return;
        }
        // The rows are updated in place instead of being loaded again: a count of 4 becomes 5. The
        // search goes by id through the whole list, so a post that appears twice is updated in
        // both rows.
        for (const auto& frame : column->m_topicFrameDataSourse) {
            const auto& post = frame->topicPostList();
            if (post && post->topicPostId == postId) {
                post->likeCount += 1;
                post->liked = true;
            }
        }
        column->tableView()->reloadData();
        MyHelper::addZadTrackCustomEvent("topic_recommend_addlike", std::nullopt);
    });
}

// Takes the first row with this id out of the list and redraws. An id that is not in the list, as
// after a refresh, changes nothing. Removing the row also lowers the offset of the next request by
// one.
void TopicCicleCloumnViewController::deletePost(int64_t postId)
{
    auto list = m_topicFrameDataSourse;
    auto found = std::find_if(list.begin(), list.end(),
        [postId](const auto& frame) { return frame->topicPostList() && frame->topicPostList()->topicPostId == postId; });
    if (found == list.end())
        return;
    list.erase(found);
    m_topicFrameDataSourse = std::move(list);
    tableView()->reloadData();
}

// Fetches the post's share key, then opens the share panel with it. The callbacks own the post, so
// sharing still works if a refresh drops its row in the meantime.
void TopicCicleCloumnViewController::shareAcition(const std::shared_ptr<TopicPostList>& post)
{
    if (!post)
        return;
    std::weak_ptr<TopicCicleCloumnViewController> weak = self();
    CloudManager::sharedInstance().asyncGetTopicPostSharePublicKey(post->topicPostId,
        [weak, post](std::optional<std::string> key, CMErrorPtr) {
            auto column = weak.lock();
            if (!column)
                return;
            // Without a key the panel would share an address that leads
            // nowhere.
            if (!key || key->empty()) {
                HudHelper::showMessage(kShareFailed, keyWindowView());
                return;
            }
            MyHelper::addZadTrackCustomEvent("topic_recommend_share", std::nullopt);
            std::optional<std::string> picture;
            // The first picture stands for the post; a post without pictures passes no picture at
            // all.
            if (!post->pictureList.empty())
                picture = post->pictureList.front();
            // The panel may outlive the column, so forwarding inside the app takes a weak pointer
            // again and does nothing once the column is gone.
            std::weak_ptr<TopicCicleCloumnViewController> again = column;
            GeneralShareView::sharedWithSharedKey(key, post->title, post->content, picture, keyWindowView(), topicAccountSignedIn(),
                [again, post](const ShareCardInfoPtr& card) {
                    if (auto screen = again.lock())
                        InsideForwardSelectViewController::forwardCard(screen, card, 2, post->topicPostId);
                });
        });
}

void TopicCicleCloumnViewController::joinGroup()
{
    if (!m_topicMenuIndex || !MyHelper::isVisitorLogined())
        return;
    auto index = m_topicMenuIndex;
    std::weak_ptr<TopicCicleCloumnViewController> weak = self();
    // The service call returns its reply directly and so blocks its thread, which is why it runs
    // on a background queue. The index is captured as well, so that the request and the
    // notification speak of the same circle even if the member is replaced.
    dispatchAsyncGlobal([weak, index] {
        auto reply = CloudManager::sharedInstance().joinOrQuitTopicGroupByGroupId(index->topicMenuId,
            index->joined ? kTopicGroupQuit : kTopicGroupJoin);
        // Back to the main thread: the messages, the notification's receivers and the header all
        // touch views.
        dispatchAsyncMain([weak, index, reply] {
            auto column = weak.lock();
            if (!column)
                return;
            if (!reply) {
                HudHelper::showMessage(kJoinFailed, keyWindowView());
                return;
            }
            // This is how the Discover pager learns of the new circle and appends its column.
            // Numbers travel as text, so an id of 12 is sent as "12" and a show type of 3 as "3";
            // a receiver has to parse them.
            NotificationCenter::defaultCenter().postNotificationName(kAddTopicCiccleMenuNotification, {},
                { { "topicMenuId", std::to_string(index->topicMenuId) }, { "name", index->name },
                    { "showType", std::to_string(index->showType) }, { "joined", "YES" } });
            HudHelper::showSuccess("已加入", keyWindowView(), 0.7);
            column->updateAddBtnState();
        });
    });
}

void TopicCicleCloumnViewController::updateAddBtnState()
{
    if (m_topicMenuIndex)
        m_topicMenuIndex->joined = !m_topicMenuIndex->joined;
    if (m_topicClumnHeader)
        m_topicClumnHeader->setaddBtnAndLabelHidden();
}

// Can run before the index has arrived; the page then gets a null group and shows its empty form.
void TopicCicleCloumnViewController::jumpToTopicDesc()
{
    auto page = std::make_shared<TopicCircleDescViewController>();
    page->setTopicGroup(m_topicMenuIndex);
    pushOn(*this, page);
}

void TopicCicleCloumnViewController::searchBtnAction()
{
    MyHelper::addZadTrackCustomEvent("topic_publish_fromtopicItem_search", std::nullopt);
    pushOn(*this, ScreenRegistry::shared().instantiate("TopicSearchController"));
}

void TopicCicleCloumnViewController::editBtnAction()
{
    if (!MyHelper::isVisitorLogined())
        return;
    MyHelper::addZadTrackCustomEvent("topic_publish_fromtopicItem_rightbutton", std::nullopt);
    // The composer opens with this circle chosen. Until the index has arrived there is no id to
    // pass, and 0 is sent in its place.
    auto composer = ScreenRegistry::shared().instantiate("PublishTopicPostViewController",
        { { "isSelectTopicCircle", true }, { "groupId", m_topicMenuIndex ? m_topicMenuIndex->topicMenuId : 0 } });
    if (!composer)
        return;
    // The column reads its posts again from the top once the post is out,
    // so the new one shows without a pull.
    if (auto editor = std::dynamic_pointer_cast<PublishTopicPostViewController>(composer)) {
        std::weak_ptr<TopicCicleCloumnViewController> weak = self();
        // The composer may still be open when the column is gone, so it holds the column weakly
        // too.
        editor->didSendTopicPostCallBack = [weak] {
            if (auto column = weak.lock())
                column->reloadData();
        };
    }
    presentViewController(RootNavigationViewController::make(composer), true);
}

// MARK: - Web column

void TopicCircleCloumnWebViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    // Must be set before the request below, because the delegate uses it to tell the circle page
    // itself from a page opened out of it.
    m_isFirstIn = true;
    auto parts = webAddressParts(m_webUrl);
    // Only a web page is loaded; any other address leaves the page empty.
    if (parts && (parts->scheme == "http" || parts->scheme == "https"))
        webView()->loadRequest(NSURLRequest::requestWithURL(m_webUrl));
    else
        NSLog("TopicCircleCloumnWebViewController: not loading a circle page that is not http(s)");
    view()->addSubview(webView());
    tableView()->setTableFooterView(UIView::make<UIView>());
}

// Creates the web view on first use, with its delegate set before a request can be loaded. It
// reads the view's bounds, so the first call belongs in viewDidLoad or later.
std::shared_ptr<UIWebView> TopicCircleCloumnWebViewController::webView()
{
    if (!m_webView) {
        m_webView = UIView::make<UIWebView>(CGRect(0, 0, topicScreenWidth(), view()->bounds().height() - 49));
        m_webView->setDelegate(std::static_pointer_cast<TopicCircleCloumnWebViewController>(shared_from_this()));
    }
    return m_webView;
}

bool TopicCircleCloumnWebViewController::webViewShouldStartLoadWithRequest(UIWebView&, const NSURLRequest& request,
    UIWebViewNavigationType)
{
    // The first request is the circle page and loads here. Later ones are refused and opened in a
    // browser screen of their own, so the column keeps showing its page.
    if (m_isFirstIn) {
        m_isFirstIn = false;
        return true;
    }
    auto browser = ScreenRegistry::shared().instantiate("MyWebViewController", { { "address", request.URL } });
    pushOn(*this, browser);
    return false;
}

void TopicCircleCloumnWebViewController::webViewDidFailLoadWithError(UIWebView&, const NSError& error)
{
    NSLog("TopicCircleCloumnWebViewController: the circle page did not load: %s", error.localizedDescription.c_str());
}

// MARK: - Description page

TopicCircleDescViewController::TopicCircleDescViewController()
    : BaseTableViewController(UITableViewStyle::Grouped)
{
}

void TopicCircleDescViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("话题圈描述");
    if (m_topicGroup)
        setTitle(m_topicGroup->name);
    tableView()->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    // The whole page is this table header, laid out once; the group must be set before the view
    // loads, as a later change would not show.
    tableView()->setTableHeaderView(headerView());
}

// Stacks the banner and the rules box by adding up heights: the texts are measured first, then the
// frames that depend on them are set.
std::shared_ptr<UIView> TopicCircleDescViewController::headerView()
{
    const double width = topicScreenWidth();
    // An empty record stands in for a missing group, so the layout below needs no null checks.
    const auto group = m_topicGroup ? m_topicGroup : std::make_shared<TopicMenuIndex>();
    auto header = UIView::make<UIView>();

    auto banner = UIView::make<UIImageView>();
    banner->setUserInteractionEnabled(true);
    UIImageViewExpandWebCache::setImageWithURLStr(banner, MyHelper::createImageUrl(group->banner, 0).value_or(""),
        appImageNamed("topic_header_bg"));
    auto logo = UIView::make<UIImageView>(CGRect(10, 10, 60, 60));
    logo->layer().cornerRadius = 30;
    logo->setClipsToBounds(true);
    UIImageViewExpandWebCache::setImageWithURLStr(logo, MyHelper::createImageUrl(group->logo, 3).value_or(""),
        appImageNamed("childshow_placeholder"));
    auto name = UIView::make<UILabel>(CGRect(80, 15, width - 100, 20));
    name->setText(group->name);
    name->setTextColor(UIColor::whiteColor());
    // Measured at 40 less than the label's width, so the text never needs more lines than were
    // counted. The minimum of 20 gives a banner of at least 80, which holds the logo ending at 70.
    const double shortHeight = std::max(MyHelper::textFrameWithString(group->shortDesp, static_cast<float>(width - 140), 14).height, 20.0);
    auto shortDesp = UIView::make<UILabel>(CGRect(80, 40, width - 100, shortHeight));
    shortDesp->setText(group->shortDesp);
    shortDesp->setFont(UIFont::systemFontOfSize(14));
    shortDesp->setTextColor(UIColor::whiteColor());
    shortDesp->setNumberOfLines(0);
    banner->setFrame({ 0, 0, width, shortHeight + 60 });
    banner->addSubview(logo);
    banner->addSubview(name);
    banner->addSubview(shortDesp);

    // Rules 17 high give max(27, 35) = 35 and a box of 80; rules 100 high give 110 and a box of
    // 155. The 45 on top covers the heading and line, since the text starts at 41, and leaves 4
    // below it.
    const double rulesHeight = std::max(MyHelper::textFrameWithString(group->longDesp, static_cast<float>(width - 20), 14).height + 10, 35.0);
    auto box = UIView::make<UIView>(CGRect(0, banner->frame().maxY() + 10, width, rulesHeight + 45));
    box->setBackgroundColor(UIColor::whiteColor());
    box->layer().borderWidth = 1;
    box->layer().borderColor = UIColor { 0, 0, 0, 0.1 };
    auto title = UIView::make<UILabel>(CGRect(10, 5, width - 20, 35));
    title->setText("圈规则");
    auto line = UIView::make<UIView>(CGRect(0, 40, width, 0.5));
    line->setBackgroundColor(UIColor { 0, 0, 0, 0.15 });
    auto rules = UIView::make<UILabel>(CGRect(10, 41, width - 20, rulesHeight));
    rules->setText(group->longDesp);
    rules->setFont(UIFont::systemFontOfSize(14));
    rules->setTextColor(UIColor { 0, 0, 0, 0.8 });
    rules->setNumberOfLines(0);
    box->addSubview(title);
    box->addSubview(line);
    box->addSubview(rules);

    // With the smallest banner and box this is 80 + 10 + 80 + 5 = 175. The 10 is the gap between
    // the two and has to match the box's offset above.
    header->setFrame({ 0, 0, width, banner->frame().height() + 10 + box->frame().height() + 5 });
    header->addSubview(banner);
    header->addSubview(box);
    return header;
}

// MARK: - Bare column table

void TopicCicleCloumnDetailViewController::registerScreen()
{
    ScreenRegistry::shared().registerScreen("TopicCicleCloumnDetailViewController", [](const nlohmann::json&) {
        auto screen = std::make_shared<TopicCicleCloumnDetailViewController>();
        screen->setStoryboardIdentity("", "TopicCicleCloumnDetailViewController");
        return std::static_pointer_cast<UIViewController>(screen);
    });
}

// Creates the table on first use with this controller as data source and delegate. It needs the
// view's bounds and a shared_ptr that owns the controller, so it can't be called from the
// constructor. Later calls return the same table and do not resize it.
const std::shared_ptr<UITableView>& TopicCicleCloumnDetailViewController::tableView()
{
    if (!m_tableView) {
        auto me = std::static_pointer_cast<TopicCicleCloumnDetailViewController>(shared_from_this());
        m_tableView = UIView::make<UITableView>(CGRect(0, 0, topicScreenWidth(), view()->bounds().height() - 64 - 44), UITableViewStyle::Grouped);
        m_tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
        m_tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(me));
        m_tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(me));
    }
    return m_tableView;
}

}
