#pragma once

// A teacher's invitations of parents into a class by phone number: the
// class's open invitations, inviting one parent typed in or several picked
// from the phone's contacts, sending an invitation again and withdrawing it.
// CloudManager inherits these; call them on CloudManager::sharedInstance().
//
// Each synchronous method blocks its thread for one request (never call it
// on the main queue) and fills *error (when given) with null unless the
// status is outside 200 to 299; then it holds the reply's error and its
// "moreInfo". Each asynchronous twin runs it on the global queue and posts
// (result, error) to the main queue without waiting. Nothing is stored.

#include "service/cloud_manager_delegate.h"
#include "service/cm_error.h"
#include "service/completions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sprout {

class CloudManager;
struct Teacher;
struct TeacherInvitePO;

class CloudManagerParentInvites : public ServiceCompletions {
public:

    CloudManagerParentInvites(const CloudManagerParentInvites&) = delete;
    CloudManagerParentInvites& operator=(const CloudManagerParentInvites&) = delete;

    // The class's invitations; nullopt unless the reply is a list.
    OptionalRecordList<TeacherInvitePO> getInviteListWithClassId(int64_t classId, CMErrorPtr* error);
    void asyncGetInvitedListWithClassId(int64_t classId, ListCompletion<TeacherInvitePO> completion);

    // Invites the parent named by the invitation's inviteePhone and
    // inviteeUserName (the other fields are not sent). True for any status
    // from 200 to 299.
    [[nodiscard]] bool inviteSingleParentWithTeacherInvitePO(const TeacherInvitePO& invite, int64_t classId, CMErrorPtr* error);
    void asyncInviteSingleParentWithTeacherInvitePO(TeacherInvitePO invite, int64_t classId, FlagCompletion completion);

    // The requests below are true only when the server answered "ok"; any
    // other answer of a successful status is false with a null error.

    // Invites every contact (its phone and name) in the order given, in one
    // request.
    [[nodiscard]] bool inviteMutableParentWithTeacherInvitePOArray(const RecordList<Teacher>& contacts, int64_t classId,
                                                     CMErrorPtr* error);
    void asyncInviteMutableParentWithTeacherInvitePoArray(RecordList<Teacher> contacts, int64_t classId,
                                                          FlagCompletion completion);
    [[nodiscard]] bool reSendInviteWithInviteId(int64_t inviteId, CMErrorPtr* error);
    void asyncReSendInviteWithInviteId(int64_t inviteId, FlagCompletion completion);
    [[nodiscard]] bool cancelInviteWithInviteId(int64_t inviteId, CMErrorPtr* error);
    void asyncCancelInviteWithInviteId(int64_t inviteId, FlagCompletion completion);

protected:
    CloudManagerParentInvites() = default;
    ~CloudManagerParentInvites() = default;

private:
    CloudManager& self();
};

}
