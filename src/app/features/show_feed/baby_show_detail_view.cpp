/*
 * Shows one show as a table: the show itself is the table's header, up to two sections of replies
 * follow, and a comment bar rests below. configUI builds the views once, and configUIWithModel
 * starts the requests whose answers fill the header and the two reply lists. Those lists, the
 * loaded detail and the reply being written are the shared state; the table methods read the lists
 * through listOfSection, and refreshUI redraws after they change. Callbacks hold the page weakly,
 * and the loading ones also drop an answer whose record id is no longer the page's.
 */
#include "app/features/show_feed/baby_show_detail_view.h"

#include "app/common/comment_bar/comment_tool_view.h"
#include "app/common/media/delete_or_report_menu.h"
#include "app/features/show_feed/baby_show_detail_header_view.h"
#include "app/features/show_feed/show_feed_support.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"
#include "kit/label_expand.h"

#include "restapi/resources.h"

#include "core/helpers/my_helper.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/animation.h"
#include "platform/ui/font.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/text_range.h"

#include <algorithm>

namespace sprout {

using namespace show_feed;

namespace {

constexpr double kBarHeight = 44;
constexpr double kNavigationHeight = 64;
const UIColor kFreshColor = UIColor::rgb(77, 192, 97);

double screenHeight() { return platform::UIScreen::mainScreen().bounds().height(); }

// In the page's coordinates, with the navigation bar's 64 taken off the screen height. On a screen
// 812 high the bar starts at 812 - 44 - 64 = 704 and ends at 748; the table in configUI is 704
// high, so it stops where the bar begins.
CGRect barRestingFrame() { return CGRect(0, screenHeight() - kBarHeight - kNavigationHeight, screenWidth(), kBarHeight); }

}

// Built in two steps because configUI calls shared_from_this, which works only once a shared_ptr
// owns the page, so not inside the constructor.
std::shared_ptr<BabyShowDetailView> BabyShowDetailView::initWithFrame(const CGRect& frame)
{
    auto page = std::make_shared<BabyShowDetailView>(frame);
    page->configUI();
    return page;
}

BabyShowDetailView::BabyShowDetailView(const CGRect& frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::whiteColor());
}

BabyShowDetailView::~BabyShowDetailView()
{
    // configUI registered the observer under this raw pointer, so it has to go before the address
    // stops being valid.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void BabyShowDetailView::configUI()
{
    // Keeps configUIWithModel from building a second set of views and registering the observer
    // twice.
    m_built = true;
    auto self = std::static_pointer_cast<BabyShowDetailView>(shared_from_this());
    // The callbacks below are stored in views the page itself owns; a strong pointer in them would
    // form a cycle and the page would never be destroyed.
    std::weak_ptr<BabyShowDetailView> weak = self;
    m_tableView = std::make_shared<UITableView>(CGRect(0, 0, screenWidth(), screenHeight() - kNavigationHeight - kBarHeight));
    m_tableView->setDataSource(self);
    m_tableView->setDelegate(self);
    m_tableView->setSeparatorStyle(platform::UITableViewCellSeparatorStyle::None);
    m_tableView->setTableFooterView(std::make_shared<UIView>());
    m_tableView->registerClass<BabyShowDetailCell>(BabyShowDetailCell::kReuseIdentifier);
    addSubview(m_tableView);

    m_toolView = CommentToolView::initWithFrame(barRestingFrame());
    m_toolView->isNotHaveReplyWord = true;
    m_toolView->setPlaceHolder("期待您的回复");
    // The image argument is ignored: a reply from this page carries text only.
    m_toolView->sendMsgCallBack = [weak](const std::string& text, const platform::UIImagePtr&) {
        if (auto page = weak.lock())
            page->sendReply(text);
    };
    m_toolView->setKeyboardWillShowCallBack([weak](const platform::Notification& note) {
        auto page = weak.lock();
        if (!page)
            return;
        const auto keyboard = platform::keyboardFrameFromUserInfo(note.userInfo, platform::UIKeyboardFrameEndUserInfoKey);
        auto frame = page->m_toolView->frame();
        // Puts the bar's foot on the keyboard's top edge, using the bar's height at that moment.
        // In a page 748 high with a keyboard of 336 and a bar of 44, y is 748 - 336 - 44 = 368.
        frame.origin.y = page->bounds().height() - keyboard.height() - frame.height();
        page->m_toolView->setFrame(frame);
        // hidenKeyBoard does nothing until this is set, so it marks that there is a raised bar to
        // bring back.
        page->m_isChangeToolViewF = true;
    });
    m_toolView->setKeyboardWillHideCallBack([weak](const platform::Notification&) {
        // A page the pager built while the keyboard was up has its bar at
        // rest already: every bar comes back to its place, none below it.
        if (auto page = weak.lock())
            page->m_toolView->restOnFoot(barRestingFrame().maxY());
    });
    // Stays hidden until loadDataWithId has a show to reply to.
    m_toolView->setHidden(true);
    addSubview(m_toolView);

    // The completion is empty because loadDataWithId installs the header in the table itself,
    // after filling it.
    m_headerView = BabyShowDetailHeaderView::initWithCompletion([](BabyShowDetailHeaderView&) { });
    // This and the handlers below look up the page's own handler at the moment of the tap, so the
    // host may set or replace it after the views are built; a tap with no handler set does
    // nothing.
    m_headerView->likeBGViewTapActionHandler = [weak](int64_t recordId) {
        if (auto page = weak.lock(); page && page->likeBGViewHandler)
            page->likeBGViewHandler(recordId);
    };
    m_headerView->imageActionHandler = [weak](const std::vector<std::string>& pictures, int64_t index) {
        if (auto page = weak.lock(); page && page->imageActionHandler)
            page->imageActionHandler(pictures, index);
    };
    m_headerView->urlTapActionHandler = [weak](const std::string& address) {
        if (auto page = weak.lock(); page && page->urlTapActionHandler)
            page->urlTapActionHandler(address);
    };
    m_headerView->channelTapActionHandler = [weak](int64_t channelId, const std::string& name) {
        if (auto page = weak.lock(); page && page->channelTapActionHandler)
            page->channelTapActionHandler(channelId, name);
    };
    m_headerView->labelTapActionHandler = [weak](const std::string& label) {
        if (auto page = weak.lock(); page && page->labelTapActionHandler)
            page->labelTapActionHandler(label);
    };
    m_headerView->profileCardHandler = [weak](int64_t userId) {
        if (auto page = weak.lock(); page && page->profileCardHandler)
            page->profileCardHandler(userId);
    };

    // The note names its page by record id, so only a page showing that show scrolls. The pointer
    // form of any_cast gives null instead of throwing when the object is not exactly an int64_t,
    // and such a note is ignored.
    platform::NotificationCenter::defaultCenter().addObserver(this, kScrollToTopKey, [weak](const platform::Notification& note) {
        auto page = weak.lock();
        const auto* id = std::any_cast<int64_t>(&note.object);
        if (page && id && *id == page->m_recordId)
            page->m_tableView->setContentOffset({ 0, 0 }, true);
    });
}

void BabyShowDetailView::configUIWithModel(int64_t recordId)
{
    if (!m_built)
        configUI();
    // Set before the requests go out, because their callbacks compare this id with the one they
    // were started for.
    m_recordId = recordId;
    loadDataWithId(recordId);
    std::weak_ptr<BabyShowDetailView> weak = std::static_pointer_cast<BabyShowDetailView>(shared_from_this());
    // Runs beside the detail request and does not wait for it. A failed answer leaves the likers
    // as they are, without a message.
    LuMoShowResource::getChildRecordLike_rdWithRecordId(recordId, 0, nullptr,
        [weak, recordId](bool success, std::optional<std::vector<std::shared_ptr<GenLuMoShowLikeDto>>> likers) {
            auto page = weak.lock();
            if (page && success && likers && page->m_recordId == recordId)
                page->m_headerView->refreshLikeViewWithArray(*likers);
        });
}

void BabyShowDetailView::loadDataWithId(int64_t recordId)
{
    std::weak_ptr<BabyShowDetailView> weak = std::static_pointer_cast<BabyShowDetailView>(shared_from_this());
    LuMoShowResource::getLuMoShowDetailResponseWithRecordId(recordId, shared_from_this(),
        [weak, recordId](bool success, std::shared_ptr<GenLuMoShowDetailResponse> detail) {
            auto page = weak.lock();
            // An answer for a show the page has since left is dropped, whether it succeeded or
            // failed.
            if (!page || page->m_recordId != recordId)
                return;
            // A failed request and an empty answer end the same way: the not-found view takes the
            // header's place, and the bar is hidden so that no reply can be written.
            if (!success || !detail) {
                page->m_tableView->setTableHeaderView(MyHelper::showNoDataWithString(kNotFound));
                page->m_toolView->setHidden(true);
                page->m_tableView->setTableFooterView(std::make_shared<UIView>());
                return;
            }
            // The host receives the same object that m_detail holds, so a host that keeps it also
            // sees the fresh count change when replies are sent or deleted.
            if (page->saveCurrentTempDetailResp)
                page->saveCurrentTempDetailResp(detail);
            page->m_detail = detail;
            // Filling sets the header's height, so it comes before the header is handed to the
            // table below.
            page->m_headerView->refreshHeaderWithModel(detail);
            page->m_wonderful.clear();
            // Null entries are left out here and in loadReplies, which lets the send and delete
            // code read sid from a held reply without a check.
            for (const auto& reply : detail->wonderfulReplys)
                if (reply)
                    page->m_wonderful.push_back(reply);
            page->refreshUI();
            page->m_toolView->setHidden(false);
            page->m_tableView->setTableHeaderView(page->m_headerView);
            // page is a strong pointer in this callback. Capturing it in the footer's block would
            // tie page, table, footer and block into a cycle, so the block gets a weak one.
            std::weak_ptr<BabyShowDetailView> again = page;
            auto footer = platform::RefreshFooter::footerWithRefreshingBlock([again] {
                if (auto held = again.lock())
                    held->loadMoreReplies();
            });
            footer->setTitle("正在加载更多...", platform::RefreshState::Refreshing);
            footer->setTitle("暂无更多", platform::RefreshState::Idle);
            page->m_tableView->setRefreshFooter(footer);
            // The best replies came with the detail; the fresh ones are fetched separately,
            // starting with this first batch.
            page->loadReplies(0);
        });
}

void BabyShowDetailView::loadMoreReplies()
{
    // The next batch starts after the fresh replies already held: with 20 held it asks from offset
    // 20. A reply sent or deleted here shifts that offset by one.
    loadReplies(static_cast<int32_t>(m_fresh.size()));
}

// Appends one batch of fresh replies. In the callback, page is the batch and self is the view. If
// two requests for offset 20 each bring 20 replies, the first makes the list 40 long, and the
// second is dropped because 20 no longer equals 40.
void BabyShowDetailView::loadReplies(int32_t offset)
{
    std::weak_ptr<BabyShowDetailView> weak = std::static_pointer_cast<BabyShowDetailView>(shared_from_this());
    const int64_t recordId = m_recordId;
    LuMoShowResource::getLuMoShowReplyDTO_rdWithRecordId(recordId, offset, nullptr,
        [weak, recordId, offset](bool success, std::optional<std::vector<std::shared_ptr<GenLuMoShowReplyDTO>>> page) {
            auto self = weak.lock();
            if (!self || self->m_recordId != recordId)
                return;
            // Ends the loading state before the checks below can return; otherwise a failed or
            // empty answer would leave the footer loading.
            if (auto footer = self->m_tableView->refreshFooter())
                footer->endRefreshing();
            // An answer to an offset the list has moved past would double rows.
            if (!success || !page || page->empty() || offset != static_cast<int32_t>(self->m_fresh.size()))
                return;
            for (const auto& reply : *page)
                if (reply)
                    self->m_fresh.push_back(reply);
            self->refreshUI();
        });
}

// Has to follow a change to either list, since the table keeps its old rows until reloadData.
// loadDataWithId calls it before the first fresh batch is in, so a show without best replies can
// show the no-comments footer until loadReplies answers.
void BabyShowDetailView::refreshUI()
{
    m_tableView->reloadData();
    if (!m_wonderful.empty() || !m_fresh.empty()) {
        // An empty view replaces the no-comments footer that an earlier call may have set.
        m_tableView->setTableFooterView(std::make_shared<UIView>());
        return;
    }
    const double width = screenWidth();
    auto footer = std::make_shared<UIView>(CGRect(0, 0, width, width));
    auto line = UILabelExpand::labelOfCellLine();
    line->setFrame(CGRect(0, 0, width, 1));
    footer->addSubview(line);
    auto text = std::make_shared<UILabel>(CGRect(10, 40, width - 20, 20));
    text->setFont(UIFont::systemFontOfSize(14));
    text->setTextColor(kDimmed);
    text->setTextAlignment(platform::NSTextAlignment::Center);
    text->setText("还没有评论哦!");
    footer->addSubview(text);
    m_tableView->setTableFooterView(footer);
}

// The one place that maps sections to lists, so it must agree with numberOfSectionsInTableView.
// With both lists filled, section 0 is the best and 1 the fresh; with only fresh replies, section
// 0 is the fresh. The result points at the member itself, so callers compare it with &m_wonderful
// to tell the two apart.
const std::vector<std::shared_ptr<GenLuMoShowReplyDTO>>* BabyShowDetailView::listOfSection(int64_t section) const
{
    if (section == 0)
        return !m_wonderful.empty() ? &m_wonderful : (!m_fresh.empty() ? &m_fresh : nullptr);
    if (section == 1 && !m_wonderful.empty() && !m_fresh.empty())
        return &m_fresh;
    return nullptr;
}

// Null for a section without a list or a row outside it: with 3 replies, rows 0 to 2 give a reply,
// while -1 and 3 give null.
std::shared_ptr<GenLuMoShowReplyDTO> BabyShowDetailView::replyAt(const NSIndexPath& indexPath) const
{
    const auto* list = listOfSection(indexPath.section);
    if (!list || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(list->size()))
        return nullptr;
    return (*list)[static_cast<size_t>(indexPath.row)];
}

std::string BabyShowDetailView::sectionTitle(int64_t section) const
{
    const auto* list = listOfSection(section);
    if (!list)
        return "";
    const bool best = list == &m_wonderful;
    // The totals come from the detail, not from the list sizes, because the fresh list holds only
    // the batches loaded so far: with 20 of 57 loaded the title still says 57. Without a detail
    // the count is 0.
    const int64_t count = !m_detail ? 0 : (best ? m_detail->wonderfulReplyCount : m_detail->freshReplyCount);
    return std::string(best ? "精彩" : "新鲜") + "评论(" + std::to_string(count) + ")";
}

int64_t BabyShowDetailView::numberOfSectionsInTableView(UITableView&)
{
    // Each filled list adds 1, so the result is 0, 1 or 2 and an empty list gets no section of its
    // own.
    return static_cast<int64_t>(!m_wonderful.empty()) + static_cast<int64_t>(!m_fresh.empty());
}

int64_t BabyShowDetailView::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    const auto* list = listOfSection(section);
    return list ? static_cast<int64_t>(list->size()) : 0;
}

std::shared_ptr<platform::UITableViewCell> BabyShowDetailView::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<BabyShowDetailCell>(table.dequeueReusableCellWithIdentifier(BabyShowDetailCell::kReuseIdentifier, indexPath));
    if (!cell)
        return nullptr;
    // Cells are reused, so the model and the three handlers are set again each time a cell is
    // handed out.
    cell->configCellWithModel(replyAt(indexPath), indexPath);
    std::weak_ptr<BabyShowDetailView> weak = std::static_pointer_cast<BabyShowDetailView>(shared_from_this());
    // The reply itself is passed on and the index path dropped, since rows can move when replies
    // are added or removed.
    cell->reportOrDeleteHandler = [weak](const std::shared_ptr<GenLuMoShowReplyDTO>& reply, double x, double y, const NSIndexPath&) {
        if (auto page = weak.lock())
            page->reportOrDelete(reply, x, y);
    };
    cell->profileCardLinkHandler = [weak](int64_t userId) {
        if (auto page = weak.lock(); page && page->profileCardHandler)
            page->profileCardHandler(userId);
    };
    cell->replyHandler = [weak](const std::shared_ptr<ExpShowReplySimpleDTO>& reply, const NSIndexPath&) {
        if (auto page = weak.lock())
            page->chooseNestedReply(reply);
    };
    return cell;
}

double BabyShowDetailView::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    return BabyShowDetailCell::heightCellWithModel(replyAt(indexPath));
}

double BabyShowDetailView::tableViewHeightForHeaderInSection(UITableView&, int64_t)
{
    // The 40 matches the view made in tableViewViewForHeaderInSection, whose lower line stands at
    // 39.
    return m_wonderful.empty() && m_fresh.empty() ? 0.0001 : 40;
}

std::shared_ptr<UIView> BabyShowDetailView::tableViewViewForHeaderInSection(UITableView&, int64_t section)
{
    const auto* list = listOfSection(section);
    if (!list)
        return nullptr;
    const double width = screenWidth();
    auto header = std::make_shared<UIView>(CGRect(0, 0, width, 40));
    header->setBackgroundColor(UIColor::whiteColor());
    // One line along the top edge and one along the bottom, each 1 high within the header's 40.
    for (double y : { 0.0, 39.0 }) {
        auto line = UILabelExpand::labelOfCellLine();
        line->setFrame(CGRect(0, y, width, 1));
        header->addSubview(line);
    }
    const bool best = list == &m_wonderful;
    auto bar = std::make_shared<UIView>(CGRect(10, 10, 2, 20));
    bar->setBackgroundColor(best ? kAccent : kFreshColor);
    header->addSubview(bar);
    auto title = std::make_shared<UILabel>(CGRect(17, 10, width - 27, 20));
    title->setFont(UIFont::systemFontOfSize(15));
    title->setTextColor(kText);
    title->setText(sectionTitle(section));
    header->addSubview(title);
    return header;
}

void BabyShowDetailView::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    auto reply = replyAt(indexPath);
    // Choosing one's own reply ends here, before the login check; deleting it goes through
    // reportOrDelete instead.
    if (!reply || MyHelper::isCurrentUser(reply->senderId))
        return;
    if (!MyHelper::isVisitorLogined())
        return;
    chooseReply(reply);
}

void BabyShowDetailView::scrollViewWillBeginDragging(platform::UIScrollView&)
{
    // Dragging the list while the bar is raised also discards the unsent text and its addressee.
    hidenKeyBoard();
}

// Records only whom the reply is for; the text is added in sendReply. The addressee's name becomes
// the bar's placeholder, so the writer sees whom the text will go to.
void BabyShowDetailView::changeReplyCreateReq(int64_t replyToId, int64_t replyToUserId, const std::string& name)
{
    m_toolView->becomeFirstResponder();
    m_request.replyToId = replyToId;
    m_request.replyToUserId = replyToUserId;
    m_request.replyToUserName = name;
    m_toolView->setPlaceHolder(name);
}

void BabyShowDetailView::chooseReply(const std::shared_ptr<GenLuMoShowReplyDTO>& reply)
{
    if (reply)
        changeReplyCreateReq(reply->sid, reply->senderId, reply->senderName);
}

// Someone else's nested reply is answered, one's own is offered for deletion.
void BabyShowDetailView::chooseNestedReply(const std::shared_ptr<ExpShowReplySimpleDTO>& reply)
{
    if (!reply)
        return;
    if (!MyHelper::isCurrentUser(reply->senderId)) {
        // A reply to a nested reply is filed under its top-level reply.
        changeReplyCreateReq(reply->tempSid, reply->senderId, reply->senderName);
        return;
    }
    std::weak_ptr<BabyShowDetailView> weak = std::static_pointer_cast<BabyShowDetailView>(shared_from_this());
    // Only index 0 deletes; any other choice leaves the reply alone. The callback holds the reply
    // itself, so it stays valid while the sheet is open.
    UIActionSheetBuilder::pelk_actionSheetWithTitle("是否要删除此条评论", "删除", {}, "取消", [weak, reply](platform::UIActionSheet&, long index) {
        if (auto page = weak.lock(); page && index == 0)
            page->deleteNestedReply(reply);
    })->showInView(shared_from_this());
}

void BabyShowDetailView::sendReply(const std::string& text)
{
    // Counts UTF-16 units, not characters: 200 common Chinese characters pass, while 101 emoji of
    // two units each make 202 and are refused. Exactly 200 is allowed.
    if (platform::utf16Length(text) > kMaxReplyLength) {
        // The text stays in the bar to be shortened.
        HudHelper::showMessage("字数超过200限制", shared_from_this());
        return;
    }
    // A separate copy of the base request, so clearing or changing m_request later cannot touch
    // the one being sent.
    auto request = std::make_shared<GenLuMoShowReplyCreateRequest>(static_cast<const GenLuMoShowReplyCreateRequest&>(m_request));
    request->content = text;
    std::weak_ptr<BabyShowDetailView> weak = std::static_pointer_cast<BabyShowDetailView>(shared_from_this());
    const int64_t recordId = m_recordId;
    LuMoShowResource::createLuMoShowReplyByRequestWithRecordId(recordId, request, shared_from_this(),
        [weak, recordId](bool success, std::shared_ptr<GenLuMoShowReplyDTO> reply) {
            auto page = weak.lock();
            // On failure nothing is cleared here, so the text and the addressee remain for another
            // try.
            if (!page || !success || !reply || page->m_recordId != recordId)
                return;
            HudHelper::showMessage("评论成功", page);
            page->hidenKeyBoard();
            // Sent: the text and the addressee are done with, keyboard up or not.
            page->m_request = ExpShowReplyCreateRequest {};
            page->m_toolView->clearText();
            // The new reply may already have come in with a batch loaded meanwhile. It is then
            // replaced in place, neither doubled nor counted again.
            auto same = std::find_if(page->m_fresh.begin(), page->m_fresh.end(), [&](const auto& held) { return held->sid == reply->sid; });
            if (same != page->m_fresh.end()) {
                *same = reply;
            } else {
                page->m_fresh.insert(page->m_fresh.begin(), reply);
                if (page->m_detail)
                    page->m_detail->freshReplyCount += 1;
            }
            page->refreshUI();
        });
}

void BabyShowDetailView::deleteReply(const std::shared_ptr<GenLuMoShowReplyDTO>& reply)
{
    if (!reply)
        return;
    std::weak_ptr<BabyShowDetailView> weak = std::static_pointer_cast<BabyShowDetailView>(shared_from_this());
    const int64_t replyId = reply->sid;
    LuMoShowResource::removeLuMoShowReplyWithReplyId(replyId, shared_from_this(), [weak, replyId](bool success, std::optional<std::string>) {
        auto page = weak.lock();
        if (!page || !success)
            return;
        // The same reply can stand in both lists, so both are searched, and only after the server
        // has confirmed the removal.
        std::erase_if(page->m_wonderful, [replyId](const auto& held) { return held->sid == replyId; });
        // The fresh count falls only for a reply that left the fresh list.
        if (std::erase_if(page->m_fresh, [replyId](const auto& held) { return held->sid == replyId; }) > 0 && page->m_detail)
            page->m_detail->freshReplyCount = std::max(0, page->m_detail->freshReplyCount - 1);
        page->refreshUI();
        HudHelper::showMessage("删除成功", page);
    });
}

void BabyShowDetailView::deleteNestedReply(const std::shared_ptr<ExpShowReplySimpleDTO>& reply)
{
    if (!reply)
        return;
    std::weak_ptr<BabyShowDetailView> weak = std::static_pointer_cast<BabyShowDetailView>(shared_from_this());
    const int64_t replyId = reply->sid;
    // tempSid is the id of the top-level reply that holds this one; it finds the row to change,
    // while sid names the reply to remove.
    const int64_t parentId = reply->tempSid;
    LuMoShowResource::removeLuMoShowReplyWithReplyId(replyId, shared_from_this(), [weak, replyId, parentId](bool success, std::optional<std::string>) {
        auto page = weak.lock();
        if (!page || !success)
            return;
        // Both lists are walked to the end because the parent may be in each of them.
        for (auto* list : { &page->m_wonderful, &page->m_fresh })
            for (auto& parent : *list)
                if (parent->sid == parentId) {
                    // A copy, so a list sharing the reply never sees a half change.
                    auto changed = std::make_shared<GenLuMoShowReplyDTO>(*parent);
                    // Unlike the two top-level lists, replySimples is not filtered for null
                    // entries, hence the check on held.
                    std::erase_if(changed->replySimples, [replyId](const auto& held) { return held && held->sid == replyId; });
                    // parent is a reference into the list, so this puts the changed copy in the
                    // old reply's place.
                    parent = changed;
                }
        page->refreshUI();
        HudHelper::showMessage("删除成功", page);
    });
}

void BabyShowDetailView::reportOrDelete(const std::shared_ptr<GenLuMoShowReplyDTO>& reply, double x, double y)
{
    if (!reply)
        return;
    // Decided when the menu opens and captured, so the action taken matches the label that was
    // shown.
    const bool mine = MyHelper::isCurrentUser(reply->senderId);
    auto popover = LumoPopoverView::initWithPoint({ x, y }, { mine ? "删除" : "举报" }, { mine ? "icon_delete_action" : "icon_report_action" });
    std::weak_ptr<BabyShowDetailView> weak = std::static_pointer_cast<BabyShowDetailView>(shared_from_this());
    // The menu has a single row, so the index is not needed. Login is checked when the row is
    // chosen, not when the menu opens.
    popover->selectRowAtIndex = [weak, reply, mine](int64_t) {
        auto page = weak.lock();
        if (!page || !MyHelper::isVisitorLogined())
            return;
        if (mine) {
            page->deleteReply(reply);
            return;
        }
        ReportResource::reportWithReportType("BABYSHOWREPLY", reply->sid, nullptr, [weak](bool success, std::optional<std::string>) {
            if (auto held = weak.lock(); held && success)
                HudHelper::showMessage("举报成功", held);
        });
    };
    popover->show();
}

void BabyShowDetailView::hidenKeyBoard()
{
    // Without a raised bar there is nothing to undo, so ordinary scrolling does not keep resetting
    // the bar.
    if (!m_isChangeToolViewF)
        return;
    m_toolView->resignFirstResponder();
    // Drops the addressee along with the text, so the next text is not sent to the person chosen
    // before.
    m_request = ExpShowReplyCreateRequest {};
    m_toolView->setPlaceHolder("请输入评论内容");
    m_toolView->clearText();
    m_isChangeToolViewF = false;
    resetToolViewFrame();
}

void BabyShowDetailView::resetToolViewFrame()
{
    // Sets the whole frame, so the height returns to 44 as well as the position.
    m_toolView->setFrame(barRestingFrame());
}

}
