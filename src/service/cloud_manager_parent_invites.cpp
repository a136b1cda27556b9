/*
 * Lets a teacher invite parents to a class, one at a time or as a list, and list, resend or cancel
 * those invitations. Inviting and listing are addressed by class id, resending and cancelling by
 * the id of the invitation itself. Each synchronous method makes one request and reports through
 * its return value and the error pointer; its twin captures the arguments by value, runs that
 * method in the background and posts the outcome. Nothing is kept here between calls.
 */
#include "service/cloud_manager_parent_invites.h"
#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_helpers.h"
#include "service/request_pattern.h"

#include "core/model/classmate_records.h"
#include "core/model/json_mapper.h"
#include "core/model/school_records.h"

#include "platform/foundation/json_util.h"
#include "platform/foundation/url.h"

#include <utility>

namespace sprout {
namespace {

// Both ways of inviting build their entries here, so the two key names stay the same for a single
// parent and for a list. Each inner pair starts with a string, which makes the result an object
// with two keys rather than an array.
nlohmann::json invitee(const std::string& phone, const std::string& name)
{
    return { { "inviteePhone", phone }, { "inviteeUserName", name } };
}
}

// An unchecked cast to the derived manager, which supplies the service addresses; it is valid
// because the object is always part of a CloudManager.
CloudManager& CloudManagerParentInvites::self()
{
    return static_cast<CloudManager&>(*this);
}

OptionalRecordList<TeacherInvitePO> CloudManagerParentInvites::getInviteListWithClassId(int64_t classId,
                                                                                       CMErrorPtr* error)
{
    return listRequest<TeacherInvitePO>(
        "GET", ServiceAddress(self().uriGetInviteParentList()).id(classId).withSessionKey(), error);
}

void CloudManagerParentInvites::asyncGetInvitedListWithClassId(int64_t classId, ListCompletion<TeacherInvitePO> completion)
{
    runTwinWithError(HandBack::Post,
                     [this, classId](CMErrorPtr* error) { return getInviteListWithClassId(classId, error); },
                     std::move(completion));
}

// Just the phone and the name are taken from the record; whatever else it carries is not sent.
bool CloudManagerParentInvites::inviteSingleParentWithTeacherInvitePO(const TeacherInvitePO& invite, int64_t classId,
                                                                      CMErrorPtr* error)
{
    int32_t status = 0;
    HttpResult reply =
        HttpUtil::httpPut(ServiceAddress(self().uriInviteParent())
                .id(classId)
                .path("/single")
                .withSessionKey()
                .str(), {},
                          invitee(invite.inviteePhone, invite.inviteeUserName), &status);
    // Status and reply are judged together, and the caller's error pointer is handed on so that a
    // refusal can be reported through it.
    return CloudManager::requestSucceeded(status, reply, error);
}

void CloudManagerParentInvites::asyncInviteSingleParentWithTeacherInvitePO(TeacherInvitePO invite, int64_t classId,
                                                                           FlagCompletion completion)
{
    // The record is moved into the task, so the caller's own copy may change or go away before the
    // request runs.
    runTwinWithError(HandBack::Post,
                     [this, invite = std::move(invite), classId](CMErrorPtr* error) {
                         return inviteSingleParentWithTeacherInvitePO(invite, classId, error);
                     },
                     std::move(completion));
}

bool CloudManagerParentInvites::inviteMutableParentWithTeacherInvitePOArray(const RecordList<Teacher>& contacts,
                                                                            int64_t classId, CMErrorPtr* error)
{
    // Made an array explicitly, since a default JSON value is null: with no usable contact the
    // body is then [] and not null. The request is sent even so.
    nlohmann::json invitees = nlohmann::json::array();
    for (const auto& contact : contacts) {
        // Null entries are skipped, so three contacts with one null among them give two
        // invitations in a single request.
        if (contact)
            invitees.push_back(invitee(contact->phone, contact->name));
    }
    return okRequest("PUT", ServiceAddress(self().uriInviteParent()).id(classId).path("/list").withSessionKey(), error,
        CMErrorText::MoreInfo, rawJsonBody(invitees));
}

void CloudManagerParentInvites::asyncInviteMutableParentWithTeacherInvitePoArray(RecordList<Teacher> contacts,
                                                                                 int64_t classId,
                                                                                 FlagCompletion completion)
{
    // Moving the list does not copy the contacts, because its entries are pointers. A contact
    // edited before the task has run changes what is sent.
    runTwinWithError(HandBack::Post,
                     [this, contacts = std::move(contacts), classId](CMErrorPtr* error) {
                         return inviteMutableParentWithTeacherInvitePOArray(contacts, classId, error);
                     },
                     std::move(completion));
}

bool CloudManagerParentInvites::reSendInviteWithInviteId(int64_t inviteId, CMErrorPtr* error)
{
    // The address ends with the invitation's id and no body is given, so phone and name cannot be
    // changed by resending.
    return okRequest("POST", ServiceAddress(self().uriReSendInvite()).id(inviteId).withSessionKey(), error);
}

void CloudManagerParentInvites::asyncReSendInviteWithInviteId(int64_t inviteId, FlagCompletion completion)
{
    runTwinWithError(HandBack::Post,
                     [this, inviteId](CMErrorPtr* error) { return reSendInviteWithInviteId(inviteId, error); },
                     std::move(completion));
}

bool CloudManagerParentInvites::cancelInviteWithInviteId(int64_t inviteId, CMErrorPtr* error)
{
    return okRequest("DELETE", ServiceAddress(self().uriCancelInvite()).id(inviteId).withSessionKey(), error);
}

void CloudManagerParentInvites::asyncCancelInviteWithInviteId(int64_t inviteId, FlagCompletion completion)
{
    runTwinWithError(HandBack::Post,
                     [this, inviteId](CMErrorPtr* error) { return cancelInviteWithInviteId(inviteId, error); },
                     std::move(completion));
}

}
