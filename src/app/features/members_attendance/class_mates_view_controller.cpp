/*
 * Shows a class in sections of invited parents, join requests and child members, and carries out
 * the actions offered on each. A load stores the whole reply, which feeds the title count and the
 * sharing, and derives m_dataSource from it, which feeds the table. Row menus act through the
 * cloud service; most successes load everything again, while an answered join request is applied
 * to the sections locally. Moving a child takes several steps that share m_childToMove and
 * m_classArray: menu, class popover, confirmation, request. Callbacks hold the screen weakly, so a
 * late reply to a closed screen does nothing to it.
 */
#include "app/features/members_attendance/class_mates_view_controller.h"

#include "app/features/members_attendance/invite_parent_view_controller.h"

#include "app/common/app_image.h"
#include "app/common/contacts/phone_contacts_view_controller.h"
#include "app/common/phone/dial.h"
#include "app/common/share/action_sheet_view.h"
#include "app/common/share/recommend_share_cell.h"
#include "app/common/share/share_footer_view.h"
#include "app/common/share/share_record_util.h"
#include "app/common/web/my_web_view_controller.h"
#include "app/common/web/web_address.h"

#include "kit/alert_builders.h"
#include "kit/button_expand.h"
#include "kit/colors.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/login_result_info.h"
#include "core/model/reward_records.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/media/image_loader.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/control.h"
#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/tab_bar_controller.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace sprout {

namespace {

// One reuse identifier for each kind of row, so a recycled cell goes back only to rows of its own
// kind.
constexpr const char* kInviteIdentifier = "ClassMates_inviteCell";
constexpr const char* kWaitingIdentifier = "ClassMates_WaitingCheckCell";
constexpr const char* kMemberIdentifier = "ClassMates_ClassMatesCell";
constexpr const char* kClassRowIdentifier = "identifier";

// The class popover: 70 high for one class, 60 a class for two to five,
// and 300 otherwise, where its list scrolls.
double classPopoverHeight(size_t classes)
{
    // Three classes give 180 and five give 300. Six or more stay at 300, and so does an empty
    // list, which matches neither case.
    if (classes == 1)
        return 70;
    if (classes >= 2 && classes <= 5)
        return 60 * static_cast<double>(classes);
    return 300;
}

// Sections carry their type as a plain integer, so the enum is converted here before each
// comparison.
int64_t typeOf(ClassMateSection section) { return static_cast<int64_t>(section); }

template<typename T>
const std::vector<std::shared_ptr<T>>* listOf(const ClassMateSource& source)
{
    // Null when the section holds the other record type. Callers can therefore probe a section for
    // the type they want without looking at sectionType first.
    return std::get_if<std::vector<std::shared_ptr<T>>>(&source.listArray);
}

// The one place where a row becomes a record. A null section, a section of the other record type
// and a row outside the list all give null, so callers need a single check.
template<typename T>
std::shared_ptr<T> rowOf(const ClassMateSource* source, int64_t row)
{
    if (!source)
        return nullptr;
    const auto* list = listOf<T>(*source);
    if (!list || row < 0 || row >= static_cast<int64_t>(list->size()))
        return nullptr;
    return (*list)[static_cast<size_t>(row)];
}

std::shared_ptr<UIView> viewForHud(UIViewController& screen)
{
    // The tab bar controller's view is preferred because it covers the whole screen, the bar
    // included; a screen outside the tabs falls back to its own view.
    if (auto tabs = screen.tabBarController())
        return tabs->view();
    return screen.view();
}

}

// Gathers the people the contacts picker should treat as already in the class. Section order is
// kept and duplicates are not merged: a parent with two children listed appears twice.
std::vector<SimpleUserModel> classMatesKnownPeople(const std::vector<ClassMateSource>& sections)
{
    std::vector<SimpleUserModel> people;
    for (const auto& section : sections) {
        if (section.sectionType == typeOf(ClassMateSection::Invitees)) {
            if (const auto* invitees = listOf<TeacherInviteModel>(section))
                for (const auto& invitee : *invitees) {
                    // An invitee is taken even with an empty name or phone, unlike the parents
                    // below, who need both.
                    if (!invitee)
                        continue;
                    SimpleUserModel person;
                    person.userName = invitee->inviteeUserName;
                    person.userPhone = invitee->inviteePhone;
                    people.push_back(std::move(person));
                }
            continue;
        }
        if (const auto* children = listOf<ClassChildMember>(section))
            for (const auto& child : *children) {
                if (!child)
                    continue;
                // Join requests are covered as well as members, since both hold children. The
                // mother comes before the father, and a parent without a name or a phone is left
                // out.
                for (const auto& parent : { child->mother, child->father })
                    if (parent && !parent->userName.empty() && !parent->userPhone.empty())
                        people.push_back(*parent);
            }
    }
    return people;
}

// Gives the full address to share or open, or nothing when there is no invitation, its path is
// empty or webHostAddressWithPath refuses it. A link therefore implies a non-null invite, which
// sharedSelected relies on.
std::optional<std::string> classInviteLink(const std::shared_ptr<SharedInviteModel>& invite)
{
    if (!invite || invite->inviteUrl.empty()) {
        NSLog("class members: the reply carries no invitation link");
        return std::nullopt;
    }
    auto link = webHostAddressWithPath(invite->inviteUrl);
    if (!link)
        NSLog("class members: the invitation link is not a path of the web host; no link is offered");
    return link;
}

// Undoes the addDelegate of viewDidLoad. The raw pointer is used because self() no longer works
// once destruction has begun.
ClassMatesViewController::~ClassMatesViewController()
{
    CloudManager::sharedInstance().removeDelegate(this);
}

// Needs the screen to be owned by a shared_ptr already, so it must not be called from a
// constructor or the destructor.
std::shared_ptr<ClassMatesViewController> ClassMatesViewController::self()
{
    return std::static_pointer_cast<ClassMatesViewController>(shared_from_this());
}

const char* ClassMatesViewController::headerTextOfSection(int64_t sectionType)
{
    // A section that cannot be found is passed in as 0 and gets an empty header text.
    switch (sectionType) {
    case 1:
        return "已邀请,还未激活的家长";
    case 2:
        return "申请加入班级";
    case 3:
        return "班级成员";
    default:
        return "";
    }
}

double ClassMatesViewController::rowHeightOfSection(int64_t sectionType)
{
    // Join requests get taller rows of 100; the others, unknown types included, get 65.
    return sectionType == typeOf(ClassMateSection::ApplingMembers) ? 100 : 65;
}

void ClassMatesViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName(kPageName);
    setTitle(localizedString("Class Mates"));
    m_dataSource.clear();
    auto& manager = CloudManager::sharedInstance();
    manager.resetClassGroupMenuTipCount(9);
    manager.addDelegate(std::static_pointer_cast<CloudManagerDelegate>(self()));
    navigationItem().backBarButtonItem = platform::UIBarButtonItem::withTitleAndStyle(platform::findLocalizedString("Back").value_or(""), platform::UIBarButtonItemStyle::Plain);
    std::weak_ptr<ClassMatesViewController> weak = self();
    // The screen owns this bar item through its navigation item, so a strong capture would form a
    // cycle and the screen would never be freed.
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withImage(appImageNamed("detail_more"), [weak](UIControl&) {
        if (auto screen = weak.lock())
            screen->showInviteSheet();
    }));
    loadClassMemberData();
}

// Fetches the three groups of the current class in one request. Besides the first load, it runs
// again after an invitation is sent again or cancelled, after a child is moved, and when the
// invite form or the contacts picker reports a change.
void ClassMatesViewController::loadClassMemberData()
{
    const int64_t classId = CloudManager::sharedInstance().getCurrentClassId();
    auto hud = HudHelper::showMessag("", view());
    std::weak_ptr<ClassMatesViewController> weak = self();
    CloudManager::sharedInstance().asyncGetClassInviteesApplingChildMembersByClassId(classId,
        [weak, hud](std::shared_ptr<ClassMembersResponse> response, CMErrorPtr) {
            // Hidden before the screen is looked up, so the spinner also goes when the screen has
            // been closed in the meantime.
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen)
                return;
            // A failed request leaves the earlier response and rows in place.
            if (response)
                screen->membersArrived(response);
            // Runs after a failure too, so the footer with its invite button is there even when
            // nothing could be loaded. It is queued to follow the table reload, and the screen is
            // looked up again because it may be gone by then.
            platform::dispatchAsyncMain([weak] {
                if (auto later = weak.lock()) {
                    later->setTableFooterView();
                    later->updateTitle();
                }
            });
        });
}

void ClassMatesViewController::membersArrived(const std::shared_ptr<ClassMembersResponse>& response)
{
    // Kept whole because the title reads its child count and the sharing methods read its
    // invitation; the sections are built from it once per load.
    m_classMembersResponse = response;
    m_dataSource = ClassMateSource::sourcesWithResponse(*response);
    // The share thumbnail is fetched now, off the main thread, so a share
    // later finds it in the cache.
    if (response->sharedInviteModel)
        if (auto url = MyHelper::createImageUrl(response->sharedInviteModel->schoolPicture, 5))
            ImageLoader::shared().loadImage(*url, ImageLoaderOptions::RetryFailed | ImageLoaderOptions::LowPriority, {});
    tableView()->reloadData();
}

void ClassMatesViewController::updateTitle()
{
    // Counts the children in the last response, without invitees or join requests. Before a first
    // successful load the title ends in "(0)".
    const size_t count = m_classMembersResponse ? m_classMembersResponse->childMembers.size() : 0;
    setTitle(localizedString("Class Mates") + " (" + std::to_string(count) + ")");
}

// Builds the footer anew on each load: a white panel with the explanatory text, and the green
// button that opens the share sheet below it.
void ClassMatesViewController::setTableFooterView()
{
    const double width = UIScreen::mainScreen().bounds().width();
    // h is the panel height: the text at 13 points, wrapped to the label's width, plus 20. For
    // text 32 high, h is 52, the footer is 132 high, the panel runs from 5 to 57 and the button
    // from 62 to 102, which leaves 30 free at the bottom. The width and font size must stay equal
    // to the label's, or the measured height no longer fits the text.
    const double h = MyHelper::textFrameWithString(kFooterText, static_cast<float>(width - 40), 13).height + 20;
    auto footer = UIView::make<UIView>(CGRect(0, 0, width, h + 80));
    auto panel = UIView::make<UIView>(CGRect(0, 5, width, h));
    panel->setBackgroundColor(UIColor::whiteColor());
    auto label = UIView::make<UILabel>(CGRect(20, 10, width - 40, h - 15));
    label->setNumberOfLines(0);
    label->setFont(UIFont::systemFontOfSize(13));
    label->setTextColor(UIColor::rgb(124, 124, 124));
    label->setBackgroundColor(UIColor::clearColor());
    label->setText(kFooterText);
    panel->addSubview(label);
    footer->addSubview(panel);
    auto line = UIView::make<UIView>(CGRect(0, 0, width, 0.5));
    line->setBackgroundColor(UIColor::rgb(220, 220, 223));
    footer->addSubview(line);
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRect(20, 5 + h + 5, width - 40, 40));
    button->setTitle(std::string(kInviteButtonTitle), UIControlStateNormal);
    UIButtonExpand::setBackgroundImageWithColor(*button, UIColor::rgb(6, 190, 4), UIControlStateNormal);
    UIButtonExpand::setBackgroundImageWithColor(*button, UIColor::rgb(5, 172, 4), UIControlStateHighlighted);
    button->layer().cornerRadius = 3;
    // The colour backgrounds are images, so the button has to clip them for the rounded corners to
    // show.
    button->setClipsToBounds(true);
    std::weak_ptr<ClassMatesViewController> weak = self();
    button->addTarget([weak](UIControl&) {
        if (auto screen = weak.lock())
            screen->showShareSheet();
    }, UIControlEventTouchUpInside);
    footer->addSubview(button);
    // Assigned last, with the frame and subviews complete, so the table takes the footer at its
    // final height.
    tableView()->setTableFooterView(footer);
}

// MARK: - Table

const ClassMateSource* ClassMatesViewController::sectionAt(int64_t section) const
{
    // The pointer leads into m_dataSource and is valid only until that list is replaced. Use it
    // within the current call and do not capture it in a callback; capture the record instead, as
    // showRowMenu does.
    if (section < 0 || section >= static_cast<int64_t>(m_dataSource.size()))
        return nullptr;
    return &m_dataSource[static_cast<size_t>(section)];
}

std::shared_ptr<TeacherInviteModel> ClassMatesViewController::inviteeAt(const NSIndexPath& indexPath) const
{
    return rowOf<TeacherInviteModel>(sectionAt(indexPath.section), indexPath.row);
}

std::shared_ptr<ClassChildMember> ClassMatesViewController::childAt(const NSIndexPath& indexPath) const
{
    return rowOf<ClassChildMember>(sectionAt(indexPath.section), indexPath.row);
}

int64_t ClassMatesViewController::numberOfSectionsInTableView(UITableView&)
{
    return static_cast<int64_t>(m_dataSource.size());
}

int64_t ClassMatesViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    const auto* source = sectionAt(section);
    if (!source)
        return 0;
    // The list is a variant of record types, and visit gives the row count whichever one it holds.
    return std::visit([](const auto& list) { return static_cast<int64_t>(list.size()); }, source->listArray);
}

double ClassMatesViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    const auto* source = sectionAt(indexPath.section);
    return source ? rowHeightOfSection(source->sectionType) : 0;
}

// Picks the cell class by section type. Invitees get a ClassMatesForwardCell; join requests and
// members share ClassMatesCell but keep separate reuse pools. An unknown section is handled as
// type 0, which takes the member path with a null child and yields an emptied row.
std::shared_ptr<UITableViewCell> ClassMatesViewController::tableViewCellForRowAtIndexPath(UITableView& table,
    const NSIndexPath& indexPath)
{
    const auto* source = sectionAt(indexPath.section);
    const int64_t type = source ? source->sectionType : 0;
    if (type == typeOf(ClassMateSection::Invitees)) {
        auto cell = std::dynamic_pointer_cast<ClassMatesForwardCell>(table.dequeueReusableCellWithIdentifier(kInviteIdentifier));
        // This screen registers no cell classes, so the first rows find nothing to reuse and are
        // made here.
        if (!cell)
            cell = LMTableViewCell::create<ClassMatesForwardCell>(UITableViewCellStyle::Default, std::string(kInviteIdentifier));
        cell->setBaseDelegate(std::static_pointer_cast<BaseClassMateCellOwner>(self()));
        cell->configCellWithTeacherinvitePO(inviteeAt(indexPath));
        std::weak_ptr<ClassMatesViewController> weak = self();
        // Set on each fill. The capture is weak because the screen holds the table and the table
        // holds its cells.
        cell->phoneNumberBlock = [weak](const std::string& number) {
            if (auto screen = weak.lock())
                screen->callPhoneNum(number);
        };
        return cell;
    }
    const char* identifier = type == typeOf(ClassMateSection::ApplingMembers) ? kWaitingIdentifier : kMemberIdentifier;
    auto cell = std::dynamic_pointer_cast<ClassMatesCell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell)
        cell = LMTableViewCell::create<ClassMatesCell>(UITableViewCellStyle::Default, std::string(identifier));
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell->setDelegate(std::static_pointer_cast<ClassMatesCellDelegate>(self()));
    // Of the two sections filled by this cell class, only the members get the back link.
    if (type == typeOf(ClassMateSection::ChildMembers))
        cell->setBaseDelegate(std::static_pointer_cast<BaseClassMateCellOwner>(self()));
    // A null child, from a row that is out of range, clears the cell. The number tells the cell
    // its section: 2 for a join request, 3 otherwise.
    cell->configureModel(childAt(indexPath), type == typeOf(ClassMateSection::ApplingMembers) ? 2 : 3);
    return cell;
}

std::shared_ptr<UIView> ClassMatesViewController::tableViewViewForHeaderInSection(UITableView&, int64_t section)
{
    const double width = UIScreen::mainScreen().bounds().width();
    auto header = UIView::make<UIView>(CGRect(0, 0, width, kHeaderHeight));
    header->setBackgroundColor(UIColor::rgb(244, 244, 244));
    auto label = UIView::make<UILabel>(CGRect(10, 0, 200, kHeaderHeight));
    label->setTextColor(kDarkTextColor);
    label->setFont(UIFont::systemFontOfSize(17));
    const auto* source = sectionAt(section);
    label->setText(headerTextOfSection(source ? source->sectionType : 0));
    header->addSubview(label);
    // One hairline lies just above the header, at -1, and the other on its last point, so it is
    // ruled off from the rows on both sides.
    for (double y : { -1.0, kHeaderHeight - 1 }) {
        auto line = UIView::make<UIView>(CGRect(0, y, width, 1));
        line->setBackgroundColor(UIColor::rgb(223, 223, 223));
        header->addSubview(line);
    }
    return header;
}

void ClassMatesViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // A tap opens no page directly; the choices for the row come up in a sheet.
    showRowMenu(indexPath);
}

// MARK: - Row menu

void ClassMatesViewController::showRowMenu(const NSIndexPath& indexPath)
{
    const auto* source = sectionAt(indexPath.section);
    if (!source)
        return;
    // The branches below fill titles and act as a pair: act receives the position of the chosen
    // title, so adding or reordering titles means changing the indices it compares.
    std::weak_ptr<ClassMatesViewController> weak = self();
    std::vector<std::string> titles;
    std::function<void(long)> act;
    if (source->sectionType == typeOf(ClassMateSection::Invitees)) {
        auto invitee = inviteeAt(indexPath);
        if (!invitee)
            return;
        titles = { "重新邀请", "取消邀请", "拨打电话" };
        // Holds the record itself and not its row, so the choice still concerns this invitee if
        // the list is reloaded while the sheet is up.
        act = [weak, invitee](long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (index == 0)
                screen->resendInvite(invitee->inviteId);
            else if (index == 1)
                screen->cancelAction(invitee->inviteId);
            else if (index == 2)
                screen->callPhoneNum(invitee->inviteePhone);
        };
    } else if (source->sectionType == typeOf(ClassMateSection::ApplingMembers)) {
        auto child = childAt(indexPath);
        if (!child)
            return;
        titles = { "同意加入", "拒绝加入" };
        act = [weak, child](long index) {
            // The positions match the flag of didAgreeOrReject: 0 for "同意加入" and 1 for "拒绝加入", so
            // the index is passed on as it is.
            if (auto screen = weak.lock(); screen && (index == 0 || index == 1))
                screen->didAgreeOrReject(index, child->childId);
        };
    } else {
        auto child = childAt(indexPath);
        if (!child)
            return;
        titles = { "查看成长记录", "调到其他班级" };
        // changeClass wants a position within the member section, so the row is kept beside the
        // child.
        const int64_t row = indexPath.row;
        act = [weak, child, row](long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (index == 0)
                screen->didTapHeader(child->childId);
            else if (index == 1)
                screen->changeClass(row);
        };
    }
    const long count = static_cast<long>(titles.size());
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::nullopt, titles, std::string("取消"),
        [act, count](UIActionSheet&, long index) {
            // Only positions of the listed titles reach act; with two titles, 0 and 1 pass and any
            // other index is dropped.
            if (index >= 0 && index < count)
                act(index);
        });
    sheet->showInView(view());
}

void ClassMatesViewController::resendInvite(int64_t inviteId)
{
    std::weak_ptr<ClassMatesViewController> weak = self();
    // A failure is silent here: the message and the reload come only with success.
    CloudManager::sharedInstance().asyncReSendInviteWithInviteId(inviteId, [weak](bool success, CMErrorPtr) {
        auto screen = weak.lock();
        if (!screen || !success)
            return;
        HudHelper::showSuccess("重新邀请成功!", viewForHud(*screen), 1);
        screen->loadClassMemberData();
    });
}

void ClassMatesViewController::cancelAction(int64_t inviteId)
{
    std::weak_ptr<ClassMatesViewController> weak = self();
    CloudManager::sharedInstance().asyncCancelInviteWithInviteId(inviteId, [weak](bool success, CMErrorPtr) {
        auto screen = weak.lock();
        if (!screen || !success)
            return;
        HudHelper::showSuccess("取消邀请成功!", viewForHud(*screen), 1);
        // The list is fetched again so that it shows the invitations as the service now has them.
        screen->loadClassMemberData();
    });
}

// Sends the answer for the current class. Flag 0 approves and any other value rejects. After
// success the sections are adjusted locally by refreshDataSourceWithChildId, with no new fetch.
void ClassMatesViewController::didAgreeOrReject(int64_t flag, int64_t childId)
{
    const int64_t classId = CloudManager::sharedInstance().getCurrentClassId();
    const auto answer = flag == 0 ? JoinClassAnswer::Approve : JoinClassAnswer::Reject;
    std::weak_ptr<ClassMatesViewController> weak = self();
    CloudManager::sharedInstance().asyncIsAgreeJoinClassWithClassId(classId, childId, answer,
        [weak, flag, childId](bool success, CMErrorPtr) {
            auto screen = weak.lock();
            if (!screen || !success)
                return;
            HudHelper::showSuccess(flag == 0 ? "审核成功" : "拒绝成功", viewForHud(*screen), 1);
            screen->refreshDataSourceWithChildId(childId, flag);
        });
}

// Takes an answered child out of the join requests and, when status is 0, puts it first among the
// members. With requests 7 and 9 and member 4, approving 9 leaves request 7 and members 9, 4;
// rejecting 9 leaves request 7 and member 4.
void ClassMatesViewController::refreshDataSourceWithChildId(int64_t childId, int64_t status)
{
    // The sections are rebuilt into a new list off the main thread and
    // swapped in on it, so the table never reads a list being changed.
    auto sections = m_dataSource;
    std::weak_ptr<ClassMatesViewController> weak = self();
    // The task owns its copy of the sections. The copy shares the child records with the screen
    // but not the lists, so the records must not be changed here.
    platform::dispatchAsyncGlobal([weak, sections = std::move(sections), childId, status]() mutable {
        std::vector<ClassMateSource> rebuilt;
        std::shared_ptr<ClassChildMember> moved;
        for (auto& section : sections) {
            // The other sections are moved over whole, which keeps their order.
            if (section.sectionType != typeOf(ClassMateSection::ApplingMembers)) {
                rebuilt.push_back(std::move(section));
                continue;
            }
            std::vector<std::shared_ptr<ClassChildMember>> kept;
            if (const auto* list = listOf<ClassChildMember>(section))
                for (const auto& child : *list) {
                    // Only the first match is taken out, and it is remembered for the insertion
                    // below. Null entries and later matches stay in the section.
                    if (child && child->childId == childId && !moved)
                        moved = child;
                    else
                        kept.push_back(child);
                }
            // A section left without requests is dropped, so no bare header remains. With a single
            // request, answering it removes the section.
            if (!kept.empty())
                rebuilt.push_back({ section.sectionType, std::move(kept) });
        }
        // Without a match there is nothing to insert, and the sections go back with the same rows.
        if (moved && status == 0) {
            auto children = std::find_if(rebuilt.begin(), rebuilt.end(),
                [](const ClassMateSource& s) { return s.sectionType == typeOf(ClassMateSection::ChildMembers); });
            if (children != rebuilt.end()) {
                if (auto* list = std::get_if<std::vector<std::shared_ptr<ClassChildMember>>>(&children->listArray))
                    list->insert(list->begin(), moved);
            } else {
                // The class had no members until now, so their section is created, after the
                // others.
                rebuilt.push_back({ typeOf(ClassMateSection::ChildMembers), std::vector<std::shared_ptr<ClassChildMember>> { moved } });
            }
        }
        platform::dispatchAsyncMain([weak, rebuilt = std::move(rebuilt)]() mutable {
            if (auto screen = weak.lock()) {
                // The list is replaced and the table reloaded in the same main-thread step, so the
                // row counts the table holds match the data again at once.
                screen->m_dataSource = std::move(rebuilt);
                screen->tableView()->reloadData();
            }
        });
    });
}

// MARK: - Moving a child

void ClassMatesViewController::changeClass(int64_t row)
{
    // The row counts within the member section, whose position varies with which other sections
    // are present, so the section is looked up by type.
    const ClassMateSource* children = nullptr;
    for (const auto& section : m_dataSource)
        if (section.sectionType == typeOf(ClassMateSection::ChildMembers)) {
            children = &section;
            break;
        }
    // Kept in a member because the popover's callbacks come later and bring only the row of a
    // class. A row that no longer exists sets it to null and ends the move.
    m_childToMove = rowOf<ClassChildMember>(children, row);
    if (!m_childToMove)
        return;
    auto account = CloudManager::sharedInstance().currentAccount();
    // Stays empty when there is no account or login; the request is made all the same.
    std::optional<std::string> sessionKey;
    if (account && account->loginInfo)
        sessionKey = account->loginInfo->sessionKey;
    std::weak_ptr<ClassMatesViewController> weak = self();
    CloudManager::sharedInstance().asyncGetClassWithSessionKey(sessionKey,
        [weak](OptionalRecordList<ClassProfile> classes, CMErrorPtr) {
            // Without a class list no popover opens.
            if (auto screen = weak.lock(); screen && classes)
                screen->classesArrived(*classes);
        });
}

void ClassMatesViewController::classesArrived(const std::vector<std::shared_ptr<ClassProfile>>& classes)
{
    // Nulls are dropped here, so a popover row is an index into m_classArray and the popover
    // callbacks can use an entry without a null check.
    m_classArray.clear();
    for (const auto& cls : classes)
        if (cls)
            m_classArray.push_back(cls);
    // The height follows the filtered count: three usable classes out of four received give 180.
    m_listView = PopoverListView::initWithFrame(CGRect(0, 0, 200, classPopoverHeight(m_classArray.size())));
    m_listView->titleName()->setText("切换班级");
    // The data source and delegate are set before show, so the popover can ask for its rows as
    // soon as it appears.
    m_listView->setDatasource(std::static_pointer_cast<PopoverListDatasource>(self()));
    m_listView->setDelegate(std::static_pointer_cast<PopoverListDelegate>(self()));
    m_listView->show();
}

int64_t ClassMatesViewController::popoverListViewNumberOfRowsInSection(PopoverListView&, int64_t)
{
    return static_cast<int64_t>(m_classArray.size());
}

std::shared_ptr<UITableViewCell> ClassMatesViewController::popoverListViewCellForRowAtIndexPath(PopoverListView& popover,
    const NSIndexPath& indexPath)
{
    auto cell = popover.mainPopoverListView()->dequeueReusableCellWithIdentifier(kClassRowIdentifier);
    if (!cell)
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, std::string(kClassRowIdentifier));
    // A negative row turns into a huge value in this conversion, so the one comparison below
    // rejects it as well as a row past the end.
    const auto row = static_cast<size_t>(indexPath.row);
    if (row < m_classArray.size()) {
        const auto& cls = m_classArray[row];
        cell->textLabel()->setText(cls->className);
        // The child's present class is listed too and stands out in the accent colour.
        const bool current = cls->classId == CloudManager::sharedInstance().getCurrentClassId();
        cell->textLabel()->setTextColor(current ? kAccentColor : kDarkTextColor);
    }
    return cell;
}

// Asks for confirmation before the child is moved to the class picked. If the row or the
// remembered child is missing, the popover just closes.
void ClassMatesViewController::popoverListViewDidSelectRowAtIndexPath(PopoverListView& popover, const NSIndexPath& indexPath)
{
    const auto row = static_cast<size_t>(indexPath.row);
    // Copied out of the member, so the question and the request concern the same child even if
    // m_childToMove changes while the alert is up.
    auto child = m_childToMove;
    if (row >= m_classArray.size() || !child) {
        popover.dismiss();
        return;
    }
    auto target = m_classArray[row];
    std::weak_ptr<ClassMatesViewController> weak = self();
    std::weak_ptr<PopoverListView> weakPopover = std::static_pointer_cast<PopoverListView>(popover.shared_from_this());
    const std::string message = "您确定要将【" + child->displayName + "】移动到【" + target->className + "】吗?";
    // The cancel position reads "确定", as the question has always shown it.
    auto alert = CustomAlertView::make(std::nullopt, message, std::string("确定"), std::string("取消"),
        [weak, weakPopover, child, target](bool cancelled, long) {
            // The popover closes with either answer, and before the screen is checked.
            if (auto shown = weakPopover.lock())
                shown->dismiss();
            auto screen = weak.lock();
            // The go-ahead button sits in the cancel position, so here cancelled being true means
            // go on and false means leave the child where it is.
            if (!screen || !cancelled)
                return;
            // Read when the question is answered, not when the popover opened.
            const int64_t from = CloudManager::sharedInstance().getCurrentClassId();
            CloudManager::sharedInstance().asyncChangeClassWithFromClassId(from, target->classId, child->childId,
                [weak](bool success, CMErrorPtr) {
                    // The child has left this class, so the members are loaded again; after a
                    // failure the list stays as it was.
                    if (auto later = weak.lock(); later && success)
                        later->loadClassMemberData();
                });
        });
    alert->show();
}

// MARK: - Invitations

void ClassMatesViewController::showInviteSheet()
{
    std::weak_ptr<ClassMatesViewController> weak = self();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::string(kSheetTitle), std::nullopt,
        { kInviteButtonTitle, kContactsButtonTitle }, std::string("取消"), [weak](UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // The indices follow the order of the titles above: the invite form first, the
            // contacts second.
            if (index == 0)
                screen->openInviteForm();
            else if (index == 1)
                screen->openContacts();
        });
    sheet->showInView(viewForHud(*this));
}

void ClassMatesViewController::openInviteForm()
{
    auto form = UIStoryboard::storyboardWithName("ClassGroup").instantiateViewControllerWithIdentifier("InviteParentVCID");
    auto invite = std::dynamic_pointer_cast<InviteParentViewController>(form);
    // Gives up when the storyboard yields no page or one of another type, or when there is no
    // navigation controller to push onto.
    if (!invite || !navigationController())
        return;
    // The class id and the callback are set before the push, so the form has both from the start.
    invite->setClassId(CloudManager::sharedInstance().getCurrentClassId());
    std::weak_ptr<ClassMatesViewController> weak = self();
    invite->didUpdateInviteParentBlock = [weak] {
        if (auto screen = weak.lock())
            screen->loadClassMemberData();
    };
    navigationController()->pushViewController(invite, true);
}

void ClassMatesViewController::openContacts()
{
    auto contacts = std::make_shared<PhoneContactsViewController>();
    contacts->classId = CloudManager::sharedInstance().getCurrentClassId();
    contacts->isInvitedParent = true;
    contacts->fromAddressBook = true;
    std::vector<ContactsExistingMember> known;
    // Passes on the invitees and parents already on the list, names with phones, taken from the
    // sections as they stand now.
    for (const auto& person : classMatesKnownPeople(m_dataSource))
        known.push_back({ person.userName, person.userPhone });
    contacts->existArray = std::move(known);
    contacts->setTitle(std::string("邀请家长"));
    std::weak_ptr<ClassMatesViewController> weak = self();
    contacts->didUpdateInvitePhoneContractsParentBlock = [weak] {
        if (auto screen = weak.lock())
            screen->loadClassMemberData();
    };
    if (auto navigation = navigationController())
        navigation->pushViewController(contacts, true);
}

// Shows a preview of the invitation with a footer of share targets. Tapping the preview opens the
// invitation page, and tapping a target shares to it. Before a response has arrived the sheet
// still opens, with an empty preview.
void ClassMatesViewController::showShareSheet()
{
    auto shared = m_classMembersResponse ? m_classMembersResponse->sharedInviteModel : nullptr;
    auto preview = std::make_shared<UserBonusProfile>();
    if (shared) {
        preview->recommendTitle = shared->schoolName;
        preview->recommendContent = shared->desp;
    }
    // A single row, the preview, whatever the section.
    auto sheet = ActionSheetView::create([](int64_t) -> int64_t { return 1; },
        [preview](UITableView& table, const NSIndexPath&) -> std::shared_ptr<UITableViewCell> {
            auto cell = std::dynamic_pointer_cast<RecommendShareCell>(table.dequeueReusableCellWithIdentifier(RecommendShareCell::kReuseIdentifier));
            if (!cell)
                cell = LMTableViewCell::create<RecommendShareCell>(UITableViewCellStyle::Default, std::string(RecommendShareCell::kReuseIdentifier));
            cell->configureProfile(preview);
            return cell;
        });
    sheet->setHeight([preview](UITableView&, const NSIndexPath&) { return RecommendShareCell::heightForCellWithModel(preview); });
    std::weak_ptr<ClassMatesViewController> weak = self();
    // The sheet keeps these handlers, so they refer to it weakly; a strong capture would tie it to
    // itself.
    std::weak_ptr<ActionSheetView> weakSheet = sheet;
    sheet->addSelectionHandler([weak, weakSheet](const NSIndexPath&) {
        if (auto shown = weakSheet.lock())
            shown->dismiss();
        if (auto screen = weak.lock())
            screen->jumpInviteWebVC();
    });
    const double width = UIScreen::mainScreen().bounds().width();
    sheet->addFooter([weak, weakSheet, width]() -> std::shared_ptr<UIView> {
        // titles, icons and kTypes are matched by position and must keep the same length and
        // order, as must the count of 5 passed below and checked in the handler.
        static const std::vector<std::string> titles { "微信分享", "朋友圈分享", "微博分享", "QQ好友", "QQ空间" };
        static const std::vector<std::string> icons { "share_platform_wechat", "share_platform_wechat_moment", "share_platform_sina",
            "share_platform_qqfriend", "share_platform_qqZone" };
        // Share types do not follow the button order: the third button, "微博分享", has index 2 and
        // sends type 4, while the fourth, "QQ好友", has index 3 and sends type 2.
        static constexpr int64_t kTypes[] = { 0, 1, 4, 2, 3 };
        return ShareFooterView::create(CGRect(0, 0, width, 90), titles, icons, 5, [weak, weakSheet](int64_t index) {
            if (auto shown = weakSheet.lock())
                shown->dismiss();
            if (index < 0 || index >= 5)
                return;
            if (auto screen = weak.lock())
                screen->sharedSelected(kTypes[index]);
        });
    });
    sheet->setCancelButtonTitle("取消");
    auto navigation = navigationController();
    // The navigation controller's view is used when there is one, so the sheet also covers the
    // navigation bar.
    sheet->showInView(navigation ? navigation->view() : view());
}

void ClassMatesViewController::sharedSelected(int64_t shareType)
{
    auto shared = m_classMembersResponse ? m_classMembersResponse->sharedInviteModel : nullptr;
    // No link means nothing to share, and the tap ends without a message. A link implies a
    // non-null invitation, so shared is read below without a check.
    auto link = classInviteLink(shared);
    if (!link)
        return;
    const std::string title = shared->schoolName;
    const std::string description = shared->desp;
    const std::string url = *link;
    // Carries copies of the strings and no reference to the screen, so the share still goes out if
    // the screen is closed while the picture loads.
    auto share = [url, title, description, shareType](const UIImagePtr& thumb) {
        ShareRecordUtil::shareUrl(url, title, description, thumb, shareType);
    };
    // Built with the same arguments as in membersArrived, so the address is the one fetched ahead
    // there.
    auto picture = MyHelper::createImageUrl(shared->schoolPicture, 5);
    if (!picture) {
        // Without a picture address the share goes out at once, with no thumbnail.
        share(nullptr);
        return;
    }
    // Fetched off the main thread (at once when it is cached); the share
    // goes out when the picture has arrived or failed.
    ImageLoader::shared().loadImage(*picture, ImageLoaderOptions::RetryFailed, [share](const ImagePtr& image) {
        share(image ? UIImage::imageWithImage(*image) : nullptr);
    });
}

void ClassMatesViewController::jumpInviteWebVC()
{
    // Uses the same link as the shares, so the page opened here is the one the receivers get.
    auto link = classInviteLink(m_classMembersResponse ? m_classMembersResponse->sharedInviteModel : nullptr);
    if (!link || !navigationController())
        return;
    navigationController()->pushViewController(MyWebViewController::initWithAddress(*link), true);
}

// Used by the phone label of an invitee row and by the row menu. The number must pass
// validateMobile, or an alert with a single button is shown and no call is offered.
void ClassMatesViewController::callPhoneNum(const std::string& number)
{
    m_phone = number;
    if (!MyHelper::validateMobile(number)) {
        CustomAlertView::make(std::nullopt, localizedString("Wrong Number"), std::nullopt, localizedString("Ok"))->show();
        return;
    }
    auto alert = CustomAlertView::make(std::nullopt, number, localizedString("Cancel"), localizedString("Call"),
        [number](bool cancelled, long index) {
            // Dials only for the "Call" button, which is index 1 after "Cancel".
            if (!cancelled && index == 1)
                dialPhoneNumber(number);
        });
    alert->show();
}

// Opens a child's record page, both for the row menu and as the delegate method of the member
// cells.
void ClassMatesViewController::didTapHeader(int64_t childId)
{
    auto record = UIStoryboard::storyboardWithName("ChildRecord").instantiateViewControllerWithIdentifier("BabyMessage");
    if (!record || !navigationController())
        return;
    record->setValue("childId", childId);
    navigationController()->pushViewController(record, true);
}

// Has to run before the registry is asked for this name. The factory makes a new screen each time
// and ignores the parameters it is given.
void registerClassMatesScreens()
{
    ScreenRegistry::shared().registerScreen("ClassMatesViewController",
        [](const nlohmann::json&) {
            auto screen = std::make_shared<ClassMatesViewController>();
            // Screens made in code carry their class name as the scene, as
            // a placeholder for them would.
            screen->setStoryboardIdentity("", "ClassMatesViewController");
            return std::static_pointer_cast<UIViewController>(screen);
        });
}

}
