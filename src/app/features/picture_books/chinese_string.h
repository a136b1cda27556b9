#pragma once

// Picture books ordered by the pinyin initials of their titles and grouped
// under index letters, as a contacts list is grouped under A to Z with "#"
// for the rest. Stateless; any thread.

#include "core/model/picture_book_records.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

// One book with its cleaned title and sort key.
struct ChineseString {
    std::string string; // the title, trimmed and without special characters
    std::string pinYin; // the sort key
    std::shared_ptr<PictureBook> book;

    using Books = std::vector<std::shared_ptr<PictureBook>>;

    // One wrapper per book, sorted by key (character codes; equal keys keep
    // the input order).
    static std::vector<ChineseString> ReturnSortChineseArrar(const Books& books);
    // The cleaned titles in that order.
    static std::vector<std::string> SortArray(const Books& books);
    // The first character of each key, once each, in that order. A title
    // with nothing left after cleaning has an empty key and is indexed under
    // "#".
    static std::vector<std::string> IndexArray(const Books& books);
    // The books under each index letter, in the order of IndexArray.
    static std::vector<Books> LetterSortArray(const Books& books);
    // The text without any of the special characters.
    static std::string RemoveSpecialCharacter(std::string_view text);
};

}
