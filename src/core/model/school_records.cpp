/*
 * Turns the numeric codes of classes into text and gives three records their JSON key renaming.
 * Class kinds and creation types are separate numberings: 2 is 小班 as a kind but "YOUNGER" as a
 * creation type. An unlisted code yields 其他 for a kind, and an empty string for a creation type or
 * a graduation status.
 */
#include "core/model/school_records.h"

namespace sprout {

std::string classKindName(int64_t type)
{
    // The enum has int64_t as its fixed underlying type, so casting an unlisted code such as 5 is
    // well defined; it matches no case and reaches 其他.
    switch (static_cast<ClassKind>(type)) {
    case ClassKind::Nursery:
        return "托班";
    case ClassKind::Small:
        return "小班";
    case ClassKind::Middle:
        return "中班";
    case ClassKind::Big:
        return "大班";
    case ClassKind::Recruit:
        return "招生班";
    }
    return "其他";
}

std::string classCreationTypeText(int64_t type)
{
    switch (static_cast<ClassCreationType>(type)) {
    case ClassCreationType::Small:
        return "SMALL";
    case ClassCreationType::Younger:
        return "YOUNGER";
    case ClassCreationType::Middle:
        return "MIDDLE";
    case ClassCreationType::Big:
        return "BIG";
    case ClassCreationType::Kindergarten:
        return "KINDERGARTEN";
    case ClassCreationType::Other:
        return "OTHER";
    case ClassCreationType::Recruit:
        return "RECRUIT";
    }
    return {};
}

const KeyTable& SchoolProfile::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "schoolId", "id" } };
    return table;
}

const KeyTable& SchoolSearchData::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "schoolId", "id" } };
    return table;
}

const KeyTable& ClassProfile::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "classId", "id" } };
    return table;
}

std::string ClassProfile::statusName() const
{
    switch (status) {
    case 0:
    case 1:
        return "未毕业";
    case 2:
        return "毕业";
    default:
        return {};
    }
}

}
