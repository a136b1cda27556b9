/*
 * Runs a phone's contacts through the address book code and the picker screen, from the exported
 * cards to what the server receives. Cards become records, records become contacts with one mobile
 * number each, and contacts are grouped into lettered sections, which the picker shows as rows to
 * tick. The first tests call these steps directly; the later ones write the same cards to the
 * phone's contacts file, open the picker in a window and tap through it against a fake backend.
 * Settings and callbacks go onto the picker before open(), since that is when it loads its list.
 */
#include "app/common/contacts/address_book_manager.h"
#include "app/common/contacts/phone_contacts_view_controller.h"

#include "service/cloud_manager.h"
#include "support/fake_backend.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/media/address_book.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/driver.h"
#include "platform/ui/dump.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

// An address book as a phone exports it (vCard 3.0 and 2.1): country codes,
// spaces and dashes, a landline, a 154 number, two mobiles on one card, Latin
// and digit names, a name outside any letter, and a card with no name.
constexpr const char* kContactsExport =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:王;小明;;;\r\nFN:王小明\r\n"
    "TEL;type=CELL:+86 138-0013-8000\r\nTEL;type=HOME:010-6655-4433\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;Tom;;;\r\nFN:Tom\r\nTEL;type=CELL:13912345678\r\nTEL;type=CELL:15012345678\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;1号司机;;;\r\nTEL;CELL:186 0000 1111\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:李;四;;;\r\nTEL;type=CELL:15400001111\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;#小组;;;\r\nTEL;type=CELL:13700001111\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:安;娜;;;\r\nTEL;type=CELL:13600002222\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:安;娜;;;\r\nTEL;type=CELL:136-0000-2222\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\r\nTEL;type=CELL:13500003333\r\nEND:VCARD\r\n";

std::vector<ABRecordRef> contactsExportPeople()
{
    std::vector<ABRecordRef> people;
    for (auto& record : parseVCards(kContactsExport))
        people.push_back(std::make_shared<const ABRecord>(std::move(record)));
    return people;
}

// "letter: name phone, name phone | letter: ..."
std::string describeSections(const std::vector<SectionModel>& sections)
{
    std::string text;
    for (const auto& section : sections) {
        // The divider goes before each section but the first, so an empty list gives an empty text
        // and no divider is left at the end.
        if (!text.empty())
            text += " | ";
        text += section.firstLetter + ":";
        for (const auto& contact : section.sectionArray)
            text += " " + contact->userName + " " + contact->userPhone;
    }
    return text;
}

}

TEST(AddressBookManagerTest, NumbersAreNormalisedAndOnlyMobilesKept)
{
    struct Case {
        const char* number;
        const char* digits;
        bool mobile;
    };
    // changeTel() drops the +86, blanks, dashes, brackets and commas and keeps the other digits.
    // It does not sort numbers out: the landline comes back as 01066554433 with its leading 0.
    const Case cases[] = {
        { "+86 138-0013-8000", "13800138000", true },
        { "010-6655-4433", "01066554433", false },
        { "15400001111", "15400001111", false },
        { "(186) 0000 1111", "18600001111", true },
        { "18,600001111", "18600001111", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(AddressBookManager::changeTel(c.number), c.digits);
    }
    EXPECT_EQ(AddressBookManager::lowerStr(std::nullopt), "#");
    EXPECT_EQ(AddressBookManager::lowerStr(std::string("AbC")), "abc");
}

TEST(AddressBookManagerTest, ContactsFromARealExportFallIntoLetterSections)
{
    // The eight cards give seven entries: 王小明 1, Tom 2, 1号司机 1, #小组 1 and 安娜 1 from each of two
    // cards. 王 is filed under W and 安 under A, by the sound of the first character.
    auto sections = AddressBookManager::convertContactWithSection(AddressBookManager::contactsFromRecords(contactsExportPeople()));
    // Digits before letters, "#" last; Tom's two mobiles are two entries;
    // a person saved twice is listed twice;, the 154 number and the card without a name are gone.
    // the landline, the 154 number and the card without a name are gone.
    EXPECT_EQ(describeSections(sections),
        "1: 1号司机 18600001111 | A: 安娜 13600002222 安娜 13600002222 | T: Tom 13912345678 Tom 15012345678 | "
        "W: 王小明 13800138000 | #: #小组 13700001111");
    ASSERT_EQ(sections.size(), 5u);
    EXPECT_EQ(sections[0].firstLetter, "1");
    EXPECT_EQ(sections[1].firstLetter, "A");
    EXPECT_EQ(sections[2].firstLetter, "T");
    ASSERT_EQ(sections[2].sectionArray.size(), 2u);
    EXPECT_EQ(sections[2].sectionArray[0]->userPhone, "13912345678");
    EXPECT_EQ(sections[2].sectionArray[1]->userPhone, "15012345678");
    EXPECT_EQ(sections[3].firstLetter, "W");
    EXPECT_EQ(sections[3].sectionArray[0]->userName, "王小明");
    EXPECT_EQ(sections[3].sectionArray[0]->userPhone, "13800138000");
    EXPECT_EQ(sections[4].firstLetter, "#");
}

TEST(AddressBookManagerTest, TeacherNamesAreFiledByTheirFirstLetter)
{
    struct Case {
        const char* name;
        const char* letter;
    };
    // Leading blanks, line breaks and brackets are skipped before the first character is judged. A
    // name starting with a digit goes under #, where the address book sections use the digit
    // itself, and a name made up of nothing but blanks and brackets gives an empty letter.
    const Case cases[] = {
        { "  (Tom) 汤姆", "T" },
        { "王老师", "W" },
        { "13800138000", "#" },
        { " ()《》 ", "" },
        { "\n【李】", "L" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PhoneContactsViewController::getStringFirstChar(c.name), c.letter);
    }
}

namespace {

// Each test gets a picker over the exported cards, a fake backend in place of the server, and a
// virtual clock.
class ContactsPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(backend.port(), 0);
        backend.useAsApiHost();
        backend.setRejectUnsigned(false);
        // With deterministic dispatch and a virtual clock, settle() can run the queued work to its
        // end instead of waiting for threads.
        setDispatchMode(DispatchMode::Deterministic);
        clock = VirtualClock::install();
        ASSERT_TRUE(writeFileAtomically(ABAddressBook::contactsFile(), kContactsExport));
        ABAddressBook::setAuthorizationStatusForTesting(ABAuthorizationStatus::kABAuthorizationStatusAuthorized);
        AlertCenter::shared().clearHistory();
        ProgressHUD::clearShownHUDs();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Work still queued could raise an alert, so it runs out first. Alerts are then answered
        // one by one until none is on top, and the picker leaves the window before the shared
        // status, dispatch mode and clock go back.
        settle();
        while (AlertCenter::shared().topAlert())
            AlertCenter::shared().answer(0);
        window->setRootViewController(nullptr);
        settle();
        ABAddressBook::setAuthorizationStatusForTesting(std::nullopt);
        UIApplication::sharedApplication().reset();
        setDispatchMode(DispatchMode::Threaded);
        RunLoop::main().setClock(nullptr);
    }
    // Gives the work 20 s to come to rest. A failed ASSERT in here marks the test as failed but
    // returns from this helper alone, so the test goes on.
    static void settle() { ASSERT_TRUE(runUntilQuiet(std::chrono::seconds(20))); }

    void open()
    {
        // A plain screen lies under the picker, so the picker has something to go back to: when it
        // closes itself, one controller is left on the stack.
        navigation->setViewControllers({ std::make_shared<UIViewController>(), picker }, false);
        window->setRootViewController(navigation);
        settle();
        window->layoutIfNeeded();
    }
    std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& prefix) const
    {
        std::vector<RecordedRequest> found;
        for (auto& request : backend.requests())
            if (request.method == method && request.path.starts_with(prefix))
                found.push_back(request);
        return found;
    }
    ContactPtr contact(const std::string& name, const std::string& phone) const
    {
        // The first entry with both name and number wins, which for 安娜, listed twice, is the upper
        // one. The result is the picker's own contact, so its flags show what a tap has done.
        for (const auto& section : picker->dataSource())
            for (const auto& candidate : section.sectionArray)
                if (candidate->userName == name && candidate->userPhone == phone)
                    return candidate;
        return nullptr;
    }

    FakeBackend backend;
    std::shared_ptr<VirtualClock> clock;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UINavigationController> navigation = std::make_shared<UINavigationController>();
    std::shared_ptr<PhoneContactsViewController> picker = std::make_shared<PhoneContactsViewController>();
};

}

TEST_F(ContactsPickerTest, MembersAreMarkedOnlyWhenNameAndNumberMatch)
{
    picker->fromAddressBook = true;
    picker->isInvitedParent = true;
    picker->classId = 5;
    // The number given for Tom is in none of the cards, so his name alone must not mark him.
    picker->existArray = { { "王小明", "13800138000" }, { "Tom", "00000000000" } };
    open();
    EXPECT_EQ(picker->sectionTitles(), (std::vector<std::string> { "1", "A", "T", "W", "#" }));
    ASSERT_TRUE(contact("王小明", "13800138000"));
    EXPECT_TRUE(contact("王小明", "13800138000")->exist);
    EXPECT_FALSE(contact("Tom", "13912345678")->exist);

    // A member cannot be picked; another row toggles.
    ASSERT_TRUE(tapRowWithText("王小明"));
    EXPECT_FALSE(contact("王小明", "13800138000")->selected);
    // Tom has two rows, so the number is tapped and not the name.
    ASSERT_TRUE(tapRowWithText("13912345678"));
    EXPECT_TRUE(contact("Tom", "13912345678")->selected);
    auto cell = std::dynamic_pointer_cast<PhoneContactsCell>(findViewWithText(window, "13912345678")->superview()->superview());
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->checkView()->image()->name, "CellGreenSelected");
}

TEST_F(ContactsPickerTest, NothingPickedShowsANoteAndSendsNothing)
{
    struct Case {
        bool invite;
        const char* note;
    };
    for (const auto& c : { Case { true, "您还未要邀请选择家长" }, Case { false, "您还未选择老师" } }) {
        SCOPED_TRACE(c.note);
        // A new picker in each round and an emptied list of notes keep the second round from
        // passing on what the first one left.
        picker = std::make_shared<PhoneContactsViewController>();
        picker->fromAddressBook = true;
        picker->isInvitedParent = c.invite;
        ProgressHUD::clearShownHUDs();
        open();
        ASSERT_TRUE(tapNavigationItem(false, "完成"));
        settle();
        ASSERT_FALSE(ProgressHUD::shownHUDs().empty());
        EXPECT_EQ(ProgressHUD::shownHUDs().back()->labelText(), c.note);
        EXPECT_EQ(navigation->topViewController(), picker);
    }
    // With the contacts taken from the phone, not even loading the list asks the server for
    // anything.
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(ContactsPickerTest, InvitingSendsEachPersonOnceThenCloses)
{
    backend.on("PUT", "/api/rest/v4/teacher/invite/add/5/list", ScriptedReply::text("ok"));
    picker->fromAddressBook = true;
    picker->isInvitedParent = true;
    picker->classId = 5;
    int updated = 0;
    picker->didUpdateInvitePhoneContractsParentBlock = [&updated] { ++updated; };
    open();
    ASSERT_TRUE(tapRowWithText("13912345678"));
    // The person saved twice, picked twice, is sent once.
    ASSERT_TRUE(tapRow(1, 0));
    // Section 1 is A, after the digit section, and holds 安娜 twice. Three ticked rows thus become
    // two entries in the request.
    ASSERT_TRUE(tapRow(1, 1));
    ASSERT_TRUE(tapNavigationItem(false, "完成"));
    settle();
    auto sent = requestsTo("PUT", "/api/rest/v4/teacher/invite/add/5/list");
    ASSERT_EQ(sent.size(), 1u);
    auto body = sent[0].jsonBody();
    ASSERT_TRUE(body.is_array());
    ASSERT_EQ(body.size(), 2u);
    // The request follows the order of the sections, not of the taps: 安娜 under A comes before Tom,
    // who was tapped first.
    EXPECT_EQ(body[0]["inviteeUserName"], "安娜");
    EXPECT_EQ(body[0]["inviteePhone"], "13600002222");
    EXPECT_EQ(body[1]["inviteePhone"], "13912345678");
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(ContactsPickerTest, TheSchoolsTeachersAreFiledByTheTeacherRule)
{
    backend.on("GET", "/api/rest/v1/relation/school/0/teachers",
        ScriptedReply::json(nlohmann::json::array({ { { "userName", "  (Tom)" }, { "userPhone", "13912345678" } },
            { { "userName", "" }, { "userPhone", "13800138000" } }, { { "userName", "王老师" }, { "userPhone", "13700001111" } } })));
    picker->fromAddressBook = false;
    open();
    // The nameless teacher still gets a row, and as T and W belong to the other two, it is the one
    // under #.
    EXPECT_EQ(picker->sectionTitles(), (std::vector<std::string> { "T", "W", "#" }));
    ASSERT_TRUE(contact("", "13800138000"));
}

TEST_F(ContactsPickerTest, AddingTeachersHandsBackTheCreated)
{
    backend.on("PUT", "/api/rest/v3/school/teacher/create",
        ScriptedReply::json(nlohmann::json::array({ { { "teacherId", 9 }, { "name", "Tom" }, { "phone", "13912345678" } } })));
    picker->fromAddressBook = true;
    picker->isMaster = true;
    // This key has to reach the server in the query of the request, while isMaster arrives in the
    // body as schoolMaster.
    picker->sessionKey = "PRINCIPAL-KEY";
    std::vector<std::shared_ptr<Teacher>> created;
    picker->finishSelectBlock = [&created](const std::vector<std::shared_ptr<Teacher>>& teachers) { created = teachers; };
    open();
    ASSERT_TRUE(tapRowWithText("13912345678"));
    ASSERT_TRUE(tapNavigationItem(false, "完成"));
    settle();
    auto sent = requestsTo("PUT", "/api/rest/v3/school/teacher/create");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("sessionKey"), "PRINCIPAL-KEY");
    auto body = sent[0].jsonBody();
    ASSERT_TRUE(body.is_array() && body.size() == 1);
    EXPECT_EQ(body[0]["name"], "Tom");
    EXPECT_EQ(body[0]["schoolMaster"], true);
    ASSERT_EQ(created.size(), 1u);
    // The id 9 appears only in the reply, so the hook is shown to get the created teachers and not
    // the contacts that were ticked.
    EXPECT_EQ(created[0]->teacherId, 9);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(ContactsPickerTest, RefusedAccessExplainsAndLeavesTheListEmpty)
{
    // Takes the place of the status from SetUp() and must come before open(), because the picker
    // checks its access as it loads.
    ABAddressBook::setAuthorizationStatusForTesting(ABAuthorizationStatus::kABAuthorizationStatusDenied);
    picker->fromAddressBook = true;
    open();
    EXPECT_TRUE(picker->dataSource().empty());
    ASSERT_TRUE(AlertCenter::shared().topAlert());
    auto alert = std::dynamic_pointer_cast<UIAlertView>(AlertCenter::shared().topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), AddressBookManager::kAccessRefusedMessage);
    EXPECT_TRUE(answerAlert("我知道了"));
}

TEST_F(ContactsPickerTest, ChoosingAnIndexEntryShowsItsLetterAndJumpsToItsSection)
{
    picker->fromAddressBook = true;
    picker->isInvitedParent = true;
    open();
    auto table = picker->tableView();
    EXPECT_NE(outlineLine(*table).find(" index=1,A,T,W,#"), std::string::npos) << outlineLine(*table);
    ASSERT_TRUE(chooseSectionIndexTitle("W"));
    // Section W lies near the end: the list goes as far as it can.
    EXPECT_GT(table->contentOffset().y, 0);
    EXPECT_EQ(table->contentOffset().y, table->maximumContentOffset().y);
    ASSERT_FALSE(ProgressHUD::shownHUDs().empty());
    auto hud = ProgressHUD::shownHUDs().back();
    EXPECT_EQ(hud->labelText(), "W");
    EXPECT_EQ(hud->superview(), window) << "on the key window";
    clock->advance(std::chrono::milliseconds(800));
    settle();
    EXPECT_FALSE(hud->isShowing()) << "gone after 0.7 s";
    // The cards have no name under B, and the index lists only letters that have a section.
    EXPECT_FALSE(chooseSectionIndexTitle("B")) << "no such entry";
}
