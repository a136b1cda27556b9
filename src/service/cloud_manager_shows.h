#pragma once

// The show side of the growth record: the show feed's list, a child's open
// records, flowers (likes), the replies under a record, the visitors and
// the visit mark, a show by record id, a child's show house, the star rank
// list and a child's totals. CloudManager inherits these; call them on
// CloudManager::sharedInstance().
//
// Nothing is stored. Each synchronous method blocks its thread for one
// request (never call it on the main queue); the failure has already been
// shown by the error mapping, so methods only return null, nullopt or false.
// Every request carries the held account's session key last. Asynchronous
// twins run on the global queue and call their completion (an empty one is
// skipped) on the main queue while the background task waits; the others
// send their CloudManagerDelegate event on the main queue.

#include "service/cloud_manager_delegate.h"
#include "service/cm_error.h"
#include "service/completions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

class CloudManager;
struct ChildRank;
struct ChildRecord;
struct ChildRecordReply;
struct ChildRecordVisitor;
struct ChildShow;
struct ChildTotal;
struct ShowHouseProfile;

// Which show list: the current class's school only, or every school.
inline constexpr int32_t kChildShowTypeSchool = 0;
inline constexpr int32_t kChildShowTypeAll = 1;

class CloudManagerShows : public ServiceCompletions {
public:

    CloudManagerShows(const CloudManagerShows&) = delete;
    CloudManagerShows& operator=(const CloudManagerShows&) = delete;

    // One page of shows older than recordTime (the paging cursor) under the
    // label (empty for all); type kChildShowTypeSchool narrows it to the
    // current class's school (0 without a class), kChildShowTypeAll does not.
    OptionalRecordList<ChildShow> requestGetChildShow(int64_t recordTime, int32_t type, const std::string& topic,
                                                      bool isRecommend, CMErrorPtr* error = nullptr);
    void asyncRequestGetChildShow(int64_t recordTime, int32_t type, const std::string& topic, bool isRecommend,
                                  ListCompletion<ChildShow> completion);
    // A child's public records older than recordTime; not stored.
    OptionalRecordList<ChildRecord> requestGetOpenChildRecordWithChildId(int64_t childId, int64_t recordTime,
                                                                         CMErrorPtr* error = nullptr);
    void asyncRequestGetOpenChildRecordWithChildId(int64_t childId, int64_t recordTime,
                                                   ListCompletion<ChildRecord> completion);

    // Gives the record flowers: the service's plain-text answer ("-1" when
    // the user gave some before), nullopt on failure or any other answer.
    std::optional<std::string> flowersWithRecordId(int64_t recordId);
    // On the main queue: completion(true, null) when the flowers were given; a
    // repeat shows the note "已经喜欢过啦~" instead; a failure does nothing.
    void asyncFlowersWithRecordId(int64_t recordId, FlagCompletion completion);

    // Replies after replyId (0: the first page).
    OptionalRecordList<ChildRecordReply> requestGetChildShowReplyByShowId(int64_t showId, int64_t replyId,
                                                                          int64_t pageSize);
    // Posts a reply as the held account's user; the new reply, or null.
    std::shared_ptr<ChildRecordReply> replyChildRecordByRecordId(int64_t recordId, const std::string& content,
                                                                 int64_t replyUserId);
    [[nodiscard]] bool deleteChildRecordReplyByReplyId(int64_t replyId);
    // Event didDeleteChildRecordReply.
    void asyncDeleteChildRecordReplyByReplyId(int64_t replyId);

    // Visitors created before createTime (0: the first page).
    OptionalRecordList<ChildRecordVisitor> requestGetVisitorWithRecordId(int64_t recordId, int64_t childId,
                                                                         int64_t createTime, int64_t type,
                                                                         int64_t pageSize);
    // Event didGetVisitorList.
    void asyncRequestGetVisitorWithRecordId(int64_t recordId, int64_t childId, int64_t createTime, int64_t type,
                                            int64_t pageSize);
    // Marks the record visited; the answer is not examined.
    void visitSomeBodyChildRecordByRecordId(int64_t recordId);
    void asyncVisitSomeBodyChildRecordByRecordId(int64_t recordId);

    // A show by its record id; *error gets the status and code, no text.
    std::shared_ptr<ChildShow> requestGetChildShowByRecordId(int64_t recordId, CMErrorPtr* error);
    // Event didGetChildShowFromRecordId.
    void asyncRequestGetChildShowByRecordId(int64_t recordId);

    // A child's show house, by the child or by a user: exactly one id must be
    // non-zero, else nothing is sent and the result is null.
    std::shared_ptr<ShowHouseProfile> requestGetShowHouseProfileByChildId(int64_t childId, int64_t userId);
    void asyncRequestGetShowHouseProfileByChildId(int64_t childId, int64_t userId,
                                                  std::function<void(std::shared_ptr<ShowHouseProfile>)> completion);

    // The star ranking in sections: rank 1; ranks 2 and 3; rank 4 on. Empty
    // sections are left out, so an empty result means no ranking (failure,
    // empty list or no list).
    std::vector<RecordList<ChildRank>> requestGetRankList();
    std::shared_ptr<ChildTotal> requestGetTotalFetchWithChildId(int64_t childId);

protected:
    CloudManagerShows() = default;
    ~CloudManagerShows() = default;

private:
    CloudManager& self();
};

}
