/*
 * Turns the phone's address book into lettered sections of mobile contacts. getUserAllContacts
 * asks for access, takes the records, and on a background queue passes them through
 * contactsFromRecords and convertContactWithSection before the result returns to the main queue.
 * The first conversion gives each contact its letter, and the second sorts and groups by that
 * letter. Access and reading share one process-wide book handle, which is reverted after consent
 * so that it shows the current entries.
 */
#include "app/common/contacts/address_book_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/pinyin.h"

#include "kit/alert_builders.h"

#include "platform/foundation/dispatch.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace sprout {

namespace {

constexpr size_t kMobileDigits = 11;

std::u16string contactsUtf16(std::string_view text)
{
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    // The ICU buffer need not end in a zero, so the length is passed along with it.
    return std::u16string(unicode.getBuffer(), size_t(unicode.length()));
}

}

std::string contactsFirstCharacter(std::string_view text)
{
    if (text.empty())
        return {};
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    // char32At reads a whole code point, so a character stored as two UTF-16 units, such as an
    // emoji, is not cut in half.
    icu::UnicodeString first(unicode.char32At(0));
    std::string result;
    first.toUTF8String(result);
    return result;
}

std::string contactsUpper(std::string_view text)
{
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    // The root locale keeps section letters the same under every device language; Turkish rules,
    // for instance, would turn i into a dotted capital.
    unicode.toUpper(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

ABAddressBookRef AddressBookManager::addressBook()
{
    // A function-local static is initialised once, even when several threads arrive together.
    static ABAddressBookRef book = platform::ABAddressBookCreateWithOptions(nullptr);
    return book;
}

bool AddressBookManager::checkAddressBookAuthorizationStatus()
{
    if (platform::ABAddressBookGetAuthorizationStatus() == platform::ABAuthorizationStatus::kABAuthorizationStatusAuthorized)
        return true;
    platform::ABAddressBookRequestAccessWithCompletion(addressBook(), [](bool granted, const std::optional<platform::NSError>&) {
        if (granted) {
            platform::ABAddressBookRevert(addressBook());
            return;
        }
        // A refusal (now or in the settings) is explained; any other failure
        // to answer is not the person's doing and shows nothing.
        using Status = platform::ABAuthorizationStatus;
        auto status = platform::ABAddressBookGetAuthorizationStatus();
        if (status != Status::kABAuthorizationStatusDenied && status != Status::kABAuthorizationStatusRestricted)
            return;
        UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::nullopt, std::string(kAccessRefusedMessage), platform::UIAlertViewStyle::Default,
            std::string("我知道了"), {}, {});
    });
    // The answer arrives later in the handler, so this call returns false even if the person then
    // consents.
    return false;
}

void AddressBookManager::getUserAllContacts(std::function<void(std::vector<SectionModel>)> completion)
{
    // The book answers the access request on the main queue; the picker's
    // loading waits for that answer without holding a thread.
    platform::ABAddressBookRequestAccessWithCompletion(addressBook(),
        [completion = std::move(completion)](bool granted, const std::optional<platform::NSError>&) {
            // The book is read as it is now, not as it was when the handle
            // was made.
            if (granted)
                platform::ABAddressBookRevert(addressBook());
            // A refusal continues with an empty list, so the completion still runs and receives no
            // sections.
            auto people = granted ? platform::ABAddressBookCopyArrayOfAllPeople(addressBook()) : std::vector<ABRecordRef> {};
            platform::dispatchAsyncGlobal([people = std::move(people), completion] {
                auto sections = convertContactWithSection(contactsFromRecords(people));
                // The lambda is mutable so that the sections can be moved out of it; in a const
                // lambda the move would become a copy.
                platform::dispatchAsyncMain([sections = std::move(sections), completion]() mutable {
                    if (completion)
                        completion(std::move(sections));
                });
            });
        });
}

std::string AddressBookManager::firstLetterOfName(std::string_view name)
{
    auto units = contactsUtf16(name);
    if (units.empty())
        return "#";
    // A '#' from the pinyin lookup means it found no letter. The name's own first character then
    // becomes the section key, so '#' is the key only for an empty name or one that begins with
    // that sign.
    char letter = pinyinFirstLetter(units.front());
    if (letter != '#')
        return contactsUpper(std::string(1, letter));
    return contactsUpper(lowerStr(contactsFirstCharacter(name)));
}

std::vector<ContactPtr> AddressBookManager::contactsFromRecords(const std::vector<ABRecordRef>& people)
{
    std::vector<ContactPtr> contacts;
    for (const auto& person : people) {
        auto first = platform::ABRecordCopyValue(person, ABPropertyID::kABPersonFirstNameProperty);
        auto last = platform::ABRecordCopyValue(person, ABPropertyID::kABPersonLastNameProperty);
        if (!first && !last)
            continue;
        const std::string name = last.value_or("") + first.value_or("");
        // Both fields can be present and still be empty, which the check above lets through.
        if (name.empty())
            continue;
        // Worked out once per person, because all of that person's numbers share the name.
        const std::string letter = firstLetterOfName(name);
        for (const auto& phone : platform::ABRecordCopyMultiValue(person, ABPropertyID::kABPersonPhoneProperty)) {
            // The number is reduced before it is checked, so spaces, dashes or a country prefix do
            // not make a mobile number fail.
            std::string number = changeTel(phone.value);
            if (!MyHelper::validateMobile(number))
                continue;
            auto contact = std::make_shared<ContactModel>();
            contact->userName = name;
            contact->userPhone = std::move(number);
            contact->firstLetter = letter;
            contacts.push_back(std::move(contact));
        }
    }
    return contacts;
}

std::vector<SectionModel> AddressBookManager::convertContactWithSection(std::vector<ContactPtr> contacts)
{
    // A strict order on the letters; a stable sort keeps the book's order
    // inside a letter.
    std::stable_sort(contacts.begin(), contacts.end(),
        [](const ContactPtr& a, const ContactPtr& b) { return a->firstLetter < b->firstLetter; });
    std::vector<SectionModel> sections;
    for (auto& contact : contacts) {
        if (!contact)
            continue;
        // After the sort equal letters stand together, so comparing with the last section is
        // enough. Keys A, A, B open two sections.
        if (sections.empty() || sections.back().firstLetter != contact->firstLetter)
            sections.push_back({ contact->firstLetter, {} });
        sections.back().sectionArray.push_back(contact);
    }
    auto hash = std::find_if(sections.begin(), sections.end(), [](const SectionModel& section) { return section.firstLetter == "#"; });
    // '#' sorts before the letters in plain text order. The rotation moves only that section: #,
    // A, B becomes A, B, #.
    if (hash != sections.end())
        std::rotate(hash, hash + 1, sections.end());
    return sections;
}

std::string AddressBookManager::changeTel(std::string_view number)
{
    std::string digits;
    for (char c : number)
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    // Cuts from the front, where a country prefix stands: of 13 digits the first 2 go. A shorter
    // number is returned as it is.
    if (digits.size() > kMobileDigits)
        digits.erase(0, digits.size() - kMobileDigits);
    return digits;
}

std::string AddressBookManager::lowerStr(const std::optional<std::string>& text)
{
    // Only a missing text becomes '#'; an empty one stays empty.
    if (!text)
        return "#";
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text->data(), int32_t(text->size())));
    // Without an argument ICU uses the default locale, unlike contactsUpper, which fixes the root
    // locale.
    unicode.toLower();
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

bool AddressBookManager::hasAlpha(std::string_view text)
{
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    // Steps by code point rather than by unit, so a surrogate pair is tested once as a whole.
    // u_isalpha accepts letters of any script, Chinese characters included.
    for (int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1))
        if (u_isalpha(unicode.char32At(i)))
            return true;
    return false;
}

}
