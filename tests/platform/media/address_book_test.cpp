/*
 * Checks that exported vCard text becomes contact records and that the address book calls give
 * them out only with permission. The parser tests call parseVCards directly, first on one
 * realistic export, then on short damaged texts. The last test puts the same export in the
 * contacts file and goes through the platform calls; its steps build on each other: ask for
 * access, run the main run loop, read, change the file, revert.
 */
#include "platform/media/address_book.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace sprout {
namespace {

// Cards as an iPhone (vCard 3.0), an Android phone (2.1, quoted-printable
// UTF-8 with a soft line break) and a mail program (4.0, folded lines)
// export them, with a card that holds nothing usable.
constexpr const char* kAddressBookExport =
    "\xEF\xBB\xBF"
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "PRODID:-//Apple Inc.//iPhone OS 9.3//EN\r\n"
    "N:张;三;;;\r\n"
    "FN:张三\r\n"
    "ORG:阳光幼儿园;\r\n"
    "item1.TEL;type=CELL;type=VOICE;type=pref:138 0013 8000\r\n"
    "TEL;type=HOME;type=VOICE:010-6655 4433\r\n"
    "EMAIL;type=INTERNET;type=WORK:zhang.san@example.com\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E6=9D=8E;=E5=B0=8F=E9=BE=99;;;\r\n"
    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E6=9D=8E=E5=B0=8F=\r\n"
    "=E9=BE=99\r\n"
    "TEL;CELL:+86 139-1234-5678\r\n"
    "TEL;WORK:021 1234 5678\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:4.0\r\n"
    "FN:欧阳娜娜的妈妈\r\n"
    "NOTE:picks up on Fridays\\, usually\r\n"
    "TEL;VALUE=uri;TYPE=\"cell,voice\":tel:+86-150-0000-1111\r\n"
    "EMAIL:nana.mama@exa\r\n"
    " mple.com\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "NOTE:nothing else\r\n"
    "END:VCARD\r\n";

// Four cards go in and three people come out, because the last card has only a note and no name,
// phone or mail address.
TEST(VCardTest, ReadsARealMultiContactExportWithChineseNames)
{
    auto people = platform::parseVCards(kAddressBookExport);
    ASSERT_EQ(people.size(), 3u);

    EXPECT_EQ(people[0].lastName, "张");
    EXPECT_EQ(people[0].firstName, "三");
    EXPECT_EQ(people[0].organization, "阳光幼儿园");
    ASSERT_EQ(people[0].phones.size(), 2u);
    // The type words of each vCard version end as the same label: type=CELL in 3.0, a bare CELL in
    // 2.1 and a quoted "cell,voice" in 4.0 all give the Mobile one.
    EXPECT_EQ(people[0].phones[0].label, "_$!<Mobile>!$_");
    EXPECT_EQ(people[0].phones[0].value, "138 0013 8000");
    EXPECT_EQ(people[0].phones[1].label, "_$!<Home>!$_");
    EXPECT_EQ(people[0].emails.at(0).value, "zhang.san@example.com");

    EXPECT_EQ(people[1].lastName, "李");
    EXPECT_EQ(people[1].firstName, "小龙");
    // The encoded FN ends its first line with a lone =, which joins it to the next line, so 李小 and
    // 龙 become one name.
    EXPECT_EQ(people[1].compositeName, "李小龙");
    ASSERT_EQ(people[1].phones.size(), 2u);
    EXPECT_EQ(people[1].phones[0].label, "_$!<Mobile>!$_");
    EXPECT_EQ(people[1].phones[0].value, "+86 139-1234-5678");
    EXPECT_EQ(people[1].phones[1].label, "_$!<Work>!$_");

    // Only a formatted name: shown as the first name.
    EXPECT_EQ(people[2].firstName, "欧阳娜娜的妈妈");
    EXPECT_EQ(people[2].lastName, "");
    EXPECT_EQ(people[2].phones.at(0).value, "+86-150-0000-1111");
    EXPECT_EQ(people[2].phones.at(0).label, "_$!<Mobile>!$_");
    // Unfolding removes the line break and the one space after it, so exa and mple.com join
    // without a gap.
    EXPECT_EQ(people[2].emails.at(0).value, "nana.mama@example.com");
}

TEST(VCardTest, DamagedInputLosesOnlyWhatIsDamaged)
{
    struct Case {
        const char* name;
        std::string text;
        // Only the number of people is compared; the text that a damaged value turns into is left
        // open.
        size_t people;
    };
    const Case cases[] = {
        { "empty", "", 0 },
        { "no end", "BEGIN:VCARD\nN:王;五\n", 0 },
        { "lines outside cards", "N:外;人\nBEGIN:VCARD\nN:王;五\nEND:VCARD\n", 1 },
        { "line without colon", "BEGIN:VCARD\ngarbage\nN:王;五\nEND:VCARD\n", 1 },
        { "bad escape at end", "BEGIN:VCARD\nFN:赵六\\\nEND:VCARD\n", 1 },
        { "broken quoted-printable", "BEGIN:VCARD\nFN;ENCODING=QUOTED-PRINTABLE:=E6=ZZ\nEND:VCARD\n", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::parseVCards(c.text).size(), c.people);
    }
}

TEST(AddressBookTest, AccessDecidesWhatThePlatformCallsGive)
{
    // The file has to be in place before the first permitted read, as the book keeps what it has
    // read until a revert.
    ASSERT_TRUE(platform::writeFileAtomically(platform::ABAddressBook::contactsFile(), kAddressBookExport));
    auto book = platform::ABAddressBookCreateWithOptions(nullptr);
    ASSERT_TRUE(book);

    // Not yet asked: nothing is read until the person allows it.
    EXPECT_EQ(platform::ABAddressBookGetAuthorizationStatus(), ABAuthorizationStatus::kABAuthorizationStatusNotDetermined);
    EXPECT_TRUE(platform::ABAddressBookCopyArrayOfAllPeople(book).empty());
    std::vector<bool> answers;
    // The answer comes through the main run loop and not during the call, so the list stays empty
    // until runUntilIdle.
    platform::ABAddressBookRequestAccessWithCompletion(book, [&](bool granted, const auto&) { answers.push_back(granted); });
    EXPECT_TRUE(answers.empty());
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers, std::vector<bool> { true });

    auto people = platform::ABAddressBookCopyArrayOfAllPeople(book);
    ASSERT_EQ(people.size(), 3u);
    EXPECT_EQ(platform::ABRecordCopyValue(people[1], ABPropertyID::kABPersonFirstNameProperty), "小龙");
    // The third card has no family name: the parser gives an empty string for it, but the record
    // call gives no value at all.
    EXPECT_EQ(platform::ABRecordCopyValue(people[2], ABPropertyID::kABPersonLastNameProperty), std::nullopt);
    EXPECT_EQ(platform::ABRecordCopyMultiValue(people[0], ABPropertyID::kABPersonPhoneProperty).size(), 2u);

    // A changed file is seen after a revert.
    ASSERT_TRUE(platform::writeFileAtomically(platform::ABAddressBook::contactsFile(),
                                              "BEGIN:VCARD\nN:孙;七\nTEL:1\nEND:VCARD\n"));
    EXPECT_EQ(platform::ABAddressBookCopyArrayOfAllPeople(book).size(), 3u);
    platform::ABAddressBookRevert(book);
    EXPECT_EQ(platform::ABAddressBookCopyArrayOfAllPeople(book).size(), 1u);

    // A book made once follows the data home when it moves.
    const char* home = std::getenv("SPROUT_HOME");
    ASSERT_NE(home, nullptr);
    const std::string movedHome = std::string(home) + "/moved";
    ::setenv("SPROUT_HOME", movedHome.c_str(), 1);
    // contactsFile() is asked again after the setenv, so this file belongs to the moved home. The
    // earlier file holds one person, so finding two after the revert shows that the path is worked
    // out anew.
    ASSERT_TRUE(platform::writeFileAtomically(platform::ABAddressBook::contactsFile(),
                                              "BEGIN:VCARD\nN:周;八\nTEL:2\nEND:VCARD\nBEGIN:VCARD\nN:吴;九\nTEL:3\nEND:VCARD\n"));
    platform::ABAddressBookRevert(book);
    EXPECT_EQ(platform::ABAddressBookCopyArrayOfAllPeople(book).size(), 2u);

    // Once the test status is cleared, the contactsAuthorization setting decides. Denied then
    // hides even the two people the book gave just before.
    platform::ABAddressBook::setAuthorizationStatusForTesting(std::nullopt);
    platform::Settings::shared().set("contactsAuthorization", "denied");
    EXPECT_TRUE(platform::ABAddressBookCopyArrayOfAllPeople(book).empty());
    platform::ABAddressBookRequestAccessWithCompletion(book, [&](bool granted, const auto& error) {
        answers.push_back(granted);
        EXPECT_TRUE(error);
    });
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool> { true, false }));
}

}
}
