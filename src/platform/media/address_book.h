#pragma once

#include "platform/foundation/ns_error.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sprout::platform {

// One labelled value of a multi-valued property (a phone number).
struct ABMultiValueEntry {
    std::string label;  // "_$!<Mobile>!$_", "_$!<Home>!$_", ... or the card's own
    std::string value;
};

// One person of the address book.
struct ABRecord {
    std::string firstName;
    std::string lastName;
    std::string middleName;
    std::string compositeName;  // the card's formatted name
    std::string organization;
    std::vector<ABMultiValueEntry> phones;
    std::vector<ABMultiValueEntry> emails;
};
using ABRecordRef = std::shared_ptr<const ABRecord>;

enum class ABPropertyID {
    kABPersonFirstNameProperty,
    kABPersonLastNameProperty,
    kABPersonMiddleNameProperty,
    kABPersonOrganizationProperty,
    kABPersonPhoneProperty,
    kABPersonEmailProperty,
};

enum class ABAuthorizationStatus {
    kABAuthorizationStatusNotDetermined = 0,
    kABAuthorizationStatusRestricted = 1,
    kABAuthorizationStatusDenied = 2,
    kABAuthorizationStatusAuthorized = 3,
};

// Reads vCard 2.1, 3.0 and 4.0 text as phones and mail programs export it:
// folded lines, quoted-printable values (with soft line breaks) in UTF-8,
// escaped separators, N and FN names, TEL and EMAIL with their types. Cards
// without any name or number are skipped; damaged lines are ignored.
std::vector<ABRecord> parseVCards(std::string_view text);

// The phone's contacts: the vCard file "contacts.vcf" of the data home, read
// when the book is made and again on revert. Access answers from the status
// tests (or the setting "contactsAuthorization": authorized, denied,
// restricted) give; undetermined until then, and a request then answers
// granted, as the person tapping "OK" would. Main thread.
class ABAddressBook {
public:
    static std::filesystem::path contactsFile();

    // The book of the data home's file, found again at each revert: a book
    // made once for the process follows the data home when it moves.
    ABAddressBook();
    explicit ABAddressBook(std::filesystem::path file);

    void revert();
    const std::vector<ABRecordRef>& allPeople() const { return m_people; }

    static ABAuthorizationStatus authorizationStatus();
    static void setAuthorizationStatusForTesting(std::optional<ABAuthorizationStatus> status);

private:
    std::optional<std::filesystem::path> m_file;
    std::vector<ABRecordRef> m_people;
};
using ABAddressBookRef = std::shared_ptr<ABAddressBook>;

// The platform's calls, by their names.
ABAddressBookRef ABAddressBookCreateWithOptions(NSError* error);
ABAuthorizationStatus ABAddressBookGetAuthorizationStatus();
// Answers on the main queue.
void ABAddressBookRequestAccessWithCompletion(const ABAddressBookRef& book,
                                              std::function<void(bool granted, const std::optional<NSError>&)> completion);
void ABAddressBookRevert(const ABAddressBookRef& book);
// Empty without access.
std::vector<ABRecordRef> ABAddressBookCopyArrayOfAllPeople(const ABAddressBookRef& book);
// A text property, or null when the person has none.
std::optional<std::string> ABRecordCopyValue(const ABRecordRef& record, ABPropertyID property);
// A multi-valued property (phones, e-mails).
std::vector<ABMultiValueEntry> ABRecordCopyMultiValue(const ABRecordRef& record, ABPropertyID property);

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::ABAddressBookRef;
using platform::ABAuthorizationStatus;
using platform::ABPropertyID;
using platform::ABRecordRef;
}
