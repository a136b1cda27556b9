/*
 * Supplies four record classes with their key tables, each pairing a field name with the JSON key
 * it is stored under; later calls return the table built by the first.
 */
#include "core/model/profile_records.h"

namespace sprout {

const KeyTable& UserReply::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "rid", "id" } };
    return table;
}

const KeyTable& TopicPostSearch::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "topicPostId", "id" } };
    return table;
}

const KeyTable& TopicUserSearch::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "topicUserId", "id" } };
    return table;
}

const KeyTable& ChildRecordMessageList::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "dataId", "id" } };
    return table;
}

}
