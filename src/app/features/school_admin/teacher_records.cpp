/*
 * Tells the JSON mapper which record fields are read from a key other than their own name. In each
 * table here that is the record's identity field, read from "id". The tables are built on first
 * use and live as long as the program, so the returned references stay valid.
 */
#include "app/features/school_admin/teacher_records.h"

namespace sprout {

const KeyTable& TeacherNewsMenu::replacedKeyFromPropertyName()
{
    // The field name comes first, the JSON key second. Both are plain strings, so renaming a field
    // in the header means changing its table too; the compiler does not notice a mismatch.
    static const KeyTable table { { "menuId", "id" } };
    return table;
}

const KeyTable& TeacherCollectNews::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "collectionNewsId", "id" } };
    return table;
}

const KeyTable& TopicPostReplySimpleDTO::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "replySimpleDTOId", "id" } };
    return table;
}

const KeyTable& TopicPostReplyResponse::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "replyReqId", "id" } };
    return table;
}

const KeyTable& TeacherTrainSimpleDTO::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "trainCourseId", "id" } };
    return table;
}

const KeyTable& TeacherTrainReplyResponse::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "replyId", "id" } };
    return table;
}

const KeyTable& TeacherTrainDetail::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "trainCourseId", "id" } };
    return table;
}

const KeyTable& TrainCompanyCourse::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "trainId", "id" } };
    return table;
}

const KeyTable& TeacherTrainOrderResponse::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "trainOrderId", "id" } };
    return table;
}

const KeyTable& UserTrainOrder::replacedKeyFromPropertyName()
{
    // The record's trainId field has no entry and keeps its own key, so the order's id and the
    // course's id stay apart.
    static const KeyTable table { { "trainOrderId", "id" } };
    return table;
}

const KeyTable& UserTrainOrderDetail::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "orderDetailId", "id" } };
    return table;
}

const KeyTable& TeacherTrainSearch::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "searchTrainId", "id" } };
    return table;
}

const KeyTable& TeacherNewsSearch::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "searchNewsId", "id" } };
    return table;
}
}
