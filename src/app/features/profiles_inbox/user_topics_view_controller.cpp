/*
 * Fills a table with one user's topic posts and carries out what is tapped on them. Each load asks
 * for the page that starts at the current row count, wraps its posts in card frames and appends
 * them, so m_dataSource is both the table's content and the paging offset. Taps arrive through the
 * blocks set on each cell or through row selection, and lead to the post, its circle, a like or a
 * share. Callbacks hold the screen weakly and do nothing to it once it has gone.
 */
#include "app/features/profiles_inbox/user_topics_view_controller.h"

#include "app/common/screen_registration.h"
#include "app/common/share/general_share_view.h"
#include "app/common/share/inside_forward_select_view_controller.h"
#include "app/common/topic_cards/topic_cloumn_cell.h"
#include "app/common/topics/topic_post_hand_back.h"

#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/json_mapper.h"

#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace sprout {

// Needs the screen to be owned by a shared_ptr already; shared_from_this throws otherwise, so this
// cannot be called from the constructor.
std::shared_ptr<PubulishMeViewController> PubulishMeViewController::self()
{
    return std::static_pointer_cast<PubulishMeViewController>(shared_from_this());
}

PubulishMeViewController::PubulishMeViewController()
    : ProfileListViewController(kTitle, kPageName, kEmptyText)
{
}

void PubulishMeViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // A caller that knows just the id gets a bare profile holding nothing else, and it replaces
    // any profile set before. The type test keeps get from throwing on a value that is not a
    // number.
    if (key == "userId" && value.is_number_integer()) {
        profile = std::make_shared<UserProfile>();
        profile->userId = value.get<int64_t>();
    }
    // The base is given every key, the one handled above included.
    ProfileListViewController::setValue(key, value);
}

void PubulishMeViewController::viewDidLoad()
{
    ProfileListViewController::viewDidLoad();
    // With no rows held, the first request goes out with offset 0.
    m_dataSource.clear();
    asyncLoadData();
}

void PubulishMeViewController::asyncLoadData()
{
    // The offset is the row count, so two requests running at once would ask for the same page and
    // append its posts twice.
    if (!startLoading())
        return;
    m_hud = HudHelper::showMessag("", view());
    std::weak_ptr<PubulishMeViewController> weak = self();
    // With 20 rows held the offset is 20. Without a profile the id sent is 0.
    CloudManager::sharedInstance().asyncGetMinePublishTopicListWithUserId(profile ? profile->userId : 0,
        static_cast<int64_t>(m_dataSource.size()), [weak](OptionalRecordList<TopicPostList> page, CMErrorPtr) {
            if (auto screen = weak.lock())
                screen->pageArrived(page);
        });
}

void PubulishMeViewController::pageArrived(const std::optional<std::vector<std::shared_ptr<TopicPostList>>>& page)
{
    // Hidden before the page is looked at, so a failed request does not leave the indicator up.
    if (m_hud)
        m_hud->hide(true);
    if (page) {
        for (const auto& post : *page) {
            if (!post)
                continue;
            // The frame also carries the row's height, which the table asks for separately from
            // the cell.
            auto frame = std::make_shared<TopicCloumnCellFrame>();
            frame->setIsTopPost(false);
            frame->setTopicPostList(post);
            frame->setShowType(1);
            m_dataSource.push_back(frame);
        }
    }
    // Three outcomes are told apart here: nullopt for no page, true for an empty page, false for
    // one with posts. The answer decides whether the table is reloaded.
    if (takePage(page ? std::optional<bool>(page->empty()) : std::nullopt))
        tableView()->reloadData();
}

void PubulishMeViewController::deletePost(int64_t postId)
{
    // Removing the row also moves the next offset back by one, from 20 to 19 for instance, which
    // fits a server list that has lost the same post.
    auto found = std::find_if(m_dataSource.begin(), m_dataSource.end(),
        [postId](const auto& frame) { return frame->topicPostList() && frame->topicPostList()->topicPostId == postId; });
    if (found != m_dataSource.end())
        m_dataSource.erase(found);
    tableView()->reloadData();
}

int64_t PubulishMeViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

double PubulishMeViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    // A negative row turns into a huge number in this cast; the sign is tested first below, so it
    // never serves as an index.
    auto row = static_cast<size_t>(indexPath.row);
    return indexPath.row >= 0 && row < m_dataSource.size() ? m_dataSource[row]->cellHeight() : 0;
}

std::shared_ptr<UITableViewCell> PubulishMeViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = TopicCloumnCell::cellWithTableView(table);
    std::weak_ptr<PubulishMeViewController> weak = self();
    // The blocks are set anew on every call because a reused cell may come with old ones. They
    // hold the screen weakly: the screen keeps the table, the table its cells, and a strong
    // capture would close that ring.
    cell->lookTopicCloumnBlock = [weak](const std::shared_ptr<TopicPostList>& post) {
        if (auto screen = weak.lock())
            screen->openCircle(post);
    };
    cell->shareTopicCloumnBlock = [weak](const std::shared_ptr<TopicPostList>& post) {
        if (auto screen = weak.lock())
            screen->shareAcition(post);
    };
    cell->addLikeTopicCloumnBlock = [weak](int64_t postId) {
        if (auto screen = weak.lock())
            screen->likePost(postId);
    };
    cell->addReplyTopicCloumnBlock = [weak](int64_t postId) {
        if (auto screen = weak.lock())
            screen->openPost(postId, true);
    };
    auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row >= 0 && row < m_dataSource.size())
        cell->setTopicCloumnCellFrame(m_dataSource[row]);
    return cell;
}

void PubulishMeViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row >= 0 && row < m_dataSource.size() && m_dataSource[row]->topicPostList())
        openPost(m_dataSource[row]->topicPostList()->topicPostId, false);
    // Runs even when no post was opened, so the row does not stay highlighted.
    table.deselectRowAtIndexPath(indexPath, true);
}

void PubulishMeViewController::openPost(int64_t postId, bool comment)
{
    nlohmann::json arguments { { "postId", postId } };
    if (comment)
        arguments["toolViewFoucs"] = true;
    auto post = ScreenRegistry::shared().instantiate(kTopicPostClassName, arguments);
    // A post deleted there leaves this list.
    if (auto handBack = std::dynamic_pointer_cast<TopicPostHandBack>(post)) {
        std::weak_ptr<PubulishMeViewController> weak = self();
        handBack->setDeleteTopicPostBlock([weak](int64_t deleted) {
            if (auto screen = weak.lock())
                screen->deletePost(deleted);
        });
    }
    post->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(post, true);
}

void PubulishMeViewController::openCircle(const std::shared_ptr<TopicPostList>& post)
{
    if (!post)
        return;
    // Screen arguments travel as JSON, so the circle is passed as a small object with its id and
    // name rather than as the post.
    nlohmann::json menu { { "topicMenuId", post->menuId }, { "name", post->menuName } };
    auto circle = ScreenRegistry::shared().instantiate("TopicCicleCloumnViewController",
        { { "isFromMenuBtn", true }, { "topicCircleMenu", menu } });
    circle->setHidesBottomBarWhenPushed(true);
    circle->setTitle(post->menuName);
    if (auto navigation = navigationController())
        navigation->pushViewController(circle, true);
}

void PubulishMeViewController::likePost(int64_t postId)
{
    std::weak_ptr<PubulishMeViewController> weak = self();
    CloudManager::sharedInstance().asyncLikeTopicPostByPostId(postId, [weak, postId](std::optional<std::string> reply) {
        auto screen = weak.lock();
        if (!screen || !reply)
            return;
        // No reply at all ends silently above; "-1" means the post was liked before, so the count
        // stays as it is; any other reply counts as a new like.
        if (*reply == "-1") {
            HudHelper::showMessage(kAlreadyLiked, screen->view());
            return;
        }
        // The count is raised locally, 4 to 5 say, without fetching the post again. The loop does
        // not stop at the first match, so a post that overlapping pages brought twice is updated
        // in both rows.
        for (const auto& frame : screen->m_dataSource) {
            if (auto post = frame->topicPostList(); post && post->topicPostId == postId) {
                post->likeCount += 1;
                post->liked = true;
            }
        }
        screen->tableView()->reloadData();
    });
}

void PubulishMeViewController::shareAcition(const std::shared_ptr<TopicPostList>& post)
{
    if (!post)
        return;
    std::weak_ptr<PubulishMeViewController> weak = self();
    // The key has to arrive before the panel can open. The post is captured strongly, so it is
    // still there if its row is removed while waiting.
    CloudManager::sharedInstance().asyncGetTopicPostSharePublicKey(post->topicPostId,
        [weak, post](std::optional<std::string> key, CMErrorPtr) {
            auto screen = weak.lock();
            if (!screen)
                return;
            std::shared_ptr<platform::UIView> window = platform::UIApplication::sharedApplication().keyWindow();
            // Without a key the panel would share an address that leads
            // nowhere.
            if (!key || key->empty()) {
                HudHelper::showMessage(kShareFailed, window ? window : screen->view());
                return;
            }
            // Only the first picture goes on the shared card; a post without pictures passes
            // nullopt.
            std::optional<std::string> picture;
            if (!post->pictureList.empty())
                picture = post->pictureList.front();
            // The panel may stay open long after this callback, and capturing the locked pointer
            // would keep the screen alive with it.
            std::weak_ptr<PubulishMeViewController> again = screen;
            GeneralShareView::sharedWithSharedKey(key, post->title, post->content, picture, window,
                [again, post](const ShareCardInfoPtr& card) {
                    if (auto list = again.lock())
                        InsideForwardSelectViewController::forwardCard(list, card, 2, post->topicPostId, kNotInClass);
                });
        });
}

void PubulishMeViewController::registerScreen()
{
    registerScreenByClassName<PubulishMeViewController>("PubulishMeViewController", { "profile" });
}

}
