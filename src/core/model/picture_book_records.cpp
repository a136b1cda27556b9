/*
 * Gives two record classes their key tables, each built on the first call and shared by later
 * ones.
 */
#include "core/model/picture_book_records.h"

namespace sprout {

const KeyTable& PictureBookReply::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "rid", "id" } };
    return table;
}

const KeyTable& BorrowBookHistory::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "historyId", "id" } };
    return table;
}

}
