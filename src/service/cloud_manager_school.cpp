/*
 * Carries the school's administration: registering the school, managing its classes and teachers,
 * and reading statistics and the school index. A blocking method builds an address, adds the given
 * or held session key, sends the request and maps the reply; school registration alone sends no
 * key. Each async twin runs its blocking method through runWaiting and passes the result on,
 * packed in a tuple with the error where there is one. Only the school index uses DBManager: the
 * update time saved by one call goes out with the next.
 */
#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_body.h"
#include "service/request_helpers.h"
#include "service/request_pattern.h"

#include "core/model/informations.h"
#include "core/model/json_mapper.h"
#include "core/model/member_records.h"
#include "core/model/school_records.h"
#include "core/store/db_manager.h"

#include "platform/foundation/json_util.h"

#include <algorithm>
#include <array>

namespace sprout {

namespace {

// The position is the meaning: a StatisticsPeriod is used directly as the index, so 0 sends "day",
// 1 "week" and 2 "month". Reordering the entries would change what existing period values ask for.
constexpr std::array<const char*, 3> kDataRangeTexts { "day", "week", "month" };

// Classes grouped by kind: groups in order of each kind's first class,
// classes in reply order.
template <typename Group, typename Item>
RecordList<Group> groupByType(const RecordList<Item>& items, RecordList<Item> Group::*members)
{
    // Items of types 2, 1, 2 give two groups: type 2 with the first and third item, then type 1
    // with the second.
    RecordList<Group> groups;
    for (const auto& item : items) {
        // The type is read through the pointer below, so null entries have to be dropped first.
        if (!item)
            continue;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group->type == item->type; });
        if (it == groups.end()) {
            auto group = std::make_shared<Group>();
            group->type = item->type;
            groups.push_back(group);
            // push_back can invalidate iterators, and the old value was end() in any case, so the
            // iterator is taken anew and set on the group just added. The shared line below then
            // works for new and existing groups alike.
            it = groups.end() - 1;
        }
        ((**it).*members).push_back(item);
    }
    return groups;
}

// Fetches one statistics list and groups it by class kind. The members pointer names the field of
// Group that receives the items, which lets one function serve both the check and the currency
// statistics. A failed status and a reply that yields no list both end as nullopt; no error object
// is made, so the caller can't tell them apart.
template <typename Group, typename Item>
OptionalRecordList<Group> statistics(const std::string& address, RecordList<Item> Group::*members)
{
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(address, {}, nullptr, &status);
    if (!isSuccessStatus(status))
        return std::nullopt;
    OptionalRecordList<Item> items = recordsFromReply<Item>(reply);
    if (!items)
        return std::nullopt;
    return groupByType<Group>(*items, members);
}

// Puts a wrapper around the completion that tests it before the call, so callers may pass an empty
// one. Args are the completion's parameter types: with one, the work returns the plain value; with
// two, it returns a tuple in the same order. Despite the name, the how argument decides whether
// the work waits for the completion, and two of the twins pass Post.
template <typename... Args, typename Work>
void runWaiting(HandBack how, Work work, SchoolCompletion<Args...> completion)
{
    CloudManager::runAsync(how, std::move(work), std::function<void(Args...)>([completion = std::move(completion)](Args... args) {
        if (completion)
            completion(std::move(args)...);
    }));
}

}

CloudManager& CloudManagerSchool::self()
{
    // Unchecked downcast: it is valid only while this object is the base part of a CloudManager.
    return static_cast<CloudManager&>(*this);
}

std::string CloudManagerSchool::keyOrHeld(const OptionalSessionKey& sessionKey)
{
    // Only a missing optional falls back to the held key; a given key is used as it is, even when
    // it is an empty string. The async twins capture the optional itself, so the held key is read
    // when the work runs, not when it was queued.
    return sessionKey ? *sessionKey : self().getSessionKey();
}

std::optional<std::string> CloudManagerSchool::dataRangeText(StatisticsPeriod period)
{
    // Both ends are tested before the value is used as an index. A period of 2 passes and gives
    // "month", while 3 equals the table size and gives nullopt.
    if (period < 0 || period >= static_cast<int32_t>(kDataRangeTexts.size()))
        return std::nullopt;
    return std::string(kDataRangeTexts[period]);
}

std::optional<std::string> CloudManagerSchool::createKindergartenWithSchoolRegister(const nlohmann::json& schoolRegister,
                                                                                     CMErrorPtr* error)
{
    int32_t status = 0;
    // Sent as raw bytes, which the transport does not log: the registration
    // holds a verification code and the device's identifiers.
    HttpResult reply = HttpUtil::httpPut(self().uriBaseV3() + "/school/create", {}, rawJsonBody(schoolRegister), &status);
    // Cleared before the status is looked at, so an error left over from an earlier call can't be
    // taken for this one's.
    if (error)
        *error = nullptr;
    // The body is handed back as unparsed text; reading it is left to the caller.
    if (isSuccessStatus(status))
        return reply.responseString();
    // An error is made only from a dictionary that holds errorCode. Any other failure, such as a
    // plain text reply, returns nullopt with error still null, so callers must test the returned
    // optional and not the error.
    if (error && reply.isDictionary() && reply.json().contains("errorCode"))
        *error = CMError::errorWithReply(status, reply, CMErrorText::Empty);
    return std::nullopt;
}

void CloudManagerSchool::asyncCreateKindergartenWithSchoolRegister(const nlohmann::json& schoolRegister,
                                                                   SchoolCompletion<std::optional<std::string>, CMErrorPtr> completion)
{
    // The registration is captured by value because the parameter is a reference that may be gone
    // when the work runs. The error starts as a local of the lambda and leaves it inside the
    // tuple.
    runWaiting<std::optional<std::string>, CMErrorPtr>(HandBack::Wait, [this, schoolRegister] {
        CMErrorPtr error;
        auto text = createKindergartenWithSchoolRegister(schoolRegister, &error);
        return std::make_tuple(text, error);
    }, std::move(completion));
}

bool CloudManagerSchool::createClassWithClassNumber(const nlohmann::json& classNumber, const OptionalSessionKey& sessionKey,
                                                    CMErrorPtr* error)
{
    int32_t status = 0;
    HttpResult reply =
        HttpUtil::httpPut(ServiceAddress(self().uriBaseV3())
                .path("/school/class/create")
                .withSessionKey(keyOrHeld(sessionKey))
                .str(), {},
            rawJsonBody(classNumber), &status);
    // The flag needs both a successful status and a body that flagFromOkReply accepts. Only the
    // first test gets error, so a refused body gives false without this line adding one.
    return CloudManager::requestSucceeded(status, reply, error, CMErrorText::Empty) && flagFromOkReply(reply);
}

void CloudManagerSchool::asyncCreateClassWithClassNumber(const nlohmann::json& classNumber, const OptionalSessionKey& sessionKey,
                                                         SchoolCompletion<bool, CMErrorPtr> completion)
{
    // The tuple's order must match the completion's parameters: the flag first, then the error.
    runWaiting<bool, CMErrorPtr>(HandBack::Wait, [this, classNumber, sessionKey] {
        CMErrorPtr error;
        bool success = createClassWithClassNumber(classNumber, sessionKey, &error);
        return std::make_tuple(success, error);
    }, std::move(completion));
}

std::shared_ptr<ClassProfile> CloudManagerSchool::createClassWithClassName(const std::string& className, int32_t ClassType,
                                                                           const OptionalSessionKey& andSessionKey)
{
    nlohmann::ordered_json body;
    body["className"] = className;
    // The kind goes out as the text that classCreationTypeText gives, whereas modifyClassName
    // sends its class type as a number.
    body["classType"] = classCreationTypeText(ClassType);
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPut(ServiceAddress(self().uriBaseV3())
            .path("/school/class/single/create")
            .withSessionKey(keyOrHeld(andSessionKey))
            .str(), {},
                                         orderedJsonBody(body), &status);
    // There is no error parameter here: a failed status and a reply that can't be mapped both come
    // back as null.
    return isSuccessStatus(status) ? recordFromReply<ClassProfile>(reply) : nullptr;
}

void CloudManagerSchool::asyncCreateClassWithClassName(const std::string& className, int32_t ClassType,
                                                       const OptionalSessionKey& andSessionKey,
                                                       SchoolCompletion<std::shared_ptr<ClassProfile>> completion)
{
    // A single result needs no tuple, so the record pointer is returned directly.
    runWaiting<std::shared_ptr<ClassProfile>>(HandBack::Wait, [this, className, ClassType, andSessionKey] {
        return createClassWithClassName(className, ClassType, andSessionKey);
    }, std::move(completion));
}

OptionalRecordList<ClassProfile> CloudManagerSchool::requestGetClassesWithSessionkey(const OptionalSessionKey& sessionKey,
                                                                                    CMErrorPtr* error)
{
    // listRequest takes the address before anything is sent, then does the sending, the status
    // test, the error and the mapping, which is why no status variable appears here.
    return listRequest<ClassProfile>("GET",
        ServiceAddress(self().uriBaseV3())
                .path("/school/class/list")
                .withSessionKey(keyOrHeld(sessionKey)), error, CMErrorText::Empty);
}

void CloudManagerSchool::asyncGetClassWithSessionKey(const OptionalSessionKey& sessionKey,
                                                     SchoolCompletion<OptionalRecordList<ClassProfile>, CMErrorPtr> completion)
{
    runWaiting<OptionalRecordList<ClassProfile>, CMErrorPtr>(HandBack::Wait, [this, sessionKey] {
        CMErrorPtr error;
        auto list = requestGetClassesWithSessionkey(sessionKey, &error);
        return std::make_tuple(list, error);
    }, std::move(completion));
}

bool CloudManagerSchool::modifyClassName(const std::string& className, int64_t classType, int64_t classStatus, int64_t WithClassId,
                                         CMErrorPtr* error, const OptionalSessionKey& sessionKey)
{
    // An ordered_json keeps the fields in the order they are added: className, type, status. A
    // plain nlohmann::json sorts its keys and would put status before type.
    nlohmann::ordered_json body;
    body["className"] = className;
    body["type"] = classType;
    body["status"] = classStatus;
    int32_t status = 0;
    // The address parts are appended in call order, so the class id has to stand between
    // "/school/class" and "/edit".
    HttpResult reply = HttpUtil::httpPost(ServiceAddress(self().uriBaseV3())
            .path("/school/class")
            .id(WithClassId)
            .path("/edit")
            .withSessionKey(keyOrHeld(sessionKey))
            .str(),
                                          {}, orderedJsonBody(body), &status);
    // Errors of this request carry the reply's moreInfo, unlike those of class creation, which
    // asks for CMErrorText::Empty.
    return CloudManager::requestSucceeded(status, reply, error, CMErrorText::MoreInfo) && flagFromOkReply(reply);
}

void CloudManagerSchool::asyncModifyClassName(const std::string& className, int64_t classType, int64_t classStatus,
                                              int64_t WithClassId, SchoolCompletion<bool, CMErrorPtr> completion)
{
    // Passing nullopt makes this overload use the session key held when the work runs.
    asyncModifyClassName(className, classType, classStatus, WithClassId, std::nullopt, std::move(completion));
}

void CloudManagerSchool::asyncModifyClassName(const std::string& className, int64_t classType, int64_t classStatus,
                                              int64_t WithClassId, const OptionalSessionKey& sessionKey,
                                              SchoolCompletion<bool, CMErrorPtr> completion)
{
    runWaiting<bool, CMErrorPtr>(HandBack::Wait, [this, className, classType, classStatus, WithClassId, sessionKey] {
        CMErrorPtr error;
        // The blocking method takes the session key after the error, the other way round from its
        // neighbours in this class.
        bool success = modifyClassName(className, classType, classStatus, WithClassId, &error, sessionKey);
        return std::make_tuple(success, error);
    }, std::move(completion));
}

bool CloudManagerSchool::deleteClassWithClassId(int64_t classId, const OptionalSessionKey& andSessionKey, CMErrorPtr* error)
{
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpDelete(ServiceAddress(self().uriBaseV3())
            .path("/school/class")
            .id(classId)
            .path("/delete")
            .withSessionKey(keyOrHeld(andSessionKey))
            .str(),
                                            {}, nullptr, &status);
    // As with editing a class, the status alone is not enough: the body must also be accepted
    // before the class counts as deleted.
    return CloudManager::requestSucceeded(status, reply, error, CMErrorText::MoreInfo) && flagFromOkReply(reply);
}

void CloudManagerSchool::asyncDeleteClassWithClassId(int64_t classId, const OptionalSessionKey& andSessionKey,
                                                     SchoolCompletion<bool, CMErrorPtr> completion)
{
    runWaiting<bool, CMErrorPtr>(HandBack::Wait, [this, classId, andSessionKey] {
        CMErrorPtr error;
        bool success = deleteClassWithClassId(classId, andSessionKey, &error);
        return std::make_tuple(success, error);
    }, std::move(completion));
}

OptionalRecordList<SimpleUserModel> CloudManagerSchool::getTeaherListNOTHaveClassWithSessionKey(const OptionalSessionKey& sessionKey,
                                                                                               CMErrorPtr* error)
{
    return listRequest<SimpleUserModel>("GET",
        ServiceAddress(self().uriV1Relation())
                .path("/school/noclass_teachers")
                .withSessionKey(keyOrHeld(sessionKey)), error,
        CMErrorText::Empty);
}

void CloudManagerSchool::asyncGetTeacherListNOTHaveClassWithSessionKey(
    const OptionalSessionKey& sessionKey, SchoolCompletion<OptionalRecordList<SimpleUserModel>, CMErrorPtr> completion)
{
    // This twin and that of deleteTeacherNotHaveClassWithTeacherId use HandBack::Post, so the work
    // does not wait for the completion; the other twins here use Wait.
    runWaiting<OptionalRecordList<SimpleUserModel>, CMErrorPtr>(HandBack::Post, [this, sessionKey] {
        CMErrorPtr error;
        auto list = getTeaherListNOTHaveClassWithSessionKey(sessionKey, &error);
        return std::make_tuple(list, error);
    }, std::move(completion));
}

OptionalRecordList<Teacher> CloudManagerSchool::addTeacherWithTeachers(const RecordList<Teacher>& teachers,
                                                                       const OptionalSessionKey& andSessionKey, CMErrorPtr* error)
{
    // Created as an array on purpose: a default json value is null, so without this an empty
    // teacher list would send null in place of [].
    nlohmann::json body = nlohmann::json::array();
    for (const auto& teacher : teachers) {
        // Null entries are left out, which shifts the ones behind them: with a null in second
        // place, the third teacher goes out as the second element. Don't match the body to the
        // teachers list by position.
        if (teacher)
            body.push_back(keyValues(*teacher));
    }
    return listRequest<Teacher>("PUT",
        ServiceAddress(self().uriBaseV3())
                .path("/school/teacher/create")
                .withSessionKey(keyOrHeld(andSessionKey)), error,
        CMErrorText::MoreInfo, rawJsonBody(body));
}

void CloudManagerSchool::asyncAddTeacherWithTeachers(const RecordList<Teacher>& teachers, const OptionalSessionKey& andSessionKey,
                                                     SchoolCompletion<OptionalRecordList<Teacher>, CMErrorPtr> completion)
{
    // Copying the list copies shared pointers, not the Teacher records. The caller must leave
    // those records unchanged until the work has built its body from them.
    runWaiting<OptionalRecordList<Teacher>, CMErrorPtr>(HandBack::Wait, [this, teachers, andSessionKey] {
        CMErrorPtr error;
        auto list = addTeacherWithTeachers(teachers, andSessionKey, &error);
        return std::make_tuple(list, error);
    }, std::move(completion));
}

bool CloudManagerSchool::deleteTeacherNotHaveClassWithTeacherId(int64_t teacherId, const OptionalSessionKey& sessionKey,
                                                                CMErrorPtr* error)
{
    int32_t status = 0;
    // The root address is one of its own, not a path under uriBaseV3, and only the teacher id is
    // appended to it.
    HttpResult reply = HttpUtil::httpDelete(ServiceAddress(self().uriDeleteTeacherNotClass())
            .id(teacherId)
            .withSessionKey(keyOrHeld(sessionKey))
            .str(),
                                            {}, nullptr, &status);
    // Unlike the class deletion, this does not ask flagFromOkReply, so no "ok" text is required in
    // the body.
    return CloudManager::requestSucceeded(status, reply, error, CMErrorText::Empty);
}

void CloudManagerSchool::asyncDeleteTeacherNotHaveClassWithTeacherId(int64_t teacherId, const OptionalSessionKey& sessionKey,
                                                                     SchoolCompletion<bool, CMErrorPtr> completion)
{
    runWaiting<bool, CMErrorPtr>(HandBack::Post, [this, teacherId, sessionKey] {
        CMErrorPtr error;
        bool success = deleteTeacherNotHaveClassWithTeacherId(teacherId, sessionKey, &error);
        return std::make_tuple(success, error);
    }, std::move(completion));
}

bool CloudManagerSchool::removeTeacher(int64_t teacherId, int64_t FromClass, const OptionalSessionKey& sessionKey)
{
    int32_t status = 0;
    // The class id comes first in the address and the teacher id second, the reverse of the
    // parameters. Both are int64_t, so the compiler would not notice a swap.
    HttpResult reply = HttpUtil::httpDelete(ServiceAddress(self().uriBaseV3())
            .path("/school/class")
            .id(FromClass)
            .path("/remove")
            .id(teacherId)
            .withSessionKey(keyOrHeld(sessionKey))
            .str(),
                                            {}, nullptr, &status);
    // The plain status test makes no CMError; false stands both for a failed status and for a body
    // that is not accepted.
    return isSuccessStatus(status) && flagFromOkReply(reply);
}

void CloudManagerSchool::asyncRemoveTeacher(int64_t teacherId, int64_t FromClass, const OptionalSessionKey& sessionKey,
                                            SchoolCompletion<bool> completion)
{
    runWaiting<bool>(HandBack::Wait, [this, teacherId, FromClass, sessionKey] {
        return removeTeacher(teacherId, FromClass, sessionKey);
    }, std::move(completion));
}

OptionalRecordList<SchoolCheck> CloudManagerSchool::requestGetClassCheckWithDataRange(StatisticsPeriod period)
{
    // A period of 1 asks for dataRange "week". There is no key parameter, so nullopt is passed to
    // keyOrHeld to select the held key. The reply's ClassChecked items are gathered by type into
    // the checkArray of each SchoolCheck.
    return statistics<SchoolCheck, ClassChecked>(ServiceAddress(self().uriBaseV3())
            .path("/school/checked")
            .query("dataRange", dataRangeText(period).value_or(""))
            .withSessionKey(keyOrHeld(std::nullopt)),
                                                 &SchoolCheck::checkArray);
}

void CloudManagerSchool::asyncRequestGetClassCheckWithDataRange(StatisticsPeriod period,
                                                                SchoolCompletion<OptionalRecordList<SchoolCheck>> completion)
{
    runWaiting<OptionalRecordList<SchoolCheck>>(HandBack::Wait, [this, period] {
        return requestGetClassCheckWithDataRange(period);
    }, std::move(completion));
}

OptionalRecordList<SchoolCurrency> CloudManagerSchool::requestGetClassCurrencyWithDataRange(StatisticsPeriod period)
{
    // Same flow as the class checks; the template arguments and the member pointer alone decide
    // that ClassCurrency items end up in currencyArray.
    return statistics<SchoolCurrency, ClassCurrency>(ServiceAddress(self().uriBaseV3())
            .path("/school/currency")
            .query("dataRange", dataRangeText(period).value_or(""))
            .withSessionKey(keyOrHeld(std::nullopt)),
                                                     &SchoolCurrency::currencyArray);
}

void CloudManagerSchool::asyncRequestGetClassCurrencyWithDataRange(StatisticsPeriod period,
                                                                   SchoolCompletion<OptionalRecordList<SchoolCurrency>> completion)
{
    runWaiting<OptionalRecordList<SchoolCurrency>>(HandBack::Wait, [this, period] {
        return requestGetClassCurrencyWithDataRange(period);
    }, std::move(completion));
}

std::shared_ptr<SchoolIndex> CloudManagerSchool::requestGetSchoolIndex(CMErrorPtr* error)
{
    DBManager& db = DBManager::sharedInstance();
    // The time saved with the last stored index is sent along, so the service learns which state
    // this device already holds.
    int64_t updateTime = db.getLongInformationItem(KEY_SCHOOLMASTERFIRSTPAGE_UPDATETIME);
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(ServiceAddress(self().uriBaseV3())
            .path("/school/index")
            .query("updateTime", updateTime)
            .withSessionKey(keyOrHeld(std::nullopt))
            .str(),
                                         {}, nullptr, &status);
    if (!CloudManager::requestSucceeded(status, reply, error, CMErrorText::MoreInfo))
        return nullptr;
    // An empty dictionary is a successful reply that still gives null, and this branch adds no
    // error. A null index is therefore no proof of a failed request. Nothing has been saved yet,
    // so the stored time and the cached index stay as they were.
    if (!reply.isDictionary() || reply.json().empty())
        return nullptr;
    std::shared_ptr<SchoolIndex> index = recordFromReply<SchoolIndex>(reply);
    if (!index)
        return nullptr;
    const nlohmann::json& data = reply.json();
    // Saved only after the mapping has worked; storing the time earlier could pair a new time with
    // an old cached index. A reply without updateTime stores 0, which the next request then sends
    // in place of the previous time.
    db.saveLongInformationItem(KEY_SCHOOLMASTERFIRSTPAGE_UPDATETIME,
                               data.contains("updateTime") ? integerValue(data.at("updateTime")) : 0);
    // The cache gets the mapped record written back as JSON, not the reply's own text, so it holds
    // what SchoolIndex describes and no further reply fields.
    db.saveInformationItem(KEY_SCHOOLMASTERFIRSTPAHE_CACHE, platform::prettyJson(keyValues(*index)));
    return index;
}

void CloudManagerSchool::asyncRequestGetSchoolIndex(SchoolCompletion<std::shared_ptr<SchoolIndex>, CMErrorPtr> completion)
{
    // The DBManager reads and writes are part of the work, so they run where runAsync runs it and
    // not in the caller's own call.
    runWaiting<std::shared_ptr<SchoolIndex>, CMErrorPtr>(HandBack::Wait, [this] {
        CMErrorPtr error;
        auto index = requestGetSchoolIndex(&error);
        return std::make_tuple(index, error);
    }, std::move(completion));
}

OptionalRecordList<TeacherCurrency> CloudManagerSchool::requestGetTeacherCurrencyWithCreateTime(int64_t createTime, int64_t forClass)
{
    int32_t status = 0;
    // createTime is passed on unchanged as minDateTime, and forClass selects the class through the
    // path, not through a query value.
    HttpResult reply = HttpUtil::httpGet(ServiceAddress(self().uriBaseV3())
            .path("/school/class")
            .id(forClass)
            .path("/currency/detail")
            .query("minDateTime", createTime)
            .withSessionKey(keyOrHeld(std::nullopt))
            .str(),
                                         {}, nullptr, &status);
    // A failed reply's body is never mapped. The caller gets nullopt for it, the same result as
    // for a reply that yields no list.
    if (!isSuccessStatus(status))
        return std::nullopt;
    return recordsFromReply<TeacherCurrency>(reply);
}

void CloudManagerSchool::asyncRequestGetTeacherCurrencyWithCreateTime(int64_t createTime, int64_t forClass,
                                                                      SchoolCompletion<OptionalRecordList<TeacherCurrency>> completion)
{
    // Both numbers are captured by value, so the work depends on nothing of the caller's except
    // this object, which must still exist when it runs.
    runWaiting<OptionalRecordList<TeacherCurrency>>(HandBack::Wait, [this, createTime, forClass] {
        return requestGetTeacherCurrencyWithCreateTime(createTime, forClass);
    }, std::move(completion));
}

}
