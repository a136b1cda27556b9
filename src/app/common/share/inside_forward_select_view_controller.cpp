/*
 * Lets the user pick a chat, confirm, and send a share card there as a chat message. forwardCard
 * or the screen registry creates the screen and gives it a card, a kind and a content id; loading
 * the view then asks the cloud service for the permitted targets and sorts them into three lists.
 * One set of table callbacks serves both the main table and the search results table, choosing the
 * list by which table is asking. A tapped row leads through targetAt, confirmTarget and
 * sendShareMassage. Service and alert callbacks hold the screen weakly, so they do nothing to a
 * screen that has gone away.
 */
#include "app/common/share/inside_forward_select_view_controller.h"

#include "app/common/app_image.h"
#include "app/common/media/audio_book_player.h"

#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "service/cloud_manager.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/chat_records.h"
#include "core/model/class_child_model.h"
#include "core/model/user_profile.h"

#include "platform/foundation/log.h"
#include "platform/ui/alert.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_field.h"

#include <nlohmann/json.hpp>

namespace sprout {

namespace {

constexpr std::int32_t kForwardPreviewImageRule = 3;
constexpr double kForwardHudSeconds = 0.5;

// A row's position is the table section it titles, so the order here must match sectionList: index
// 0 for groups, 1 for teachers, 2 for private contacts.
struct ForwardSection {
    std::int64_t dataType;
    const char* title;
};
constexpr ForwardSection kForwardSections[] = { { 1, "班级群" }, { 2, "老师群" }, { 3, "私聊" } };

std::shared_ptr<UILabel> forwardLabel(double fontSize, const UIColor& color)
{
    auto label = UIView::make<UILabel>();
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(color);
    return label;
}

}

// --- InsiderContactCell ---------------------------------------------------------

std::shared_ptr<InsiderContactCell> InsiderContactCell::cellWithTableView(UITableView& tableView)
{
    // The cast also covers an empty reuse queue: a null result falls through to making a new cell
    // under the same identifier, which is what lets later calls find it again.
    if (auto cell = std::dynamic_pointer_cast<InsiderContactCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return cell;
    return LMTableViewCell::create<InsiderContactCell>(UITableViewCellStyle::Default, kReuseIdentifier);
}

// Only creates the subviews and attaches them; their frames come from layoutSubviews, once the
// width of the cell is known.
void InsiderContactCell::initialize()
{
    m_pictureView = UIView::make<UIImageView>();
    m_titleLabel = forwardLabel(14, UIColor::blackColor());
    m_despLabel = forwardLabel(11, UIColor::grayColor());
    for (const std::shared_ptr<UIView>& view : std::initializer_list<std::shared_ptr<UIView>> { m_pictureView, m_titleLabel, m_despLabel })
        contentView()->addSubview(view);
}

void InsiderContactCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    m_pictureView->setFrame({ 10, 5, 40, 40 });
    const double left = 10 + 40 + 10;
    // Text starts at 60 and keeps 10 free on the right, so a content width of 320 gives 250. The
    // clamp keeps a cell narrower than 70, such as one not yet sized, from getting a negative
    // width.
    const double textWidth = std::max(0.0, width - left - 10);
    m_titleLabel->setFrame({ left, 5, textWidth, 20 });
    m_despLabel->setFrame({ left, 5 + 20 + 5, textWidth, 10 });
}

void InsiderContactCell::setShareContactsModel(const std::shared_ptr<ShareContactsModel>& model)
{
    if (!model)
        return;
    m_shareContactsModel = model;
    UIImageViewExpandWebCache::setImageWithURLStr(m_pictureView, model->picture, appImageNamed("parent_default_header"));
    m_titleLabel->setText(model->title);
    m_despLabel->setText(model->desp);
    setNeedsLayout();
}

// --- InsideForwardSelectViewController ------------------------------------------

std::shared_ptr<InsideForwardSelectViewController> InsideForwardSelectViewController::create()
{
    return std::make_shared<InsideForwardSelectViewController>();
}

void InsideForwardSelectViewController::registerScreen()
{
    // The factory passes each argument through setValue, so a screen opened by name gets the same
    // type checks whichever opener supplied the values. The list at the end names the three keys
    // that setValue handles here.
    ScreenRegistry::shared().registerScreen("InsideForwardSelectViewController", [](const nlohmann::json& arguments) {
        auto screen = create();
        for (const auto& [key, value] : arguments.items())
            screen->setValue(key, value);
        return std::static_pointer_cast<UIViewController>(screen);
    }, { "shareCardInfo", "shareCardFromType", "contentId" });
}

// The class check comes first, so an account outside a class sees the alert even when the card or
// the navigation stack is missing. Those two cases return null without a message.
std::shared_ptr<InsideForwardSelectViewController> InsideForwardSelectViewController::forwardCard(
    const platform::UIViewControllerPtr& from, const ShareCardInfoPtr& card, std::int64_t kind, std::int64_t contentId,
    const std::string& notInClassMessage)
{
    auto account = AccountInfo::currentAccount();
    if (!account || !account->isInClass()) {
        platform::CustomAlertView::make(notInClassMessage, std::nullopt, "确定", std::nullopt)->show();
        return nullptr;
    }
    auto navigation = from ? from->navigationController() : nullptr;
    if (!navigation || !card)
        return nullptr;
    auto screen = create();
    // Card, kind and id are set before the push, so they are in place by the time the view loads
    // and the user can confirm a target.
    screen->setShareCardInfo(card);
    screen->setShareCardFromType(kind);
    screen->setContentId(contentId);
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
    return screen;
}

// Relies on shared_from_this, so the screen must already be owned by a shared_ptr, as create()
// arranges; it can't be called from the constructor.
std::shared_ptr<InsideForwardSelectViewController> InsideForwardSelectViewController::self()
{
    return std::static_pointer_cast<InsideForwardSelectViewController>(shared_from_this());
}

void InsideForwardSelectViewController::setShareCardInfo(const ShareCardInfoPtr& card)
{
    if (card)
        m_shareCardInfo = card;
}

void InsideForwardSelectViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    UIViewController::setValue(key, value);
    // Accepts an id as a number or as text. Text is wrapped in a throwaway card so that
    // shareCardContentId reads it by the same rule as the id inside a real card. Any other JSON
    // type gives no value, and the field then keeps what it had.
    auto integer = [&]() -> std::optional<std::int64_t> {
        if (value.is_number_integer())
            return value.get<std::int64_t>();
        if (value.is_string()) {
            ShareCardInfo probe;
            probe.shareNativeCall = std::make_shared<ShareNativeCall>(ShareNativeCall { "", value.get<std::string>() });
            return shareCardContentId(probe);
        }
        return std::nullopt;
    };
    if (key == "shareCardInfo" && value.is_string()) {
        setShareCardInfo(shareCardFromText(value.get<std::string>()));
    } else if (key == "shareCardInfo" && value.is_object()) {
        // An opener may hand the card as its record rather than its text
        // (the browser does); both read the same way.
        setShareCardInfo(shareCardFromText(value.dump()));
    } else if (key == "shareCardFromType") {
        if (auto kind = integer())
            m_shareCardFromType = *kind;
    } else if (key == "contentId") {
        if (auto id = integer())
            m_contentId = *id;
    }
}

void InsideForwardSelectViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("内部转发选择页");
    // The lists are emptied here because loadShareContractsData only appends to them.
    m_groupDataArrays.clear();
    m_teacherDataArrays.clear();
    m_parentDataArrays.clear();
    m_searchReasult.clear();
    auto table = tableView();
    table->setBackgroundColor(UIColor::whiteColor());
    table->setSeparatorInset({});
    table->setTableFooterView(UIView::make());

    auto searchBar = std::make_shared<UISearchBar>();
    searchBar->sizeToFit();
    // Found by this name in tests and the terminal.
    searchBar->searchField()->setAccessibilityIdentifier("searchBar");
    table->setTableHeaderView(searchBar);
    // The results table gets this same screen as data source and delegate, which is why the table
    // callbacks below have to ask isSearchTable before choosing a list.
    m_searchController = UISearchDisplayController::make(searchBar, self());
    // The screen owns the search controller, so these links back to the screen are weak; strong
    // ones would form a cycle and keep both alive.
    m_searchController->setDelegate(std::weak_ptr<UISearchDisplayDelegate>(self()));
    m_searchController->setSearchResultsDataSource(std::weak_ptr<UITableViewDataSource>(self()));
    m_searchController->setSearchResultsDelegate(std::weak_ptr<UITableViewDelegate>(self()));

    loadShareContractsData();
}

void InsideForwardSelectViewController::viewWillAppear(bool animated)
{
    BaseTableViewController::viewWillAppear(animated);
    LumoAudioBookListView::dismissAudioBookListView();
}

void InsideForwardSelectViewController::loadShareContractsData()
{
    auto hud = HudHelper::showMessag("", nullptr);
    std::weak_ptr<InsideForwardSelectViewController> weak = self();
    CloudManager::sharedInstance().asyncGetAppInsiderShareContacts(
        [weak, hud](std::shared_ptr<ShareContactsResponse> response, CMErrorPtr) {
            // The progress display is captured on its own and hidden before any check, so it
            // disappears even when the request failed or the screen is already gone.
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen || !response)
                return;
            screen->m_shareContactsResponse = response;
            // When the service forbids sharing, the screen leaves at once and the lists stay
            // empty. The response is stored before this, so confirmTarget can consult the same
            // flag later.
            if (!response->shareEnable) {
                if (auto navigation = screen->navigationController())
                    navigation->popViewControllerAnimated(true);
                return;
            }
            for (const auto& target : response->shareableModels) {
                if (!target)
                    continue;
                // Types count from 1 while sections count from 0: a target of type 2 goes to the
                // teachers' list, shown as section 1. A new type needs a case here, a list in
                // sectionList, a title in kForwardSections and a higher section count.
                switch (target->dataType) {
                case 1:
                    screen->m_groupDataArrays.push_back(target);
                    break;
                case 2:
                    screen->m_teacherDataArrays.push_back(target);
                    break;
                case 3:
                    screen->m_parentDataArrays.push_back(target);
                    break;
                default:
                    platform::logLine("forwarding: dropped a target of unknown type " + std::to_string(target->dataType));
                    break;
                }
            }
            screen->tableView()->reloadData();
        });
}

// Tables are told apart by address. Before viewDidLoad has made the search controller, every table
// counts as the main one.
bool InsideForwardSelectViewController::isSearchTable(const UITableView& tableView) const
{
    return m_searchController && m_searchController->searchResultsTableView().get() == &tableView;
}

// Returns a pointer to the member list itself, not a copy, so it is valid only while the screen
// lives. An unknown section gives null, which callers treat as empty.
const std::vector<std::shared_ptr<ShareContactsModel>>* InsideForwardSelectViewController::sectionList(int64_t section) const
{
    switch (section) {
    case 0:
        return &m_groupDataArrays;
    case 1:
        return &m_teacherDataArrays;
    case 2:
        return &m_parentDataArrays;
    default:
        return nullptr;
    }
}

// The search table has a single flat list, so its section number is ignored. Rows outside the list
// give null: with three targets, rows 0 to 2 succeed and row 3 does not.
std::shared_ptr<ShareContactsModel> InsideForwardSelectViewController::targetAt(UITableView& tableView,
                                                                                const NSIndexPath& indexPath) const
{
    const auto* list = isSearchTable(tableView) ? &m_searchReasult : sectionList(indexPath.section);
    if (!list || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= list->size())
        return nullptr;
    return (*list)[static_cast<size_t>(indexPath.row)];
}

int64_t InsideForwardSelectViewController::numberOfSectionsInTableView(UITableView& tableView)
{
    // The main table reports three sections even when some are empty; an empty one shows nothing
    // because it has no rows, no header view and a header height of 0.
    return isSearchTable(tableView) ? 1 : 3;
}

int64_t InsideForwardSelectViewController::tableViewNumberOfRowsInSection(UITableView& tableView, int64_t section)
{
    if (isSearchTable(tableView))
        return static_cast<int64_t>(m_searchReasult.size());
    const auto* list = sectionList(section);
    return list ? static_cast<int64_t>(list->size()) : 0;
}

std::shared_ptr<UITableViewCell> InsideForwardSelectViewController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                                  const NSIndexPath& indexPath)
{
    // Both the cell and the target follow the table that asks, so a search result row reads from
    // the filtered list and not from a section of the main table.
    auto cell = InsiderContactCell::cellWithTableView(tableView);
    cell->setShareContactsModel(targetAt(tableView, indexPath));
    return cell;
}

double InsideForwardSelectViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&)
{
    return kRowHeight;
}

std::shared_ptr<UIView> InsideForwardSelectViewController::tableViewViewForHeaderInSection(UITableView& tableView, int64_t section)
{
    // The range test guards the lookup in kForwardSections below, which has entries for 0 to 2
    // only.
    if (isSearchTable(tableView) || tableViewNumberOfRowsInSection(tableView, section) == 0 || section < 0 || section > 2)
        return nullptr;
    const double width = UIScreen::mainScreen().bounds().size.width;
    auto header = std::make_shared<UIView>(CGRect { 0, 0, width, kHeaderHeight });
    header->setBackgroundColor(UIColor::rgb(236, 236, 236));
    auto label = forwardLabel(16, UIColor::blackColor().colorWithAlphaComponent(0.8));
    label->setFrame({ 8, 3, width, 30 });
    label->setText(kForwardSections[section].title);
    header->addSubview(label);
    return header;
}

double InsideForwardSelectViewController::tableViewHeightForHeaderInSection(UITableView& tableView, int64_t section)
{
    // Must agree with the condition in tableViewViewForHeaderInSection; otherwise a section could
    // reserve 35 points for a header that isn't there, or squeeze an existing one to nothing.
    if (isSearchTable(tableView) || tableViewNumberOfRowsInSection(tableView, section) == 0)
        return 0;
    return kHeaderHeight;
}

void InsideForwardSelectViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath)
{
    // Deselecting first clears the highlight whether or not the row still maps to a target.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (auto target = targetAt(tableView, indexPath))
        confirmTarget(target);
}

// Builds a fresh preview of 270 by 90. The picture ends at 75, and the text runs from 80 for 190,
// exactly to the right edge.
std::shared_ptr<UIView> InsideForwardSelectViewController::getShareView() const
{
    auto preview = std::make_shared<UIView>(CGRect { 0, 0, 270, 90 });
    auto picture = std::make_shared<UIImageView>(CGRect { 10, 10, 65, 65 });
    std::string path;
    // Kinds that map to kShareActionOther show the default link picture even if the card carries
    // its own. Otherwise the card's picture is used, and with no path the placeholder image is
    // what remains to show.
    if (getShareActionString(m_shareCardFromType) == kShareActionOther)
        path = kShareLinkDefaultPicture;
    else if (m_shareCardInfo && m_shareCardInfo->imageUrl)
        path = *m_shareCardInfo->imageUrl;
    auto address = path.empty() ? std::nullopt : MyHelper::createImageUrl(path, kForwardPreviewImageRule);
    UIImageViewExpandWebCache::setImageWithURLStr(picture, address.value_or(""), appImageNamed(kShareCardPlaceholder));
    preview->addSubview(picture);
    auto label = forwardLabel(12, UIColor::blackColor().colorWithAlphaComponent(0.5));
    label->setFrame({ 80, 15, 190, 65 });
    label->setNumberOfLines(3);
    label->setText(m_shareCardInfo ? m_shareCardInfo->content.value_or("") : "");
    preview->addSubview(label);
    return preview;
}

void InsideForwardSelectViewController::confirmTarget(const std::shared_ptr<ShareContactsModel>& target)
{
    // Rebuilt for each confirmation, so the preview reflects the card and kind as they are now.
    m_shareCardView = getShareView();
    std::weak_ptr<InsideForwardSelectViewController> weak = self();
    auto alert = platform::CustomAlertView::make(m_shareCardInfo ? m_shareCardInfo->title : std::nullopt, std::nullopt, "取消", "发送",
        [weak, target](bool, long index) {
            auto screen = weak.lock();
            if (!screen || index != 1)
                return;
            if (screen->m_shareContactsResponse && screen->m_shareContactsResponse->shareEnable)
                screen->sendShareMassage(target);
        });
    alert->setContentView(m_shareCardView);
    alert->show();
}

// Turns the card into a chat message for the target and sends it. Without a target or a card it
// returns silently, before any progress display appears.
void InsideForwardSelectViewController::sendShareMassage(const std::shared_ptr<ShareContactsModel>& target)
{
    if (!target || !m_shareCardInfo)
        return;
    auto message = std::make_shared<ChatMsg>();
    message->contentType = static_cast<int64_t>(ChatContentType::ShareCard);
    message->sendTime = static_cast<int64_t>(DateHelper::changeTime(DateHelper::currentTime()));
    // The action and content id have to be written into the card before shareCardText runs, or the
    // message would lack them. For content id 42 the parameter is the text "42". The card object
    // is shared with whoever supplied it, so they see this change too, and any earlier native call
    // is replaced.
    m_shareCardInfo->shareNativeCall = std::make_shared<ShareNativeCall>(
        ShareNativeCall { getShareActionString(m_shareCardFromType), std::to_string(m_contentId) });
    message->content = shareCardText(*m_shareCardInfo);
    // The target's type doubles as the receiver type, so the values 1 to 3 that sort the sections
    // also go out with the message.
    message->receiverType = target->dataType;
    message->receiverId = target->dataId;
    // With no account or profile, senderId keeps the default that ChatMsg gives it and the message
    // is still sent.
    if (auto account = AccountInfo::currentAccount(); account && account->userProfile)
        message->senderId = account->userProfile->userId;

    auto hud = HudHelper::showMessag("正在分享...", view());
    std::weak_ptr<InsideForwardSelectViewController> weak = self();
    CloudManager::sharedInstance().asyncSendChatMessage(message, {}, [weak, hud](std::shared_ptr<ChatMsg> sent) {
        if (hud)
            hud->hide(true);
        auto screen = weak.lock();
        if (!screen)
            return;
        auto navigation = screen->navigationController();
        // The result message is placed on the navigation controller's view because success pops
        // this screen, and a message on the screen's own view would leave with it. The own view
        // serves only when there is no navigation controller.
        std::shared_ptr<UIView> host = navigation ? navigation->view() : screen->view();
        // A null message means the send failed; the screen then stays open, so the user can choose
        // a target again.
        if (sent) {
            HudHelper::showSuccess("分享成功", host, kForwardHudSeconds);
            if (navigation)
                navigation->popViewControllerAnimated(true);
        } else {
            HudHelper::showError("分享失败", host, kForwardHudSeconds);
        }
    });
}

// Rebuilds the results from scratch, in the order groups, teachers, private contacts. Only titles
// are searched, by exact and case-sensitive substring, so "Anna" is found by "nn" but not by
// "anna". Empty text matches every title and so lists all targets. Entries can be dereferenced
// unchecked because loading skips null ones.
void InsideForwardSelectViewController::filterContentForSearchText(const std::string& searchText, const std::string&)
{
    m_searchReasult.clear();
    for (const auto* list : { &m_groupDataArrays, &m_teacherDataArrays, &m_parentDataArrays })
        for (const auto& target : *list)
            if (target->title.find(searchText) != std::string::npos)
                m_searchReasult.push_back(target);
}

bool InsideForwardSelectViewController::searchDisplayControllerShouldReloadTableForSearchString(UISearchDisplayController&,
                                                                                               const std::string& text)
{
    // Filtering must finish before true is returned, since that answer makes the results table
    // reload from m_searchReasult.
    filterContentForSearchText(text, "");
    return true;
}

bool InsideForwardSelectViewController::searchDisplayControllerShouldReloadTableForSearchScope(UISearchDisplayController& controller,
                                                                                              int64_t)
{
    // The scope number has no effect on the result: the current text of the bar is simply filtered
    // again, and a missing bar counts as empty text.
    auto bar = controller.searchBar();
    filterContentForSearchText(bar ? bar->text() : "", "");
    return true;
}

}
