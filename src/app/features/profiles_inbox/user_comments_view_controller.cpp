/*
 * Shows the comments one user has written, on two pages under a pager, each row a card with the
 * comment above a grey box for what it was made on. UserCommentsPage does the shared work of
 * loading, drawing and removing rows; its two subclasses supply the request, the deletion and the
 * screen a tap opens. Both deletions end in removeComment, but one page hears the outcome through
 * a CloudManager event and the other from a blocking call. The profile must be set before a page
 * loads, since without it nothing is requested.
 */
#include "app/features/profiles_inbox/user_comments_view_controller.h"

#include "app/common/app_image.h"

#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "service/cloud_manager.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/json_mapper.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <utility>

namespace sprout {

namespace {

// Used for the box inside a card and for the page behind the cards, so that the white cards stand
// out.
const UIColor kCommentsGrey { 0.937, 0.937, 0.937, 1 };

double commentsScreenWidth() { return platform::UIScreen::mainScreen().bounds().width(); }

// The text is black at the given opacity. A line count of 0 means no limit in UIKit, which the
// comment and the title in the box use to wrap.
std::shared_ptr<UILabel> makeCommentLabel(const UIFont& font, double alpha, int lines)
{
    auto label = UIView::make<UILabel>();
    label->setFont(font);
    label->setTextColor(UIColor { 0, 0, 0, alpha });
    label->setNumberOfLines(lines);
    return label;
}

void pushFrom(platform::UIViewController& page, const UIViewControllerPtr& screen)
{
    // A page sits inside the pager's page view controller: the stack is the
    // first one up the chain of parents.
    auto navigation = page.navigationController();
    // Climbs only while no stack has been found, so the nearest one wins and a page with its own
    // stack uses that.
    for (auto parent = page.parentViewController(); !navigation && parent; parent = parent->parentViewController())
        navigation = parent->navigationController();
    // With no stack up the chain, or no screen to show, the tap has no effect.
    if (navigation && screen)
        navigation->pushViewController(screen, true);
}

}

// --- Row ----------------------------------------------------------------------

CommentMeViewCell::CommentMeViewCell(std::string reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier))
{
    // Only the look and the nesting are set here. The frames depend on the row's size and the
    // comment's length, so layoutSubviews gives them.
    m_bgView = UIView::make<UIView>();
    m_bgView->setBackgroundColor(UIColor::whiteColor());
    m_bgView->layer().cornerRadius = 3;
    m_bgView->layer().borderWidth = 1;
    m_bgView->layer().borderColor = UIColor { 0, 0, 0, 0.1 };
    // Without clipping, the grey box and the pictures could draw over the rounded corners.
    m_bgView->setClipsToBounds(true);
    contentView()->addSubview(m_bgView);
    m_headerView = UIView::make<UIImageView>();
    m_headerView->layer().cornerRadius = 3;
    m_headerView->setClipsToBounds(true);
    m_nameLabel = makeCommentLabel(UIFont::systemFontOfSize(13), 0.5, 1);
    m_timeLabel = makeCommentLabel(UIFont::systemFontOfSize(11), 0.5, 1);
    m_titleLabel = makeCommentLabel(UIFont::boldSystemFontOfSize(13), 0.8, 0);
    m_bottomContainerView = UIView::make<UIView>();
    m_bottomContainerView->setBackgroundColor(kCommentsGrey);
    m_pictureView = UIView::make<UIImageView>();
    // Aspect fill scales the picture until it covers its square and lets the longer side stick
    // out; the clipping on the next line cuts that off.
    m_pictureView->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_pictureView->setClipsToBounds(true);
    m_commentLabel = makeCommentLabel(UIFont::systemFontOfSize(13), 0.8, 0);
    m_bottomContainerView->addSubview(m_pictureView);
    m_bottomContainerView->addSubview(m_commentLabel);
    for (const auto& view : std::initializer_list<std::shared_ptr<UIView>> { m_headerView, m_nameLabel, m_timeLabel, m_titleLabel,
             m_bottomContainerView })
        m_bgView->addSubview(view);
}

std::shared_ptr<CommentMeViewCell> CommentMeViewCell::dequeue(UITableView& table, const char* identifier)
{
    // A spare cell of another class fails the cast and is passed over for a new one.
    if (auto cell = std::dynamic_pointer_cast<CommentMeViewCell>(table.dequeueReusableCellWithIdentifier(identifier)))
        return cell;
    return std::make_shared<CommentMeViewCell>(identifier);
}

// The two pages draw the same kind of cell but keep separate reuse identifiers.
std::shared_ptr<CommentMeViewCell> CommentMeViewCell::cellWithTableView(UITableView& table) { return dequeue(table, kTopicIdentifier); }

std::shared_ptr<CommentMeViewCell> CommentMeViewCell::cellChildShowWithTableView(UITableView& table)
{
    return dequeue(table, kShowIdentifier);
}

double CommentMeViewCell::heightForCellWithModel(const UserReply& reply)
{
    // The 30 is what layoutSubviews takes off the sides: 10 around the card and 20 inside it. A
    // screen 320 wide leaves 290 for the text.
    const float width = static_cast<float>(commentsScreenWidth() - 30);
    const double text15 = MyHelper::textFrameWithString(reply.content, width, 15).height;
    const double text14 = MyHelper::textFrameWithString(reply.content, width, 14).height;
    // The comment is measured twice, at sizes 15 and 14, and the second height counts for at most
    // 40. With heights 18 and 17 the row is 18 + 35 + 17 + 60 = 130; with 90 and 84 it is 90 + 35
    // + 40 + 60 = 225. A change to the frames in layoutSubviews has to be weighed against this
    // sum.
    return text15 + 35 + std::min(40.0, text14) + 60;
}

// The cell's userProfile has to be set first: the name and portrait come from it, not from the
// reply, because all rows belong to the same user. Without a profile the name is empty.
void CommentMeViewCell::setCommentItem(const std::shared_ptr<UserReply>& item)
{
    m_commentItem = item;
    if (!item)
        return;
    // The hidden flag also steers the layout, which moves the text in the box to the left when
    // there is no picture.
    m_pictureView->setHidden(item->picture.empty());
    UIImageViewExpandWebCache::setImageWithURLStr(m_headerView,
        MyHelper::createImageUrl(userProfile ? userProfile->picture : std::string(), 3).value_or(""), appImageNamed("parent_default_header"));
    m_nameLabel->setText(userProfile ? userProfile->displayName : std::string());
    m_timeLabel->setText(DateHelper::formaterDate(static_cast<double>(item->createTime), 2));
    m_titleLabel->setText(item->content);
    m_commentLabel->setText(item->dataTitle);
    if (!item->picture.empty())
        UIImageViewExpandWebCache::setImageWithURLStr(m_pictureView, MyHelper::createImageUrl(item->picture, 3).value_or(""),
            appImageNamed("childshow_placeholder"));
    // The title's height and the place of the box depend on the new comment. A reused cell may
    // keep its size and so get no layout pass by itself, hence the explicit one.
    setNeedsLayout();
    layoutIfNeeded();
}

void CommentMeViewCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    // For a row of 320 by 130 the card is 310 by 120, with 5 free on each side. Its inner width is
    // 290, and the name and time start at 50, right of the 30-wide portrait, as two lines of 15
    // that match its height.
    m_bgView->setFrame(CGRect(5, 5, bounds.width() - 10, bounds.height() - 10));
    const double width = m_bgView->bounds().width();
    m_headerView->setFrame(CGRect(10, 10, 30, 30));
    m_nameLabel->setFrame(CGRect(50, 10, width - 60, 15));
    m_timeLabel->setFrame(CGRect(50, 25, width - 60, 15));
    // Measured at size 13, the label's own font, and at the label's own width. A cell without a
    // comment gets height 0.
    const double titleHeight = m_commentItem
        ? MyHelper::textFrameWithString(m_commentItem->content, static_cast<float>(width - 20), 13).height
        : 0;
    m_titleLabel->setFrame(CGRect(10, 45, width - 20, titleHeight));
    // Placed from the title's frame, so the title has to be set first. A title 16 high runs from
    // 45 to 61, and the box then from 66 to 106.
    m_bottomContainerView->setFrame(CGRect(10, m_titleLabel->frame().maxY() + 5, width - 20, 40));
    const double box = m_bottomContainerView->bounds().width();
    // The picture keeps a margin of 5 all round inside the 40-high box.
    m_pictureView->setFrame(CGRect(5, 5, 30, 30));
    // With a picture the text starts at 40, which is the picture's right edge at 35 plus a gap of
    // 5.
    if (m_pictureView->isHidden())
        m_commentLabel->setFrame(CGRect(5, 5, box, 30));
    else
        m_commentLabel->setFrame(CGRect(40, 5, box - 40, 30));
}

// --- Pages --------------------------------------------------------------------

bool UserCommentsPage::isOwnList() const
{
    // False when nobody is signed in or either profile is missing, so in doubt the list counts as
    // someone else's and its comments cannot be deleted.
    auto account = CloudManager::sharedInstance().currentAccount();
    return userProfile && account && account->userProfile && account->userProfile->userId == userProfile->userId;
}

void UserCommentsPage::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    // Set before the first request, because pageArrived uses it to tell the first page from later
    // ones.
    m_firstIn = true;
    auto table = tableView();
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table->setAlwaysBounceVertical(true);
    table->setBackgroundColor(kCommentsGrey);
    asyncLoadData();
}

void UserCommentsPage::asyncLoadData()
{
    // A call during a running request is dropped, not queued; the footer or a later call has to
    // ask again.
    if (m_loading || !userProfile)
        return;
    m_loading = true;
    // The last row's id marks where the next page starts, and 0 asks for the first. If the list
    // ends with id 120, 120 is sent; after a failure the rows are unchanged, so the same page is
    // asked for again.
    const int64_t cursor = m_rows.empty() ? 0 : m_rows.back()->rid;
    std::weak_ptr<UserCommentsPage> weak = std::static_pointer_cast<UserCommentsPage>(shared_from_this());
    // An implementation of requestPage has to call this block on failure too, with nullopt:
    // m_loading is lowered only in pageArrived, and until then no other page can be requested.
    requestPage(cursor, userProfile->userId, [weak](std::optional<std::vector<std::shared_ptr<UserReply>>> page) {
        if (auto screen = weak.lock())
            screen->pageArrived(page);
    });
}

void UserCommentsPage::pageArrived(const std::optional<std::vector<std::shared_ptr<UserReply>>>& page)
{
    // Lowered before any of the returns below, so each outcome leaves the page able to load again.
    m_loading = false;
    auto table = tableView();
    if (!page && !m_firstIn) {
        // A failed later page leaves the footer ready to try again.
        if (m_footer)
            m_footer->endRefreshing();
        return;
    }
    // A first page that failed goes on from here as an empty one and shows the empty text.
    const auto rows = page.value_or(std::vector<std::shared_ptr<UserReply>>());
    // Null replies are skipped, so the cursor can be read from the last row without a check.
    for (const auto& reply : rows)
        if (reply)
            m_rows.push_back(reply);
    if (m_firstIn) {
        m_firstIn = false;
        // Returns before a footer is made, so an empty list has nothing to pull for more.
        if (rows.empty()) {
            table->setTableHeaderView(MyHelper::showNoDataWithString(emptyText()));
            table->setShowsVerticalScrollIndicator(false);
            return;
        }
        std::weak_ptr<UserCommentsPage> weak = std::static_pointer_cast<UserCommentsPage>(shared_from_this());
        // The footer appears only once there are rows. The table and this page both hold it, so
        // its block keeps just a weak pointer to the page.
        m_footer = platform::RefreshFooter::footerWithRefreshingBlock([weak] {
            if (auto screen = weak.lock())
                screen->asyncLoadData();
        });
        table->setRefreshFooter(m_footer);
    }
    if (m_footer) {
        m_footer->endRefreshing();
        // An empty page after earlier ones means the end of the list. This comes after
        // endRefreshing so that the no-more-data state is the one that stays. With two full pages
        // and then an empty one, the third answer stops the footer.
        if (rows.empty())
            m_footer->endRefreshingWithNoMoreData();
    }
    table->reloadData();
}

std::shared_ptr<UserReply> UserCommentsPage::rowAt(const NSIndexPath& indexPath) const
{
    auto row = static_cast<size_t>(indexPath.row);
    // Gives null for a row outside the list, negative ones included, and callers treat that as
    // nothing to draw, open or delete.
    return indexPath.row >= 0 && row < m_rows.size() ? m_rows[row] : nullptr;
}

int64_t UserCommentsPage::tableViewNumberOfRowsInSection(UITableView&, int64_t) { return static_cast<int64_t>(m_rows.size()); }

double UserCommentsPage::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    auto reply = rowAt(indexPath);
    return reply ? CommentMeViewCell::heightForCellWithModel(*reply) : 0;
}

std::shared_ptr<UITableViewCell> UserCommentsPage::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = makeCell(table);
    // Has to come before setCommentItem, which reads the name and portrait from it.
    cell->userProfile = userProfile;
    cell->setCommentItem(rowAt(indexPath));
    cell->setBackgroundColor(UIColor::clearColor());
    return cell;
}

void UserCommentsPage::tableViewCommitEditingStyle(UITableView&, UITableViewCellEditingStyle style, const NSIndexPath& indexPath)
{
    auto reply = rowAt(indexPath);
    // The owner is checked here at the moment of deletion as well, whatever the table offered. The
    // row stays in place until the outcome is known.
    if (style != UITableViewCellEditingStyle::Delete || !reply || !isOwnList())
        return;
    deleteComment(reply);
}

// Both pages end a deletion here, on the main thread, once the service has answered. A failure
// only shows a message and keeps the row.
void UserCommentsPage::removeComment(const std::shared_ptr<UserReply>& reply, bool deleted)
{
    if (!deleted) {
        HudHelper::showError(kCommentDeleteFailed, view(), 2);
        return;
    }
    HudHelper::showSuccess(kCommentDeleted, view(), 2);
    // Looked up by pointer and not by the index of the tap, because other rows may have been
    // removed while the request ran. If the reply is no longer listed, nothing is erased.
    auto found = std::find(m_rows.begin(), m_rows.end(), reply);
    if (found != m_rows.end())
        m_rows.erase(found);
    tableView()->reloadData();
}

ChildShowCommentViewController::~ChildShowCommentViewController()
{
    // A page that was never loaded was never added as a delegate. The raw pointer is passed
    // because shared_from_this no longer works inside a destructor.
    if (m_registered)
        CloudManager::sharedInstance().removeDelegate(this);
}

void ChildShowCommentViewController::viewDidLoad()
{
    // Registered before the base class starts loading, so the page is listening before any row can
    // be deleted.
    CloudManager::sharedInstance().addDelegate(std::dynamic_pointer_cast<CloudManagerDelegate>(shared_from_this()));
    m_registered = true;
    UserCommentsPage::viewDidLoad();
}

void ChildShowCommentViewController::requestPage(int64_t cursor, int64_t userId,
    std::function<void(std::optional<std::vector<std::shared_ptr<UserReply>>>)> done)
{
    // Passes the page on and drops the error object: an empty optional is all pageArrived needs to
    // know of a failure.
    CloudManager::sharedInstance().asyncrequestGetChildShowCommentByminDataId(cursor, userId,
        [done = std::move(done)](OptionalRecordList<UserReply> page, CMErrorPtr) { done(std::move(page)); });
}

void ChildShowCommentViewController::deleteComment(const std::shared_ptr<UserReply>& reply)
{
    // One deletion at a time: the outcome event names no comment.
    if (m_deleCurrentItem)
        return;
    // Remembered until didDeleteChildRecordReply runs, which is how the outcome finds its row.
    // Another deletion asked for in the meantime is ignored.
    m_deleCurrentItem = reply;
    CloudManager::sharedInstance().asyncDeleteChildRecordReplyByReplyId(reply->rid);
}

// The pending reply is taken out and cleared in one step, on success and failure alike, so the
// next deletion can start.
void ChildShowCommentViewController::didDeleteChildRecordReply(bool success)
{
    // An outcome this page did not ask for (another screen's deletion) is
    // not this page's.
    auto asked = std::exchange(m_deleCurrentItem, nullptr);
    if (!asked)
        return;
    removeComment(asked, success);
}

void ChildShowCommentViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (auto reply = rowAt(indexPath)) {
        // The reply's dataId, not its own rid, names the show to open.
        auto detail = ScreenRegistry::shared().instantiate("BabyShowDetailController", { { "showId", reply->dataId } });
        detail->setHidesBottomBarWhenPushed(true);
        pushFrom(*this, detail);
    }
}

void TopicMeCommentViewController::requestPage(int64_t cursor, int64_t userId,
    std::function<void(std::optional<std::vector<std::shared_ptr<UserReply>>>)> done)
{
    CloudManager::sharedInstance().asyncrequestGetTopicCommentByminDataId(cursor, userId,
        [done = std::move(done)](OptionalRecordList<UserReply> page, CMErrorPtr) { done(std::move(page)); });
}

void TopicMeCommentViewController::deleteComment(const std::shared_ptr<UserReply>& reply)
{
    std::weak_ptr<TopicMeCommentViewController> weak = std::static_pointer_cast<TopicMeCommentViewController>(shared_from_this());
    // Copied out so that the background block works with a plain number.
    const int64_t replyId = reply->rid;
    // The delete call blocks until the service answers, so it runs on a global queue, and the
    // result goes back to the main queue, where rows and views may be touched. If the page is
    // closed meanwhile, the deletion still goes ahead and only its message and row update are
    // dropped.
    platform::dispatchAsyncGlobal([weak, reply, replyId] {
        const bool deleted = CloudManager::sharedInstance().deleteTopicPostReplyWithReplyId(replyId);
        platform::dispatchAsyncMain([weak, reply, deleted] {
            if (auto screen = weak.lock())
                screen->removeComment(reply, deleted);
        });
    });
}

void TopicMeCommentViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (auto reply = rowAt(indexPath))
        pushFrom(*this, ScreenRegistry::shared().instantiate("TopicPostViewController", { { "postId", reply->dataId } }));
}

// --- Pager --------------------------------------------------------------------

void CommentMeViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // The user can come as a whole profile object or as a bare id. Values of the wrong type are
    // passed over here, and the pager's base class gets each key in any case.
    if (key == "profile" && value.is_object()) {
        auto made = std::make_shared<UserProfile>();
        setKeyValues(*made, value);
        profile = made;
    } else if (key == "userId" && value.is_number_integer()) {
        // Starts a new profile with just the id: enough to request the comments, while the rows
        // get no name or picture from it.
        profile = std::make_shared<UserProfile>();
        profile->userId = value.get<int64_t>();
    }
    YompSegmentedPager::setValue(key, value);
}

void CommentMeViewController::viewDidLoad()
{
    // The pages request nothing without a profile, and the id is read just below, so an empty one
    // stands in when no argument set it.
    if (!profile)
        profile = std::make_shared<UserProfile>();
    auto account = CloudManager::sharedInstance().currentAccount();
    // The same test as isOwnList, so sliding is disabled exactly where comments can be deleted. It
    // is set before the base class loads.
    const bool own = account && account->userProfile && account->userProfile->userId == profile->userId;
    setDisableSlide(own);
    YompSegmentedPager::viewDidLoad();
    setTitle(kTitle);
    auto shows = std::make_shared<ChildShowCommentViewController>();
    // Both pages share this one profile object and get it before they are handed to the pager,
    // thus before their first request.
    shows->userProfile = profile;
    shows->setTitle("露莫秀");
    auto topics = std::make_shared<TopicMeCommentViewController>();
    topics->userProfile = profile;
    topics->setTitle("话题");
    pages() = { shows, topics };
}

void CommentMeViewController::registerScreen()
{
    ScreenRegistry::shared().registerScreen("CommentMeViewController", [](const nlohmann::json& arguments) -> UIViewControllerPtr {
        auto screen = std::make_shared<CommentMeViewController>();
        screen->setStoryboardIdentity("", "CommentMeViewController");
        // The arguments go through setValue before the screen is returned, so viewDidLoad finds
        // the profile already in place. Arguments that are not an object are ignored.
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                screen->setValue(key, value);
        return screen;
    }, { "profile" });
}

}
