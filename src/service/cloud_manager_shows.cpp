/*
 * Builds the addresses for shows, growth-record replies, visitors, flowers and rankings, sends
 * them on the calling thread and turns the replies into records. Where the reply needs its own
 * checks, a method calls send and requestSucceeded itself; otherwise listRequest, recordRequest,
 * flagRequest or textRequest does the sending and parsing. The async forms move the same
 * synchronous call to the background and hand its result to a completion or a delegate event.
 * Nothing is kept between calls: the session key and the user come from the CloudManager reached
 * through self().
 */
#include "service/cloud_manager_shows.h"
#include "service/cloud_manager.h"
#include "service/cloud_manager_posts_support.h"

#include "core/model/account_info.h"
#include "core/model/child_records.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"
#include "core/model/simple_class_model.h"
#include "kit/hud_helper.h"

#include "platform/foundation/dispatch.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace sprout {

using namespace posts;

namespace {

// A flowers answer saying the user gave this record flowers before.
constexpr const char* kFlowersGivenBefore = "-1";
constexpr const char* kFlowersRepeatNote = "已经喜欢过啦~";

// Each item of a 2xx array reply built by `build` (null items left out);
// nullopt for any other reply, with the error of a failed one.
template <typename T, typename Build>
OptionalRecordList<T> builtList(const std::string& url, Build build, CMErrorPtr* error)
{
    int32_t status = 0;
    HttpResult reply = send("GET", url, &status);
    // requestSucceeded comes first so that a failed reply fills the error before the shape is
    // looked at. A 2xx reply that is an object rather than an array also ends here as nullopt,
    // with no error added by this function.
    if (!CloudManager::requestSucceeded(status, reply, error) || !reply.isArray())
        return std::nullopt;
    RecordList<T> list;
    for (const auto& item : reply.json()) {
        if (auto record = build(item))
            list.push_back(std::move(record));
    }
    // An empty array comes back as an empty list, not nullopt, so a caller that pages can tell the
    // end of the data from a failure.
    return list;
}

}

// The cast is unchecked and holds only because the object is the base part of a CloudManager. The
// protected constructor keeps anyone from creating this class on its own.
CloudManager& CloudManagerShows::self()
{
    return static_cast<CloudManager&>(*this);
}

OptionalRecordList<ChildShow> CloudManagerShows::requestGetChildShow(int64_t recordTime, int32_t type,
                                                                     const std::string& topic, bool isRecommend,
                                                                     CMErrorPtr* error)
{
    ServiceAddress address(self().uriChildShowFetchV3());
    // Only kChildShowTypeSchool adds a school. Any other type value, not just kChildShowTypeAll,
    // sends no schoolId and so asks for every school.
    if (type == kChildShowTypeSchool)
        address.query("schoolId", SimpleClassModel::getCurrentSchoolId());
    address.query("label", topic)
        .flag("recommend", isRecommend)
        .query("recordTime", recordTime)
        .withSessionKey(heldSessionKey(self()));
    return builtList<ChildShow>(address, &ChildShow::showWithReply, error);
}

// The topic is copied into the task because the caller's string may be gone when it runs. The
// manager itself is captured as a bare pointer and must outlive the task.
void CloudManagerShows::asyncRequestGetChildShow(int64_t recordTime, int32_t type, const std::string& topic,
                                                 bool isRecommend, ListCompletion<ChildShow> completion)
{
    runTwinWithError(HandBack::Wait, [this, recordTime, type, topic, isRecommend](CMErrorPtr* error) {
        return requestGetChildShow(recordTime, type, topic, isRecommend, error);
    },
                     std::move(completion));
}

OptionalRecordList<ChildRecord> CloudManagerShows::requestGetOpenChildRecordWithChildId(int64_t childId, int64_t recordTime,
                                                                                        CMErrorPtr* error)
{
    // The child goes into the path, while the fixed purview=1 narrows the answer to open records.
    // Sharing builtList with the show feed gives both lists the same meaning of empty and nullopt.
    return builtList<ChildRecord>(ServiceAddress(self().uriChildRecordFetch())
            .id(childId)
            .fixedQuery("purview=1")
            .query("recordTime", recordTime)
            .withSessionKey(heldSessionKey(self())),
                                  &ChildRecord::recordWithReply, error);
}

void CloudManagerShows::asyncRequestGetOpenChildRecordWithChildId(int64_t childId, int64_t recordTime,
                                                                  ListCompletion<ChildRecord> completion)
{
    runTwinWithError(HandBack::Wait, [this, childId, recordTime](CMErrorPtr* error) {
        return requestGetOpenChildRecordWithChildId(childId, recordTime, error);
    },
                     std::move(completion));
}

// The answer is handed on untouched, so a repeat looks like a success here. Synchronous callers
// must compare it with "-1" themselves, as asyncFlowersWithRecordId does.
std::optional<std::string> CloudManagerShows::flowersWithRecordId(int64_t recordId)
{
    return textRequest("PUT", ServiceAddress(self().uriFlowers()).id(recordId).withSessionKey(heldSessionKey(self())));
}

void CloudManagerShows::asyncFlowersWithRecordId(int64_t recordId, FlagCompletion completion)
{
    platform::dispatchAsyncGlobal([this, recordId, completion = std::move(completion)] {
        std::optional<std::string> answer = flowersWithRecordId(recordId);
        // A failure ends the task without calling the completion, so a caller must not wait for it
        // to restore its state.
        if (!answer)
            return;
        // The block borrows answer and completion by reference. That works because
        // dispatchSyncMain returns only after the block has run; posting it without waiting would
        // leave both references dangling.
        platform::dispatchSyncMain([&] {
            if (*answer == kFlowersGivenBefore)
                HudHelper::showMessage(kFlowersRepeatNote, nullptr);
            else if (completion)
                completion(true, nullptr);
        });
    });
}

OptionalRecordList<ChildRecordReply> CloudManagerShows::requestGetChildShowReplyByShowId(int64_t showId, int64_t replyId,
                                                                                         int64_t pageSize)
{
    // The order of the id calls is the order in the path: the show first, then the reply to
    // continue from. Swapping them would ask for another show's replies.
    return listRequest<ChildRecordReply>("GET",
        ServiceAddress(self().uriChildShowFetch())
                .path("/reply")
                .id(showId)
                .id(replyId)
                .query("pageSize", pageSize)
                .withSessionKey(heldSessionKey(self())));
}

std::shared_ptr<ChildRecordReply> CloudManagerShows::replyChildRecordByRecordId(int64_t recordId, const std::string& content,
                                                                                int64_t replyUserId)
{
    // Holding the shared pointer keeps loginInfo alive while the body is built, even if the
    // manager switches accounts meanwhile. Without an account or login info the user id is sent as
    // 0.
    std::shared_ptr<AccountInfo> account = self().cachedAccount();
    // ordered_json keeps the keys in the order written here; the plain json type would sort them
    // by name.
    nlohmann::ordered_json body {
        { "childRecordId", recordId },
        { "userId", account && account->loginInfo ? account->loginInfo->userId : 0 },
        { "content", content },
        { "replyUserId", replyUserId },
    };
    return recordRequest<ChildRecordReply>("POST",
                                           ServiceAddress(self().uriBaseV2())
                                                   .path("/child/show/reply")
                                                   .id(recordId)
                                                   .withSessionKey(heldSessionKey(self())),
                                           nullptr, CMErrorText::MoreInfo, orderedJsonBody(body));
}

bool CloudManagerShows::deleteChildRecordReplyByReplyId(int64_t replyId)
{
    // The path is the one used for posting a reply, but here the id is the reply's, whereas
    // replyChildRecordByRecordId puts the record's id there. The two must not be mixed up.
    return flagRequest("DELETE",
        ServiceAddress(self().uriBaseV2())
                .path("/child/show/reply")
                .id(replyId)
                .withSessionKey(heldSessionKey(self())));
}

void CloudManagerShows::asyncDeleteChildRecordReplyByReplyId(int64_t replyId)
{
    platform::dispatchAsyncGlobal([this, replyId] {
        bool deleted = deleteChildRecordReplyByReplyId(replyId);
        // The event carries only the flag, not the reply id, so a receiver cannot tell two
        // overlapping deletions apart by the event alone.
        self().getDelegate().invoke(&CloudManagerDelegate::didDeleteChildRecordReply, deleted);
    });
}

OptionalRecordList<ChildRecordVisitor> CloudManagerShows::requestGetVisitorWithRecordId(int64_t recordId, int64_t childId,
                                                                                        int64_t createTime, int64_t type,
                                                                                        int64_t pageSize)
{
    // The paging cursor createTime travels in the path after the record id, not as a query value
    // like the other filters.
    return listRequest<ChildRecordVisitor>("GET",
        ServiceAddress(self().uriChildShowFetch())
                .path("/visitor")
                .id(recordId)
                .id(createTime)
                .query("childId", childId)
                .query("type", type)
                .query("pageSize", pageSize)
                .withSessionKey(heldSessionKey(self())));
}

void CloudManagerShows::asyncRequestGetVisitorWithRecordId(int64_t recordId, int64_t childId, int64_t createTime,
                                                           int64_t type, int64_t pageSize)
{
    platform::dispatchAsyncGlobal([this, recordId, childId, createTime, type, pageSize] {
        auto visitors = requestGetVisitorWithRecordId(recordId, childId, createTime, type, pageSize);
        // A failed request still sends the event, with nullopt in place of the list, so receivers
        // must check it before reading visitors.
        self().getDelegate().invoke(&CloudManagerDelegate::didGetVisitorList, std::move(visitors));
    });
}

void CloudManagerShows::visitSomeBodyChildRecordByRecordId(int64_t recordId)
{
    (void)flagRequest("POST",
        ServiceAddress(self().uriBaseV2())
                .path("/child/show/visitor")
                .id(recordId)
                .withSessionKey(heldSessionKey(self())));
}

// No event follows, whether the mark was accepted or not.
void CloudManagerShows::asyncVisitSomeBodyChildRecordByRecordId(int64_t recordId)
{
    platform::dispatchAsyncGlobal([this, recordId] { visitSomeBodyChildRecordByRecordId(recordId); });
}

std::shared_ptr<ChildShow> CloudManagerShows::requestGetChildShowByRecordId(int64_t recordId, CMErrorPtr* error)
{
    int32_t status = 0;
    HttpResult reply = send("GET", ServiceAddress(self().uriChildShowFetch())
            .path("/id")
            .id(recordId)
            .withSessionKey(heldSessionKey(self())),
                            &status);
    // Any 2xx reply passes on to showWithReply whatever its JSON type, so unlike in builtList the
    // shape is left to the builder.
    if (!CloudManager::requestSucceeded(status, reply, error, CMErrorText::Empty))
        return nullptr;
    return ChildShow::showWithReply(reply.json());
}

void CloudManagerShows::asyncRequestGetChildShowByRecordId(int64_t recordId)
{
    platform::dispatchAsyncGlobal([this, recordId] {
        CMErrorPtr error;
        std::shared_ptr<ChildShow> show = requestGetChildShowByRecordId(recordId, &error);
        // The error travels with the show in the same event, which gives the receiver the status
        // and code when the show is null.
        self().getDelegate().invoke(&CloudManagerDelegate::didGetChildShowFromRecordId, std::move(show), std::move(error));
    });
}

std::shared_ptr<ShowHouseProfile> CloudManagerShows::requestGetShowHouseProfileByChildId(int64_t childId, int64_t userId)
{
    // The service's path has no "/" between "fetch" and "child".
    ServiceAddress address(self().uriChildRecordFetchV2() + "child/house");
    // Exactly one id chooses the query: (5, 0) asks by childId, (0, 9) asks by userId, and both
    // (0, 0) and (5, 9) return null before anything is sent.
    if (childId != 0 && userId == 0)
        address.query("childId", childId);
    else if (childId == 0 && userId != 0)
        address.query("userId", userId);
    else
        return nullptr;
    // The session key is added only after the branch above so that it stays the last query value.
    return recordRequest<ShowHouseProfile>("GET", address.withSessionKey(heldSessionKey(self())));
}

void CloudManagerShows::asyncRequestGetShowHouseProfileByChildId(int64_t childId, int64_t userId,
                                                                 std::function<void(std::shared_ptr<ShowHouseProfile>)> completion)
{
    // The completion gets null for a wrong pair of ids as well as for a failed request; no error
    // tells the two apart.
    waitTwin([this, childId, userId] { return requestGetShowHouseProfileByChildId(childId, userId); }, std::move(completion));
}

std::vector<RecordList<ChildRank>> CloudManagerShows::requestGetRankList()
{
    int32_t status = 0;
    HttpResult reply = send("GET", ServiceAddress(self().uriChildShowFetchV3())
            .path("/rank")
            .withSessionKey(heldSessionKey(self())), &status);
    if (!CloudManager::requestSucceeded(status, reply, nullptr) || !reply.isArray())
        return {};
    RecordList<ChildRank> first;
    RecordList<ChildRank> second;
    RecordList<ChildRank> rest;
    // The items are used without a null check, so rankedArrayWithReply must not return null ones.
    // The order it gives is kept within each section: ranks 1, 2, 3, 4, 5 become {1}, {2, 3} and
    // {4, 5}.
    for (auto& child : ChildRank::rankedArrayWithReply(reply.json())) {
        if (child->rank == 1)
            first.push_back(std::move(child));
        else if (child->rank <= 3)
            second.push_back(std::move(child));
        else
            rest.push_back(std::move(child));
    }
    std::vector<RecordList<ChildRank>> sections;
    // Walking over pointers lets each list be moved out; an initializer list of the lists
    // themselves would hold const copies. Since empty sections are dropped, the position says
    // nothing about the rank: without a rank 1 child, {2, 3} is at index 0. Readers should look at
    // the rank of the items.
    for (auto* section : { &first, &second, &rest }) {
        if (!section->empty())
            sections.push_back(std::move(*section));
    }
    return sections;
}

// Uses the rank list's path with a child id added, which turns the answer from a list into that
// child's single record of totals.
std::shared_ptr<ChildTotal> CloudManagerShows::requestGetTotalFetchWithChildId(int64_t childId)
{
    return recordRequest<ChildTotal>("GET", ServiceAddress(self().uriChildShowFetchV3())
            .path("/rank")
            .id(childId)
            .withSessionKey(heldSessionKey(self())));
}

}
