#pragma once

#include "platform/media/address_book.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

// One person and number of the contacts picker.
struct ContactModel {
    std::string userName;
    std::string userPhone;   // from the address book: digits only, see changeTel
    std::string firstLetter; // the section key
    bool selected { false };
    bool exist { false };    // already a member of the class: shown, not selectable
};
using ContactPtr = std::shared_ptr<ContactModel>;

// One letter section of the picker.
struct SectionModel {
    std::string firstLetter;
    std::vector<ContactPtr> sectionArray;
};

// Reads the phone's address book for the contacts picker. Main thread,
// except the pure helpers (changeTel, lowerStr, hasAlpha, the section and
// record conversions), which any thread may call.
class AddressBookManager {
public:
    AddressBookManager() = delete;

    // The one handle of the process, made on first use.
    static platform::ABAddressBookRef addressBook();
    // True when access is already granted. Otherwise asks for it; a refusal
    // shows the access alert (on the main queue), a consent re-reads the book.
    static bool checkAddressBookAuthorizationStatus();
    // Asks for access and, once answered, hands the book's mobile contacts as
    // sections to the completion on the main queue (no sections without
    // access). The grouping runs on a background queue.
    static void getUserAllContacts(std::function<void(std::vector<SectionModel>)> completion);

    // One contact per mobile number of each person (last name then first
    // name; a person without either is skipped), numbers normalised with
    // changeTel and kept only when they pass the mobile-number check.
    static std::vector<ContactPtr> contactsFromRecords(const std::vector<platform::ABRecordRef>& people);
    // Groups contacts by firstLetter, sections in plain text order of their
    // letters with "#" last; contacts of one letter keep their order.
    static std::vector<SectionModel> convertContactWithSection(std::vector<ContactPtr> contacts);
    // The digits 0-9 of a number in order; of more than 11, the last 11.
    static std::string changeTel(std::string_view number);
    // Lower-cased text; "#" for none.
    static std::string lowerStr(const std::optional<std::string>& text);
    static bool hasAlpha(std::string_view text);
    // The section letter of a name from the address book: the pinyin first
    // letter of its first character, else the character itself, upper-cased.
    static std::string firstLetterOfName(std::string_view name);

    static constexpr const char* kAccessRefusedMessage =
        "露莫无权访问您的通讯录，您将无法正常使用部分的功能。请到“设置->露莫->通讯录”中启用访问。";
};

// The first UTF-8 character of a text ("" for none).
std::string contactsFirstCharacter(std::string_view text);
// The text upper-cased (Unicode, root locale).
std::string contactsUpper(std::string_view text);

}
