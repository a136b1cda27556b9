/*
 * Fetches the people around a user from the relation service: chat groups, private-chat contacts,
 * school staff, forward targets and the children of a class. Each blocking method builds its
 * address from relationAddress, sends one request and returns null or nullopt on failure; its
 * asynchronous twin runs the same method through runTwinWithError. Most replies also feed the user
 * cards kept for the chat through saveUserCards. Contacts and forward targets are stored in tables
 * as well, each with an update time that goes into the next request, so table and time have to
 * stay in step.
 */
#include "service/cloud_manager_members.h"
#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_helpers.h"
#include "service/request_pattern.h"

#include "core/model/class_child_model.h"
#include "core/model/informations.h"
#include "core/model/json_mapper.h"
#include "core/model/member_records.h"
#include "core/store/db_manager.h"

#include "platform/foundation/url.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace sprout {
namespace {

// The greatest update time of the records, 0 for none.
template <typename T>
int64_t greatestUpdateTime(const RecordList<T>& records)
{
    // Starting at 0 means the result is not negative: times 5, 9 and 7 give 9. The records are
    // read without a null test, so the list must hold no null entries.
    int64_t greatest = 0;
    for (const auto& record : records)
        greatest = std::max(greatest, record->updateTime);
    return greatest;
}

// The user cards of a chat group's or school's members and of a class's
// parents, as the chat stores them.
std::vector<const SimpleUserModel*> cardsOf(const RecordList<SimpleUserModel>& users)
{
    // The pointers are borrowed from the records, so the list passed in must outlive the result. A
    // null record stays in as a null pointer.
    std::vector<const SimpleUserModel*> cards;
    for (const auto& user : users)
        cards.push_back(user.get());
    return cards;
}

// Appends to the list it is given, so several groups of children can be gathered before one save.
void addParentsOf(const RecordList<ClassChildMember>& children, std::vector<const SimpleUserModel*>& cards)
{
    for (const auto& child : children) {
        if (!child)
            continue;
        // A child without a known father or mother adds a null pointer, so the gathered list can
        // contain nulls.
        cards.push_back(child->father.get());
        cards.push_back(child->mother.get());
    }
}

// Replaces the table's rows with the records in one transaction; true when
// it committed.
template <typename T>
bool replaceTable(const RecordList<T>& records)
{
    return db().replaceData<T>({}, records);
}

}

// The unchecked cast relies on this part belonging to a CloudManager object.
CloudManager& CloudManagerMembers::self()
{
    return static_cast<CloudManager&>(*this);
}

// Gives a fresh address each time, so the path and query parts added by one request do not carry
// over to the next.
ServiceAddress CloudManagerMembers::relationAddress()
{
    return ServiceAddress(self().uriV1Relation());
}

// --- Chat groups ----------------------------------------------------------------

std::shared_ptr<ChatMemberResponse> CloudManagerMembers::getClassGroupMembersListByClassId(int64_t classId,
                                                                                          CMErrorPtr* error)
{
    return withMemberCards(recordRequest<ChatMemberResponse>(
        "GET", relationAddress().path("/chat/members").id(classId).withSessionKey(), error));
}

// Shared by both chat-group requests. A failed request arrives here as null and passes through
// without touching the cards.
std::shared_ptr<ChatMemberResponse> CloudManagerMembers::withMemberCards(std::shared_ptr<ChatMemberResponse> response)
{
    // The card pointers refer to the members inside the response, which stays alive for the whole
    // call.
    if (response)
        self().saveUserCards(cardsOf(response->members));
    return response;
}

void CloudManagerMembers::asyncGetClassGroupMembersListByClassId(int64_t classId,
                                                                 RecordCompletion<ChatMemberResponse> completion)
{
    // Only the id and this are captured, so the manager has to outlive the task.
    runTwinWithError(HandBack::Post,
                     [this, classId](CMErrorPtr* error) { return getClassGroupMembersListByClassId(classId, error); },
                     std::move(completion));
}

std::shared_ptr<ChatMemberResponse> CloudManagerMembers::getTeacherGroupMembersListWithError(CMErrorPtr* error)
{
    return withMemberCards(recordRequest<ChatMemberResponse>("GET", relationAddress().path("/chat/teachers").withSessionKey(), error));
}

void CloudManagerMembers::asyncGetTeacherGroupMembersList(RecordCompletion<ChatMemberResponse> completion)
{
    runTwinWithError(HandBack::Post, [this](CMErrorPtr* error) { return getTeacherGroupMembersListWithError(error); },
                     std::move(completion));
}

// --- Private-chat contacts --------------------------------------------------------

OptionalRecordList<ChatContactsUserModel> CloudManagerMembers::getPeerContactsMembersListWithUpdateTime(
    CMErrorPtr* error)
{
    // The time stored after the last successful save; it tells the service which state this device
    // has.
    int64_t since = db().getLongInformationItem(Time_ChatContactsUser);
    auto contacts = listRequest<ChatContactsUserModel>("GET",
        relationAddress().path("/chat/peer_contacts").query("updateTime", since).withSessionKey(), error);
    // On failure neither the cards nor the stored list nor its time has been touched.
    if (!contacts)
        return std::nullopt;
    // Contacts are a different record type from user cards, so their shared fields are copied into
    // local cards. These live in this vector until saveUserCards has returned.
    std::vector<SimpleUserModel> held;
    held.reserve(contacts->size());
    for (const auto& contact : *contacts) {
        SimpleUserModel& card = held.emplace_back();
        card.userId = contact->userId;
        card.userType = contact->userType;
        card.userName = contact->userName;
        card.userPicture = contact->userPicture;
        card.updateTime = contact->updateTime;
    }
    // The addresses are taken only once the vector above is complete, because growing it could
    // move the cards and leave earlier pointers dangling.
    std::vector<const SimpleUserModel*> cards;
    for (const auto& card : held)
        cards.push_back(&card);
    self().saveUserCards(cards);
    // An empty reply leaves table and time alone and answers with the stored contacts. With a
    // stored time of 50, the next request asks from 50 again.
    if (contacts->empty())
        return getSavePeerContractsMembers();
    // The server sends the whole list, so it replaces the stored one. The
    // time moves on only once the list is stored: otherwise the next request
    // would ask for changes to a list this device does not have.
    if (savePeerContactsMembersWithArray(*contacts))
        setPeerContactsMembersUpdateTime(greatestUpdateTime(*contacts));
    return contacts;
}

void CloudManagerMembers::asyncGetPeerContactsMembersListWithUpdateTime(ListCompletion<ChatContactsUserModel> completion)
{
    runTwinWithError(HandBack::Post,
                     [this](CMErrorPtr* error) { return getPeerContactsMembersListWithUpdateTime(error); },
                     std::move(completion));
}

// Contacts that are not in the given list disappear from the table. On false the caller must leave
// the update time as it is.
bool CloudManagerMembers::savePeerContactsMembersWithArray(const RecordList<ChatContactsUserModel>& contacts)
{
    return replaceTable(contacts);
}

void CloudManagerMembers::setPeerContactsMembersUpdateTime(int64_t updateTime)
{
    db().saveLongInformationItem(Time_ChatContactsUser, updateTime);
}

// Rows marked as deleted stay in the table but are filtered out here.
RecordList<ChatContactsUserModel> CloudManagerMembers::getSavePeerContractsMembers()
{
    return db().loadTableData<ChatContactsUserModel>({ " where deleted = ?", { int64_t { 0 } } });
}

// The id is bound to the placeholder as a parameter and not written into the condition's text.
Condition CloudManagerMembers::getConditionWithUserId(int64_t userId)
{
    return { " where userId = ?", { userId } };
}

// --- School staff -------------------------------------------------------------------

std::shared_ptr<SchoolMemberResponse> CloudManagerMembers::getSchoolClassTeacherMembers(const std::string& sessionKey,
                                                                                       CMErrorPtr* error)
{
    // The key comes from the caller, unlike the other requests here, which call withSessionKey
    // without an argument.
    auto response = recordRequest<SchoolMemberResponse>("GET", relationAddress()
            .path("/school/members")
            .withSessionKey(sessionKey), error);
    if (response) {
        // Masters come first, then the teachers of each class, then those without a class.
        // Duplicates are not removed, so a teacher listed in two classes adds two entries.
        auto cards = cardsOf(response->masters);
        for (const auto& schoolClass : response->schoolClasses) {
            // The temporary list from cardsOf ends with this statement, but the pointers copied
            // out of it still refer to records held by the response.
            if (schoolClass)
                std::ranges::copy(cardsOf(schoolClass->teachers), std::back_inserter(cards));
        }
        std::ranges::copy(cardsOf(response->noClassTeachers), std::back_inserter(cards));
        self().saveUserCards(cards);
    }
    return response;
}

void CloudManagerMembers::asyncGetSchoolClassTeacherMembers(const std::string& sessionKey,
                                                            RecordCompletion<SchoolMemberResponse> completion)
{
    // The key is copied into the task, since the caller's text may be gone by the time it runs.
    runTwinWithError(HandBack::Post,
                     [this, sessionKey](CMErrorPtr* error) { return getSchoolClassTeacherMembers(sessionKey, error); },
                     std::move(completion));
}

// --- Forward targets ------------------------------------------------------------------

std::shared_ptr<ShareContactsResponse> CloudManagerMembers::getAppInsiderShareContacts(CMErrorPtr* error)
{
    // Either 0, which asks for the whole list, or the greatest update time of the targets stored
    // last.
    int64_t since = db().getLongInformationItem(Time_ShareContactsModel);
    auto response = recordRequest<ShareContactsResponse>(
        "GET", relationAddress().path("/share/contacts").query("updateTime", since).withSessionKey(), error);
    if (!response)
        return nullptr;
    // A reference into the response, so filling it from the table below also changes what the
    // caller receives.
    RecordList<ShareContactsModel>& targets = response->shareableModels;
    // A reply without targets resets the time to 0, so the next request asks
    // for the whole list again; so does a list that could not be stored.
    int64_t nextSince = 0;
    // The caller gets the stored targets here, the most recently inserted row first.
    if (targets.empty())
        targets = db().loadTableData<ShareContactsModel>({ " order by rowid desc", {} });
    else if (replaceTable(targets))
        nextSince = greatestUpdateTime(targets);
    // Written after every successful request. Targets with times 60 and 80 that were stored give
    // 80; an empty reply or a failed save gives 0.
    db().saveLongInformationItem(Time_ShareContactsModel, nextSince);
    return response;
}

void CloudManagerMembers::asyncGetAppInsiderShareContacts(RecordCompletion<ShareContactsResponse> completion)
{
    runTwinWithError(HandBack::Post, [this](CMErrorPtr* error) { return getAppInsiderShareContacts(error); },
                     std::move(completion));
}

// --- Children of a class -------------------------------------------------------------

OptionalRecordList<SimpleChildModel> CloudManagerMembers::getCheckSimpleChildsByClassId(int64_t classId,
                                                                                       CMErrorPtr* error)
{
    // Passes the reply straight through: no cards are saved and nothing is stored, as these
    // records are children and not users.
    return listRequest<SimpleChildModel>(
        "GET", relationAddress().path("/class").id(classId).path("/children").withSessionKey(), error);
}

void CloudManagerMembers::asyncGetCheckSimpleChildsByClassId(int64_t classId, ListCompletion<SimpleChildModel> completion)
{
    runTwinWithError(HandBack::Post,
                     [this, classId](CMErrorPtr* error) { return getCheckSimpleChildsByClassId(classId, error); },
                     std::move(completion));
}

// The reply has two groups of children, those in the class and those applying, and the parents of
// both are saved as cards in a single call.
std::shared_ptr<ClassMembersResponse> CloudManagerMembers::getClassInviteesApplingChildMembersByClassId(int64_t classId,
                                                                                                      CMErrorPtr* error)
{
    auto response = recordRequest<ClassMembersResponse>("GET",
        relationAddress().path("/class").id(classId).path("/members/teacher").withSessionKey(), error);
    // After a failure no cards are saved and the null goes back to the caller with the error.
    if (response) {
        std::vector<const SimpleUserModel*> cards;
        addParentsOf(response->childMembers, cards);
        addParentsOf(response->applingMembers, cards);
        self().saveUserCards(cards);
    }
    return response;
}

void CloudManagerMembers::asyncGetClassInviteesApplingChildMembersByClassId(
    int64_t classId, RecordCompletion<ClassMembersResponse> completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, classId](CMErrorPtr* error) { return getClassInviteesApplingChildMembersByClassId(classId, error); },
        std::move(completion));
}

// Asks for the parents' view of the class, a plain list, where the teacher's view above is a
// record with two groups.
OptionalRecordList<ClassChildMember> CloudManagerMembers::getClassChildMembersByClassId(int64_t classId,
                                                                                       CMErrorPtr* error)
{
    auto children = listRequest<ClassChildMember>(
        "GET", relationAddress().path("/class").id(classId).path("/members/parent").withSessionKey(), error);
    // An empty list is still a success: it saves an empty set of cards and is returned as a list,
    // not as nullopt.
    if (children) {
        std::vector<const SimpleUserModel*> cards;
        // The pointers refer to parents owned by the children in the list, so the cards must be
        // saved before that list is given away.
        addParentsOf(*children, cards);
        self().saveUserCards(cards);
    }
    return children;
}

void CloudManagerMembers::asyncGetClassChildMembersByClassId(int64_t classId, ListCompletion<ClassChildMember> completion)
{
    // The completion is moved into the task, so the parameter must not be used after this call.
    runTwinWithError(HandBack::Post,
                     [this, classId](CMErrorPtr* error) { return getClassChildMembersByClassId(classId, error); },
                     std::move(completion));
}

}
