/*
 * Runs a keyword search over topic posts and users and shows the hits in two table screens. The
 * first screen fills a post list and a user list from one request, and `sections()` turns the
 * non-empty lists into table sections for the table callbacks. Its "more" row hands the keyword,
 * group and kind to the second screen, which keeps one list and asks for the next page with the
 * list's length as offset. Both screens number their requests and ignore a reply whose number is
 * no longer the newest. They share one cell class, the section header and the helpers that build
 * and push the next screen.
 */
#include "app/features/show_feed/topic_search_controller.h"

#include "app/common/app_image.h"

#include "app/features/show_feed/baby_show_search_controller.h"
#include "app/features/show_feed/show_feed_support.h"

#include "kit/image_web_cache.h"
#include "kit/label_expand.h"

#include "restapi/resources.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/refresh_control.h"

#include <algorithm>
#include <cmath>

namespace sprout {

using show_feed::kAccent;
using show_feed::kDimmed;
using show_feed::kText;
using show_feed::screenWidth;

namespace {

// `viewDidLoad` registers the "more" cell under this string and the table callback dequeues it by
// the same one, so the two uses must stay equal.
constexpr const char* kMoreIdentifier = "identifier_More";
// The "more" rows' kinds of the show search's more cell.
constexpr int64_t kMorePosts = 3;
// These two values go only to `configCellWithType`. The second screen has its own pair, `kPosts`
// (1) and `kUsers` (2), and the two sets must not be mixed.
constexpr int64_t kMoreUsers = 4;

// Builds the post's screen through the registry, by name and argument, so the name and the
// "postId" key have to match what that screen is registered with and reads.
std::shared_ptr<UIViewController> topicPostScreen(int64_t postId)
{
    return ScreenRegistry::shared().instantiate("TopicPostViewController", { { "postId", postId } });
}

// The profile card of a user, for a signed-in person only (a guest is sent
// to sign in and gets nothing).
std::shared_ptr<UIViewController> profileCardScreen(int64_t userId)
{
    if (!MyHelper::isVisitorLogined())
        return nullptr;
    return ScreenRegistry::shared().instantiate("ProfileCardHomeViewController", { { "userId", userId } });
}

// Lays out a title strip 40 high, the height both screens return for their section headers. The
// label keeps 15 free on each side: on a screen 375 wide it is 345 wide.
std::shared_ptr<UIView> sectionHeader(const std::string& title, bool withLine)
{
    const double width = screenWidth();
    auto header = UIView::make<UIView>(CGRect(0, 0, width, 40));
    header->setBackgroundColor(UIColor::whiteColor());
    auto label = UIView::make<UILabel>(CGRect(15, 10, width - 30, 20));
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(kDimmed);
    label->setText(title);
    header->addSubview(label);
    if (withLine) {
        auto line = UILabelExpand::labelOfCellLine();
        // The line is 1 high at y 39, so it fills the last point of the 40-high strip.
        line->setFrame(CGRect(0, 39, width, 1));
        header->addSubview(line);
    }
    return header;
}

// Accepts a null `next` and then does nothing. Callers rely on this: `profileCardScreen` returns
// null for a guest, and its result is passed on unchecked. A screen outside a navigation stack
// pushes nothing either.
void pushOn(UIViewController& screen, const std::shared_ptr<UIViewController>& next)
{
    auto navigation = screen.navigationController();
    if (next && navigation)
        navigation->pushViewController(next, true);
}

}

// MARK: - TopicSearchCell

TopicSearchCell::TopicSearchCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    const double width = screenWidth();
    m_headerImgV = UIView::make<UIImageView>(CGRect(15, 10, 45, 45));
    // The rounded corners show on the picture only because the view clips to its bounds on the
    // next line.
    m_headerImgV->layer().cornerRadius = 3;
    m_headerImgV->setClipsToBounds(true);
    // Text starts at x 70: the 15 margin, the 45-wide picture and a gap of 10. The width leaves 15
    // free at the right edge.
    m_nameL = UIView::make<AttributedLabel>(CGRect(70, 13, width - 70 - 15, 20));
    m_contentL = UIView::make<AttributedLabel>(CGRect(70, 34, width - 70 - 15, 20));
    for (const auto& label : { m_nameL, m_contentL }) {
        label->setFont(UIFont::systemFontOfSize(15));
        label->setTextColor(kText);
        label->setNumberOfLines(1);
    }
    // The width starts at 0 because it depends on the date text; `configCellWithModel` measures
    // the text and sets the real frame.
    m_timeL = UIView::make<UILabel>(CGRect(0, 55, 0, 20));
    m_timeL->setFont(UIFont::systemFontOfSize(13));
    m_timeL->setTextColor(kDimmed);
    // The element type is spelled out because the views are of different classes, and a bare
    // braced list of their pointers would not compile in this loop.
    for (const auto& view : std::vector<std::shared_ptr<UIView>> { m_headerImgV, m_nameL, m_contentL, m_timeL })
        contentView()->addSubview(view);
}

// Tests the post before the user, in the same order as `configCellWithModel`, so the height fits
// the layout the row gets. A hit with neither has height 0.
double TopicSearchCell::heightCellWithModel(const TopicSearchHit& hit)
{
    if (hit.post)
        return kPostHeight;
    return hit.user ? kUserHeight : 0;
}

// Highlights with the stored `m_searchKey`, not with a parameter, so the key must be set before
// this is called.
void TopicSearchCell::nameLableString(const std::string& text, bool isName)
{
    (isName ? m_nameL : m_contentL)->setAttributedText(searchHighlighted(text, m_searchKey, kAccent));
}

void TopicSearchCell::configCellWithModel(const TopicSearchHit& hit, const std::string& searchKey)
{
    // Stored first, since the `nameLableString` calls below read it for the highlight.
    m_searchKey = searchKey;
    const double width = screenWidth();
    // A reused row writes a label only from a present text: the others are
    // emptied first, so no text of the hit before stays.
    m_nameL->setAttributedText(platform::NSAttributedString(""));
    m_contentL->setAttributedText(platform::NSAttributedString(""));
    m_timeL->setText("");
    if (hit.post) {
        const auto& post = *hit.post;
        if (!post.title.empty())
            nameLableString(post.title, true);
        if (!post.content.empty())
            nameLableString(post.content, false);
        // A creation time of 0 or less counts as absent and leaves the label blank instead of
        // showing a date.
        m_timeL->setText(post.createTime > 0 ? DateHelper::formaterDate(static_cast<double>(post.createTime), 5) : "");
        // When no address can be built, an empty string is passed along with the placeholder
        // image.
        UIImageViewExpandWebCache::setImageWithURLStr(m_headerImgV, MyHelper::createImageUrl(post.picture, 3).value_or(""),
            appImageNamed("childshow_placeholder"));
        // A reused cell may have shown a user before, which hides the text and time labels and
        // moves the name. Visibility and frames are therefore all set again here.
        m_nameL->setHidden(false);
        m_contentL->setHidden(false);
        m_timeL->setHidden(false);
        m_nameL->setFrame(CGRect(70, 13, width - 70 - 15, 20));
        m_contentL->setFrame(CGRect(70, 34, width - 70 - 15, 20));
        // Measured at size 13, the font size set on the label in the constructor; change both
        // together. Rounding up keeps a fractional width from cutting the last character.
        const double timeWidth = std::ceil(MyHelper::textFrameWithString(m_timeL->text(), 10000, 13).width);
        // Aligns the time with the right edge of the text label, just below it. On a screen 375
        // wide that edge is 70 + 290 = 360, so a time 60 wide starts at x 300; y is 34 + 20 + 1 =
        // 55, and the label ends at 75 inside the 85-high row.
        m_timeL->setFrame(CGRect(m_contentL->frame().maxX() - timeWidth, m_contentL->frame().maxY() + 1, timeWidth, 20));
        return;
    }
    // A hit with neither pointer leaves the labels emptied; `heightCellWithModel` gives its row no
    // height.
    if (!hit.user)
        return;
    if (!hit.user->name.empty())
        nameLableString(hit.user->name, true);
    UIImageViewExpandWebCache::setImageWithURLStr(m_headerImgV, MyHelper::createImageUrl(hit.user->picture, 3).value_or(""),
        appImageNamed("parent_default_header"));
    m_timeL->setHidden(true);
    m_contentL->setHidden(true);
    m_nameL->setHidden(false);
    // Centres the name on the avatar: the avatar's middle is 10 + 22.5 = 32.5, so the 20-high
    // label starts at y 22.5.
    m_nameL->setFrame(CGRect(70, m_headerImgV->frame().center().y - 10, width - 70 - 15, 20));
}

// MARK: - TopicSearchController

TopicSearchController::TopicSearchController()
    : BaseTableViewController(platform::UITableViewStyle::Grouped)
{
}

// Takes "groupId" only as a JSON integer. The same key with another type goes to the base class
// like an unknown key, and the group stays as it was.
void TopicSearchController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "groupId" && value.is_number_integer())
        m_groupId = value.get<int64_t>();
    else
        BaseTableViewController::setValue(key, value);
}

void TopicSearchController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName(kPageName);
    m_searchBar = makeSearchBar(std::static_pointer_cast<TopicSearchController>(shared_from_this()), *this, "搜索");
    auto table = tableView();
    table->registerClass<TopicSearchCell>(TopicSearchCell::kReuseIdentifier);
    table->registerClass<BabyShowSearchMoreCell>(kMoreIdentifier);
    table->setTableFooterView(UIView::make<UIView>());
    // A negative group becomes 0 before a search can send it; `loadData` passes the value on
    // unchanged.
    m_groupId = std::max<int64_t>(m_groupId, 0);
    showHint(kHint);
}

// The label object is kept after it leaves the view, so having a superview, not being non-null,
// tells whether the hint is on screen.
std::shared_ptr<UILabel> TopicSearchController::shownHint() const
{
    return m_noSearchResultLabel && m_noSearchResultLabel->superview() ? m_noSearchResultLabel : nullptr;
}

// Creates the label on first use and reuses it afterwards, changing its text. It is added to the
// view only when detached, so repeated calls do not stack labels.
void TopicSearchController::showHint(const char* text)
{
    if (!m_noSearchResultLabel) {
        m_noSearchResultLabel = UIView::make<UILabel>(CGRect(0, 40, screenWidth(), 40));
        m_noSearchResultLabel->setFont(UIFont::systemFontOfSize(15));
        m_noSearchResultLabel->setTextColor(kDimmed);
        m_noSearchResultLabel->setTextAlignment(NSTextAlignment::Center);
        m_noSearchResultLabel->setBackgroundColor(UIColor::clearColor());
    }
    m_noSearchResultLabel->setText(text);
    if (!m_noSearchResultLabel->superview())
        view()->addSubview(m_noSearchResultLabel);
}

// Starts a fresh search; an empty keyword leaves the current results and keyword untouched. The
// keyword is stored before `loadData`, which reads it from the member, as do the cells for their
// highlight and the "more" screen.
void TopicSearchController::search(const std::string& keyword)
{
    if (keyword.empty())
        return;
    m_keyword = keyword;
    if (m_searchBar)
        m_searchBar->searchField()->resignFirstResponder();
    // The reply handler appends to these lists, so they have to be emptied before each request, or
    // the hits of two searches would be mixed.
    m_postSearchArr.clear();
    m_userSearchArr.clear();
    // The emptied lists show at once, so a failed search offers no row
    // the lists no longer hold.
    tableView()->reloadData();
    loadData();
}

void TopicSearchController::loadData()
{
    // The callback keeps its own copy of this number. If search 2 starts while search 1 is
    // pending, reply 1 compares 1 with 2 and is dropped, whatever order the replies arrive in.
    const uint64_t search = ++m_latestSearch;
    // The callback holds the screen weakly, so a pending request does not keep a closed screen
    // alive.
    std::weak_ptr<TopicSearchController> weak = std::static_pointer_cast<TopicSearchController>(shared_from_this());
    SabrelSearchDiscoverResourceImpl::findDiscoverWithKeyword(m_keyword, m_groupId, view(),
        [weak, search](bool success, std::shared_ptr<SabrelTopicSearchResponse> reply) {
            auto screen = weak.lock();
            // Only a success, and only the reply to the latest search.
            if (!screen || !success || !reply || search != screen->m_latestSearch)
                return;
            // Null entries are skipped, so every stored hit has exactly one of its two pointers
            // set. The cells and the tap handler can then tell the kind by the pointer.
            for (const auto& post : reply->postSearch)
                if (post)
                    screen->m_postSearchArr.push_back({ post, nullptr });
            for (const auto& user : reply->userSearch)
                if (user)
                    screen->m_userSearchArr.push_back({ nullptr, user });
            // The hint is taken away first and put back with the "no result" text only if both
            // lists are empty. A failed reply returns before this point and leaves the hint as it
            // was.
            if (screen->m_noSearchResultLabel)
                screen->m_noSearchResultLabel->removeFromSuperview();
            if (screen->m_postSearchArr.empty() && screen->m_userSearchArr.empty())
                screen->showHint(kNoResult);
            screen->tableView()->reloadData();
        });
}

// Once the field is cleared with no hits listed, the label's text goes back from "no result" to
// the opening hint. Only the text changes; a label that was removed is not added again.
void TopicSearchController::searchBarTextDidChange(UISearchBar&, const std::string& text)
{
    if (text.empty() && m_postSearchArr.empty() && m_userSearchArr.empty() && m_noSearchResultLabel)
        m_noSearchResultLabel->setText(kHint);
}

void TopicSearchController::searchBarSearchButtonClicked(UISearchBar& bar)
{
    search(bar.text());
}

void TopicSearchController::scrollViewWillBeginDragging(UIScrollView&)
{
    if (m_searchBar)
        m_searchBar->searchField()->resignFirstResponder();
}

// A kind without hits gets no section, so a section index does not name a kind: with 0 posts and 3
// users, section 0 holds the users. The pointers refer to the member lists themselves, which lets
// callers recognise the posts by comparing addresses.
std::vector<const std::vector<TopicSearchHit>*> TopicSearchController::sections() const
{
    std::vector<const std::vector<TopicSearchHit>*> shown;
    if (!m_postSearchArr.empty())
        shown.push_back(&m_postSearchArr);
    if (!m_userSearchArr.empty())
        shown.push_back(&m_userSearchArr);
    return shown;
}

int64_t TopicSearchController::numberOfSectionsInTableView(UITableView&)
{
    return static_cast<int64_t>(sections().size());
}

int64_t TopicSearchController::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    const auto shown = sections();
    if (section < 0 || section >= static_cast<int64_t>(shown.size()))
        return 0;
    // The extra row is the "more" row: 3 hits give 4 rows, and row 3 is the "more" row.
    return static_cast<int64_t>(shown[static_cast<size_t>(section)]->size()) + 1;
}

std::shared_ptr<UITableViewCell> TopicSearchController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    const auto shown = sections();
    if (indexPath.section < 0 || indexPath.section >= static_cast<int64_t>(shown.size()))
        return nullptr;
    // Must stay a reference. A copy would have another address, and the comparison with
    // `m_postSearchArr` below would always choose the user kind.
    const auto& hits = *shown[static_cast<size_t>(indexPath.section)];
    if (indexPath.row >= static_cast<int64_t>(hits.size())) {
        auto cell = std::dynamic_pointer_cast<BabyShowSearchMoreCell>(table.dequeueReusableCellWithIdentifier(kMoreIdentifier, indexPath));
        if (cell)
            cell->configCellWithType(&hits == &m_postSearchArr ? kMorePosts : kMoreUsers);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<TopicSearchCell>(table.dequeueReusableCellWithIdentifier(TopicSearchCell::kReuseIdentifier, indexPath));
    if (cell && indexPath.row >= 0)
        cell->configCellWithModel(hits[static_cast<size_t>(indexPath.row)], m_keyword);
    return cell;
}

double TopicSearchController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    const auto shown = sections();
    if (indexPath.section < 0 || indexPath.section >= static_cast<int64_t>(shown.size()))
        return 0;
    // Uses the same row rule as the cell callback: an index past the last hit is the "more" row
    // and gets that cell's height.
    const auto& hits = *shown[static_cast<size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(hits.size()))
        return BabyShowSearchMoreCell::kHeight;
    return TopicSearchCell::heightCellWithModel(hits[static_cast<size_t>(indexPath.row)]);
}

double TopicSearchController::tableViewHeightForHeaderInSection(UITableView&, int64_t) { return 40; }

double TopicSearchController::tableViewHeightForFooterInSection(UITableView&, int64_t) { return 8; }

std::shared_ptr<UIView> TopicSearchController::tableViewViewForHeaderInSection(UITableView&, int64_t section)
{
    const auto shown = sections();
    if (section < 0 || section >= static_cast<int64_t>(shown.size()))
        return UIView::make<UIView>();
    // The title is chosen by which list the section points to, since the index shifts when there
    // are no posts.
    return sectionHeader(shown[static_cast<size_t>(section)] == &m_postSearchArr ? "话题" : "用户", false);
}

std::shared_ptr<UIView> TopicSearchController::tableViewViewForFooterInSection(UITableView&, int64_t)
{
    return UIView::make<UIView>();
}

void TopicSearchController::push(const std::shared_ptr<UIViewController>& screen)
{
    pushOn(*this, screen);
}

// Passes on the last searched keyword, not text typed since. The fields are set before the push
// because the new screen's `viewDidLoad` reads them. `type` must be one of that screen's own
// constants, 1 or 2.
void TopicSearchController::jumpMoreVCWithType(int64_t type)
{
    auto more = std::make_shared<TopicSearchMoreController>();
    more->type = type;
    more->oldKeyword = m_keyword;
    more->groupId = m_groupId;
    push(more);
}

void TopicSearchController::jumpTopicVCWithId(int64_t postId)
{
    push(topicPostScreen(postId));
}

void TopicSearchController::jumpUserVCWithUserId(int64_t userId)
{
    push(profileCardScreen(userId));
}

void TopicSearchController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // Done before the checks, so the row loses its selection even when the tap opens nothing.
    table.deselectRowAtIndexPath(indexPath, true);
    const auto shown = sections();
    if (indexPath.section < 0 || indexPath.section >= static_cast<int64_t>(shown.size()) || indexPath.row < 0)
        return;
    const auto& hits = *shown[static_cast<size_t>(indexPath.section)];
    // Past the last hit lies the "more" row; indexing `hits` with it would read beyond the end, so
    // each branch tests this first.
    const bool more = indexPath.row >= static_cast<int64_t>(hits.size());
    if (&hits == &m_postSearchArr) {
        if (more)
            jumpMoreVCWithType(TopicSearchMoreController::kPosts);
        else if (hits[static_cast<size_t>(indexPath.row)].post)
            jumpTopicVCWithId(hits[static_cast<size_t>(indexPath.row)].post->sid);
        return;
    }
    // Posts open for guests too, but in the user section a guest is stopped here, for the "more"
    // row as well as for a single user.
    if (!MyHelper::isVisitorLogined())
        return;
    if (more)
        jumpMoreVCWithType(TopicSearchMoreController::kUsers);
    else if (hits[static_cast<size_t>(indexPath.row)].user)
        jumpUserVCWithUserId(hits[static_cast<size_t>(indexPath.row)].user->sid);
}

// MARK: - TopicSearchMoreController

TopicSearchMoreController::TopicSearchMoreController()
    : BaseTableViewController(platform::UITableViewStyle::Plain)
{
}

// Each key is accepted only with its expected JSON type; anything else goes to the base class. The
// values take effect in `viewDidLoad`, so they should be set before the view loads.
void TopicSearchMoreController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "type" && value.is_number_integer())
        type = value.get<int64_t>();
    else if (key == "oldKeyword" && value.is_string())
        oldKeyword = value.get<std::string>();
    else if (key == "groupId" && value.is_number_integer())
        groupId = value.get<int64_t>();
    else
        BaseTableViewController::setValue(key, value);
}

void TopicSearchMoreController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName(kPageName);
    if (groupId < 1)
        groupId = 0;
    m_dataSource.clear();
    // From here on requests and highlights use `m_keyword`; `oldKeyword` only supplies the first
    // search and the text shown in the bar.
    m_keyword = oldKeyword;
    m_searchBar = makeSearchBar(std::static_pointer_cast<TopicSearchMoreController>(shared_from_this()), *this,
        type == kUsers ? "搜索用户" : "搜索话题");
    m_searchBar->setFrame(CGRect(0, 0, screenWidth(), 28));
    m_searchBar->searchField()->setText(oldKeyword);
    auto table = tableView();
    table->registerClass<TopicSearchCell>(TopicSearchCell::kReuseIdentifier);
    table->setTableFooterView(UIView::make<UIView>());
    // The table holds this footer block, so a strong pointer to the screen would let the screen
    // and its table keep each other alive.
    std::weak_ptr<TopicSearchMoreController> weak = std::static_pointer_cast<TopicSearchMoreController>(shared_from_this());
    table->setRefreshFooter(RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock())
            screen->footerRefresh();
    }));
    // Comes last because it reads the keyword and group prepared above, and its reply works on the
    // table and footer.
    loadData();
}

void TopicSearchMoreController::loadData()
{
    const uint64_t search = ++m_latestSearch;
    // The rows already held are the offset of the next page: 0 for a new search, 20 once 20 hits
    // are listed. Clearing the list is therefore what restarts the paging.
    const auto offset = static_cast<int32_t>(m_dataSource.size());
    std::weak_ptr<TopicSearchMoreController> weak = std::static_pointer_cast<TopicSearchMoreController>(shared_from_this());
    // The user search takes no group; only the topic search is limited by `groupId`.
    if (type == kUsers) {
        SabrelSearchUserResourceImpl::findUsersWithKeyword(m_keyword, offset, view(),
            [weak, search, offset](bool success, std::optional<std::vector<std::shared_ptr<SabrelLuMoShowUserSearchDTO>>> list) {
                std::vector<TopicSearchHit> page;
                for (const auto& user : list.value_or(std::vector<std::shared_ptr<SabrelLuMoShowUserSearchDTO>> {}))
                    if (user)
                        page.push_back({ nullptr, user });
                // A success without a list is passed on as a failure, so it is not mistaken for an
                // empty page, which would end the paging.
                if (auto screen = weak.lock())
                    screen->initDataSourseWithArray(search, success && list, std::move(page), offset);
            });
        return;
    }
    SabrelSearchTopicResourceImpl::findTopicPostWithKeyword(m_keyword, groupId, offset, view(),
        [weak, search, offset](bool success, std::optional<std::vector<std::shared_ptr<SabrelTopicPostSearchDTO>>> list) {
            std::vector<TopicSearchHit> page;
            for (const auto& post : list.value_or(std::vector<std::shared_ptr<SabrelTopicPostSearchDTO>> {}))
                if (post)
                    page.push_back({ post, nullptr });
            if (auto screen = weak.lock())
                screen->initDataSourseWithArray(search, success && list, std::move(page), offset);
        });
}

// Applies one page, where `offset` is the list length when the request was sent. A stale reply
// returns before touching the footer, because the newer request is still running and will end the
// refresh itself.
void TopicSearchMoreController::initDataSourseWithArray(uint64_t search, bool success, std::vector<TopicSearchHit> page, int32_t offset)
{
    // Only the reply to the latest request counts.
    if (search != m_latestSearch)
        return;
    auto table = tableView();
    auto footer = table->refreshFooter();
    if (footer)
        footer->endRefreshing();
    if (!success) {
        // The footer may be pulled again; the table shows what the list holds.
        table->reloadData();
        return;
    }
    // An empty page means there is nothing further to fetch. Only at offset 0 does it also mean
    // the keyword has no hits, and then the message is shown; later the rows already listed stay.
    if (page.empty()) {
        if (footer)
            footer->endRefreshingWithNoMoreData();
        if (offset == 0)
            table->setTableFooterView(MyHelper::showNoDataWithString(kNoData));
    } else {
        m_dataSource.insert(m_dataSource.end(), page.begin(), page.end());
        // Removes the blank view or message that stood below the table.
        table->setTableFooterView(nullptr);
    }
    table->reloadData();
}

void TopicSearchMoreController::footerRefresh()
{
    // The stored keyword: text typed without a search does not count.
    loadData();
}

// An empty text only puts the keyboard away and keeps the current list. Otherwise the list is
// cleared before `loadData`, so the request starts at offset 0.
void TopicSearchMoreController::searchBarSearchButtonClicked(UISearchBar& bar)
{
    bar.searchField()->resignFirstResponder();
    const std::string text = bar.text();
    if (text.empty())
        return;
    m_keyword = text;
    m_dataSource.clear();
    auto table = tableView();
    // An empty page of the previous keyword may have marked the footer as finished; that mark has
    // to go, or the new keyword could not be paged.
    if (auto footer = table->refreshFooter())
        footer->resetNoMoreData();
    // Replaces a "no data" message left by the previous search while the new one runs.
    table->setTableFooterView(UIView::make<UIView>());
    // Emptied at once: no row outlives the list it came from.
    table->reloadData();
    loadData();
}

void TopicSearchMoreController::scrollViewWillBeginDragging(UIScrollView&)
{
    if (m_searchBar)
        m_searchBar->searchField()->resignFirstResponder();
}

int64_t TopicSearchMoreController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

std::shared_ptr<UITableViewCell> TopicSearchMoreController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return nullptr;
    auto cell = std::dynamic_pointer_cast<TopicSearchCell>(table.dequeueReusableCellWithIdentifier(TopicSearchCell::kReuseIdentifier, indexPath));
    if (cell)
        cell->configCellWithModel(m_dataSource[static_cast<size_t>(indexPath.row)], m_keyword);
    return cell;
}

double TopicSearchMoreController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return 0;
    return TopicSearchCell::heightCellWithModel(m_dataSource[static_cast<size_t>(indexPath.row)]);
}

double TopicSearchMoreController::tableViewHeightForHeaderInSection(UITableView&, int64_t) { return 40; }

std::shared_ptr<UIView> TopicSearchMoreController::tableViewViewForHeaderInSection(UITableView&, int64_t)
{
    // A type that is neither constant gets an empty title. Unlike on the first screen, the strip
    // has a line at its bottom.
    return sectionHeader(type == kPosts ? "话题" : type == kUsers ? "用户" : "", true);
}

// Opens a hit only if the screen's type and the hit's pointer agree. A guest tapping a user gets a
// null screen from `profileCardScreen`, which `pushOn` ignores.
void TopicSearchMoreController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return;
    const auto& hit = m_dataSource[static_cast<size_t>(indexPath.row)];
    if (type == kPosts && hit.post)
        pushOn(*this, topicPostScreen(hit.post->sid));
    else if (type == kUsers && hit.user)
        pushOn(*this, profileCardScreen(hit.user->sid));
}

}
