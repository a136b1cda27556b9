/*
 * Holds the JSON key renames of the class moment records and two small lookups: from a kind
 * keyword to its menu, and from a notice to its header label.
 */
#include "core/model/class_moment_records.h"

#include <array>
#include <utility>

namespace sprout {

std::optional<int64_t> ClassMomentMenu::menuIdForMomentType(std::string_view momentType)
{
    static constexpr std::array<std::pair<std::string_view, int64_t>, 6> kMenus { {
        { "CLASS_ALBUM", 6 },
        { "CLASS_NOTICE", 2 },
        { "SCHOOL_FOOD", 5 },
        { "WEEK_SUMMARY", 3 },
        { "CLASS_COURSE", 4 },
        { "CLASS_MEMBER", 9 },
    } };
    for (const auto& [keyword, menuId] : kMenus) {
        // The match is exact and case-sensitive, so "class_album" finds no menu.
        if (keyword == momentType)
            return menuId;
    }
    return std::nullopt;
}

const KeyTable& ClassMomentPicture::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "momentPicId", "id" }, { "picDesc", "description" } };
    return table;
}

const KeyTable& ClassMomentReply::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "momentReplyId", "id" } };
    return table;
}

const KeyTable& ClassMomentProfile::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "classMomentId", "id" } };
    return table;
}

std::string ClassMomentProfile::noticeKindLabel() const
{
    // Tested before classId, so a schedule item gets no label even when its classId is 0.
    if (isBabySchedule)
        return {};
    return classId < 1 ? "园区公告" : "班级公告";
}

const KeyTable& ClassAlbumSimple::replacedKeyFromPropertyName()
{
    // Here momentId itself comes from "id"; in ClassMomentPicture "id" belongs to momentPicId.
    static const KeyTable table { { "momentId", "id" } };
    return table;
}

}
