/*
 * Shows people in lettered sections, lets the person tick several, and sends the ticked ones as
 * teachers to add or parents to invite. viewDidLoad picks the source, the address book or the
 * school's teacher list; both are grouped in the background and arrive in refreshSections, which
 * fills the table's data. Ticks live in the shared contact objects, not in the cells, so they
 * survive scrolling. selectionResult collects them into records, and sendSelection makes the
 * request, reports through a block and closes the screen. A sending flag keeps a second request
 * from starting while one runs.
 */
#include "app/common/contacts/phone_contacts_view_controller.h"

#include "app/common/app_image.h"

#include "service/cloud_manager.h"

#include "core/helpers/pinyin.h"
#include "core/helpers/screen_registry.h"
#include "core/model/member_records.h"
#include "core/model/simple_class_model.h"

#include "kit/hud_helper.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>

namespace sprout {

namespace {

// Registration and dequeuing must use the same identifier, or the table finds no cell class for
// the row.
constexpr const char* kContactsCellIdentifier = "PhoneContactsCell";
// What the teacher-list rule strips from a name, wherever it stands.
constexpr std::u16string_view kContactsSpecialCharacters =
    u",.？、 ~￥#&<>《》()[]{}【】^@/￡¤|§¨「」『』￠￢￣~@#&*（）——+|《》$_€";

std::shared_ptr<platform::UIView> contactsKeyWindow()
{
    return platform::UIApplication::sharedApplication().keyWindow();
}

}

// The cell.

void PhoneContactsCell::initialize()
{
    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    // The check image is 30 wide and ends 10 before the screen's right edge. On a width of 320 it
    // starts at 280, and both labels run from 15 to 270.
    const double checkLeft = width - 10 - 30;
    m_nameLabel = std::make_shared<UILabel>(CGRect(15, 5, checkLeft - 10 - 15, 25));
    m_phoneLabel = std::make_shared<UILabel>(CGRect(15, 35, checkLeft - 10 - 15, 20));
    m_phoneLabel->setFont(UIFont::systemFontOfSize(15));
    m_phoneLabel->setTextColor(UIColor::white(0, 0.5));
    m_checkView = std::make_shared<UIImageView>(CGRect(checkLeft, 15, 30, 30));
    m_checkView->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    m_checkView->setImage(appImageNamed("checkbox"));
    contentView()->addSubview(m_nameLabel);
    contentView()->addSubview(m_phoneLabel);
    contentView()->addSubview(m_checkView);
}

void PhoneContactsCell::configureContact(const ContactModel& contact)
{
    m_nameLabel->setText(contact.userName);
    m_phoneLabel->setText(contact.userPhone);
    // Membership wins over a tick, so an existing member shows grey even if selected is set.
    const char* image = contact.exist ? "CellGreySelected" : contact.selected ? "CellGreenSelected" : "CellGraySelected";
    m_checkView->setImage(appImageNamed(image));
    // Both styles are set explicitly because a reused cell keeps the style of the row it showed
    // before.
    setSelectionStyle(contact.exist ? platform::UITableViewCellSelectionStyle::None : platform::UITableViewCellSelectionStyle::Default);
}

// The picker.

PhoneContactsViewController::PhoneContactsViewController()
    : BaseTableViewController(platform::UITableViewStyle::Plain)
{
}

PhoneContactsViewController::~PhoneContactsViewController()
{
    // This HUD hangs on the key window rather than on the screen's own view, so it would not leave
    // the display together with the screen.
    if (m_progressHUD)
        m_progressHUD->removeFromSuperview();
}

void PhoneContactsViewController::registerScreen()
{
    ScreenRegistry::shared().registerScreen("PhoneContactsViewController", [](const nlohmann::json& arguments) {
        auto picker = std::make_shared<PhoneContactsViewController>();
        // A missing key or a value that is not a boolean counts as false; the type test comes
        // first because get throws on a wrong type.
        auto flag = [&arguments](const char* key) {
            auto found = arguments.find(key);
            return found != arguments.end() && found->is_boolean() && found->get<bool>();
        };
        if (auto found = arguments.find("classId"); found != arguments.end() && found->is_number_integer())
            picker->classId = found->get<int64_t>();
        picker->isMaster = flag("isMaster");
        picker->fromAddressBook = flag("fromAddressBook");
        picker->isInvitedParent = flag("isInvitedParent");
        if (auto found = arguments.find("title"); found != arguments.end() && found->is_string())
            picker->setTitle(found->get<std::string>());
        // Entries without both texts are skipped. The object test must come first, since value()
        // throws on anything else; for a missing key it yields null, which is not a string.
        if (auto found = arguments.find("existArray"); found != arguments.end() && found->is_array())
            for (const auto& member : *found)
                if (member.is_object() && member.value("userName", nlohmann::json()).is_string()
                    && member.value("userPhone", nlohmann::json()).is_string())
                    picker->existArray.push_back({ member["userName"].get<std::string>(), member["userPhone"].get<std::string>() });
        return picker;
    });
}

// Gives the section key of a teacher: the first character left after stripping, as a capital. For
// example "(li" loses its bracket and gives "L". A text made only of stripped characters gives an
// empty key, which forms a section of its own.
std::string PhoneContactsViewController::getStringFirstChar(std::string_view text)
{
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    unicode.trim();
    std::u16string kept;
    for (int32_t i = 0; i < unicode.length(); ++i) {
        char16_t unit = unicode.charAt(i);
        if (kContactsSpecialCharacters.find(unit) == std::u16string_view::npos && unit != u'\n' && unit != u'\r' && unit != u'\t')
            kept.push_back(unit);
    }
    if (kept.empty())
        return "";
    char16_t first = kept.front();
    // The range test protects isalpha, whose behaviour is undefined for values beyond an unsigned
    // char. Other characters, digits included, go to the pinyin lookup.
    if (first < 0x80 && std::isalpha(int(first)))
        return std::string(1, char(std::toupper(int(first))));
    return std::string(1, char(std::toupper(int(pinyinFirstLetter(first)))));
}

void PhoneContactsViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    auto table = tableView();
    table->registerClass(
        [](const std::string& identifier) { return LMTableViewCell::create<PhoneContactsCell>(platform::UITableViewCellStyle::Default, identifier); },
        kContactsCellIdentifier);
    // An empty footer keeps a plain table from drawing separator lines below its last row.
    table->setTableFooterView(std::make_shared<platform::UIView>());
    auto self = std::static_pointer_cast<PhoneContactsViewController>(shared_from_this());
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("完成", targetAction(self, &PhoneContactsViewController::selectionResult)));

    // The answers may come after the screen has closed; a weak pointer neither keeps it alive nor
    // leaves a dangling one.
    std::weak_ptr<UIViewController> weak = weak_from_this();
    if (fromAddressBook) {
        // Both calls are needed: this one explains a refusal with an alert, while the next only
        // delivers an empty list.
        AddressBookManager::checkAddressBookAuthorizationStatus();
        AddressBookManager::getUserAllContacts([weak](std::vector<SectionModel> sections) {
            if (auto screen = std::static_pointer_cast<PhoneContactsViewController>(weak.lock()))
                screen->refreshSections(std::move(sections));
        });
    } else if (!isInvitedParent) {
        // Reached only when neither flag is set. An invitation of parents without the address book
        // loads nothing here.
        loadTeachers();
    }
}

void PhoneContactsViewController::loadTeachers()
{
    std::weak_ptr<UIViewController> weak = weak_from_this();
    CloudManager::sharedInstance().asyncGetAllSchoolTeacherInfoWithSchoolId(SimpleClassModel::getCurrentSchoolId(),
        [weak](OptionalRecordList<SchoolTeacherModel> teachers, CMErrorPtr) {
            // A failed request leaves the table as it is. The screen is tested here to spare the
            // grouping work, and again at the end because it may close in between.
            if (!teachers || !weak.lock())
                return;
            // The letters are worked out off the main thread, as the address
            // book's are.
            platform::dispatchAsyncGlobal([weak, teachers = std::move(*teachers)] {
                std::vector<ContactPtr> contacts;
                for (const auto& teacher : teachers) {
                    // Dropping empty entries here matters to the grouping, whose sort reads the
                    // letter of every contact.
                    if (!teacher)
                        continue;
                    auto contact = std::make_shared<ContactModel>();
                    contact->userName = teacher->userName;
                    // The number is taken as the server gives it, without changeTel, and is later
                    // compared in that form.
                    contact->userPhone = teacher->userPhone;
                    // A teacher without a name is filed under the phone number instead.
                    contact->firstLetter = getStringFirstChar(teacher->userName.empty() ? teacher->userPhone : teacher->userName);
                    contacts.push_back(std::move(contact));
                }
                auto sections = AddressBookManager::convertContactWithSection(std::move(contacts));
                platform::dispatchAsyncMain([weak, sections = std::move(sections)]() mutable {
                    if (auto screen = std::static_pointer_cast<PhoneContactsViewController>(weak.lock()))
                        screen->refreshSections(std::move(sections));
                });
            });
        });
}

// Both sources end here, on the main thread. New sections replace the old ones together with their
// contacts, so ticks made before a reload are gone after it.
void PhoneContactsViewController::refreshSections(std::vector<SectionModel> sections)
{
    for (auto& section : sections)
        for (auto& contact : section.sectionArray)
            contact->exist = std::any_of(existArray.begin(), existArray.end(), [&contact](const ContactsExistingMember& member) {
                // Both texts must match exactly. The same number under another name is not taken
                // for a member and stays selectable.
                return member.userName == contact->userName && member.userPhone == contact->userPhone;
            });
    // The titles are rebuilt from the same sections, one for each in the same order, so a title's
    // position is also its section number.
    m_sectionTitles.clear();
    for (const auto& section : sections)
        m_sectionTitles.push_back(section.firstLetter);
    m_dataSource = std::move(sections);
    tableView()->reloadData();
}

ContactPtr PhoneContactsViewController::contactAt(const NSIndexPath& indexPath) const
{
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // one. Outside the data the result is null, which callers must check. Otherwise it is the
    // shared contact itself, so changing it changes the list.
    if (indexPath.section < 0 || size_t(indexPath.section) >= m_dataSource.size())
        return nullptr;
    const auto& rows = m_dataSource[size_t(indexPath.section)].sectionArray;
    if (indexPath.row < 0 || size_t(indexPath.row) >= rows.size())
        return nullptr;
    return rows[size_t(indexPath.row)];
}

int64_t PhoneContactsViewController::numberOfSectionsInTableView(UITableView&)
{
    return int64_t(m_dataSource.size());
}

int64_t PhoneContactsViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    if (section < 0 || size_t(section) >= m_dataSource.size())
        return 0;
    return int64_t(m_dataSource[size_t(section)].sectionArray.size());
}

std::shared_ptr<UITableViewCell> PhoneContactsViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<PhoneContactsCell>(table.dequeueReusableCellWithIdentifier(kContactsCellIdentifier, indexPath));
    // The table must be given a cell for every row, so a plain one stands in when the dequeued
    // cell has another type.
    if (!cell)
        return std::make_shared<UITableViewCell>(platform::UITableViewCellStyle::Default, kContactsCellIdentifier);
    if (auto contact = contactAt(indexPath))
        cell->configureContact(*contact);
    return cell;
}

std::optional<std::string> PhoneContactsViewController::tableViewTitleForHeaderInSection(UITableView&, int64_t section)
{
    if (section < 0 || size_t(section) >= m_dataSource.size())
        return std::nullopt;
    return m_dataSource[size_t(section)].firstLetter;
}

std::vector<std::string> PhoneContactsViewController::sectionIndexTitlesForTableView(UITableView&)
{
    return m_sectionTitles;
}

int64_t PhoneContactsViewController::tableViewSectionForSectionIndexTitle(UITableView&, const std::string& title, int64_t index)
{
    auto window = contactsKeyWindow();
    // Without a key window only the large letter is left out; the jump to the section still works.
    if (window) {
        if (!m_progressHUD) {
            m_progressHUD = std::make_shared<ProgressHUD>(window->bounds());
            m_progressHUD->setMode(platform::ProgressHUDMode::Text);
            m_progressHUD->setMinSize({ 90, 90 });
            m_progressHUD->setLabelFont(UIFont::boldSystemFontOfSize(25));
        }
        // The HUD is made once and reused. Sliding across several letters changes the text of the
        // one on display rather than stacking new ones.
        if (!m_progressHUD->superview())
            window->addSubview(m_progressHUD);
        m_progressHUD->setLabelText(title);
        m_progressHUD->show(true);
        // Hides by itself after 0.7 seconds, since nothing reports when the finger leaves the
        // index.
        m_progressHUD->hide(true, 0.7);
    }
    // The index can serve as the section number because refreshSections builds one title per
    // section.
    return index;
}

bool PhoneContactsViewController::tableViewShouldHighlightRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    auto contact = contactAt(indexPath);
    // UIKit does not select a row that may not be highlighted, so this keeps existing members from
    // being ticked.
    return contact && !contact->exist;
}

void PhoneContactsViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto contact = contactAt(indexPath);
    // Checked again here, so that a selection arriving some other way cannot tick a member either.
    if (!contact || contact->exist)
        return;
    contact->selected = !contact->selected;
    // The table returns no cell for a row off the display. The tick is already in the contact and
    // is drawn when the row next appears.
    if (auto cell = std::dynamic_pointer_cast<PhoneContactsCell>(table.cellForRowAtIndexPath(indexPath)))
        cell->configureContact(*contact);
    // The check image carries the selected state, so the row's highlight is released at once, and
    // the next tap arrives as a new selection.
    table.deselectRowAtIndexPath(indexPath, true);
}

void PhoneContactsViewController::selectionResult()
{
    // A second tap while a request runs does nothing; the flag falls again when either answer
    // arrives.
    if (m_sending)
        return;
    // One HUD serves both outcomes: it becomes the hint when nothing is ticked, or goes along with
    // the request and is hidden by its answer.
    auto hud = HudHelper::showMessag("", nullptr);
    // Each person once, in the list's order.
    std::vector<std::shared_ptr<Teacher>> records;
    for (const auto& section : m_dataSource)
        for (const auto& contact : section.sectionArray) {
            if (!contact->selected)
                continue;
            // Name and phone together identify a person. One contact listed twice gives one
            // record, while two numbers under one name give two.
            bool seen = std::any_of(records.begin(), records.end(), [&contact](const std::shared_ptr<Teacher>& record) {
                return record->name == contact->userName && record->phone == contact->userPhone;
            });
            if (seen)
                continue;
            auto record = std::make_shared<Teacher>();
            record->name = contact->userName;
            record->phone = contact->userPhone;
            record->classId = classId;
            record->schoolMaster = isMaster;
            records.push_back(std::move(record));
        }
    if (records.empty()) {
        if (hud) {
            hud->setMode(platform::ProgressHUDMode::Text);
            hud->setMargin(10);
            hud->setLabelText(isInvitedParent ? "您还未要邀请选择家长" : "您还未选择老师");
            hud->hide(true, 2);
        }
        // The sending flag has not been raised yet, so the person can tick someone and try again
        // straight away.
        return;
    }
    sendSelection(std::move(records), hud);
}

void PhoneContactsViewController::sendSelection(std::vector<std::shared_ptr<Teacher>> records, const std::shared_ptr<ProgressHUD>& hud)
{
    // Raised before the request starts, so that even an immediate answer finds it set and can
    // lower it.
    m_sending = true;
    std::weak_ptr<UIViewController> weak = weak_from_this();
    // Either answer ends the request the same way: the HUD goes, and the
    // screen (when still there) may send again.
    auto ended = [weak, hud]() -> std::shared_ptr<PhoneContactsViewController> {
        // The HUD is held by the closure itself, so it is hidden even when the screen has already
        // gone.
        if (hud)
            hud->hide(true);
        auto screen = std::static_pointer_cast<PhoneContactsViewController>(weak.lock());
        if (screen)
            screen->m_sending = false;
        return screen;
    };
    auto close = [](PhoneContactsViewController& screen) {
        if (auto navigation = screen.navigationController())
            navigation->popViewControllerAnimated(true);
    };
    if (isInvitedParent) {
        CloudManager::sharedInstance().asyncInviteMutableParentWithTeacherInvitePoArray(std::move(records), classId,
            [ended, close](bool ok, CMErrorPtr) {
                // Called before the result is looked at, because a failure must also hide the HUD
                // and lower the flag. After a failure the screen stays open with its ticks, ready
                // for another attempt.
                auto screen = ended();
                if (!screen || !ok)
                    return;
                auto tabs = screen->tabBarController();
                // Shown over the tab bar controller's view, which stays in place while this screen
                // is popped.
                HudHelper::showSuccess("邀请成功!", tabs ? tabs->view() : nullptr, 1);
                // The block runs before the pop, while the screen is still on the navigation
                // stack.
                if (screen->didUpdateInvitePhoneContractsParentBlock)
                    screen->didUpdateInvitePhoneContractsParentBlock();
                close(*screen);
            });
        return;
    }
    CloudManager::sharedInstance().asyncAddTeacherWithTeachers(records, sessionKey,
        [ended, close](OptionalRecordList<Teacher> created, CMErrorPtr) {
            auto screen = ended();
            if (!screen || !created)
                return;
            // Passes on the records from the server's answer, not the ones built from the ticks.
            if (screen->finishSelectBlock)
                screen->finishSelectBlock(*created);
            close(*screen);
        });
}

}
