/*
 * Checks how book titles are turned into sort keys, and how the index letters, the groups and the
 * sorted list follow from those keys.
 */
#include "app/features/picture_books/chinese_string.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

ChineseString::Books books(std::initializer_list<const char*> titles)
{
    ChineseString::Books made;
    for (const char* title : titles) {
        auto book = std::make_shared<PictureBook>();
        book->title = title;
        made.push_back(book);
    }
    return made;
}

TEST(ChineseString, KeysFromTitles)
{
    // Chinese characters give their initials, while an English title is kept whole, with spaces
    // dropped and a capital first. A digit becomes a hash sign where it stands. A title starting
    // with an accented letter turns into hash signs throughout, six for the six letters of Éclair.
    const std::pair<const char*, const char*> cases[] = {
        { "《小猪》", "XZ" },
        { "小猪", "XZ" },
        { "apple tree", "Appletree" },
        { "  中国 ", "ZG" },
        { "3只小猪", "#ZXZ" },
        { "小猪2", "XZ#" },
        { "Éclair", "######" },
    };
    for (const auto& [title, key] : cases) {
        auto sorted = ChineseString::ReturnSortChineseArrar(books({ title }));
        ASSERT_EQ(sorted.size(), 1u);
        EXPECT_EQ(sorted[0].pinYin, key) << title;
    }
    EXPECT_EQ(ChineseString::ReturnSortChineseArrar(books({ "《小猪》" }))[0].string, "小猪");
    EXPECT_EQ(ChineseString::RemoveSpecialCharacter("a,b.c（d）"), "abcd");
}

TEST(ChineseString, IndexLettersAndGroupsFollowTheSortedKeys)
{
    // The keys are XZ, Apple, #ZX, XX, Applepie, YL and an empty one. Seven titles thus fall into
    // four groups, the hash group first; a title left empty by cleaning is kept there, not
    // dropped.
    auto list = books({ "小猪", "apple", "3只熊", "星星", "Apple pie", "月亮", "《》" });
    EXPECT_EQ(ChineseString::IndexArray(list), (std::vector<std::string> { "#", "A", "X", "Y" }));
    auto groups = ChineseString::LetterSortArray(list);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].size(), 2u); // the empty title and 3只熊
    EXPECT_EQ(groups[1].size(), 2u);
    // "Apple" sorts before "Applepie".
    EXPECT_EQ(groups[1][0]->title, "apple");
    EXPECT_EQ(groups[2].size(), 2u);
    EXPECT_EQ(ChineseString::SortArray(list).size(), 7u);
}

TEST(ChineseString, EmptyInputGivesEmptyResults)
{
    EXPECT_TRUE(ChineseString::ReturnSortChineseArrar({}).empty());
    EXPECT_TRUE(ChineseString::SortArray({}).empty());
    EXPECT_TRUE(ChineseString::IndexArray({}).empty());
    EXPECT_TRUE(ChineseString::LetterSortArray({}).empty());
}

}
}
