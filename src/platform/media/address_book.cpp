/*
 * Turns vCard text into contact records and answers queries about them. The text becomes whole
 * logical lines in vcardLines; parseVCards then splits each into name, parameters and value and
 * fills the card that is open between BEGIN and END. ABAddressBook keeps the records as shared,
 * constant objects, and the free functions wrap it with null checks and, for listing people, a
 * check of access. The access status is shared by the whole process: an override under a mutex,
 * with the setting as fallback.
 */
#include "platform/media/address_book.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace sprout::platform {

namespace {

std::mutex s_addressBookMutex;
// Empty means no override, so authorizationStatus goes on to read the setting; a value here
// outranks the setting.
std::optional<ABAuthorizationStatus> s_addressBookStatus;  // guarded by s_addressBookMutex

std::string vcardUpper(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper;
}

// Gives -1 for a character that is not a hex digit, which the decoder tests before it uses the
// value; 'b' and 'B' both give 11.
int vcardHex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

std::string vcardDecodeQuotedPrintable(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a complete "=XX" is decoded: "=41" gives 4 * 16 + 1 = 65, the letter A. Anything
        // else, such as "=ZZ" or an "=" too near the end, is copied as it stands.
        if (text[i] == '=' && i + 2 < text.size() && vcardHex(text[i + 1]) >= 0 && vcardHex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(vcardHex(text[i + 1]) * 16 + vcardHex(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Splits at unescaped separators and removes the escapes.
std::vector<std::string> vcardSplit(std::string_view value, char separator)
{
    // Starting with one empty part means the result is never empty, so callers may take element 0
    // unchecked. Empty fields are kept: "a;;b" gives three parts.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        // The character after a backslash is consumed here and never tested as a separator, so
        // "A\;B" stays one part, "A;B". A lone backslash at the very end is kept.
        if (c == '\\' && i + 1 < value.size()) {
            char next = value[++i];
            parts.back().push_back(next == 'n' || next == 'N' ? '\n' : next);
        } else if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back().push_back(c);
        }
    }
    return parts;
}

std::string vcardTrim(std::string text)
{
    // The unsigned char parameter matters: isspace is undefined for negative values, which the
    // bytes of UTF-8 text can be in a plain char.
    auto notBlank = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notBlank));
    text.erase(std::find_if(text.rbegin(), text.rend(), notBlank).base(), text.end());
    return text;
}

// The platform's label for the types of a TEL or EMAIL line.
std::string vcardLabel(const std::vector<std::string>& types, bool phone)
{
    // The comparison is exact, so the types must already be in upper case, as parseVCards passes
    // them.
    auto has = [&](const char* type) { return std::find(types.begin(), types.end(), type) != types.end(); };
    // The order of the tests decides for a line with several types: HOME together with CELL is
    // Mobile for a phone, but Home for an e-mail address.
    if (phone && (has("CELL") || has("MOBILE")))
        return "_$!<Mobile>!$_";
    if (has("HOME"))
        return "_$!<Home>!$_";
    if (has("WORK"))
        return "_$!<Work>!$_";
    if (phone && has("MAIN"))
        return "_$!<Main>!$_";
    return "_$!<Other>!$_";
}

// Logical lines: folded continuations (a line starting with a blank) are
// joined, and so are quoted-printable soft breaks (a line ending in "=").
std::vector<std::string> vcardLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    bool softBreak = false;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Without a final newline this steps one past the size, which still ends the loop.
        start = end + 1;
        // Tested before folding, because the rest of a quoted-printable value may itself begin
        // with a blank, and the "=" has to go in either case.
        if (softBreak && !lines.empty()) {
            lines.back().pop_back();  // the "="
            lines.back() += vcardTrim(line);
        } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
            lines.back() += line.substr(1);
        } else {
            lines.push_back(line);
        }
        const std::string& last = lines.empty() ? line : lines.back();
        // Worked out from the joined line, so one value can run over several soft breaks. The
        // encoding is looked for before the first colon only; a line that merely ends in "=", as
        // base64 data can, does not swallow the next one.
        softBreak = !last.empty() && last.back() == '=' &&
            vcardUpper(last.substr(0, last.find(':'))).find("QUOTED-PRINTABLE") != std::string::npos;
    }
    return lines;
}

}

std::vector<ABRecord> parseVCards(std::string_view text)
{
    // A byte-order mark at the start is not part of the first line.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<ABRecord> people;
    // Holds a value only between BEGIN and END; properties that come outside a card are dropped.
    std::optional<ABRecord> card;
    for (const std::string& line : vcardLines(text)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string head = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        std::vector<std::string> params = vcardSplit(head, ';');
        std::string name = vcardUpper(params[0]);
        // "item1.TEL" groups are read as plain TEL.
        if (auto dot = name.find('.'); dot != std::string::npos)
            name = name.substr(dot + 1);
        std::vector<std::string> types;
        // Collected over all parameters first, as the encoding may stand before or after the
        // types.
        bool quoted = false;
        for (size_t i = 1; i < params.size(); ++i) {
            std::string param = vcardUpper(params[i]);
            if (param == "ENCODING=QUOTED-PRINTABLE" || param == "QUOTED-PRINTABLE") {
                quoted = true;
            } else if (param.starts_with("TYPE=")) {
                // vCard 4.0 may quote the list: TYPE="cell,voice".
                std::string list = param.substr(5);
                std::erase(list, '"');
                for (const auto& type : vcardSplit(list, ','))
                    types.push_back(vcardTrim(type));
            } else if (param.find('=') == std::string::npos) {
                types.push_back(param);  // vCard 2.1 bare types
            }
        }
        // Has to come before the branches below, which compare, split and trim the decoded text.
        if (quoted)
            value = vcardDecodeQuotedPrintable(value);
        if (name == "BEGIN" && vcardUpper(value) == "VCARD") {
            // A BEGIN inside an open card starts afresh and discards what was read so far.
            card = ABRecord {};
        } else if (name == "END" && vcardUpper(value) == "VCARD") {
            // The formatted name counts here because it is copied to the first name only after the
            // loop. An organization or e-mail address alone does not keep a card, and an END
            // without a BEGIN adds nothing.
            if (card && (!card->firstName.empty() || !card->lastName.empty() || !card->compositeName.empty() ||
                         !card->phones.empty()))
                people.push_back(std::move(*card));
            card.reset();
        } else if (!card) {
            continue;
        } else if (name == "N") {
            auto parts = vcardSplit(value, ';');
            // A name may have fewer fields than are read below; resizing makes the missing ones
            // empty. "Doe;Jane" gives last name Doe, first name Jane and no middle name.
            parts.resize(5);
            card->lastName = vcardTrim(parts[0]);
            card->firstName = vcardTrim(parts[1]);
            card->middleName = vcardTrim(parts[2]);
        } else if (name == "FN") {
            // The split is used for removing escapes: unless the value contains the byte 1, all of
            // it lands in part 0, and "Doe\, Jane" becomes "Doe, Jane".
            card->compositeName = vcardTrim(vcardSplit(value, '\x01')[0]);
        } else if (name == "ORG") {
            // Only the first field is kept; any units listed after it are dropped.
            card->organization = vcardTrim(vcardSplit(value, ';')[0]);
        } else if (name == "TEL") {
            std::string number = vcardTrim(value);
            // Numbers can be written as URIs: "tel:+1555" is stored as "+1555", and a bare "tel:"
            // is left empty and not added.
            if (number.starts_with("tel:"))
                number = number.substr(4);
            if (!number.empty())
                card->phones.push_back({ vcardLabel(types, true), number });
        } else if (name == "EMAIL") {
            std::string mail = vcardTrim(value);
            if (!mail.empty())
                card->emails.push_back({ vcardLabel(types, false), mail });
        }
    }
    // A card with only a formatted name gets it as its first name, as the
    // phone shows such a contact.
    for (auto& person : people)
        if (person.firstName.empty() && person.lastName.empty())
            person.firstName = person.compositeName;
    return people;
}

std::filesystem::path ABAddressBook::contactsFile()
{
    return dataHome() / "contacts.vcf";
}

ABAddressBook::ABAddressBook()
{
    revert();
}

ABAddressBook::ABAddressBook(std::filesystem::path file) : m_file(std::move(file))
{
    revert();
}

void ABAddressBook::revert()
{
    // Cleared before reading, so a file that gives no text leaves an empty book, not the previous
    // people.
    m_people.clear();
    auto text = readFileContents(m_file ? *m_file : contactsFile());
    if (!text)
        return;
    // Records handed out before a revert stay alive and unchanged, since callers share ownership
    // of them and the book just replaces its own pointers.
    for (auto& person : parseVCards(*text))
        m_people.push_back(std::make_shared<const ABRecord>(std::move(person)));
}

ABAuthorizationStatus ABAddressBook::authorizationStatus()
{
    {
        // The lock covers the override alone and is released before the settings are read.
        std::lock_guard lock(s_addressBookMutex);
        if (s_addressBookStatus)
            return *s_addressBookStatus;
    }
    std::string setting = Settings::shared().value("contactsAuthorization", "");
    if (setting == "authorized")
        return ABAuthorizationStatus::kABAuthorizationStatusAuthorized;
    if (setting == "denied")
        return ABAuthorizationStatus::kABAuthorizationStatusDenied;
    if (setting == "restricted")
        return ABAuthorizationStatus::kABAuthorizationStatusRestricted;
    // Any word other than the three above ends here; the comparison is case-sensitive.
    return ABAuthorizationStatus::kABAuthorizationStatusNotDetermined;
}

void ABAddressBook::setAuthorizationStatusForTesting(std::optional<ABAuthorizationStatus> status)
{
    std::lock_guard lock(s_addressBookMutex);
    s_addressBookStatus = status;
}

ABAddressBookRef ABAddressBookCreateWithOptions(NSError*)
{
    // Making a book is not refused for lack of access and the error argument is not written;
    // access is checked when the people are listed.
    return std::make_shared<ABAddressBook>();
}

ABAuthorizationStatus ABAddressBookGetAuthorizationStatus()
{
    return ABAddressBook::authorizationStatus();
}

void ABAddressBookRequestAccessWithCompletion(const ABAddressBookRef&,
                                              std::function<void(bool, const std::optional<NSError>&)> completion)
{
    auto status = ABAddressBook::authorizationStatus();
    if (status == ABAuthorizationStatus::kABAuthorizationStatusNotDetermined) {
        // The grant is stored as the process-wide override, so later status checks see it at once.
        // The setting itself is not changed.
        ABAddressBook::setAuthorizationStatusForTesting(ABAuthorizationStatus::kABAuthorizationStatusAuthorized);
        status = ABAuthorizationStatus::kABAuthorizationStatusAuthorized;
    }
    bool granted = status == ABAuthorizationStatus::kABAuthorizationStatusAuthorized;
    std::optional<NSError> error;
    if (!granted)
        error = NSError { "ABAddressBookErrorDomain", 1, "access to contacts denied" };
    // The outcome is captured by value because the callback runs after this function has returned;
    // a status changed in between does not alter the answer.
    dispatchAsyncMain([granted, error, completion = std::move(completion)] {
        if (completion)
            completion(granted, error);
    });
}

void ABAddressBookRevert(const ABAddressBookRef& book)
{
    if (book)
        book->revert();
}

std::vector<ABRecordRef> ABAddressBookCopyArrayOfAllPeople(const ABAddressBookRef& book)
{
    // Checked at every call, so people already read are withheld as soon as access is gone.
    if (!book || ABAddressBook::authorizationStatus() != ABAuthorizationStatus::kABAuthorizationStatusAuthorized)
        return {};
    return book->allPeople();
}

std::optional<std::string> ABRecordCopyValue(const ABRecordRef& record, ABPropertyID property)
{
    if (!record)
        return std::nullopt;
    // Stays null for phones and e-mails, which then give no value here, just as an empty text
    // does; ABRecordCopyMultiValue serves those two.
    const std::string* value = nullptr;
    switch (property) {
    case ABPropertyID::kABPersonFirstNameProperty:
        value = &record->firstName;
        break;
    case ABPropertyID::kABPersonLastNameProperty:
        value = &record->lastName;
        break;
    case ABPropertyID::kABPersonMiddleNameProperty:
        value = &record->middleName;
        break;
    case ABPropertyID::kABPersonOrganizationProperty:
        value = &record->organization;
        break;
    case ABPropertyID::kABPersonPhoneProperty:
    case ABPropertyID::kABPersonEmailProperty:
        break;
    }
    if (!value || value->empty())
        return std::nullopt;
    return *value;
}

std::vector<ABMultiValueEntry> ABRecordCopyMultiValue(const ABRecordRef& record, ABPropertyID property)
{
    if (!record)
        return {};
    if (property == ABPropertyID::kABPersonPhoneProperty)
        return record->phones;
    if (property == ABPropertyID::kABPersonEmailProperty)
        return record->emails;
    return {};
}

}
