/*
 * Turns book titles into sort keys and groups the books under the first character of those keys.
 * ReturnSortChineseArrar cleans each title, builds its key and sorts; the titles, index letters
 * and groups are then read off that one order. Titles are decoded from UTF-8 to code points for
 * trimming and cleaning, so that a Chinese character is compared whole and not byte by byte.
 */
#include "app/features/picture_books/chinese_string.h"

#include "core/helpers/pinyin.h"

#include "platform/foundation/log.h"

#include <algorithm>
#include <cctype>

namespace sprout {

namespace {

constexpr std::u32string_view kSpecialCharacters
    = U",.？、 ~￥#&<>《》()[]{}【】^@/￡¤|§¨「」『』￠￢￣~@#&*（）——+|《》$_€";

// Expects well-formed UTF-8. The lead byte gives the length and the first bits, each following
// byte adds six: E4 B8 AD starts as 4, becomes 0x138 and ends as 0x4E2D. A sequence cut off by the
// end of the text yields the bits read so far.
std::u32string decode(std::string_view text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = bytes == 1 ? lead : bytes == 2 ? lead & 0x1F : bytes == 3 ? lead & 0x0F : lead & 0x07;
        for (size_t k = 1; k < bytes && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(code);
        i += bytes;
    }
    return out;
}

std::string encode(std::u32string_view text)
{
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0x3000 || c == 0x0B || c == 0x0C; }

// The first character of a key, "#" for an empty key.
std::string indexOf(const std::string& key) { return key.empty() ? "#" : key.substr(0, 1); }

}

// The set contains the plain space, so "Big Bear" becomes "BigBear".
std::string ChineseString::RemoveSpecialCharacter(std::string_view text)
{
    std::u32string kept;
    for (char32_t c : decode(text))
        if (kSpecialCharacters.find(c) == std::u32string_view::npos)
            kept.push_back(c);
    return encode(kept);
}

std::vector<ChineseString> ChineseString::ReturnSortChineseArrar(const Books& books)
{
    std::vector<ChineseString> sorted;
    for (const auto& book : books) {
        ChineseString item;
        item.book = book;
        // A null book counts as one with an empty title. It stays in the result with an empty key,
        // which sorts before the others.
        std::u32string title = decode(book ? book->title : "");
        while (!title.empty() && isSpace(title.front()))
            title.erase(title.begin());
        while (!title.empty() && isSpace(title.back()))
            title.pop_back();
        item.string = RemoveSpecialCharacter(encode(title));
        const std::u32string cleaned = decode(item.string);
        // The range test comes first because std::isalpha is only defined for values that fit an
        // unsigned char.
        if (!cleaned.empty() && cleaned.front() < 0x80 && std::isalpha(static_cast<int>(cleaned.front()))) {
            platform::NSLog("chineseString.string== %s", item.string.c_str());
            // Capitalised: the first letter upper case, the rest lower.
            std::string key = item.string;
            // Bytes from 0x80 up belong to multi-byte characters and are left alone: "BIGbear熊"
            // becomes "Bigbear熊".
            for (size_t i = 0; i < key.size(); ++i)
                if (static_cast<unsigned char>(key[i]) < 0x80)
                    key[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(key[i]))
                                                      : std::tolower(static_cast<unsigned char>(key[i])));
            item.pinYin = key;
        } else if (!cleaned.empty()) {
            // One key character for each character of the title. A title that starts with a digit
            // comes this way too.
            for (char32_t c : cleaned) {
                // UTF-16 units: a character beyond the basic plane is two
                // units, neither of them Chinese.
                if (c > 0xFFFF) {
                    item.pinYin += "##";
                    continue;
                }
                item.pinYin += static_cast<char>(std::toupper(static_cast<unsigned char>(pinyinFirstLetter(static_cast<char16_t>(c)))));
            }
        }
        sorted.push_back(std::move(item));
    }
    // Compares character codes, so capitals go before small letters: the key "BX" of a Chinese
    // title sorts before "Bear".
    std::stable_sort(sorted.begin(), sorted.end(), [](const ChineseString& a, const ChineseString& b) { return a.pinYin < b.pinYin; });
    return sorted;
}

std::vector<std::string> ChineseString::SortArray(const Books& books)
{
    std::vector<std::string> titles;
    for (const auto& item : ReturnSortChineseArrar(books))
        titles.push_back(item.string);
    return titles;
}

std::vector<std::string> ChineseString::IndexArray(const Books& books)
{
    std::vector<std::string> letters;
    for (const auto& item : ReturnSortChineseArrar(books)) {
        const std::string letter = indexOf(item.pinYin);
        // Comparing with the last letter is enough, because sorting has put keys with the same
        // first character next to each other.
        if (letters.empty() || letters.back() != letter)
            letters.push_back(letter);
    }
    return letters;
}

// Starts a new group wherever IndexArray would add a letter, so group i belongs to letter i as
// long as both get the same books. Keys "", "BX", "Bear" and "XX" give groups of 1, 2 and 1 under
// "#", "B" and "X".
std::vector<ChineseString::Books> ChineseString::LetterSortArray(const Books& books)
{
    std::vector<Books> groups;
    std::string current;
    for (const auto& item : ReturnSortChineseArrar(books)) {
        const std::string letter = indexOf(item.pinYin);
        if (groups.empty() || letter != current) {
            groups.push_back({});
            current = letter;
        }
        groups.back().push_back(item.book);
    }
    return groups;
}

}
