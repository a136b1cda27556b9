/*
 * Runs keyword search over users, children, the user's own shows and other shows, first as a table
 * of four sections and then, from a section's last row, as a paged list of one kind. Both screens
 * set up their field with makeSearchBar, send the keyword to the REST resources and take the reply
 * through a weak pointer, numbered so that a late reply to an older request is dropped. Replies
 * fill the hit lists, from which the table callbacks derive rows and taps. A tapped hit goes
 * through screenForHit, which picks the target screen from the hit's type.
 */
#include "app/features/show_feed/baby_show_search_controller.h"

#include "app/common/app_image.h"

#include "app/features/show_feed/show_feed_support.h"

#include "kit/image_web_cache.h"
#include "kit/label_expand.h"
#include "kit/search_bar_expand.h"

#include "restapi/resources.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/table_view_controller.h"
#include "platform/ui/text_range.h"

#include <algorithm>

namespace sprout {

using namespace platform;
using namespace show_feed;

namespace {

// These identifiers tie a cell class registered in viewDidLoad to the dequeue calls in
// tableViewCellForRowAtIndexPath, so both places must use the same constant. The two screens
// register the user and child cell under different identifiers, each in its own table.
constexpr const char* kUserBabyIdentifier = "identifier_userAndBaby";
constexpr const char* kMoreUserBabyIdentifier = "identifier_cell";
constexpr const char* kMineIdentifier = "identifier_Mine";
constexpr const char* kMoreIdentifier = "identifier_More";
// The two values choose the avatar style in configCellWithModel and the target in screenForHit.
// The paged screen computes its type as 10 plus the section, so they must stay equal to what it
// gets for sections 0 and 1.
constexpr int64_t kUserType = 10;
constexpr int64_t kChildType = 11;

}

// The screen must already be owned by a shared_ptr: shared_from_this below throws
// std::bad_weak_ptr on one that is not. It can therefore be called from viewDidLoad, as both
// screens do, but not from a constructor.
std::shared_ptr<UISearchBar> makeSearchBar(const std::shared_ptr<UISearchBarDelegate>& delegate, UIViewController& screen, const std::string& placeholder)
{
    auto bar = UISearchBarExpand::searchBarOfGeneralNavWithPlaceholder(placeholder, delegate, true);
    screen.navigationItem().titleView = bar;
    bar->searchField()->becomeFirstResponder();
    UIViewController* raw = &screen;
    // The button ends up with the screen's own navigation item, so a strong capture would keep the
    // screen alive through itself. With the weak pointer, a tap after the screen has gone does
    // nothing.
    std::weak_ptr<UIViewController> weak = raw->shared_from_this();
    screen.navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("取消", [weak](UIControl&) {
        auto self = weak.lock();
        if (self && self->navigationController())
            self->navigationController()->popViewControllerAnimated(true);
    }));
    return bar;
}

namespace {

// Where a hit leads: a person's card or a child's timeline (both need an
// account), or one show's detail (anyone).
std::shared_ptr<UIViewController> screenForHit(int64_t type, int64_t sid)
{
    if (type == kUserType || type == kChildType) {
        // Without a login the two account screens yield null, which the callers take as nothing to
        // push. A show's detail skips this test.
        if (!MyHelper::isVisitorLogined())
            return nullptr;
        if (type == kUserType)
            return ScreenRegistry::shared().instantiate("ProfileCardHomeViewController", { { "userId", sid } });
        return ScreenRegistry::shared().instantiate("ChildRecordViewController", { { "childId", sid }, { "userId", 0 } });
    }
    // Reached for every type other than 10 and 11; the callers in this code pass 12 or 13.
    return ScreenRegistry::shared().instantiate("BabyShowDetailController", { { "showId", sid } });
}

}

// Finds the key by bytes but marks it in UTF-16 units, because attribute ranges count UTF-16 while
// the text is UTF-8. In "宝宝abc" with the key "abc" the match is at byte 6; the six bytes before it
// are two UTF-16 units, so the range is location 2, length 3. Passing the byte offset straight on
// would put the range past the match.
NSAttributedString searchHighlighted(const std::string& text, const std::string& key, const UIColor& color)
{
    NSAttributedString attributed(text);
    // std::string::find reports an empty key at position 0, so it is turned away before the
    // search.
    if (key.empty())
        return attributed;
    const auto at = text.find(key);
    if (at == std::string::npos)
        return attributed;
    TextAttributes highlight;
    highlight.foregroundColor = color;
    attributed.addAttributes(highlight, NSRange { utf16Length(std::string_view(text).substr(0, at)), utf16Length(key) });
    return attributed;
}

// MARK: - Cells

BabyShowSearchUserBabyCell::BabyShowSearchUserBabyCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    // The avatar and its margins add up to the row height: 10 + 45 + 10 = 65. Clipping is on so
    // that the corner radius set in configCellWithModel also cuts the picture.
    m_headerImgv = UIView::make<UIImageView>(CGRect(15, 10, 45, 45));
    m_headerImgv->setClipsToBounds(true);
    m_nameLabel = UIView::make<AttributedLabel>(CGRect(70, 22.5, 0, 20));
    m_nameLabel->setFont(UIFont::systemFontOfSize(15));
    m_nameLabel->setTextColor(kText);
    contentView()->addSubview(m_headerImgv);
    contentView()->addSubview(m_nameLabel);
}

void BabyShowSearchUserBabyCell::configCellWithModel(const std::string& name, const std::string& picture, int64_t type, const std::string& searchKey)
{
    if (!name.empty()) {
        m_nameLabel->setAttributedText(searchHighlighted(name, searchKey, kAccent));
        // Measuring against a width of 10000 keeps an ordinary name on one line. The label is then
        // centred on y = 32.5, the middle of the 65-point row: a name 18 high starts at 32.5 - 9 =
        // 23.5.
        const auto size = MyHelper::textFrameWithString(name, 10000, 15);
        m_nameLabel->setFrame(CGRect(70, 32.5 - size.height / 2, size.width, size.height));
    }
    // Half of the 45-point side makes a child's avatar a circle, while a user's gets slightly
    // rounded corners. The radius is set on each call because a reused cell may have held the
    // other kind.
    m_headerImgv->layer().cornerRadius = type == kChildType ? 22.5 : 3;
    UIImageViewExpandWebCache::setImageWithURLStr(m_headerImgv, MyHelper::createImageUrl(picture, 4).value_or(""),
        appImageNamed(type == kChildType ? "child_header_default" : "parent_default_header"));
}

BabyShowSearchMineCell::BabyShowSearchMineCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    const double width = screenWidth();
    m_headerImgv = UIView::make<UIImageView>(CGRect(15, 10, 60, 60));
    m_headerImgv->setClipsToBounds(true);
    // The text starts 10 points right of the picture (15 + 60 + 10 = 85) and stops 12 short of the
    // screen edge, so a screen 375 wide leaves it 278 points.
    m_contentLabel = UIView::make<AttributedLabel>(CGRect(85, 15, width - 12 - 85, 20));
    m_contentLabel->setFont(UIFont::systemFontOfSize(15));
    m_contentLabel->setTextColor(kText);
    m_contentLabel->setNumberOfLines(1);
    m_timeLabel = UIView::make<UILabel>(CGRect(width - 15 - 100, 54, 100, 14));
    m_timeLabel->setFont(UIFont::systemFontOfSize(11));
    m_timeLabel->setTextColor(kDimmed);
    m_timeLabel->setTextAlignment(NSTextAlignment::Center);
    contentView()->addSubview(m_headerImgv);
    contentView()->addSubview(m_contentLabel);
    contentView()->addSubview(m_timeLabel);
}

void BabyShowSearchMineCell::configCellWithModel(const std::shared_ptr<SabrelLuMoShowMineSearchDTO>& model, const std::string& searchKey)
{
    if (!model)
        return;
    if (!model->content.empty())
        m_contentLabel->setAttributedText(searchHighlighted(model->content, searchKey, kAccent));
    m_timeLabel->setText(DateHelper::formaterDate(static_cast<double>(model->create_time), 0));
    UIImageViewExpandWebCache::setImageWithURLStr(m_headerImgv, MyHelper::createImageUrl(model->picture, 2).value_or(""), appImageNamed("childshow_placeholder"));
}

BabyShowSearchMoreCell::BabyShowSearchMoreCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    m_searchMoreL = UIView::make<UILabel>(CGRect(15, 12, screenWidth() - 30, 21));
    m_searchMoreL->setFont(UIFont::systemFontOfSize(17));
    m_searchMoreL->setTextColor(UIColor::rgb(131, 144, 171));
    m_icon = UIView::make<UIImageView>(CGRect(15, 12, 20, 21));
    m_icon->setImage(appImageNamed("search_gray"));
    contentView()->addSubview(m_icon);
    contentView()->addSubview(m_searchMoreL);
}

std::string BabyShowSearchMoreCell::textForType(int64_t type)
{
    switch (type) {
    case 1: return "搜索更多用户";
    case 2: return "搜索更多宝宝";
    case 3: return "查看更多话题";
    case 4: return "查看更多用户";
    case 5: return "查看更多露莫秀";
    default: return "";
    }
}

void BabyShowSearchMoreCell::configCellWithType(int64_t type)
{
    m_searchMoreL->setText(textForType(type));
    // The icon spans x 15 to 35, so with it the text moves to x 40; without it the text starts at
    // 15. The width is the screen less 55 either way, which lets text at x 40 end 15 points before
    // the edge. Flag and frame are both set each time, since a reused cell may have shown the
    // other layout.
    const bool icon = type == 3 || type == 4;
    m_icon->setHidden(!icon);
    m_searchMoreL->setFrame(CGRect(icon ? 40 : 15, 12, screenWidth() - 55, 21));
}

// MARK: - BabyShowSearchController

void BabyShowSearchController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName(kPageName);
    m_searchBar = makeSearchBar(std::static_pointer_cast<BabyShowSearchController>(shared_from_this()), *this, "搜索");
    auto table = tableView();
    // Registration has to come before the table asks for its first cell, as
    // tableViewCellForRowAtIndexPath only dequeues cells and builds none itself.
    table->registerClass<BabyShowSearchUserBabyCell>(kUserBabyIdentifier);
    table->registerClass<BabyShowSearchMineCell>(kMineIdentifier);
    table->registerClass<BabyShowSearchMoreCell>(kMoreIdentifier);
    table->setTableFooterView(UIView::make<UIView>());
    table->setBackgroundColor(kGroupedBackground);
    showHint(kHint);
}

// Builds the message label on first use and returns the same one afterwards. Attaching it to the
// view is left to showHint, so changing the text through this accessor does not bring a removed
// label back.
const std::shared_ptr<UILabel>& BabyShowSearchController::noSearchResultLabel()
{
    if (!m_noSearchResultLabel) {
        m_noSearchResultLabel = UIView::make<UILabel>(CGRect(0, 40, screenWidth(), 40));
        m_noSearchResultLabel->setFont(UIFont::systemFontOfSize(15));
        m_noSearchResultLabel->setTextColor(kDimmed);
        m_noSearchResultLabel->setTextAlignment(NSTextAlignment::Center);
        m_noSearchResultLabel->setBackgroundColor(UIColor::clearColor());
    }
    return m_noSearchResultLabel;
}

void BabyShowSearchController::showHint(const char* text)
{
    // The accessor runs first so that the member used on the next line is not null. The superview
    // test keeps an attached label from being added again.
    noSearchResultLabel()->setText(text);
    if (!m_noSearchResultLabel->superview())
        view()->addSubview(m_noSearchResultLabel);
}

bool BabyShowSearchController::isDataSourceNUll() const
{
    return m_userSearchArray.empty() && m_childSearchArray.empty() && m_mineSearchArray.empty() && m_otherSearchArray.empty();
}

// Counts the hits of a section without its "more" row. Rows, heights, headers and taps all depend
// on this number. A section outside 0 to 3 counts as 0 and so gets no rows and no title.
size_t BabyShowSearchController::hitCount(int64_t section) const
{
    switch (section) {
    case 0: return m_userSearchArray.size();
    case 1: return m_childSearchArray.size();
    case 2: return m_mineSearchArray.size();
    case 3: return m_otherSearchArray.size();
    default: return 0;
    }
}

void BabyShowSearchController::searchBabyShow(const std::string& keyword)
{
    // Each search takes the next number and its reply carries it along. If searches 1 and 2 are
    // both under way and the reply to 1 comes last, 1 no longer equals m_latestSearch and the hits
    // of search 2 stay.
    const uint64_t search = ++m_latestSearch;
    std::weak_ptr<BabyShowSearchController> weak = std::static_pointer_cast<BabyShowSearchController>(shared_from_this());
    SabrelSearchLMQResourceImpl::findLuMoShowWithKeyword(keyword, view(), [weak, search](bool success, std::shared_ptr<SabrelLuMoShowSearchResponse> reply) {
        auto screen = weak.lock();
        // Only the reply to the latest search is shown.
        if (!screen || search != screen->m_latestSearch)
            return;
        // The four lists are replaced together. A failed reply leaves them as they were, so hits
        // from an earlier search stay in the table.
        if (success && reply) {
            screen->m_userSearchArray = reply->userSearch;
            screen->m_childSearchArray = reply->childSearch;
            screen->m_mineSearchArray = reply->mineSearch;
            screen->m_otherSearchArray = reply->otherSearch;
        }
        // The label comes off first so that it does not lie over new hits; showHint puts it back
        // when all four lists are empty. Testing the member instead of calling the accessor avoids
        // building a label just to remove it.
        if (screen->m_noSearchResultLabel)
            screen->m_noSearchResultLabel->removeFromSuperview();
        if (screen->isDataSourceNUll())
            screen->showHint(kNoResult);
        screen->tableView()->reloadData();
    });
}

void BabyShowSearchController::searchBarTextDidChange(UISearchBar&, const std::string& text)
{
    // With no hits on show the label may still say that nothing was found; clearing the field
    // turns it back to the opening hint.
    if (isDataSourceNUll() && text.empty())
        noSearchResultLabel()->setText(kHint);
}

void BabyShowSearchController::searchBarSearchButtonClicked(UISearchBar& bar)
{
    // An empty field starts no search and keeps the focus, since the return comes before
    // resignFirstResponder.
    const std::string text = bar.text();
    if (text.empty())
        return;
    bar.searchField()->resignFirstResponder();
    searchBabyShow(text);
}

void BabyShowSearchController::scrollViewWillBeginDragging(UIScrollView&)
{
    if (m_searchBar)
        m_searchBar->searchField()->resignFirstResponder();
}

int64_t BabyShowSearchController::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    // A section with hits gets one row more than it has hits: 3 hits give 4 rows, with rows 0 to 2
    // as hits and row 3 as the "more" row. The cell, height and tap callbacks tell the two apart
    // by comparing the row with hitCount, so this count and those tests must change together.
    const size_t hits = hitCount(section);
    return hits == 0 ? 0 : static_cast<int64_t>(hits) + 1;
}

std::shared_ptr<UITableViewCell> BabyShowSearchController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    const size_t hits = hitCount(indexPath.section);
    const std::string key = m_searchBar ? m_searchBar->text() : "";
    if (indexPath.row >= static_cast<int64_t>(hits)) {
        auto cell = std::dynamic_pointer_cast<BabyShowSearchMoreCell>(table.dequeueReusableCellWithIdentifier(kMoreIdentifier, indexPath));
        // Maps the section to a wording of textForType: users take 1, children 2, and both show
        // sections share 5.
        if (cell)
            cell->configCellWithType(indexPath.section == 0 ? 1 : indexPath.section == 1 ? 2 : 5);
        return cell;
    }
    const auto row = static_cast<size_t>(indexPath.row);
    // The "more" row has already returned above, so row is below the section's hit count here.
    // Users and children share one cell class and differ only in the type passed on.
    if (indexPath.section < 2) {
        auto cell = std::dynamic_pointer_cast<BabyShowSearchUserBabyCell>(table.dequeueReusableCellWithIdentifier(kUserBabyIdentifier, indexPath));
        if (!cell)
            return nullptr;
        if (indexPath.section == 0 && m_userSearchArray[row])
            cell->configCellWithModel(m_userSearchArray[row]->name, m_userSearchArray[row]->picture, kUserType, key);
        else if (indexPath.section == 1 && m_childSearchArray[row])
            cell->configCellWithModel(m_childSearchArray[row]->name, m_childSearchArray[row]->picture, kChildType, key);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<BabyShowSearchMineCell>(table.dequeueReusableCellWithIdentifier(kMineIdentifier, indexPath));
    if (cell)
        cell->configCellWithModel(indexPath.section == 2 ? m_mineSearchArray[row] : m_otherSearchArray[row], key);
    return cell;
}

double BabyShowSearchController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.row >= static_cast<int64_t>(hitCount(indexPath.section)))
        return BabyShowSearchMoreCell::kHeight;
    return indexPath.section < 2 ? BabyShowSearchUserBabyCell::kHeight : BabyShowSearchMineCell::kHeight;
}

double BabyShowSearchController::tableViewHeightForHeaderInSection(UITableView&, int64_t section)
{
    // Header, footer and row count of an empty section all come to 0, so the section takes up no
    // room in the table.
    return hitCount(section) == 0 ? 0 : 40;
}

double BabyShowSearchController::tableViewHeightForFooterInSection(UITableView&, int64_t section)
{
    return hitCount(section) == 0 ? 0 : 8;
}

std::shared_ptr<UIView> BabyShowSearchController::tableViewViewForHeaderInSection(UITableView&, int64_t section)
{
    // This return also guards the titles lookup below: hitCount is 0 for a section outside 0 to 3,
    // so the four-element array is indexed only with a valid section.
    if (hitCount(section) == 0)
        return UIView::make<UIView>();
    static const char* const titles[] = { "用户", "宝宝", "我的", "相关内容" };
    const double width = screenWidth();
    auto header = UIView::make<UIView>(CGRect(0, 0, width, 40));
    header->setBackgroundColor(UIColor::whiteColor());
    auto title = UIView::make<UILabel>(CGRect(15, 10, width - 30, 20));
    title->setFont(UIFont::systemFontOfSize(15));
    title->setTextColor(kDimmed);
    title->setText(titles[section]);
    header->addSubview(title);
    auto line = UILabelExpand::labelOfCellLine();
    line->setFrame(CGRect(0, 39, width, 0.6));
    header->addSubview(line);
    return header;
}

std::shared_ptr<UIView> BabyShowSearchController::tableViewViewForFooterInSection(UITableView&, int64_t)
{
    return UIView::make<UIView>();
}

// Accepts null, which screenForHit returns for a user or child hit without a login, and then does
// nothing.
void BabyShowSearchController::push(const std::shared_ptr<UIViewController>& screen)
{
    auto navigation = navigationController();
    if (screen && navigation)
        navigation->pushViewController(screen, true);
}

void BabyShowSearchController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const size_t hits = hitCount(indexPath.section);
    if (indexPath.row < 0 || hits == 0)
        return;
    if (indexPath.row >= static_cast<int64_t>(hits)) {
        // The section and the key are handed over before the push, because the paged screen reads
        // both in its viewDidLoad.
        auto more = std::make_shared<BabyShowSearchMoreController>();
        more->setSection(static_cast<int32_t>(indexPath.section));
        more->setSearchKey(m_searchBar ? m_searchBar->text() : "");
        push(more);
        return;
    }
    const auto row = static_cast<size_t>(indexPath.row);
    switch (indexPath.section) {
    case 0:
        if (m_userSearchArray[row])
            push(screenForHit(kUserType, m_userSearchArray[row]->sid));
        break;
    case 1:
        if (m_childSearchArray[row])
            push(screenForHit(kChildType, m_childSearchArray[row]->sid));
        break;
    default: {
        const auto& show = indexPath.section == 2 ? m_mineSearchArray[row] : m_otherSearchArray[row];
        if (show)
            push(screenForHit(12, show->sid));
    }
    }
}

// MARK: - BabyShowSearchMoreController

void BabyShowSearchMoreController::setValue(const std::string& key, const nlohmann::json& value)
{
    // Takes by name the same two inputs as setSection and setSearchKey. A known key whose value
    // has the wrong JSON type fails its test and goes to the base class like an unknown one. Both
    // inputs have to arrive before viewDidLoad, which turns the section into a type and starts the
    // first search.
    if (key == "section" && value.is_number_integer())
        m_section = value.get<int32_t>();
    else if (key == "searchKey" && value.is_string())
        m_searchKey = value.get<std::string>();
    else
        BaseTableViewController::setValue(key, value);
}

void BabyShowSearchMoreController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    m_searchBar = makeSearchBar(std::static_pointer_cast<BabyShowSearchMoreController>(shared_from_this()), *this, "搜索");
    m_searchBar->searchField()->setText(m_searchKey);
    setPageName(kPageName);
    // Clamping keeps the type within 10 to 13 whatever section was passed: 2 gives 12, 7 gives 13
    // and -1 gives 10. Everything after this goes by the type and no longer by the section.
    m_currentType = 10 + std::clamp<int64_t>(m_section, 0, 3);
    auto table = tableView();
    table->setTableFooterView(UIView::make<UIView>());
    table->registerClass<BabyShowSearchUserBabyCell>(kMoreUserBabyIdentifier);
    table->registerClass<BabyShowSearchMineCell>(kMineIdentifier);
    std::weak_ptr<BabyShowSearchMoreController> weak = std::static_pointer_cast<BabyShowSearchMoreController>(shared_from_this());
    table->setRefreshFooter(RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock())
            screen->footerRefresh();
    }));
    searchBabyShow(m_searchKey);
}

size_t BabyShowSearchMoreController::hitCount() const
{
    return m_hits.size();
}

void BabyShowSearchMoreController::searchBabyShow(const std::string& keyword)
{
    const uint64_t search = ++m_latestSearch;
    // The number of hits already held is the offset of the next page: 0 for a new search, 20 once
    // 20 hits are listed. This is why searchBarSearchButtonClicked must empty m_hits before it
    // calls this method.
    const auto offset = static_cast<int32_t>(m_hits.size());
    std::weak_ptr<BabyShowSearchMoreController> weak = std::static_pointer_cast<BabyShowSearchMoreController>(shared_from_this());
    // One closure finishes all four kinds of request. Each branch converts its own reply type to
    // Hit before calling it, so refreshTableView deals with a single form.
    auto deliver = [weak, search](bool success, std::vector<Hit> page) {
        if (auto screen = weak.lock())
            screen->refreshTableView(search, std::move(page), success);
    };
    switch (m_currentType) {
    case 10:
        SabrelSearchUserResourceImpl::findUsersWithKeyword(keyword, offset, view(),
            [deliver](bool success, std::optional<std::vector<std::shared_ptr<SabrelLuMoShowUserSearchDTO>>> list) {
                std::vector<Hit> page;
                for (const auto& hit : list.value_or(std::vector<std::shared_ptr<SabrelLuMoShowUserSearchDTO>> {}))
                    if (hit)
                        page.push_back(Hit { hit->sid, hit->name, hit->picture, nullptr });
                // A success without a list is passed on as a failure, so that it is not mistaken
                // for the empty page that ends the paging.
                deliver(success && list, std::move(page));
            });
        break;
    case 11:
        SabrelSearchChildResourceImpl::findChildWithKeyword(keyword, offset, view(),
            [deliver](bool success, std::optional<std::vector<std::shared_ptr<SabrelLuMoShowChildSearchDTO>>> list) {
                std::vector<Hit> page;
                for (const auto& hit : list.value_or(std::vector<std::shared_ptr<SabrelLuMoShowChildSearchDTO>> {}))
                    if (hit)
                        page.push_back(Hit { hit->sid, hit->name, hit->picture, nullptr });
                deliver(success && list, std::move(page));
            });
        break;
    default: {
        auto shows = [deliver](bool success, std::optional<std::vector<std::shared_ptr<SabrelLuMoShowMineSearchDTO>>> list) {
            // A show hit keeps its whole DTO, because the show cell takes content, picture and
            // time from it; the name and picture of the Hit itself stay empty.
            std::vector<Hit> page;
            for (const auto& hit : list.value_or(std::vector<std::shared_ptr<SabrelLuMoShowMineSearchDTO>> {}))
                if (hit)
                    page.push_back(Hit { hit->sid, "", "", hit });
            deliver(success && list, std::move(page));
        };
        if (m_currentType == 12)
            SabrelSearchChildRecordResourceImpl::findMyChildRecordWithKeyword(keyword, offset, view(), shows);
        else
            SabrelSearchChildRecordResourceImpl::findChildRecordWithKeyword(keyword, offset, view(), shows);
    }
    }
}

void BabyShowSearchMoreController::refreshTableView(uint64_t search, std::vector<Hit> page, bool success)
{
    // Only the reply to the latest request counts.
    if (search != m_latestSearch)
        return;
    auto table = tableView();
    auto footer = table->refreshFooter();
    if (!success) {
        // A failed search after emptying shows the empty list, and the
        // footer may be pulled again.
        if (footer)
            footer->endRefreshing();
        table->reloadData();
        return;
    }
    // Only an empty page ends the paging. A short page does not, so one more pull may follow the
    // last hits.
    if (footer) {
        footer->endRefreshing();
        if (page.empty())
            footer->endRefreshingWithNoMoreData();
    }
    // The table's footer view doubles as the place for the no-result message. A page with hits
    // puts a blank view back; an empty page shows the message only when the whole list is empty,
    // not at the end of a longer one.
    if (!page.empty()) {
        m_hits.insert(m_hits.end(), page.begin(), page.end());
        table->setTableFooterView(UIView::make<UIView>());
    } else if (m_hits.empty()) {
        table->setTableFooterView(MyHelper::showNoDataWithString(BabyShowSearchController::kNoResult));
    }
    table->reloadData();
}

void BabyShowSearchMoreController::footerRefresh()
{
    searchBabyShow(m_searchBar ? m_searchBar->text() : m_searchKey);
}

void BabyShowSearchMoreController::searchBarSearchButtonClicked(UISearchBar& bar)
{
    const std::string text = bar.text();
    if (text.empty())
        return;
    // Kept in step with the submitted text, because the cells highlight with m_searchKey and not
    // with what the field holds.
    m_searchKey = text;
    bar.searchField()->resignFirstResponder();
    // Emptying the list makes the next offset 0, and resetting the footer lets the new keyword
    // page again. The table is not reloaded until the reply arrives, so rows of the old list may
    // still be on screen; the range checks in the cell and tap callbacks cover that time.
    m_hits.clear();
    if (auto footer = tableView()->refreshFooter())
        footer->resetNoMoreData();
    searchBabyShow(text);
}

void BabyShowSearchMoreController::scrollViewWillBeginDragging(UIScrollView&)
{
    if (m_searchBar)
        m_searchBar->searchField()->resignFirstResponder();
}

int64_t BabyShowSearchMoreController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_hits.size());
}

std::shared_ptr<UITableViewCell> BabyShowSearchMoreController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_hits.size()))
        return nullptr;
    const auto& hit = m_hits[static_cast<size_t>(indexPath.row)];
    // Types 10 and 11 use the user and child cell, 12 and 13 the show cell.
    // tableViewHeightForRowAtIndexPath makes the same comparison and must agree with this one.
    if (m_currentType <= kChildType) {
        auto cell = std::dynamic_pointer_cast<BabyShowSearchUserBabyCell>(table.dequeueReusableCellWithIdentifier(kMoreUserBabyIdentifier, indexPath));
        if (cell)
            cell->configCellWithModel(hit.name, hit.picture, m_currentType, m_searchKey);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<BabyShowSearchMineCell>(table.dequeueReusableCellWithIdentifier(kMineIdentifier, indexPath));
    if (cell)
        cell->configCellWithModel(hit.show, m_searchKey);
    return cell;
}

double BabyShowSearchMoreController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&)
{
    return m_currentType <= kChildType ? BabyShowSearchUserBabyCell::kHeight : BabyShowSearchMineCell::kHeight;
}

void BabyShowSearchMoreController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_hits.size()))
        return;
    auto screen = screenForHit(m_currentType, m_hits[static_cast<size_t>(indexPath.row)].sid);
    auto navigation = navigationController();
    if (screen && navigation)
        navigation->pushViewController(screen, true);
}

}
