/*
 * Runs a topic post's detail page: the post fills the table header, featured replies are section
 * 0, fresh ones section 1, and a reply bar sits below. viewDidLoad starts the post request;
 * postArrived stores the post, rebuilds the header and asks for replies, which loadTopicReplyData
 * appends page by page. Choosing a reply sets m_currentReply, which sendMsg turns into the
 * addressee. Callbacks that change the page hold it weakly, update m_post or the two frame lists,
 * and then refresh the header or the table.
 */
#include "app/features/topics/topic_post_view_controller.h"

#include "app/features/topics/topic_cicle_cloumn_view_controller.h"
#include "app/features/topics/topics_support.h"

#include "app/common/app_image.h"
#include "app/common/media/zovi_photo.h"
#include "app/common/media/zovi_photo_browser.h"

#include "kit/alert_builders.h"
#include "kit/colors.h"
#include "kit/hud_helper.h"
#include "kit/image_expand.h"

#include "restapi/gen/users_resources.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/alert.h"
#include "platform/ui/animation.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <cstdio>

namespace sprout {

using namespace platform;

namespace {

constexpr double kSectionHeaderHeight = 35;
constexpr int32_t kReplyPictureSide = 1280;


std::string goneText(int64_t postId)
{
    char text[128];
    // snprintf stops at 127 bytes plus the terminator, so a long text is cut and cannot overrun
    // the buffer. The id is passed as a long, and the conversion in kGoneFormat has to match that
    // type.
    std::snprintf(text, sizeof text, TopicPostViewController::kGoneFormat, static_cast<long>(postId));
    return text;
}

}

void TopicPostViewController::registerScreen()
{
    // The arguments go through setValue before the screen is handed out, so m_postId is already
    // set when viewDidLoad starts the first request.
    ScreenRegistry::shared().registerScreen("TopicPostViewController", [](const nlohmann::json& arguments) {
        auto screen = std::make_shared<TopicPostViewController>();
        // Made by class name, it answers to that name as a scene would.
        screen->setStoryboardIdentity("", "TopicPostViewController");
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                screen->setValue(key, value);
        return std::static_pointer_cast<UIViewController>(screen);
    }, { "postId", "toolViewFoucs" });
}

void TopicPostViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // The id may come as a number or as text, so 42 and "42" both give 42. Text that does not
    // start with a number gives 0, and other JSON types leave m_postId unchanged.
    if (key == "postId" && value.is_number_integer())
        m_postId = value.get<int64_t>();
    else if (key == "postId" && value.is_string())
        m_postId = std::strtoll(value.get<std::string>().c_str(), nullptr, 10);
    else if (key == "toolViewFoucs" && value.is_boolean())
        m_toolViewFoucs = value.get<bool>();
    // Kept as keyed values too, for whoever opened the screen to read back.
    UIViewController::setValue(key, value);
}

std::shared_ptr<TopicPostViewController> TopicPostViewController::self()
{
    // shared_from_this needs the screen to be owned by a shared_ptr already; called from a
    // constructor it would throw std::bad_weak_ptr.
    return std::static_pointer_cast<TopicPostViewController>(shared_from_this());
}

const std::shared_ptr<UITableView>& TopicPostViewController::tableView()
{
    // Built on first use, because the size depends on the view. The table leaves 64 + 44 = 108
    // points free: in a view 667 high it is 559 high, and the reply bar starts at exactly 667 - 44
    // - 64 = 559.
    if (!m_tableView) {
        m_tableView = UIView::make<UITableView>(CGRect(0, 0, topicScreenWidth(), view()->bounds().height() - 64 - 44), UITableViewStyle::Plain);
        m_tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
        m_tableView->setTableFooterView(UIView::make<UIView>());
        m_tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self()));
        m_tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self()));
    }
    return m_tableView;
}

const std::shared_ptr<CommentToolView>& TopicPostViewController::toolView()
{
    if (!m_toolView) {
        m_toolView = CommentToolView::initWithFrame(CGRect(0, view()->bounds().height() - 44 - 64, topicScreenWidth(), kBarHeight), true);
        m_toolView->setPlaceHolder(kPostAddressee);
        m_toolView->isCanCommentEmpty = true;
    }
    return m_toolView;
}

void TopicPostViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setPageName("帖子详情");
    // Lets updateUI do its one-time part, the initial focus and the load-more footer, for the
    // first post that arrives and not again after a reload.
    m_firstIn = true;
    m_wonderfulReplys.clear();
    m_freshReplys.clear();
    m_isSender = m_isPicture = false;
    view()->setBackgroundColor(kGroupedTableBackgroundColor);
    view()->addSubview(tableView());
    // This creates the reply bar and connects it, but updateUI is what puts it on the page, so no
    // bar is visible until a post has arrived.
    setToolViewCallBack();
    asyncLoadData();
}

void TopicPostViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Set by shareTopic before it opens the editor. It is cleared before loading, so coming back
    // later from a picture or a profile does not fetch the post again.
    if (m_reloadOnAppear) {
        m_reloadOnAppear = false;
        asyncLoadData();
    }
}

// MARK: - Loading

void TopicPostViewController::asyncLoadData()
{
    auto hud = HudHelper::showMessag("", view());
    std::weak_ptr<TopicPostViewController> weak = self();
    CloudManager::sharedInstance().asyncGetTopicCircleDetialWithTopicPostId(m_postId,
        [weak, hud](std::shared_ptr<TopicPostDetailResponse> post, CMErrorPtr error) {
            // The spinner is hidden before the screen is checked; the other way round, it would be
            // left running if the page had closed during the request.
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen)
                return;
            // A null post counts as gone whatever the error says, so when gone is false the post
            // is non-null and postArrived can use it without a test.
            const bool gone = !post || (error && error->serviceStatus == 1001);
            screen->postArrived(std::move(post), gone);
        });
}

void TopicPostViewController::postArrived(std::shared_ptr<TopicPostDetailResponse> post, bool gone)
{
    // The text takes the place of the header and m_post is left alone. After a failed first load
    // m_post is therefore still null, which is why the actions further down test it.
    if (gone) {
        tableView()->setTableHeaderView(MyHelper::showNoDataWithString(goneText(m_postId)));
        return;
    }
    m_post = std::move(post);
    m_wonderfulReplys.clear();
    for (const auto& reply : m_post->wonderfulReplys) {
        // A null reply must not get a frame: tableViewCellForRowAtIndexPath reads the response of
        // a listed frame without testing it. Other code that adds to these lists has to keep to
        // the same rule.
        if (!reply)
            continue;
        auto frame = std::make_shared<TopicDetailCommentFrame>();
        frame->setTopicPostReplyV40Response(reply);
        m_wonderfulReplys.push_back(frame);
    }
    updateUI();
    // m_freshReplys is not cleared here, so after a reload this request carries on from the
    // smallest id already listed.
    loadTopicReplyData();
}

void TopicPostViewController::updateUI()
{
    auto me = self();
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withImage(appImageNamed("detail_more"), targetAction(me, &TopicPostViewController::shareTopic)));
    view()->addSubview(toolView());
    tableView()->setTableHeaderView(configheaderView(m_post));
    tableView()->reloadData();
    // The rest is first-time setup. Without this return a reload would open the keyboard again and
    // replace the footer.
    if (!m_firstIn)
        return;
    if (m_toolViewFoucs)
        toolView()->becomeFirstResponder();
    std::weak_ptr<TopicPostViewController> weak = me;
    auto footer = RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock())
            screen->loadTopicReplyData();
    });
    footer->setTitle("正在加载更多...", RefreshState::Refreshing);
    footer->setTitle("暂无更多", RefreshState::Idle);
    tableView()->setRefreshFooter(footer);
    m_firstIn = false;
}

int64_t TopicPostViewController::freshCursor() const
{
    // The smallest id listed is the cursor for the next page, whatever the order of the list: ids
    // 95, 87 and 90 give 87. Zero stands for an empty list and makes the request start from the
    // beginning, which is how setFilters restarts it.
    int64_t smallest = 0;
    for (const auto& frame : m_freshReplys) {
        const auto& reply = frame->topicPostReplyV40Response();
        if (reply && (smallest == 0 || reply->topicReplyId < smallest))
            smallest = reply->topicReplyId;
    }
    return smallest;
}

void TopicPostViewController::loadTopicReplyData()
{
    std::weak_ptr<TopicPostViewController> weak = self();
    CloudManager::sharedInstance().asyncGetTopicCircleReplyListWithTopicPostId(m_postId, freshCursor(), m_isSender, m_isPicture,
        [weak](OptionalRecordList<TopicPostReplyV40Response> replies, CMErrorPtr) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // A request without a result adds nothing, but the code below still runs, so the
            // footer leaves its loading state and the person can pull again.
            if (replies) {
                for (const auto& reply : *replies) {
                    if (!reply)
                        continue;
                    auto frame = std::make_shared<TopicDetailCommentFrame>();
                    frame->setTopicPostReplyV40Response(reply);
                    screen->m_freshReplys.push_back(frame);
                }
            }
            if (auto footer = screen->tableView()->refreshFooter())
                footer->endRefreshing();
            screen->tableView()->reloadData();
        });
}

// MARK: - Header

std::shared_ptr<TopicCloumnDetailHeader> TopicPostViewController::configheaderView(const std::shared_ptr<TopicPostDetailResponse>& post)
{
    m_headerFrame = std::make_shared<TopicCloumnDetailHeaderFrame>();
    std::weak_ptr<TopicPostViewController> weak = self();
    // The block reaches the screen weakly. The screen owns m_headerFrame, which owns this block,
    // so a strong capture would make a cycle and the page would not be freed.
    m_headerFrame->updateTopicHeaderFrame = [weak] {
        if (auto screen = weak.lock())
            screen->refreshHeader();
    };
    // The post goes into the frame object before headerHeight() is asked for, since the header
    // view below is created with that height.
    m_headerFrame->setTopicPost(post);
    m_header = TopicCloumnDetailHeader::initWithFrame(CGRect(0, 0, topicScreenWidth(), m_headerFrame->headerHeight()),
        static_cast<int32_t>(post->imageTextList.size()));
    m_header->setTopicCloumnDetailHeaderFrame(m_headerFrame);

    // Favourite, like, report, follow and profile taps pass the login check first; links, pictures
    // and the circle tag open without it.
    m_header->addFavTopicCloumnBlock = [weak](int64_t postId) {
        auto screen = weak.lock();
        if (!screen || !MyHelper::isVisitorLogined())
            return;
        MyHelper::addZadTrackCustomEvent("topic_detail_addfavorite", std::nullopt);
        screen->addCollectTopicPost(postId);
    };
    m_header->addLikeTopicCloumnBlock = [weak](int64_t postId) {
        auto screen = weak.lock();
        if (!screen || !MyHelper::isVisitorLogined())
            return;
        MyHelper::addZadTrackCustomEvent("topic_detail_addLike", std::nullopt);
        screen->addLikeTopicPost(postId);
    };
    m_header->addReplyTopicCloumnBlock = [weak](double x, double y) {
        auto screen = weak.lock();
        if (!screen)
            return;
        screen->m_popView = LumoPopoverView::initWithPoint({ x, y }, { "举报" }, { "icon_report_action" });
        // The choice comes some time after the popover opens, so the screen is locked a second
        // time instead of being kept alive by the popover it owns.
        screen->m_popView->selectRowAtIndex = [weak](int64_t) {
            if (auto again = weak.lock(); again && MyHelper::isVisitorLogined())
                again->reportPost();
        };
        screen->m_popView->show();
    };
    m_header->openTopicCloumnUrlBlock = [weak](const std::string& link) {
        if (auto screen = weak.lock())
            screen->openLink(link);
    };
    m_header->lookTopicCloumnPictureBlock = [weak](int64_t tag) {
        auto screen = weak.lock();
        if (!screen || !screen->m_post)
            return;
        // A null picture becomes an empty path and is not dropped, because the tag is turned into
        // an index. With the second of three pictures null, the third still has the tag
        // kPictureTagBase + 2 and must open index 2.
        std::vector<std::string> paths;
        for (const auto& picture : screen->m_post->imageTextList)
            paths.push_back(picture ? picture->picture : "");
        screen->openPictures(std::move(paths), tag - TopicCloumnDetailHeader::kPictureTagBase);
    };
    m_header->topicSenderHeaderClickBlock = [weak](int64_t userId) {
        if (auto screen = weak.lock(); screen && MyHelper::isVisitorLogined())
            screen->openProfile(userId);
    };
    m_header->addFocusSenderClickBlock = [weak](int64_t userId) {
        if (auto screen = weak.lock(); screen && MyHelper::isVisitorLogined())
            screen->followSender(userId);
    };
    m_header->tagBtnClickBlock = [weak](const std::shared_ptr<TopicPostDetailResponse>& shown) {
        auto screen = weak.lock();
        if (!screen || !shown)
            return;
        // The column screen is given a menu record made from the post's own id and name; the other
        // fields keep their defaults.
        auto circle = std::make_shared<TopicCircleMenu>();
        circle->topicMenuId = shown->menuId;
        circle->name = shown->menuName;
        auto column = std::make_shared<TopicCicleCloumnViewController>();
        column->setTopicCircleMenu(circle);
        column->setIsFromMenuBtn(true);
        column->setTitle(shown->menuName);
        topicPush(*screen, column);
    };
    return m_header;
}

void TopicPostViewController::refreshHeader()
{
    if (!m_header || !m_headerFrame)
        return;
    // The order matters: the header takes the new content, its frame takes the new height, and
    // only then is it assigned to the table again. As in UIKit, the table lays out its header on
    // assignment, so a changed height needs this step.
    m_header->setTopicCloumnDetailHeaderFrame(m_headerFrame);
    CGRect frame = m_header->frame();
    frame.size.height = m_headerFrame->headerHeight();
    m_header->setFrame(frame);
    tableView()->setTableHeaderView(m_header);
}

// MARK: - Post actions

void TopicPostViewController::addCollectTopicPost(int64_t postId)
{
    if (!m_post)
        return;
    const bool wasFavourite = m_post->favourite;
    std::weak_ptr<TopicPostViewController> weak = self();
    // The request asks for the opposite of the current state, and m_post changes only after the
    // service agrees, so a failure leaves the header as it was.
    CloudManager::sharedInstance().asyncCollectTopicPostByPostId(postId, wasFavourite ? kTopicCollectRemove : kTopicCollectSet,
        [weak, postId](bool ok, CMErrorPtr) {
            auto screen = weak.lock();
            if (!screen || !screen->m_post)
                return;
            if (!ok) {
                HudHelper::showError("操作失败", topicKeyWindowView(), 1);
                return;
            }
            screen->m_post->favourite = !screen->m_post->favourite;
            screen->refreshHeader();
            HudHelper::showSuccess(screen->m_post->favourite ? "收藏成功" : "取消收藏", screen->view(), 0.7);
            // A favourites list that opened the post drops it.
            if (!screen->m_post->favourite && screen->cancelCollectBock)
                screen->cancelCollectBock(postId);
        });
}

void TopicPostViewController::addLikeTopicPost(int64_t postId)
{
    std::weak_ptr<TopicPostViewController> weak = self();
    CloudManager::sharedInstance().asyncLikeTopicPostByPostId(postId, [weak](std::optional<std::string> reply) {
        auto screen = weak.lock();
        // Only an answer counts: a failed request changes nothing.
        if (!screen || !screen->m_post || !reply)
            return;
        // The service answers "-1" when this person has already liked the post; returning here
        // keeps the count from going up again.
        if (*reply == "-1") {
            HudHelper::showMessage("已经支持过啦~", topicKeyWindowView());
            return;
        }
        screen->m_post->likeCount += 1;
        screen->m_post->liked = true;
        screen->refreshHeader();
    });
}

void TopicPostViewController::addLikeReply(int64_t replyId)
{
    std::weak_ptr<TopicPostViewController> weak = self();
    CloudManager::sharedInstance().asyncLikeTopicPostReplyWithReplyId(replyId, [weak, replyId](std::optional<std::string> reply) {
        auto screen = weak.lock();
        if (!screen || !reply)
            return;
        if (*reply == "-1") {
            HudHelper::showMessage("已经支持过啦~", topicKeyWindowView());
            return;
        }
        // A reply can be listed as both featured and fresh, so the search covers both lists and
        // does not stop at the first match.
        for (const auto* list : { &screen->m_freshReplys, &screen->m_wonderfulReplys })
            for (const auto& frame : *list)
                if (const auto& shown = frame->topicPostReplyV40Response(); shown && shown->topicReplyId == replyId) {
                    shown->liked = true;
                    shown->likeCount += 1;
                }
        screen->tableView()->reloadData();
    });
}

void TopicPostViewController::followSender(int64_t userId)
{
    std::weak_ptr<TopicPostViewController> weak = self();
    CloudManager::sharedInstance().asyncPutAddFocusByattentionUserId(userId, [weak](bool ok, CMErrorPtr) {
        auto screen = weak.lock();
        if (!screen || !ok || !screen->m_post)
            return;
        MyHelper::addZadTrackCustomEvent("topic_detail_addAttention", std::nullopt);
        HudHelper::showMessage("关注成功", topicKeyWindowView());
        screen->m_post->fans = false;
        screen->refreshHeader();
    });
}

void TopicPostViewController::reportPost()
{
    if (!m_post)
        return;
    // The callback captures nothing from the screen and shows its message in the key window, so
    // the person sees it even after leaving the page.
    ReportResource::reportWithReportType("TOPIC", m_post->topicPostId, nullptr, [](bool ok, std::optional<std::string>) {
        if (ok)
            HudHelper::showMessage("举报成功", topicKeyWindowView());
    });
}

void TopicPostViewController::openLink(const std::string& link)
{
    topicPush(*this, ScreenRegistry::shared().instantiate("MyWebViewController", { { "address", link } }));
}

void TopicPostViewController::openProfile(int64_t userId)
{
    topicPush(*this, ScreenRegistry::shared().instantiate("ProfileCardHomeViewController", { { "userId", userId } }));
}

void TopicPostViewController::openPictures(std::vector<std::string> paths, int64_t index)
{
    // The browser takes its photos from this array through photoBrowserPhotoAtIndex, so the array
    // must be filled before the browser opens and left alone while it is showing. A path without a
    // usable address still gets an entry, which keeps the positions in step with paths.
    m_zoviPhotoArray.clear();
    for (const auto& path : paths)
        m_zoviPhotoArray.push_back(ZoviPhoto::photoWithURL(MyHelper::createImageUrl(path, 0).value_or("")));
    if (m_zoviPhotoArray.empty())
        return;
    auto browser = ZoviPhotoBrowser::create(std::static_pointer_cast<ZoviPhotoBrowserDelegate>(self()));
    browser->setZoomPhotosToFill(false);
    browser->setEnableSwipeToDismiss(true);
    // An index outside the list opens the first picture: with three paths, both -1 and 3 become 0.
    browser->setCurrentPhotoIndex(index >= 0 && index < static_cast<int64_t>(paths.size()) ? static_cast<uint64_t>(index) : 0);
    topicPush(*this, browser);
}

ZoviPhotoPtr TopicPostViewController::photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index)
{
    return index < m_zoviPhotoArray.size() ? m_zoviPhotoArray[index] : nullptr;
}

void TopicPostViewController::photoBrowserPhotoAtIndexSelectedChanged(ZoviPhotoBrowser&, std::uint64_t index, bool selected)
{
    // Unselecting a photo in the browser takes it out of the reply bar, and selecting it puts it
    // back. The selection buttons are switched on by showPicture, for the picture picked for a
    // reply.
    if (!selected) {
        toolView()->setImg(nullptr);
        return;
    }
    if (index < m_zoviPhotoArray.size())
        if (auto photo = std::dynamic_pointer_cast<ZoviPhoto>(m_zoviPhotoArray[index]))
            toolView()->setImg(photo->image());
}

// MARK: - Replies list

const std::vector<std::shared_ptr<TopicDetailCommentFrame>>* TopicPostViewController::listOfSection(int64_t section) const
{
    // This is the one place that ties section numbers to lists. The table methods call it and
    // treat null as a section without rows.
    if (section == 0)
        return &m_wonderfulReplys;
    if (section == 1)
        return &m_freshReplys;
    return nullptr;
}

int64_t TopicPostViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    const auto* list = listOfSection(section);
    return list ? static_cast<int64_t>(list->size()) : 0;
}

double TopicPostViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    const auto* list = listOfSection(indexPath.section);
    // Rows are checked against the list as it is now, because replies can be deleted or cleared
    // between two table reloads.
    if (!list || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(list->size()))
        return 0;
    return (*list)[static_cast<size_t>(indexPath.row)]->cellHeight();
}

double TopicPostViewController::tableViewHeightForHeaderInSection(UITableView& table, int64_t section)
{
    // An empty section gets no header height, so its title does not stand over nothing.
    return tableViewNumberOfRowsInSection(table, section) > 0 ? kSectionHeaderHeight : 0;
}

std::shared_ptr<UIView> TopicPostViewController::tableViewViewForHeaderInSection(UITableView& table, int64_t section)
{
    if (tableViewNumberOfRowsInSection(table, section) == 0 || !m_post)
        return nullptr;
    const double width = topicScreenWidth();
    auto header = UIView::make<UIView>(CGRect(0, 0, width, kSectionHeaderHeight));
    header->setBackgroundColor(UIColor::whiteColor());
    auto bar = UIView::make<UIView>(CGRect(12, 7, 2, 16));
    bar->setBackgroundColor(section == 0 ? kAccentColor : UIColor::rgb(76, 217, 100));
    auto title = UIView::make<UILabel>(CGRect(20, 5, width - 26, 20));
    title->setFont(UIFont::systemFontOfSize(15));
    // The counts come from the post and not from the lists, since the fresh list holds just the
    // pages loaded so far: the title can say 40 above 20 rows. Code that adds or removes a reply
    // must adjust the count as well.
    title->setText(section == 0 ? "精彩评论(" + std::to_string(m_post->wonderfulReplyCount) + ")"
                                : "新鲜评论(" + std::to_string(m_post->freshReplyCount) + ")");
    // The line covers y 34 to 34.5, just inside the 35-point header.
    auto line = UIView::make<UIView>(CGRect(10, 34, width - 20, 0.5));
    line->setBackgroundColor(UIColor::rgb(233, 233, 233));
    header->addSubview(bar);
    header->addSubview(title);
    header->addSubview(line);
    return header;
}

std::shared_ptr<UITableViewCell> TopicPostViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    const auto* list = listOfSection(indexPath.section);
    if (!list || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(list->size()))
        return std::make_shared<UITableViewCell>();
    const auto& frame = (*list)[static_cast<size_t>(indexPath.row)];
    auto cell = TopicDetailCommentCell::cellWithTableView(table, frame->topicPostReplyV40Response()->replySimples.size());
    cell->setTopicDetailCommentFrame(frame);
    // The table keeps its cells and the screen keeps the table, so blocks stored in a cell must
    // not hold the screen strongly.
    std::weak_ptr<TopicPostViewController> weak = self();
    cell->replyContentClickBlock = [weak](const std::shared_ptr<TopicDetailCommentFrame>& tapped,
                                       const std::shared_ptr<TopicPostReplySimpleV40DTO>& nested, int64_t replyId) {
        if (auto screen = weak.lock())
            screen->chooseNestedReply(tapped, nested, replyId);
    };
    cell->lookTopicCloumnPictureBlock = [weak](const std::string& picture) {
        if (auto screen = weak.lock())
            screen->openPictures({ picture }, 0);
    };
    cell->openTopicCloumnUrlBlock = [weak](const std::string& link) {
        if (auto screen = weak.lock())
            screen->openLink(link);
    };
    cell->topicSenderHeaderClickBlock = [weak](int64_t userId) {
        if (auto screen = weak.lock(); screen && MyHelper::isVisitorLogined())
            screen->openProfile(userId);
    };
    cell->addFavReplyClickBlock = [weak](int64_t replyId) {
        auto screen = weak.lock();
        if (!screen || !MyHelper::isVisitorLogined())
            return;
        MyHelper::addZadTrackCustomEvent("topic_detail_addLike_reply", std::nullopt);
        screen->addLikeReply(replyId);
    };
    cell->addReplyTopicCloumnBlock = [weak](int64_t senderId, int64_t replyId, double x, double y) {
        if (auto screen = weak.lock())
            screen->replyMenu(senderId, replyId, x, y);
    };
    return cell;
}

void TopicPostViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const auto* list = listOfSection(indexPath.section);
    if (!list || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(list->size()))
        return;
    chooseReply((*list)[static_cast<size_t>(indexPath.row)]);
}

void TopicPostViewController::chooseReply(const std::shared_ptr<TopicDetailCommentFrame>& frame)
{
    // The conditional produces a shared_ptr that the const reference keeps alive to the end of the
    // method, so a null frame and a null reply are caught by the same test below.
    const auto& reply = frame ? frame->topicPostReplyV40Response() : nullptr;
    // Tapping one's own reply does nothing, and an addressee chosen earlier stays.
    if (!reply || MyHelper::isCurrentUser(reply->senderId))
        return;
    // The addressee is stored before the login check, which decides only whether the keyboard
    // opens.
    m_currentReply = { reply->senderId, reply->senderName, reply->topicReplyId };
    toolView()->setPlaceHolder(reply->senderName);
    if (MyHelper::isVisitorLogined())
        toolView()->becomeFirstResponder();
}

void TopicPostViewController::chooseNestedReply(const std::shared_ptr<TopicDetailCommentFrame>& frame,
    const std::shared_ptr<TopicPostReplySimpleV40DTO>& nested, int64_t replyId)
{
    if (!nested)
        return;
    // One's own nested reply offers deletion instead of an answer. The frame goes along so that
    // deleteSelectMineTopicReply knows which outer reply holds it.
    if (MyHelper::isCurrentUser(nested->senderId)) {
        toolView()->resignFirstResponder();
        std::weak_ptr<TopicPostViewController> weak = self();
        const int64_t nestedId = nested->topicReplyId;
        auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::nullopt, { "删除" }, "取消",
            [weak, frame, nestedId](UIActionSheet&, long index) {
                auto screen = weak.lock();
                if (screen && index == 0 && MyHelper::isVisitorLogined())
                    screen->deleteSelectMineTopicReply(frame, nestedId);
            });
        sheet->showInView(view());
        return;
    }
    // The name and user id are those of the nested reply, while the reply id is the one the cell
    // passed in; replyArrived later looks for that id among the listed replies.
    m_currentReply = { nested->senderId, nested->senderName, replyId };
    toolView()->setPlaceHolder(nested->senderName);
    toolView()->becomeFirstResponder();
}

void TopicPostViewController::replyMenu(int64_t senderId, int64_t replyId, double x, double y)
{
    // The popover has a single row, delete for one's own reply and report for another's, so the
    // callback ignores the row index and goes by this flag.
    const bool mine = MyHelper::isCurrentUser(senderId);
    m_popView = LumoPopoverView::initWithPoint({ x, y }, { mine ? "删除" : "举报" }, { "icon_report_action" });
    std::weak_ptr<TopicPostViewController> weak = self();
    m_popView->selectRowAtIndex = [weak, mine, replyId](int64_t) {
        auto screen = weak.lock();
        if (!screen || !MyHelper::isVisitorLogined())
            return;
        if (mine) {
            // A null frame marks a top-level reply, which is removed as a whole row.
            screen->deleteSelectMineTopicReply(nullptr, replyId);
            return;
        }
        dispatchAsyncGlobal([replyId] {
            dispatchAsyncMain([replyId] {
                ReportResource::reportWithReportType("TOPICREPLY", replyId, nullptr, [](bool ok, std::optional<std::string>) {
                    if (ok)
                        HudHelper::showMessage("举报成功", topicKeyWindowView());
                });
            });
        });
    };
    m_popView->show();
}

void TopicPostViewController::deleteSelectMineTopicReply(const std::shared_ptr<TopicDetailCommentFrame>& frame, int64_t topicReplyId)
{
    std::weak_ptr<TopicPostViewController> weak = self();
    // The outer id is read here, before the work leaves this thread, so the worker deals with
    // plain numbers and not with a frame the page may change.
    const int64_t outerId = frame && frame->topicPostReplyV40Response() ? frame->topicPostReplyV40Response()->topicReplyId : 0;
    const bool nested = frame != nullptr;
    dispatchAsyncGlobal([weak, topicReplyId, outerId, nested] {
        const bool ok = CloudManager::sharedInstance().deleteTopicPostReplyWithReplyId(topicReplyId);
        dispatchAsyncMain([weak, ok, topicReplyId, outerId, nested] {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (!ok) {
                HudHelper::showError("删除失败,请检查您的网络", screen->view(), 1);
                return;
            }
            if (nested) {
                for (auto* list : { &screen->m_wonderfulReplys, &screen->m_freshReplys }) {
                    for (auto& entry : *list) {
                        const auto& reply = entry->topicPostReplyV40Response();
                        if (!reply || reply->topicReplyId != outerId)
                            continue;
                        // The nested entry is taken out of its outer reply and the row stays:
                        // deleting 61 from outer reply 50 with nested 61 and 62 leaves 50 with 62.
                        std::erase_if(reply->replySimples, [topicReplyId](const auto& n) { return n && n->topicReplyId == topicReplyId; });
                        // A new frame is built so that the cell height is worked out for the
                        // shorter content. It replaces the entry as the last step, because reply
                        // may refer into the old frame, which that assignment can free.
                        auto rebuilt = std::make_shared<TopicDetailCommentFrame>();
                        rebuilt->setTopicPostReplyV40Response(reply);
                        entry = rebuilt;
                    }
                }
            } else if (screen->m_post) {
                // Reports whether the reply was in the list, so each count drops only if a row
                // really went. A reply listed as both featured and fresh lowers both counts by
                // one.
                const auto removeFrom = [topicReplyId](std::vector<std::shared_ptr<TopicDetailCommentFrame>>& list) {
                    auto found = std::find_if(list.begin(), list.end(), [topicReplyId](const auto& entry) {
                        return entry->topicPostReplyV40Response() && entry->topicPostReplyV40Response()->topicReplyId == topicReplyId;
                    });
                    if (found == list.end())
                        return false;
                    list.erase(found);
                    return true;
                };
                if (removeFrom(screen->m_wonderfulReplys))
                    screen->m_post->wonderfulReplyCount -= 1;
                if (removeFrom(screen->m_freshReplys))
                    screen->m_post->freshReplyCount -= 1;
            }
            screen->tableView()->reloadData();
        });
    });
}

// MARK: - Replying

void TopicPostViewController::emptyCurrentReplyReq() { m_currentReply = {}; }

void TopicPostViewController::sendMsg(const std::string& text, const UIImagePtr& image)
{
    if (!MyHelper::isVisitorLogined())
        return;
    toolView()->resignFirstResponder();
    TopicPostReply body;
    body.content = text;
    // With nobody chosen, m_currentReply holds its default values and the text goes out as a reply
    // to the post itself.
    body.replyToUserId = m_currentReply.senderId;
    body.replyToUserName = m_currentReply.senderName;
    body.replyToId = m_currentReply.replyId;
    auto hud = HudHelper::showMessag("", view());
    std::weak_ptr<TopicPostViewController> weak = self();
    CloudManager::sharedInstance().asyncPutTopicCircleReplyCreateRequest(body, m_postId, image,
        [weak, hud](std::shared_ptr<TopicPostReplyV40Response> reply, CMErrorPtr) {
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen)
                return;
            if (!reply) {
                // The text, the picture and the addressee stay for another try.
                HudHelper::showError("回复失败,请检查您的网络", topicKeyWindowView(), 1);
                return;
            }
            screen->replyArrived(reply);
        });
}

void TopicPostViewController::replyArrived(const std::shared_ptr<TopicPostReplyV40Response>& reply)
{
    HudHelper::showMessage("回复成功", topicKeyWindowView());
    auto frame = std::make_shared<TopicDetailCommentFrame>();
    frame->setTopicPostReplyV40Response(reply);
    // Read before emptyCurrentReplyReq resets it further down. If the target is in a list, the
    // returned record takes its place there. With target 0 nothing matches, so the reply goes to
    // the top of the fresh list and a count of 12 becomes 13.
    const int64_t target = m_currentReply.replyId;
    const auto sameTarget = [target](const std::shared_ptr<TopicDetailCommentFrame>& entry) {
        // Testing for 0 first keeps a plain reply to the post from replacing a listed record whose
        // id happens to be 0.
        return target != 0 && entry->topicPostReplyV40Response() && entry->topicPostReplyV40Response()->topicReplyId == target;
    };
    auto featured = std::find_if(m_wonderfulReplys.begin(), m_wonderfulReplys.end(), sameTarget);
    if (featured != m_wonderfulReplys.end())
        *featured = frame;
    auto fresh = std::find_if(m_freshReplys.begin(), m_freshReplys.end(), sameTarget);
    if (fresh != m_freshReplys.end()) {
        *fresh = frame;
    } else if (m_post) {
        m_post->freshReplyCount += 1;
        m_freshReplys.insert(m_freshReplys.begin(), frame);
    }
    // The bar is reset only after a successful reply, so that the next text is not sent to the
    // previous addressee.
    emptyCurrentReplyReq();
    toolView()->setImg(nullptr);
    toolView()->setPlaceHolder(kPostAddressee);
    toolView()->clearText();
    tableView()->reloadData();
}

void TopicPostViewController::setToolViewCallBack()
{
    // The screen owns the bar and the bar keeps these callbacks, so they hold the screen weakly to
    // avoid a cycle.
    std::weak_ptr<TopicPostViewController> weak = self();
    auto bar = toolView();
    bar->selectPictureCallBack = [weak] {
        if (auto screen = weak.lock())
            screen->selectPicture();
    };
    bar->showPictureCallBack = [weak](const UIImagePtr& image) {
        if (auto screen = weak.lock())
            screen->showPicture(image);
    };
    bar->sendMsgCallBack = [weak](const std::string& text, const UIImagePtr& image) {
        if (auto screen = weak.lock())
            screen->sendMsg(text, image);
    };
    bar->setKeyboardWillShowCallBack([weak](const Notification& note) {
        auto screen = weak.lock();
        if (!screen)
            return;
        const CGRect keyboard = keyboardFrameFromUserInfo(note.userInfo, UIKeyboardFrameEndUserInfoKey);
        // Records that the keyboard has moved the bar; scrollViewWillBeginDragging uses it to
        // decide whether there is anything to put back.
        screen->m_isChangeToolViewF = true;
        CGRect frame = screen->toolView()->frame();
        // Puts the bar right on top of the keyboard: a view 600 high, a keyboard of 250 and a bar
        // of 44 give y = 600 - 250 - 44 = 306.
        frame.origin.y = screen->view()->bounds().height() - keyboard.height() - frame.height();
        screen->toolView()->setFrame(frame);
    });
    bar->setKeyboardWillHideCallBack([weak](const Notification&) {
        if (auto screen = weak.lock())
            screen->toolView()->restOnFoot(screen->view()->bounds().height());
    });
}

void TopicPostViewController::selectPicture()
{
    std::weak_ptr<TopicPostViewController> weak = self();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, "拍一张", { "从手机相册选择" }, "取消",
        [weak](UIActionSheet&, long index) {
            auto screen = weak.lock();
            // Index 0 is the camera and 1 the photo library; any other answer, such as cancel,
            // ends here.
            if (!screen || index < 0 || index > 1)
                return;
            const bool camera = index == 0;
            // Only the permission for the chosen source is asked about, and without it the picker
            // does not open.
            if (camera ? !MyHelper::hasPermissionForCapture() : !MyHelper::hasPermissionForPhotoGallery())
                return;
            auto picker = std::make_shared<UIImagePickerController>();
            picker->setDelegate(std::weak_ptr<UIImagePickerControllerDelegate>(screen));
            // Where no camera is available the picker shows the photo library, because UIKit does
            // not accept an unavailable source type.
            picker->setSourceType(camera && UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera)
                    ? UIImagePickerControllerSourceType::Camera
                    : UIImagePickerControllerSourceType::PhotoLibrary);
            screen->presentViewController(picker, true);
        });
    sheet->showInView(view());
}

void TopicPostViewController::imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController& picker,
    const UIImagePickerInfo& info)
{
    // If the picker returns no original image, the bar keeps the picture it had; the picker is
    // closed in both cases.
    if (info.originalImage)
        toolView()->setImg(UIImageExpand::scaleImage(info.originalImage, kReplyPictureSide));
    picker.dismissViewControllerAnimated(true);
}

void TopicPostViewController::imagePickerControllerDidCancel(UIImagePickerController& picker) { picker.dismissViewControllerAnimated(true); }

void TopicPostViewController::showPicture(const UIImagePtr& image)
{
    if (!image)
        return;
    // Replaces whatever the browser showed before with this one photo, so index 0 is the only
    // valid one.
    m_zoviPhotoArray = { ZoviPhoto::photoWithImage(image) };
    auto browser = ZoviPhotoBrowser::create(std::static_pointer_cast<ZoviPhotoBrowserDelegate>(self()));
    browser->setZoomPhotosToFill(false);
    browser->setEnableSwipeToDismiss(true);
    browser->setDisplaySelectionButtons(true);
    browser->setCurrentPhotoIndex(0);
    topicPush(*this, browser);
}

void TopicPostViewController::scrollViewWillBeginDragging(UIScrollView&)
{
    // Dragging matters only after the keyboard has moved the bar. The flag is cleared below, so
    // further drags do nothing until the keyboard appears again.
    if (!m_isChangeToolViewF)
        return;
    view()->endEditing(true);
    m_isChangeToolViewF = false;
    // With no text typed, dragging also drops the addressee and the picture, and the next message
    // goes to the post. Once something has been typed, all three stay, so the person can scroll
    // and then finish the reply.
    if (toolView()->haveWriteString().empty()) {
        emptyCurrentReplyReq();
        toolView()->setImg(nullptr);
        toolView()->setPlaceHolder(kPostAddressee);
    }
    toolView()->setFrame({ 0, UIScreen::mainScreen().bounds().height() - 44 - 64, topicScreenWidth(), kBarHeight });
}

}
