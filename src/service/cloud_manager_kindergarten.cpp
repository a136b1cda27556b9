/*
 * Searches kindergartens, lists a school's classes, loads a school's details, and applies for,
 * quits or withdraws from a class. The searches and the class list only build an address and
 * return the parsed list. The three membership changes share doAction, which sends the action,
 * saves the returned child and reloads the current account. What follows a change, a data sync, a
 * delegate event or a completion, is left to the asynchronous methods, and they differ in which of
 * these they do.
 */
#include "service/cloud_manager_kindergarten.h"
#include "service/cloud_manager.h"
#include "service/cloud_manager_posts_support.h"

#include "core/model/account_info.h"
#include "core/model/class_child_model.h"
#include "core/model/json_mapper.h"
#include "core/model/school_records.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json_util.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <utility>

namespace sprout {

using namespace posts;

namespace {

// A typed keyword without its leading and trailing spaces and tabs (line
// breaks stay).
std::string keywordValue(std::string_view keyword)
{
    constexpr std::string_view blanks = " \t";
    size_t first = keyword.find_first_not_of(blanks);
    // An empty keyword or one made of blanks alone ends here; without this return, substr would be
    // given npos as its start and throw.
    if (first == std::string_view::npos)
        return {};
    size_t last = keyword.find_last_not_of(blanks);
    // For two spaces, "ab c" and a tab, first is 2 and last is 5, so 4 characters are kept and the
    // inner space survives. The last search cannot fail once the first has found a character.
    return std::string(keyword.substr(first, last - first + 1));
}

std::string coordinate(double value)
{
    return platform::stringWithFormat("%f", value);
}

// The member as a pretty-printed JSON text, when it is an array or object.
void keepAsJsonText(const nlohmann::json& reply, const char* key, std::string& field)
{
    // A member that is missing, null or a plain string leaves the field as the caller filled it.
    auto member = reply.find(key);
    if (member != reply.end() && (member->is_array() || member->is_object()))
        field = platform::prettyJson(*member);
}

}

CloudManager& CloudManagerKindergarten::self()
{
    return static_cast<CloudManager&>(*this);
}

OptionalRecordList<SchoolProfile> CloudManagerKindergarten::requestGetKindergarten(const std::string& keyword,
                                                                                   const Location& location,
                                                                                   CMErrorPtr* error)
{
    // A keyword of blanks alone is still sent, as an empty value, and does not stop the search.
    return listRequest<SchoolProfile>("GET",
        ServiceAddress(self().uriSearchKindergarten())
                .query("keyword", keywordValue(keyword))
                .query("lat", coordinate(location.latitude))
                .query("lng", coordinate(location.longitude))
                .withSessionKey(heldSessionKey(self())),
        error);
}

void CloudManagerKindergarten::asyncRequestGetKindergarten(const std::string& keyword, const Location& location,
                                                           ListCompletion<SchoolProfile> completion)
{
    // Keyword and location are captured by value, because the caller's references may be gone when
    // the task runs.
    runTwinWithError(HandBack::Wait,
        [this, keyword, location](CMErrorPtr* error) { return requestGetKindergarten(keyword, location, error); },
        std::move(completion));
}

OptionalRecordList<SchoolProfile> CloudManagerKindergarten::requestGetKindergarten(const std::string& keyword,
                                                                                   const std::string& city,
                                                                                   CMErrorPtr* error)
{
    // The type of the second argument picks this overload over the one searching by position. Only
    // the keyword is trimmed; the city goes out as given.
    return listRequest<SchoolProfile>("GET",
        ServiceAddress(self().uriSearchKindergarten())
                .query("keyword", keywordValue(keyword))
                .query("city", city)
                .withSessionKey(heldSessionKey(self())),
        error);
}

void CloudManagerKindergarten::asyncRequestGetKindergarten(const std::string& keyword, const std::string& city,
                                                           ListCompletion<SchoolProfile> completion)
{
    runTwinWithError(HandBack::Wait,
        [this, keyword, city](CMErrorPtr* error) { return requestGetKindergarten(keyword, city, error); },
        std::move(completion));
}

OptionalRecordList<SchoolSearchData> CloudManagerKindergarten::requestGetCircumKindergarten(const std::string& mode,
                                                                                            const Location& location,
                                                                                            const std::string& city,
                                                                                            const std::string& keyword,
                                                                                            int64_t offset,
                                                                                            CMErrorPtr* error)
{
    // Each mode sends latitude, longitude, keyword and city in that order and ignores the
    // arguments it has no use for: the default mode drops the keyword, the city mode the location
    // and keyword, the keyword mode the location and city. The fixed texts send a bare 0, where
    // coordinate would write 0.000000. An unknown mode returns before any request is made, so
    // *error keeps whatever it held.
    ServiceAddress address(self().uriSearchCircumKindergarten());
    if (mode == kCircumSearchDefault)
        address.query("latitude", coordinate(location.latitude))
            .query("longitude", coordinate(location.longitude))
            .query("keyword", "")
            .query("city", city);
    else if (mode == kCircumSearchCity)
        address.fixedQuery("latitude=0&longitude=0&keyword=").query("city", city);
    else if (mode == kCircumSearchKeyword)
        address.fixedQuery("latitude=0&longitude=0").query("keyword", keywordValue(keyword)).query("city", "");
    else
        return std::nullopt;
    // The offset is common to all modes and is added after the branch. In keyword mode with " abc
    // " and offset 20, the query reads latitude=0, longitude=0, keyword=abc, an empty city, then
    // offset=20 and the session key.
    return listRequest<SchoolSearchData>("GET", address.query("offset", offset).withSessionKey(heldSessionKey(self())),
                                         error);
}

void CloudManagerKindergarten::asyncRequestGetCircumKindergarten(const std::string& mode, const Location& locaion,
                                                                 const std::string& city, const std::string& keyword,
                                                                 int64_t offset, ListCompletion<SchoolSearchData> completion)
{
    runTwinWithError(HandBack::Wait, [this, mode, locaion, city, keyword, offset](CMErrorPtr* error) {
        return requestGetCircumKindergarten(mode, locaion, city, keyword, offset, error);
    },
             std::move(completion));
}

OptionalRecordList<ClassProfile> CloudManagerKindergarten::requestGetClassOfKindergarten(int64_t schoolId, CMErrorPtr* error)
{
    // The service has always been asked with "?&" before the key.
    return listRequest<ClassProfile>("GET",
        ServiceAddress(self().uriClassOfKindergarten())
                .id(schoolId)
                .path("/class?&")
                .withSessionKey(heldSessionKey(self())),
        error);
}

void CloudManagerKindergarten::asyncRequestGetClassOfKindergarten(int64_t schoolId, ListCompletion<ClassProfile> completion)
{
    // Posts the completion instead of waiting for it as the search twins do, so the background
    // task is not held up by the main queue.
    runTwinWithError(HandBack::Post,
        [this, schoolId](CMErrorPtr* error) { return requestGetClassOfKindergarten(schoolId, error); },
        std::move(completion));
}

std::shared_ptr<SchoolProfile> CloudManagerKindergarten::requestGetSchoolProfileDetailBySchoolId(int64_t schoolId)
{
    int32_t status = 0;
    // The facade supplies the whole address here, so nothing is chained onto it. There is no error
    // parameter either: callers learn of a failure only through the null result.
    HttpResult reply = send("GET", self().uriLoadSchoolDetail(schoolId), &status);
    if (!CloudManager::requestSucceeded(status, reply, nullptr))
        return nullptr;
    auto profile = BaseModel::createModelFromDic<SchoolProfile>(reply.json());
    if (!profile)
        return nullptr;
    // These three must come after the mapping, as they overwrite what it put into the profile.
    // When the reply holds an array or object under one of these keys, the text field ends up with
    // its JSON, so pictures sent as a list remain readable as a list by whoever parses the field.
    keepAsJsonText(reply.json(), "desc", profile->desc);
    keepAsJsonText(reply.json(), "pictures", profile->pictures);
    keepAsJsonText(reply.json(), "notice", profile->notice);
    return profile;
}

void CloudManagerKindergarten::asyncRequestGetSchoolProfileDetailBySchoolId(
    int64_t schoolId, std::function<void(std::shared_ptr<SchoolProfile>)> completion)
{
    waitTwin([this, schoolId] { return requestGetSchoolProfileDetailBySchoolId(schoolId); }, std::move(completion));
}

bool CloudManagerKindergarten::doAction(const std::string& action, int64_t classId, int64_t childId, CMErrorPtr* error)
{
    auto child = recordRequest<ChildProfile>("PUT", ServiceAddress(self().uriJoinClass())
            .id(classId)
            .id(childId)
            .query("action", action)
            .withSessionKey(heldSessionKey(self())),
        error);
    // A profile with childId 0 is treated like a missing one: nothing is saved and the account is
    // not reloaded, so false means no local change was made here.
    if (!child || child->childId == 0)
        return false;
    DBManager& db = DBManager::sharedInstance();
    // Nothing reads the profile back; a store without its table only logs.
    (void)db.saveData(*child);
    // The account is read back from the database, not built from the reply, and set before
    // returning, so it precedes the events and completions of the callers.
    self().setCurrentAccount(db.loadAccountInfo());
    return true;
}

void CloudManagerKindergarten::asyncRequestJoinClassOfKindergarten(int64_t classId, int64_t childId)
{
    platform::dispatchAsyncGlobal([this, classId, childId] {
        // doAction blocks for its request, which is why it runs inside the queued task.
        bool joined = doAction(kClassActionApply, classId, childId);
        // Even a refused application may have changed the account's classes.
        self().asyncRequestSyncData();
        // Sent once the sync has been requested, without waiting for its outcome; the flag tells
        // only whether the application itself went through.
        self().getDelegate().invoke(&CloudManagerDelegate::didJoinClass, joined);
    });
}

void CloudManagerKindergarten::asyncQuitClassOfKindergartenWithCompletion(int64_t classId, int64_t childId,
                                                                          FlagCompletion completion)
{
    runTwinWithError(HandBack::Post, [this, classId, childId](CMErrorPtr* error) {
        bool left = doAction(kClassActionQuit, classId, childId, error);
        // Unlike joining, a failed quit starts no sync. After a successful one the sync is
        // requested before the completion gets its result.
        if (left)
            self().asyncRequestSyncData();
        return left;
    },
             std::move(completion));
}

void CloudManagerKindergarten::asyncRevokeJoinClass(int64_t classId, int64_t childId)
{
    platform::dispatchAsyncGlobal([this, classId, childId] {
        // Requests no sync in either case; on success the account reload inside doAction is the
        // only refresh. The delegates are told of a failure as well, through the flag.
        bool revoked = doAction(kClassActionCancel, classId, childId);
        self().getDelegate().invoke(&CloudManagerDelegate::didRevokeJoinClass, revoked);
    });
}

}
