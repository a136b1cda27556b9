/*
 * Looks a UTF-16 unit up in a letter table, answering '#' outside its range.
 */
#include "core/helpers/pinyin.h"

#include "core/helpers/helper_tables.h"

namespace sprout {

char pinyinFirstLetter(char16_t unit)
{
    if (unit < tables::kPinyinFirstUnit || unit > tables::kPinyinLastUnit)
        return '#';
    return tables::kPinyinFirstLetters[unit - tables::kPinyinFirstUnit];
}

}
