/*
 * Maps an invitation's id to its JSON key and splits a member response into the non-empty sections
 * of the list, in display order.
 */
#include "core/model/classmate_records.h"

namespace sprout {

const KeyTable& TeacherInvitePO::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "inviteId", "id" } };
    return table;
}

std::vector<ClassMateSource> ClassMateSource::sourcesWithResponse(const ClassMembersResponse& response)
{
    std::vector<ClassMateSource> sources;
    if (!response.invitees.empty())
        sources.push_back({ static_cast<int64_t>(ClassMateSection::Invitees), response.invitees });
    // The variant has two alternatives for three sections, so sectionType must tell join requests
    // from class members.
    if (!response.applingMembers.empty())
        sources.push_back({ static_cast<int64_t>(ClassMateSection::ApplingMembers), response.applingMembers });
    if (!response.childMembers.empty())
        sources.push_back({ static_cast<int64_t>(ClassMateSection::ChildMembers), response.childMembers });
    return sources;
}

}
