#pragma once

// The member lists of the class group: who is in a class chat and in the
// teachers' group, the user's private-chat contacts, the staff of a school,
// the chats a card can be forwarded to, and the children of a class as a
// plain list, as the teacher sees them (with invitations and join requests)
// and as parents see them (with the parents' cards).
// CloudManager inherits these; call them on CloudManager::sharedInstance().
//
// Each synchronous method blocks its thread for one request (never call it
// on the main queue) and fills *error (when given) with null on success,
// else with the failed reply's error and its "moreInfo". Each asynchronous
// twin runs it on the global queue and posts (result, error) to the main
// queue without waiting.
//
// The private-chat contacts and the forward targets are kept in the user
// database and asked for since the greatest update time last received. A
// reply that lists anything is the whole list and replaces the stored one;
// an empty reply leaves the stored list as it is and the stored list is
// answered instead.

#include "service/cloud_manager_delegate.h"
#include "service/cm_error.h"
#include "service/service_address.h"
#include "service/completions.h"

#include "core/store/condition.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sprout {

class CloudManager;
struct ChatContactsUserModel;
struct ChatMemberResponse;
struct ClassChildMember;
struct ClassMembersResponse;
struct SchoolMemberResponse;
struct ShareContactsResponse;
struct SimpleChildModel;

class CloudManagerMembers : public ServiceCompletions {
public:
    template <typename T>
    using RecordCompletion = std::function<void(std::shared_ptr<T>, CMErrorPtr)>;

    CloudManagerMembers(const CloudManagerMembers&) = delete;
    CloudManagerMembers& operator=(const CloudManagerMembers&) = delete;

    // --- Chat groups ----------------------------------------------------------

    // The members of the class chat; null on failure or when no reply came.
    std::shared_ptr<ChatMemberResponse> getClassGroupMembersListByClassId(int64_t classId, CMErrorPtr* error);
    void asyncGetClassGroupMembersListByClassId(int64_t classId, RecordCompletion<ChatMemberResponse> completion);
    // The members of the teachers' group of the user's school.
    std::shared_ptr<ChatMemberResponse> getTeacherGroupMembersListWithError(CMErrorPtr* error);
    void asyncGetTeacherGroupMembersList(RecordCompletion<ChatMemberResponse> completion);

    // --- Private-chat contacts (stored) -----------------------------------------

    // Asks for the contacts changed since "Time_ChatContactsUser". A reply
    // with contacts replaces the stored table, advances the time and is
    // returned as received (contacts marked deleted included); an empty
    // reply returns the stored contacts not deleted. nullopt on failure or
    // when the reply is no list; nothing stored then.
    OptionalRecordList<ChatContactsUserModel> getPeerContactsMembersListWithUpdateTime(CMErrorPtr* error);
    void asyncGetPeerContactsMembersListWithUpdateTime(ListCompletion<ChatContactsUserModel> completion);
    // Empties the stored contacts and saves these; true when both succeeded.
    [[nodiscard]] bool savePeerContactsMembersWithArray(const RecordList<ChatContactsUserModel>& contacts);
    void setPeerContactsMembersUpdateTime(int64_t updateTime);
    // The stored contacts that are not deleted.
    RecordList<ChatContactsUserModel> getSavePeerContractsMembers();
    // The stored-contact condition for one user.
    static Condition getConditionWithUserId(int64_t userId);

    // --- School staff -----------------------------------------------------------

    // The principals, classes and teachers of the school of the account whose
    // session key is given (used while setting up a school, before the
    // account is the signed-in one).
    std::shared_ptr<SchoolMemberResponse> getSchoolClassTeacherMembers(const std::string& sessionKey, CMErrorPtr* error);
    void asyncGetSchoolClassTeacherMembers(const std::string& sessionKey,
                                           RecordCompletion<SchoolMemberResponse> completion);

    // --- Forward targets (stored) ------------------------------------------------

    // Asks for the targets changed since "Time_ShareContactsModel". A reply
    // with targets replaces the stored ones; a reply without targets gets
    // the stored ones (newest row first) in its shareableModels, and the
    // time is reset to 0 so the next request asks for the whole list.
    // shareEnable always comes from the reply. Null on failure or when no
    // reply came.
    std::shared_ptr<ShareContactsResponse> getAppInsiderShareContacts(CMErrorPtr* error);
    void asyncGetAppInsiderShareContacts(RecordCompletion<ShareContactsResponse> completion);

    // --- Children of a class ----------------------------------------------------

    // Each list is nullopt unless the reply is a list.
    OptionalRecordList<SimpleChildModel> getCheckSimpleChildsByClassId(int64_t classId, CMErrorPtr* error);
    void asyncGetCheckSimpleChildsByClassId(int64_t classId, ListCompletion<SimpleChildModel> completion);
    // The teacher's view: invited parents not signed in yet, children whose
    // parents asked to join, and the children of the class.
    std::shared_ptr<ClassMembersResponse> getClassInviteesApplingChildMembersByClassId(int64_t classId,
                                                                                        CMErrorPtr* error);
    void asyncGetClassInviteesApplingChildMembersByClassId(int64_t classId,
                                                           RecordCompletion<ClassMembersResponse> completion);
    // The parents' view: the children with their parents' cards.
    OptionalRecordList<ClassChildMember> getClassChildMembersByClassId(int64_t classId, CMErrorPtr* error);
    void asyncGetClassChildMembersByClassId(int64_t classId, ListCompletion<ClassChildMember> completion);

protected:
    CloudManagerMembers() = default;
    ~CloudManagerMembers() = default;

private:
    CloudManager& self();
    // uriV1Relation followed by the path, then the session key.
    ServiceAddress relationAddress();
    // Stores the members' cards as the chat's; the response as given.
    std::shared_ptr<ChatMemberResponse> withMemberCards(std::shared_ptr<ChatMemberResponse> response);
};

}
