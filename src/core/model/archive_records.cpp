/*
 * Supplies the rename tables that tie two records' id fields to the JSON key "id", and the display
 * title of a description section, matched by its exact type text.
 */
#include "core/model/archive_records.h"

namespace sprout {

const KeyTable& SchoolArchivesModel::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "momentId", "id" } };
    return table;
}

std::string SchoolDescriptionModel::typeName() const
{
    if (type == "SCHOOL_SCENERY")
        return "园区实景";
    if (type == "SCHOOL_TRACHER")
        return "幼师风采";
    if (type == "SCHOOL_STUDENT")
        return "招生简章";
    return {};
}

const KeyTable& SchoolMessage::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "schoolId", "id" } };
    return table;
}

}
