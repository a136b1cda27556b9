/*
 * Fetches a child's growth records from the server, mirrors them in the user database and serves
 * local pages from there. A fetch starts with an address derived from what is already stored,
 * passes through _requestGetChildRecord, and ends in childRecordsFromArray, which drops deleted
 * records and saves the rest for the account's own children. What a fetch saves therefore shapes
 * the next address as well as the pages. The other requests, for sharing, deletion, visibility,
 * comments, labels and class children, build an address and leave sending and mapping to the
 * shared request helpers. An async twin runs the blocking method in the background and captures
 * this, so the manager must outlive the queued work.
 */
#include "service/cloud_manager_child_record.h"
#include "service/cloud_manager.h"
#include "service/request_helpers.h"
#include "service/request_pattern.h"

#include "core/model/account_info.h"
#include "core/model/cached_list_data_model.h"
#include "core/model/child_records.h"
#include "core/model/class_child_model.h"
#include "core/model/informations.h"
#include "core/model/json_mapper.h"
#include "core/model/member_records.h"
#include "core/model/profile_records.h"
#include "core/store/db_manager.h"

#include "platform/foundation/url.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>

namespace sprout {

namespace {

// The first stored record of the child under the ordering, or null.
std::shared_ptr<ChildRecord> firstStoredRecord(int64_t childId, const char* ordering)
{
    // The ordering is spliced into the SQL text because a column name cannot be a bound parameter;
    // pass only fixed strings from code. The child id is bound.
    return DBManager::sharedInstance().loadTableFirstData<ChildRecord>(
        { std::string(" where childId = ? order by ") + ordering, { childId } });
}

// loadMoreChildRecord continues from the last recordTime of this page, so both queries must keep
// the same descending order.
RecordList<ChildRecord> firstPage(int64_t childId)
{
    return DBManager::sharedInstance().loadTableData<ChildRecord>(
        { " where childId = ? order by recordTime desc limit ?", { childId, kChildRecordPageSize } });
}

// Gives 0 when there is no account or the account has no child. Callers do not test for that, so
// their queries then look for records with childId 0.
int64_t currentChildId(CloudManager& manager)
{
    auto account = manager.currentAccount();
    auto child = account ? account->childModel() : nullptr;
    return child ? child->childId : 0;
}

// The child id goes into dataId, so the two rows saved for one reply are told apart by their type.
std::shared_ptr<CachedListDataModel> syncTimeRow(const char* type, int64_t childId, const nlohmann::json& reply,
                                                 const char* key)
{
    auto row = std::make_shared<CachedListDataModel>();
    row->type = type;
    row->dataId = childId;
    auto value = reply.find(key);
    row->syncTime = value == reply.end() ? 0 : integerValue(*value);
    return row;
}

}

CloudManager& CloudManagerChildRecord::self()
{
    // The cast holds only while the complete object is a CloudManager. The protected constructor
    // keeps this class from being created on its own, but another class deriving from it would
    // make the cast invalid.
    return static_cast<CloudManager&>(*this);
}

// --- Growth-record fetch and local pages -------------------------------------

void CloudManagerChildRecord::asyncUpdateChildRecordWithChildId(int64_t childId)
{
    self().getDelegate().invoke(&CloudManagerDelegate::didReceiveNewChildRecordWithChildId, childId);
}

std::string CloudManagerChildRecord::newChildRecordUri(int64_t childId)
{
    // Four lookups are needed because the extremes can sit in different records. With record 7
    // (recordTime 300, updateTime 310) and record 9 (recordTime 100, updateTime 120), the address
    // carries minRecordId 7, maxRecordId 9, updateTime 310 and minRecordTime 100.
    auto smallest = firstStoredRecord(childId, "recordId asc");
    auto largest = firstStoredRecord(childId, "recordId desc");
    auto newest = firstStoredRecord(childId, "updateTime desc");
    auto oldest = firstStoredRecord(childId, "recordTime asc");
    return ServiceAddress(self().uriChildRecordNew())
            .id(childId)
            .path("/profile")
            .query("minRecordId", smallest ? smallest->recordId : 0)
            .query("maxRecordId", largest ? largest->recordId : 0)
            .query("updateTime", newest ? newest->updateTime : 0)
            .query("minRecordTime", oldest ? oldest->recordTime : 0)
            .fixedQuery("action=all")
            .withSessionKey();
}

std::string CloudManagerChildRecord::oldChildRecordUri(int64_t childId, int64_t fromRecordTime)
{
    // The stored records decide where the older ones start; the caller's
    // time only counts while none is stored.
    if (auto oldest = firstStoredRecord(childId, "recordTime asc"))
        fromRecordTime = oldest->recordTime;
    // With stored record times 500 and 300 and a caller time of 400, the address asks from 300.
    // Records of a child that is not the account's are not saved by the fetch, so while none are
    // stored the caller has to move fromRecordTime on itself.
    return ServiceAddress(self().uriChildRecordFetch())
            .id(childId)
            .query("recordTime", fromRecordTime)
            .withSessionKey();
}

OptionalRecordList<ChildRecord> CloudManagerChildRecord::_requestGetChildRecord(int64_t childId, const std::string& uri,
                                                                                bool /*isOld*/)
{
    int32_t status = 0;
    HttpResult reply = send("GET", uri, &status);
    // Leaving here, before any database call, is what keeps the stored data untouched by a failed
    // request.
    if (reply.isNull() || !CloudManager::requestSucceeded(status, reply, nullptr))
        return std::nullopt;
    // A bare array has no place for sync times or a summary, so the stored ones are left as they
    // are.
    if (reply.isArray())
        return childRecordsFromArray(reply.json(), childId);

    // An object reply, or a text or bytes reply that holds nothing of it:
    // the sync times are stored either way (0 when absent).
    static const nlohmann::json kNothing = nlohmann::json::object();
    // With kNothing the lookups below find nothing, and the method returns an empty list rather
    // than nullopt: the request counts as successful without records.
    const nlohmann::json& object = reply.isDictionary() ? reply.json() : kNothing;
    DBManager& db = DBManager::sharedInstance();
    db.saveCachedListWithArray({
        syncTimeRow(Cached_Type_ChildRecordData, childId, object, "recordSyncTime"),
        syncTimeRow(Cached_Type_ChildRecordSumData, childId, object, "recordSumSyncTime"),
    });
    // The summary is optional. When it is absent or cannot be mapped nothing is saved for it, and
    // the fetch goes on to the records either way.
    if (auto sum = object.find("childRecordSum"); sum != object.end()) {
        if (auto summary = objectWithKeyValues<ChildRecordSummary>(*sum))
            (void)db.saveData(*summary);
    }
    auto records = object.find("childRecords");
    // A missing list becomes an empty array, and childRecordsFromArray turns a value of another
    // type into an empty result too. The temporary lives until the call returns, so passing it by
    // reference is valid.
    return childRecordsFromArray(records == object.end() ? nlohmann::json::array() : *records, childId);
}

RecordList<ChildRecord> CloudManagerChildRecord::childRecordsFromArray(const nlohmann::json& array, int64_t childId)
{
    RecordList<ChildRecord> records;
    if (!array.is_array())
        return records;
    DBManager& db = DBManager::sharedInstance();
    // Elements that cannot be mapped are skipped without failing the rest. For a reply with
    // records 5, 6 (deleted) and 7, record 6 is removed from the store, and 5 and 7 are returned
    // in that order.
    for (const auto& element : array) {
        auto record = ChildRecord::recordWithReply(element);
        if (!record)
            continue;
        // The removal applies to whichever child was fetched; the ownership check further down
        // governs saving only.
        if (record->deleted) {
            (void)db.cleanTableDataPrimaryKey<ChildRecord>(record->recordId);
            continue;
        }
        records.push_back(std::move(record));
    }
    // Only the account's own children are kept; others are shown, not stored.
    auto account = self().cachedAccount();
    // Without a held account nothing is saved, yet the records are still returned. The result of
    // the save is ignored, so the caller cannot learn from the list whether it was stored.
    if (account && account->isMyChild(childId))
        (void)db.saveData(records);
    return records;
}

void CloudManagerChildRecord::asyncRequestGetOldChildRecord(int64_t childId, int64_t fromRecordTime)
{
    // The address is built inside the task, which keeps its database lookup off the calling thread
    // and makes it use the records stored when the task runs, not when it was queued.
    platform::dispatchAsyncGlobal([this, childId, fromRecordTime] {
        auto records = _requestGetChildRecord(childId, oldChildRecordUri(childId, fromRecordTime), true);
        self().getDelegate().invoke(&CloudManagerDelegate::didReceiveOldChildRecord, records);
    });
}

RecordList<ChildRecord> CloudManagerChildRecord::loadChildRecord()
{
    return firstPage(currentChildId(self()));
}

RecordList<ChildRecord> CloudManagerChildRecord::loadChildRecordWithChildId(int64_t childId)
{
    return firstPage(childId);
}

RecordList<ChildRecord> CloudManagerChildRecord::loadMoreChildRecord(int64_t recordTime)
{
    // With records at 300, 200 and 100 and a cursor of 200, only the one at 100 is returned. An
    // empty list means nothing older is stored locally; it says nothing about the server.
    return DBManager::sharedInstance().loadTableData<ChildRecord>(
        { " where childId = ? and recordTime < ? order by recordTime desc limit ?",
          { currentChildId(self()), recordTime, kChildRecordPageSize } });
}

OptionalRecordList<ChildRecordPicture> CloudManagerChildRecord::RequestGetFamilyChildRecordWithChildId(int64_t childId)
{
    return listRequest<ChildRecordPicture>(
        "GET", ServiceAddress(self().uriFamilyChildRecord()).id(childId).withSessionKey(), nullptr);
}

void CloudManagerChildRecord::asyncRequestGetFamilyChildRecordWithChildId(int64_t childId)
{
    platform::dispatchAsyncGlobal([this, childId] {
        auto pictures = RequestGetFamilyChildRecordWithChildId(childId);
        // A failed request and an empty list both end silently here, so a screen must not wait for
        // this delegate call to finish its loading state.
        if (pictures && !pictures->empty())
            self().getDelegate().invoke(&CloudManagerDelegate::didgetFamilyRecord, *pictures);
    });
}

// --- Growth-record actions, labels and class children ------------------------

std::optional<std::string> CloudManagerChildRecord::requestSharePublicKey(int64_t recordId)
{
    return textRequest("PUT", ServiceAddress(self().uriSharedRecord()).id(recordId).path("/0").withSessionKey());
}

void CloudManagerChildRecord::asyncRequestSharePublicKey(int64_t recordId, TextCompletion completion)
{
    CloudManager::runAsync(
        HandBack::Post, [this, recordId] { return requestSharePublicKey(recordId); }, std::move(completion));
}

bool CloudManagerChildRecord::deleteChildRecordByRecordId(int64_t recordId, CMErrorPtr* error)
{
    // The stored copy is not removed by this method. childRecordsFromArray removes it once a fetch
    // reports the record as deleted.
    return flagRequest(
        "DELETE", ServiceAddress(self().uriChildRecordDelete()).id(recordId).withSessionKey(), error);
}

void CloudManagerChildRecord::asyncDeleteChildRecordByRecordId(int64_t recordId, FlagCompletion completion)
{
    // The lambda receives an error slot to pass on, which is how the error of the blocking method
    // reaches the completion along with the flag.
    runTwinWithError(HandBack::Post,
        [this, recordId](CMErrorPtr* error) { return deleteChildRecordByRecordId(recordId, error); },
        std::move(completion));
}

std::optional<std::string> CloudManagerChildRecord::changeChildRecordStatusByRecordId(int64_t recordId)
{
    // The request names the record but not the wanted visibility, so a caller cannot ask for a
    // particular state.
    return textRequest(
        "POST", ServiceAddress(self().uriChildRecordEdit()).path("/purview").id(recordId).withSessionKey());
}

void CloudManagerChildRecord::asyncChangeChildRecordStatusByRecordId(int64_t recordId)
{
    platform::dispatchAsyncGlobal([this, recordId] {
        // A failure and an empty reply text both become "", so the delegate cannot tell them
        // apart.
        std::string text = changeChildRecordStatusByRecordId(recordId).value_or(std::string());
        self().getDelegate().invoke(&CloudManagerDelegate::didChangeRecordStatus, text, recordId);
    });
}

OptionalRecordList<ChildRecordMessageList> CloudManagerChildRecord::getSupportOrCommentListWithChildId(
    int64_t childId, int64_t childRecordId, int64_t minDataId, int64_t type, CMErrorPtr* error)
{
    // Both ids are int64_t and enter the path in this order, child first. Swapped arguments would
    // still compile and address something else.
    return listRequest<ChildRecordMessageList>("GET",
        ServiceAddress(self().uriChildRecordGetSupportOrCommentList())
                .id(childId)
                .id(childRecordId)
                .path("/messages")
                .query("type", type)
                .query("minDataId", minDataId)
                .withSessionKey(),
        error);
}

void CloudManagerChildRecord::asyncGetSupportOrCommentListWithChildId(int64_t childId, int64_t childRecordId,
                                                                      int64_t minDataId, int64_t type,
                                                                      ListCompletion<ChildRecordMessageList> completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, childId, childRecordId, minDataId, type](CMErrorPtr* error) {
            return getSupportOrCommentListWithChildId(childId, childRecordId, minDataId, type, error);
        },
        std::move(completion));
}

std::optional<std::string> CloudManagerChildRecord::getRecordLabel()
{
    auto labels = textRequest("GET", ServiceAddress(self().uriGetRecordLabel()).withSessionKey());
    // The test is for presence, not content: an empty text that arrives is saved as well, while a
    // failure skips the save.
    if (labels)
        DBManager::sharedInstance().saveInformationItem(KEY_TOPIC_STRING, *labels);
    return labels;
}

void CloudManagerChildRecord::asyncGetRecordLabelCompletion(
    std::function<void(std::optional<std::string>, CMErrorPtr)> completion)
{
    // getRecordLabel reports no error, so a null one is paired with its result to fit the
    // two-argument completion. Callers must recognise a failure by the nullopt.
    CloudManager::runAsync(
        HandBack::Post, [this] { return std::make_tuple(getRecordLabel(), CMErrorPtr()); }, std::move(completion));
}

std::shared_ptr<ChildDetailModel> CloudManagerChildRecord::getChildDetailModelByChildId(int64_t childId,
                                                                                        CMErrorPtr* error)
{
    return recordRequest<ChildDetailModel>(
        "GET", ServiceAddress(self().uriV1Relation()).path("/child").id(childId).withSessionKey(), error);
}

void CloudManagerChildRecord::asyncGetChildDetailModelByChildId(int64_t childId,
                                                                RecordCompletion<ChildDetailModel> completion)
{
    runTwinWithError(
        HandBack::Post, [this, childId](CMErrorPtr* error) { return getChildDetailModelByChildId(childId, error); },
        std::move(completion));
}

std::shared_ptr<ClassChildModel> CloudManagerChildRecord::putCreateClassChildWithChildModel(const ClassChildModel& child,
                                                                                            CMErrorPtr* error)
{
    // The result is mapped from the reply, not copied from the argument, so callers should go on
    // with the returned child. Nothing is written to the database here.
    return recordRequest<ClassChildModel>("PUT",
        ServiceAddress(self().uriV1Relation()).path("/child/create").withSessionKey(), error, CMErrorText::MoreInfo,
        keyValues(child));
}

void CloudManagerChildRecord::asyncPutCreateClassChildWithChildModel(ClassChildModel child,
                                                                     RecordCompletion<ClassChildModel> completion)
{
    // The child is moved into the lambda, so the task owns its copy and does not depend on the
    // caller's object once this method returns.
    runTwinWithError(
        HandBack::Post,
        [this, child = std::move(child)](CMErrorPtr* error) { return putCreateClassChildWithChildModel(child, error); },
        std::move(completion));
}

std::shared_ptr<ClassChildModel> CloudManagerChildRecord::postUpdateClassChildWithChildModel(const ClassChildModel& child,
                                                                                             CMErrorPtr* error)
{
    // The address carries no child id, so the child to change has to be identified by the fields
    // sent in the body.
    return recordRequest<ClassChildModel>("POST",
        ServiceAddress(self().uriV1Relation()).path("/child/update").withSessionKey(), error, CMErrorText::MoreInfo,
        keyValues(child));
}

void CloudManagerChildRecord::asyncPostUpdateClassChildWithChildModel(ClassChildModel child,
                                                                      RecordCompletion<ClassChildModel> completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, child = std::move(child)](
            CMErrorPtr* error) { return postUpdateClassChildWithChildModel(child, error); },
        std::move(completion));
}

}
