/*
 * Shows one child's growth records as a sectioned timeline under a header with cover, avatar, name
 * and counters. Values set before loading pick the child; if just an id arrived, the record house
 * is fetched first and supplies the rest. Each page of records is merged into several parallel
 * lists: all rows, rows with pictures, rows by section, a lookup by id and the models for the show
 * detail. These lists must change together, because the table reads the sections, paging reads the
 * last row and a tap reads the show models. Cloud events and a notification then reload, edit or
 * remove rows or rebuild the header.
 */
#include "app/features/growth_record/child_record_view_controller.h"

#include "app/common/app_image.h"
#include "app/common/crop/crop_image_view_controller.h"
#include "app/common/crop/navigation_title_view.h"
#include "app/common/media/audio_book_player.h"
#include "app/common/media/zovi_photo.h"
#include "app/common/records/child_record_opener.h"
#include "app/common/show/show_detail_opening.h"
#include "app/common/web/my_web_view_controller.h"

#include "service/cloud_manager.h"

#include "kit/alert_builders.h"
#include "kit/colors.h"
#include "kit/hud_helper.h"
#include "kit/image_expand.h"
#include "kit/image_web_cache.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"
#include "core/model/member_records.h"

#include "restapi/gen/models_children.h"
#include "restapi/gen/models_shared.h"
#include "restapi/gen/shows_resources.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/alert.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/tab_bar_controller.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace sprout {

namespace {

// The notification's object carries the id of the refreshed child as an int64_t; viewDidLoad
// subscribes to it.
constexpr const char* kSynchronizeMessage = "SynchronizeMessage";
// A one-shot flag in the user defaults: viewDidLoad reads it and sets it back to false in the same
// pass.
constexpr const char* kFromLoginKey = "ISFROMLOGIN";
// Used twice in createHeaderView, for the header's total height and for the counter bar itself, so
// both stay in step.
constexpr double kCounterBarHeight = 40;

// Takes the width from the main screen at the moment of the call, not from the table, so views
// built with it keep that width until they are rebuilt.
double timelineWidth() { return platform::UIScreen::mainScreen().bounds().size.width; }

UIColor timelineBackground() { return kGroupedTableBackgroundColor; }

// Gives sectionRows something to return by reference when a key is missing. The vector is static
// so that the reference stays valid after the call.
const std::vector<std::shared_ptr<ChildRecordModel>>& noRows()
{
    static const std::vector<std::shared_ptr<ChildRecordModel>> empty;
    return empty;
}


}

ChildRecordViewController::ChildRecordViewController()
    : BaseTableViewController(platform::UITableViewStyle::Plain)
{
}

ChildRecordViewController::~ChildRecordViewController()
{
    // Registration used this as the observer key, so the same pointer takes it out again. No
    // shared pointer to the screen is left at this point, which is why the raw one is passed.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    CloudManager::sharedInstance().removeDelegate(this);
}

// Receives the opening parameters by name, and is also called by fetchRecordHouse with the fetched
// data. It only stores values; viewDidLoad or fetchRecordHouse must call refreshUI afterwards for
// them to show.
void ChildRecordViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    BaseTableViewController::setValue(key, value);
    // Builds a fresh model from the object and replaces the former one whole, so a field that is
    // missing or of the wrong type falls back to the model's default instead of keeping its
    // earlier value.
    if (key == "childModel" && value.is_object()) {
        auto child = std::make_shared<ClassChildModel>();
        if (value.contains("childId") && value["childId"].is_number_integer())
            child->childId = value["childId"].get<int64_t>();
        if (value.contains("displayName") && value["displayName"].is_string())
            child->displayName = value["displayName"].get<std::string>();
        if (value.contains("picture") && value["picture"].is_string())
            child->picture = value["picture"].get<std::string>();
        if (value.contains("birthday") && value["birthday"].is_number_integer())
            child->birthday = value["birthday"].get<int64_t>();
        if (value.contains("recordCover") && value["recordCover"].is_string())
            child->recordCover = value["recordCover"].get<std::string>();
        m_childModel = child;
    } else if (key == "childRecordSummary" && value.is_object()) {
        auto summary = std::make_shared<ChildRecordSummary>();
        // A missing or non-integer counter becomes 0, so an incomplete summary still yields a
        // usable object.
        auto number = [&value](const char* name) {
            return value.contains(name) && value[name].is_number_integer() ? value[name].get<int64_t>() : 0;
        };
        summary->visitorCount = number("visitorCount");
        summary->flowerCount = number("flowerCount");
        summary->replyCount = number("replyCount");
        summary->childId = number("childId");
        m_childRecordSummary = summary;
    } else if ((key == "currentUserId" || key == "userId") && value.is_number_integer()) {
        m_currentUserId = value.get<int64_t>();
    } else if (key == "childId" && value.is_number_integer()) {
        // Kept apart from m_childModel: a bare id is not enough to draw the header, and
        // viewDidLoad uses it to decide whether the record house must be fetched.
        m_openedChildId = value.get<int64_t>();
    }
}

// Looks up with find because operator[] would insert an empty section for an unknown key and is
// not available in a const method. The reference points into m_sectionDict, so it must not be held
// across a change to that section.
const std::vector<std::shared_ptr<ChildRecordModel>>& ChildRecordViewController::sectionRows(const std::string& key) const
{
    auto found = m_sectionDict.find(key);
    return found == m_sectionDict.end() ? noRows() : found->second;
}

const std::shared_ptr<NavigationTitleView>& ChildRecordViewController::titleView()
{
    // Created on first use and then reused, so later callers change the same view that was put in
    // the navigation bar.
    if (!m_titleView)
        m_titleView = std::make_shared<NavigationTitleView>();
    return m_titleView;
}

// --- Start ------------------------------------------------------------------

void ChildRecordViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("成长记");
    titleView()->setTitle("成长记");
    navigationItem().titleView = titleView();
    // Means that the refresh footer has not been attached yet; addFooter clears it.
    m_firstIn = true;
    // Callbacks hold the screen weakly and lock it when they run, so a pending notification or
    // request does not keep a closed timeline alive and a late one does nothing.
    std::weak_ptr<ChildRecordViewController> weak = self<ChildRecordViewController>();
    platform::NotificationCenter::defaultCenter().addObserver(this, kSynchronizeMessage, [weak](const platform::Notification& note) {
        auto screen = weak.lock();
        // The pointer form of any_cast gives null when the object is not exactly an int64_t, so a
        // notification with another payload is ignored instead of throwing.
        const auto* childId = std::any_cast<int64_t>(&note.object);
        if (screen && childId)
            screen->childRefreshed(*childId);
    });

    auto table = tableView();
    table->setBackgroundColor(timelineBackground());
    table->setSeparatorStyle(platform::UITableViewCellSeparatorStyle::None);
    table->registerClass([](const std::string& identifier) { return ChildRecordCell::make(identifier); }, ChildRecordCell::kReuseIdentifier);
    // Fills the area uncovered when the table is pulled down. It starts at -1000 and is 1000 high,
    // so its lower edge meets the table's top at 0; the image inside starts at 850 and is 150
    // high, so it ends on that same edge.
    auto backdrop = std::make_shared<UIView>(CGRect { 0, -1000, timelineWidth(), 1000 });
    backdrop->setBackgroundColor(UIColor::white(236.0 / 255));
    auto backdropImage = std::make_shared<UIImageView>(CGRect { 0, 850, timelineWidth(), 150 });
    backdropImage->setImage(appImageNamed("bg_table_header"));
    backdropImage->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    backdrop->addSubview(backdropImage);
    table->addSubview(backdrop);

    auto& manager = CloudManager::sharedInstance();
    // Removing before adding keeps the screen from being registered twice if it is already among
    // the delegates.
    manager.removeDelegate(this);
    manager.addDelegate(self<CloudManagerDelegate>());
    // With an id but no model there is nothing to draw yet. The rest of the setup is skipped here,
    // and the reply in fetchRecordHouse sets the same state before it calls refreshUI itself.
    if (!m_childModel && m_openedChildId > 0) {
        fetchRecordHouse();
        return;
    }

    auto account = manager.currentAccount();
    auto& defaults = platform::UserDefaults::standard();
    if (defaults.boolForKey(kFromLoginKey)) {
        // Right after a login the account's own children decide whether there is a child, and a
        // model passed in does not count. In the other branch either one is enough.
        m_hasChild = account && !account->children.empty();
        defaults.setBool(kFromLoginKey, false);
    } else {
        m_children = account ? account->children : std::vector<std::shared_ptr<ClassChildModel>> {};
        m_hasChild = !m_children.empty() || m_childModel != nullptr;
    }
    // Must be settled before refreshUI, since the header's tap recognizers and the camera button
    // both depend on it.
    m_isMine = account && m_childModel && account->isMyChild(m_childModel->childId);
    refreshUI();
}

// Opened by class name with only a child: the record house first, as
// pushChildRecordForChild does before it pushes; without one the alert
// takes the timeline away again.
void ChildRecordViewController::fetchRecordHouse()
{
    std::weak_ptr<ChildRecordViewController> weak = self<ChildRecordViewController>();
    // The success flag of the reply is ignored; a null house is what counts as failure.
    LuMoShowResource::fetchShowHouse_rdWithUserId(m_currentUserId, m_openedChildId, view(),
        [weak](bool, std::shared_ptr<GenShowHouseProfile> house) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (!house) {
                auto alert = platform::UIAlertView::make(std::string("提示"), std::string("未获取到成长记"), std::string("确定"));
                // The alert outlives this callback, so it holds the navigation controller weakly
                // and pops when it is dismissed, not when it is shown.
                std::weak_ptr<platform::UINavigationController> navigation = screen->navigationController();
                alert->setDidDismissBlock([navigation](platform::UIAlertView&, long) {
                    if (auto stack = navigation.lock())
                        stack->popViewControllerAnimated(true);
                });
                alert->show();
                return;
            }
            // Starts with the id alone, so a house without a child profile still gives a model
            // that can load records. Passing the data through setValue applies the same type
            // checks as opening the screen with a complete child.
            nlohmann::json child { { "childId", screen->m_openedChildId } };
            if (house->childProfile)
                child.update({ { "displayName", house->childProfile->displayName }, { "picture", house->childProfile->picture },
                    { "birthday", house->childProfile->birthday }, { "recordCover", house->childProfile->recordCover } });
            screen->setValue("childModel", child);
            screen->setValue("childRecordSummary", { { "visitorCount", house->visitorCount }, { "flowerCount", house->flowerCount },
                                                       { "replyCount", house->replyCount }, { "childId", screen->m_openedChildId } });
            auto account = CloudManager::sharedInstance().currentAccount();
            screen->m_children = account ? account->children : std::vector<std::shared_ptr<ClassChildModel>> {};
            // Set without looking at the account's children, because the fetched child itself is
            // enough for the timeline, even when it belongs to someone else.
            screen->m_hasChild = true;
            screen->m_isMine = account && account->isMyChild(screen->m_openedChildId);
            screen->refreshUI();
        });
}

void ChildRecordViewController::viewDidAppear(bool animated)
{
    BaseTableViewController::viewDidAppear(animated);
    // Runs on each appearance, so the audio book list is also dismissed when the user comes back
    // from a pushed screen.
    LumoAudioBookListView::dismissAudioBookListView();
}

// Starts over with empty lists: asks for the first page, then builds the header from the child and
// ownership known so far. Those must be set beforehand; without a child model no request is sent,
// but the header still appears.
void ChildRecordViewController::refreshUI()
{
    m_modelArray.clear();
    m_modelDict.clear();
    m_sectionDataArray.clear();
    m_sectionDict.clear();
    m_onlyPhotoArray.clear();
    m_childShowModelArray.clear();
    if (m_childModel)
        loadChildRecordDataWithChildId(m_childModel->childId, 0);
    refreshTableHeaderView();
    if (m_hasChild)
        createNavItem();
}

void ChildRecordViewController::createNavItem()
{
    // Leaves the bar untouched for someone else's child, so the camera button that starts a new
    // record is offered to the family alone.
    if (!m_isMine)
        return;
    std::weak_ptr<ChildRecordViewController> weak = self<ChildRecordViewController>();
    auto item = platform::UIBarButtonItem::withImage(appImageNamed("camera"), [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->announce();
    });
    navigationItem().setRightBarButtonItem(item);
}

// --- Pages ------------------------------------------------------------------

void ChildRecordViewController::loadChildRecordDataWithChildId(int64_t childId, int64_t recordTime)
{
    std::weak_ptr<ChildRecordViewController> weak = self<ChildRecordViewController>();
    m_loading = true;
    LuMoShowResource::getLuMoShowByChild_rdWithChildId(childId, recordTime, view(),
        [weak, recordTime](bool, std::optional<std::vector<std::shared_ptr<GenChildRecord>>> page) {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->m_loading = false;
            // A failed request reaches the timeline as an empty page.
            const auto records = page.value_or(std::vector<std::shared_ptr<GenChildRecord>> {});
            // The placeholder belongs to an empty first page. An empty later page means that the
            // end was reached below existing rows, and didReceivePage tells the refresh footer so.
            if (recordTime == 0 && records.empty())
                screen->tableView()->setTableFooterView(screen->footerForTableView());
            screen->didReceivePage(records);
        });
}

void ChildRecordViewController::didReceivePage(const std::vector<std::shared_ptr<GenChildRecord>>& page)
{
    if (!page.empty()) {
        // The footer is attached before the merge and just when there are records, so a first
        // reply without any does not add a pull-to-load control to an empty timeline.
        addFooter();
        getInfoFromArr(page, true);
        return;
    }
    // An empty page, a failed one included, stops further loading until reloadFromFirstPage resets
    // the footer. Before any footer exists the cast gives null and nothing happens.
    if (auto footer = std::dynamic_pointer_cast<platform::RefreshFooter>(tableView()->refreshFooter()))
        footer->endRefreshingWithNoMoreData();
}

void ChildRecordViewController::addFooter()
{
    // Attaches the footer once in the screen's life; later calls return here and keep the existing
    // footer with its state.
    if (!m_firstIn)
        return;
    std::weak_ptr<ChildRecordViewController> weak = self<ChildRecordViewController>();
    tableView()->setRefreshFooter(platform::RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock())
            screen->footerRefresh();
    }));
    m_firstIn = false;
}

void ChildRecordViewController::footerRefresh()
{
    // Without a child or a last row there is no position to continue from, so the spinner is ended
    // at once; otherwise it would go on turning with no request to stop it.
    if (!m_childModel || m_modelArray.empty()) {
        if (auto footer = tableView()->refreshFooter())
            footer->endRefreshing();
        return;
    }
    // The last row's time is the paging position, which is why m_modelArray has to keep the order
    // of the pages and lose deleted records.
    loadChildRecordDataWithChildId(m_childModel->childId, m_modelArray.back()->recordTime);
}

// Merges a page into all the lists. With isOld the records go to the end in page order; otherwise
// they go to the front. Null entries are skipped, and the footer's spinner is ended first.
void ChildRecordViewController::getInfoFromArr(const std::vector<std::shared_ptr<GenChildRecord>>& page, bool isOld)
{
    if (auto footer = tableView()->refreshFooter())
        footer->endRefreshing();
    auto merge = [this, isOld](const GenChildRecord& record) {
        // A record already loaded is skipped, and its existing row stays as it is, so overlapping
        // pages cause no duplicates. The key is the sid as text, and removeChildRecord erases by
        // recordId, so the two ids of a row must agree.
        const std::string key = std::to_string(record.sid);
        if (m_modelDict.contains(key))
            return;
        auto row = ChildRecordModel::getRecordModelWithChildRecord(record);
        if (isOld)
            m_modelArray.push_back(row);
        else
            m_modelArray.insert(m_modelArray.begin(), row);
        if (!row->childRecordPictures.empty()) {
            if (isOld)
                m_onlyPhotoArray.push_back(row);
            else
                m_onlyPhotoArray.insert(m_onlyPhotoArray.begin(), row);
        }
        m_modelDict[key] = row;
        // Sections follow the first appearance of their sectionTime. If records 11 and 12 share
        // time A and 13 has time B, the keys become A, B with two rows and one row; a later page
        // that starts with A again adds to the first section.
        auto section = m_sectionDict.find(row->sectionTime);
        if (section != m_sectionDict.end()) {
            if (isOld)
                section->second.push_back(row);
            else
                section->second.insert(section->second.begin(), row);
            return;
        }
        m_sectionDict[row->sectionTime] = { row };
        if (isOld)
            m_sectionDataArray.push_back(row->sectionTime);
        else
            m_sectionDataArray.insert(m_sectionDataArray.begin(), row->sectionTime);
    };
    if (isOld) {
        for (const auto& record : page)
            if (record)
                merge(*record);
    } else {
        // Walks backwards because each insertion goes to the front. For a page 1, 2, 3 ahead of an
        // existing 4, inserting 3, then 2, then 1 gives 1, 2, 3, 4; a forward walk would give 3,
        // 2, 1, 4.
        for (auto it = page.rbegin(); it != page.rend(); ++it)
            if (*it)
                merge(**it);
    }
    tableView()->reloadData();
    // Takes away the placeholder that an earlier empty first page may have left below the table.
    tableView()->setTableFooterView(nullptr);
    convertRecordModelToChildShowModel();
}

// Rebuilds the show models from all rows rather than adding the new ones, so they match
// m_modelArray in order and count whichever end the page was merged at. Without a child the list
// stays empty.
void ChildRecordViewController::convertRecordModelToChildShowModel()
{
    m_childShowModelArray.clear();
    if (!m_childModel)
        return;
    m_childShowModelArray.reserve(m_modelArray.size());
    for (const auto& row : m_modelArray)
        m_childShowModelArray.push_back(ChildShowModel::fromRecordModel(*row, *m_childModel));
}

// Takes one record out of the timeline, whether it was deleted here or in the show detail. An id
// that is not loaded changes no list, so a second call for the same record does no harm.
void ChildRecordViewController::removeChildRecord(int64_t recordId)
{
    for (auto key = m_sectionDataArray.begin(); key != m_sectionDataArray.end(); ++key) {
        // Every key in m_sectionDataArray has an entry in m_sectionDict, so this lookup inserts
        // nothing. The two have to be filled and emptied together for that to hold.
        auto& rows = m_sectionDict[*key];
        auto found = std::find_if(rows.begin(), rows.end(), [recordId](const auto& row) { return row->recordId == recordId; });
        if (found == rows.end())
            continue;
        rows.erase(found);
        // An emptied section goes as well, or the table would keep a section without rows. The
        // dictionary entry is erased first because its key is read through the iterator that the
        // next erase invalidates.
        if (rows.empty()) {
            m_sectionDict.erase(*key);
            m_sectionDataArray.erase(key);
        }
        // Leaving the loop is required after the erase, as the iterator is no longer valid; a
        // record also sits in just one section.
        break;
    }
    // The record leaves every list, so the slideshow and the show detail
    // never offer it again and paging goes on from a record that exists.
    auto byId = [recordId](const auto& row) { return row->recordId == recordId; };
    std::erase_if(m_modelArray, byId);
    std::erase_if(m_onlyPhotoArray, byId);
    std::erase_if(m_childShowModelArray, byId);
    m_modelDict.erase(std::to_string(recordId));
    tableView()->reloadData();
}

// Drops all loaded rows and asks for the first page again, leaving the header as it is. The table
// is redrawn when a page with records arrives.
void ChildRecordViewController::reloadFromFirstPage()
{
    m_modelArray.clear();
    m_onlyPhotoArray.clear();
    m_modelDict.clear();
    m_sectionDict.clear();
    m_sectionDataArray.clear();
    m_childShowModelArray.clear();
    // An earlier empty page may have left the footer in its no-more-data state, which would block
    // paging through the new rows.
    if (auto footer = std::dynamic_pointer_cast<platform::RefreshFooter>(tableView()->refreshFooter()))
        footer->resetNoMoreData();
    if (m_childModel)
        loadChildRecordDataWithChildId(m_childModel->childId, 0);
    addFooter();
}

// --- Table ------------------------------------------------------------------

std::shared_ptr<ChildRecordModel> ChildRecordViewController::rowAt(const NSIndexPath& indexPath) const
{
    if (!m_hasChild || indexPath.section < 0 || indexPath.section >= static_cast<int64_t>(m_sectionDataArray.size()))
        return nullptr;
    const auto& rows = sectionRows(m_sectionDataArray[static_cast<size_t>(indexPath.section)]);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(rows.size()))
        return nullptr;
    return rows[static_cast<size_t>(indexPath.row)];
}

int64_t ChildRecordViewController::numberOfSectionsInTableView(UITableView&)
{
    // Without a child the table reports no sections, in line with rowAt, which gives null in that
    // case.
    return m_hasChild ? static_cast<int64_t>(m_sectionDataArray.size()) : 0;
}

int64_t ChildRecordViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    if (!m_hasChild || section < 0 || section >= static_cast<int64_t>(m_sectionDataArray.size()))
        return 0;
    return static_cast<int64_t>(sectionRows(m_sectionDataArray[static_cast<size_t>(section)]).size());
}

std::shared_ptr<UITableViewCell> ChildRecordViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<ChildRecordCell>(table.dequeueReusableCellWithIdentifier(ChildRecordCell::kReuseIdentifier, indexPath));
    auto row = rowAt(indexPath);
    // A position without a row returns the dequeued cell unconfigured, so the table still gets a
    // cell.
    if (!cell || !row)
        return cell;
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    cell->setBackgroundColor(timelineBackground());
    cell->delegate = self<ChildRecordCellDelegate>();
    cell->childModel = m_childModel;
    // The first-row flag must match the one given to heightForCellWithModel, or the cell would be
    // laid out for a different height than the table reserves. The section index is in range
    // because rowAt has already found a row there.
    cell->configureModel(row, m_isMine, indexPath.row == 0, m_sectionDataArray[static_cast<size_t>(indexPath.section)], false);
    return cell;
}

double ChildRecordViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    auto row = rowAt(indexPath);
    return row ? ChildRecordCell::heightForCellWithModel(*row, indexPath.row == 0) : 0;
}

void ChildRecordViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    auto row = rowAt(indexPath);
    if (!row)
        return;
    // The show detail's pages in the timeline's order, the tapped one first
    // shown; a show deleted there leaves the timeline too.
    std::vector<int64_t> ids;
    int64_t index = 0;
    for (const auto& show : m_childShowModelArray) {
        if (show->recordId == row->recordId) {
            // Read before the push, so the size equals the position this show is about to take.
            // With ids 31, 32, 33 and a tap on 32, one id is stored at that moment and index
            // becomes 1.
            index = static_cast<int64_t>(ids.size());
            // Brings the tapped show's label up to date, since the show models are separate
            // objects made when the page was merged.
            show->label = row->label;
        }
        ids.push_back(show->recordId);
    }
    std::weak_ptr<ChildRecordViewController> weak = self<ChildRecordViewController>();
    pushShowDetailOverList(self<ChildRecordViewController>(), std::move(ids), index, [weak](int64_t recordId) {
        if (auto screen = weak.lock())
            screen->removeChildRecord(recordId);
    });
}

// --- Header -----------------------------------------------------------------

void ChildRecordViewController::refreshTableHeaderView()
{
    // Replaces the whole header instead of updating it, so cover, avatar, recognizers and counters
    // all reflect the present child and ownership.
    tableView()->setTableHeaderView(createHeaderView());
}

std::shared_ptr<UIView> ChildRecordViewController::createHeaderView()
{
    const double width = timelineWidth();
    // Keeps the cover at a ratio of 320 to 175. On a screen 320 wide it is 175 high, and with the
    // counter bar the header is 215.
    const double coverHeight = width * 175 / 320;
    auto header = std::make_shared<UIView>(CGRect { 0, 0, width, coverHeight + kCounterBarHeight });
    std::weak_ptr<ChildRecordViewController> weak = self<ChildRecordViewController>();

    m_bgImageView = std::make_shared<UIImageView>(CGRect { 0, 0, width, coverHeight });
    // Image views ignore touches by default, so the tap recognizer added below depends on this;
    // the avatar needs the same.
    m_bgImageView->setUserInteractionEnabled(true);
    m_bgImageView->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    m_bgImageView->setClipsToBounds(true);
    m_bgImageView->setAccessibilityIdentifier("record_cover");
    const std::string cover = m_childModel ? m_childModel->recordCover : std::string();
    if (!cover.empty())
        UIImageViewExpandWebCache::setImageWithURL(m_bgImageView, MyHelper::createImageUrl(cover, kCoverRule), appImageNamed("default_img"));
    else
        m_bgImageView->setImage(appImageNamed("default_img"));
    auto account = CloudManager::sharedInstance().currentAccount();
    auto current = account ? account->childModel() : nullptr;
    // A teacher's current child is one of a class's children, not the
    // teacher's own: its cover stays the family's.
    if (m_isMine && m_childModel && current && current->childId == m_childModel->childId) {
        m_bgImageView->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
            if (auto screen = weak.lock())
                screen->changeBgImage();
        }));
    }
    header->addSubview(m_bgImageView);

    // Sits 5 above the cover's lower edge: it starts at coverHeight - 65 and is 60 high. The
    // corner radius of 30 is half its side, which with clipping makes it a circle.
    m_headerImageView = std::make_shared<UIImageView>(CGRect { 5, coverHeight - 65, 60, 60 });
    m_headerImageView->layer().cornerRadius = 30;
    m_headerImageView->setClipsToBounds(true);
    m_headerImageView->setUserInteractionEnabled(true);
    m_headerImageView->setAccessibilityIdentifier("record_avatar");
    // A child without a loaded model passes no address and shows the default avatar; having no
    // child at all shows a different picture.
    if (m_hasChild)
        UIImageViewExpandWebCache::setImageWithURL(m_headerImageView,
            m_childModel ? MyHelper::createImageUrl(m_childModel->picture, kAvatarRule) : std::nullopt, appImageNamed("child_header_default"));
    else
        m_headerImageView->setImage(appImageNamed("添加妈妈时"));
    if (m_isMine) {
        m_headerImageView->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
            if (auto screen = weak.lock())
                screen->headerBtnClick();
        }));
    }

    auto strip = std::make_shared<UIView>(CGRect { 0, coverHeight - 25, width, 25 });
    strip->setBackgroundColor(UIColor::white(0, 0.3));
    m_nameLabel = std::make_shared<UILabel>(CGRect { 25, 0, width, 25 });
    m_nameLabel->setTextColor(UIColor::whiteColor());
    m_nameLabel->setFont(UIFont::systemFontOfSize(15));
    m_nameLabel->setTextAlignment(platform::NSTextAlignment::Center);
    strip->addSubview(m_nameLabel);
    header->addSubview(strip);
    // Added after the strip so that the avatar is drawn over it where the two overlap.
    header->addSubview(m_headerImageView);
    // Has to follow the creation of m_nameLabel, which it writes to without a check.
    updateNameLabelText();

    // The likes, visitors and comments of the child's records, each opening
    // its list of messages.
    auto bar = std::make_shared<UIView>(CGRect { 0, coverHeight, width, kCounterBarHeight });
    bar->setBackgroundColor(UIColor::whiteColor());
    // The buttons of the former header are dropped first; otherwise the list would grow to six and
    // updateCounters, which expects exactly three, would stop writing titles.
    m_counterButtons.clear();
    // The order is tied to the titles in updateCounters: likes, visitors, comments from left to
    // right. Changing one without the other would make a button open the wrong list.
    const std::array<void (ChildRecordViewController::*)(), 3> actions { &ChildRecordViewController::support,
        &ChildRecordViewController::moreVisitor, &ChildRecordViewController::comment };
    for (size_t i = 0; i < actions.size(); ++i) {
        // Three equal parts of the width: on a screen 360 wide the buttons start at 0, 120 and
        // 240.
        auto button = std::make_shared<UIButton>(CGRect { static_cast<double>(i) * width / 3, 0, width / 3, kCounterBarHeight });
        button->setTitleFont(UIFont::systemFontOfSize(13));
        button->setTitleColor(UIColor::white(0, 0.6), platform::UIControlStateNormal);
        button->addTarget([weak, action = actions[i]](platform::UIControl&) {
            if (auto screen = weak.lock())
                ((*screen).*action)();
        }, platform::UIControlEventTouchUpInside);
        bar->addSubview(button);
        m_counterButtons.push_back(button);
    }
    header->addSubview(bar);
    updateCounters();
    return header;
}

void ChildRecordViewController::updateCounters()
{
    if (m_counterButtons.size() != 3)
        return;
    // Without a summary each counter shows 0.
    const auto* summary = m_childRecordSummary.get();
    m_counterButtons[0]->setTitle("喜欢 " + std::to_string(summary ? summary->flowerCount : 0), platform::UIControlStateNormal);
    m_counterButtons[1]->setTitle("访客 " + std::to_string(summary ? summary->visitorCount : 0), platform::UIControlStateNormal);
    m_counterButtons[2]->setTitle("评论 " + std::to_string(summary ? summary->replyCount : 0), platform::UIControlStateNormal);
}

void ChildRecordViewController::updateNameLabelText()
{
    // Both conditions are needed, since m_hasChild can be true through the account's children
    // while no model is set for this timeline.
    if (m_hasChild && m_childModel)
        m_nameLabel->setText("我叫" + m_childModel->displayName + "，我"
            + DateHelper::formaterAge(static_cast<double>(m_childModel->birthday), 1) + "啦");
    else
        m_nameLabel->setText("您还没有创建孩子！");
}

// Builds the placeholder for an empty timeline. A signed-in family member gets a picture that
// starts a new record when tapped; everyone else gets a plain text that takes no touches.
std::shared_ptr<UIView> ChildRecordViewController::footerForTableView()
{
    auto button = std::make_shared<UIButton>(CGRect { 0, 0, timelineWidth(), 180 });
    auto account = CloudManager::sharedInstance().currentAccount();
    const bool signedIn = account && account->loginInfo && account->loginInfo->isLogined;
    if (signedIn && m_isMine) {
        button->setImage(appImageNamed("no_record"), platform::UIControlStateNormal);
        button->setAccessibilityIdentifier("no_record");
        std::weak_ptr<ChildRecordViewController> weak = self<ChildRecordViewController>();
        button->addTarget([weak](platform::UIControl&) {
            if (auto screen = weak.lock())
                screen->announce();
        }, platform::UIControlEventTouchUpInside);
    } else {
        button->setTitle(std::string("没有成长记"), platform::UIControlStateNormal);
        button->setTitleColor(UIColor::white(0, 0.8), platform::UIControlStateNormal);
        button->setUserInteractionEnabled(false);
    }
    return button;
}

// --- Events -----------------------------------------------------------------

void ChildRecordViewController::didReceiveNewChildRecordWithChildId(int64_t childId)
{
    // Only the timeline of that child follows it.
    if (!m_childModel || childId != m_childModel->childId)
        return;
    // Someone else's timeline reloads just while it is empty: with ten rows loaded the reader
    // keeps their place, with none the new record appears. The family's own timeline reloads in
    // both cases.
    if (!m_isMine && !m_modelArray.empty())
        return;
    reloadFromFirstPage();
}

void ChildRecordViewController::didChangeRecordStatus(const std::string& status, int64_t recordId)
{
    // An empty status stands for a failed change, so the rows keep their visibility. Otherwise "1"
    // is announced as public and other values as not public.
    if (status.empty()) {
        HudHelper::showError("操作失败", nullptr, 1);
        return;
    }
    HudHelper::showSuccess(status == "1" ? "已公开" : "不公开", nullptr, 1);
    // Every row of the record takes the new visibility, text-only rows too.
    for (const auto& row : m_modelArray)
        if (row->recordId == recordId)
            row->purview = likeCountFromText(status);
    // The sections hold the same row objects as m_modelArray, so the change made above reaches the
    // table without touching m_sectionDict.
    tableView()->reloadData();
}

void ChildRecordViewController::didRemoveChildRecord(int64_t recordId)
{
    removeChildRecord(recordId);
}

void ChildRecordViewController::didUpdateChildData(const std::shared_ptr<ChildDetailModel>& child)
{
    // A change of another child leaves this timeline as it is.
    if (!child || !m_childModel || child->childId != m_childModel->childId)
        return;
    // Edits the model in place, so whoever shares the object sees the new values; the header has
    // copied them into its views and must be rebuilt.
    m_childModel->displayName = child->displayName;
    m_childModel->birthday = child->birthday;
    m_childModel->picture = child->picture;
    m_childModel->recordCover = child->recordCover;
    refreshTableHeaderView();
}

// Handles the notification: takes the children from the account again and, if the refreshed child
// is the one shown, its new data too. The header is rebuilt for any id, and the loaded records
// stay.
void ChildRecordViewController::childRefreshed(int64_t childId)
{
    auto account = CloudManager::sharedInstance().currentAccount();
    m_children = account ? account->children : std::vector<std::shared_ptr<ClassChildModel>> {};
    for (const auto& child : m_children)
        if (child && child->childId == childId && m_childModel && childId == m_childModel->childId)
            m_childModel = std::make_shared<ClassChildModel>(*child);
    refreshTableHeaderView();
}

}
