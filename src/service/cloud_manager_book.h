#pragma once

// The picture-book side of the service facade: the catalogue with its title
// search, a book's detail, electronic pages and play information, reading
// experiences (list, like, delete, publish with up to three pictures), the
// share key and the school's service page; and the lending desk: lookup by
// ISBN, borrowing, return and loss, the borrowing histories, the class's
// memberships, the membership invitation and order, a parent's wish and a
// teacher's recommendation. CloudManager inherits these; call them on
// CloudManager::sharedInstance().
//
// Nothing is stored and no event is sent. Each synchronous method blocks its
// thread for the whole exchange (never call it on the main queue) and fills
// *error (when given) with null on success, else the failed reply's error.
// Lists are null unless the reply is a JSON array; flags are true for every
// status from 200 to 299 whatever the body says. Texts a user typed or
// scanned (titles, ISBNs) are percent-encoded into the address here.
//
// Each asynchronous twin runs its method on the global queue and calls the
// completion (when one is given) on the main queue while the background task
// waits for it to return, so a caller must never block the main queue on one.
// Only the share key's completion is posted without waiting.

#include "service/cloud_manager_delegate.h"
#include "service/cm_error.h"
#include "service/service_address.h"
#include "service/completions.h"

#include "platform/ui/forward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

class CloudManager;
struct BorrowBookHistory;
struct ElectronicPictureBook;
struct PayVipInfo;
struct PictureBook;
struct PictureBookPlayInfo;
struct PictureBookReply;
struct PictureBookService;
struct PictureBookVip;

class CloudManagerBook : public ServiceCompletions {
public:
    template <typename T>
    using RecordCompletion = std::function<void(std::shared_ptr<T>, CMErrorPtr)>;
    using TextCompletion = std::function<void(std::optional<std::string>, CMErrorPtr)>;

    CloudManagerBook(const CloudManagerBook&) = delete;
    CloudManagerBook& operator=(const CloudManagerBook&) = delete;

    // --- Catalogue, detail and reading experiences --------------------------

    // One page of the catalogue: books whose title matches (an empty title
    // lists all), after the first `offset` books (the number already held).
    OptionalRecordList<PictureBook> requestGetBookListByTitle(const std::string& title, int64_t offset,
                                                              CMErrorPtr* error);
    void asyncRequestGetBookListByTitle(const std::string& title, int64_t offset,
                                        ListCompletion<PictureBook> completion);
    // The same, saying whether only audio books are wanted.
    OptionalRecordList<PictureBook> requestGetBookListByTitle(const std::string& title, int64_t offset,
                                                              bool audiobookOnly, CMErrorPtr* error);
    // Audio books only.
    void asyncRequestGetAudioBookListByTitle(const std::string& title, int64_t offset,
                                             ListCompletion<PictureBook> completion);
    // The school's books; a non-empty keyword narrows them.
    OptionalRecordList<PictureBook> requestGetBookListByschoolId(int64_t schoolId, const std::string& keyword,
                                                                 CMErrorPtr* error);
    void asyncrequestGetBookListByschoolId(int64_t schoolId, const std::string& keyword,
                                           ListCompletion<PictureBook> completion);
    // A book with its hot reading experiences.
    std::shared_ptr<PictureBook> requestGetBookDetailByschoolBookId(int64_t bookId, CMErrorPtr* error);
    void asyncrequestGetBookDetailByschoolBookId(int64_t bookId, RecordCompletion<PictureBook> completion);
    std::shared_ptr<ElectronicPictureBook> requestGetElectronicBookByBookId(int64_t bookId, CMErrorPtr* error);
    void asyncRequestGetElectronicBookByBookId(int64_t bookId, RecordCompletion<ElectronicPictureBook> completion);
    std::shared_ptr<PictureBookPlayInfo> requestGetBookPlayInfoByBookId(int64_t bookId, CMErrorPtr* error);
    void asyncRequestGetBookPlayInfoByBookId(int64_t bookId, RecordCompletion<PictureBookPlayInfo> completion);
    // One page of a book's reading experiences: minDataId 0 for the first,
    // then the rid of the last one held.
    OptionalRecordList<PictureBookReply> requestGetBookCommentListByschoolBookId(int64_t bookId, int64_t minDataId,
                                                                                 CMErrorPtr* error);
    void asyncrequestGetBookCommentListByschoolBookId(int64_t bookId, int64_t minDataId,
                                                      ListCompletion<PictureBookReply> completion);
    // Likes an experience; the service's plain-text answer, nullopt when it
    // answered anything else or failed.
    std::optional<std::string> postLikeBookCommentByreplyId(int64_t replyId, CMErrorPtr* error);
    void asyncPostLikeBookCommentByreplyId(int64_t replyId, TextCompletion completion);
    [[nodiscard]] bool postDeleteBookCommentByreplyId(int64_t replyId, CMErrorPtr* error);
    void asyncPostDeleteBookCommentByreplyId(int64_t replyId, FlagCompletion completion);
    // Publishes an experience (its bookId and content set) in one multipart
    // request, with the first three pictures scaled to 640 on the longer side.
    [[nodiscard]] bool postSaveBookCommentByreplyInfo(const PictureBookReply& replyInfo,
                                        const std::vector<platform::UIImagePtr>& imageList, CMErrorPtr* error);
    void asyncPostSaveBookCommentByreplyInfo(PictureBookReply replyInfo, std::vector<platform::UIImagePtr> imageList,
                                             FlagCompletion completion);
    // The school's picture-book service page near the device's stored
    // location ("kLocation_Latitude", "kLocation_Longitude"; 0 when absent).
    std::shared_ptr<PictureBookService> RequestGetPictureBookServiceBySchoolId(int64_t schoolId, CMErrorPtr* error);
    void asyncRequestGetPictureBookServiceBySchoolId(int64_t schoolId, RecordCompletion<PictureBookService> completion);
    // The key the share panel turns into the book's shared address; nullopt
    // when the request failed or the answer was no plain text.
    std::optional<std::string> requestPictrueBookSharePublicKey(int64_t bookId);
    // Posted to the main queue without waiting; called on failure too.
    void requestPictrueBookSharePublicKey(int64_t bookId, std::function<void(std::optional<std::string>)> completion);

    // --- Lending desk and membership ---------------------------------------

    // The school's copies with that ISBN (as scanned or typed); empty when
    // the school has none.
    OptionalRecordList<PictureBook> requestGetBookListByISBN(const std::string& isbn, CMErrorPtr* error);
    void asyncRequestGetBookListByISBN(const std::string& isbn, ListCompletion<PictureBook> completion);
    // Lends the school's copy bookId to the child; the new borrowing.
    std::shared_ptr<BorrowBookHistory> putBorrowBookByBookId(int64_t childId, int64_t bookId, CMErrorPtr* error);
    void asyncPutBorrowBookByBookId(int64_t childId, int64_t bookId, RecordCompletion<BorrowBookHistory> completion);
    std::shared_ptr<BorrowBookHistory> putBorrowBookByChildId(int64_t childId, const std::string& isbn,
                                                              CMErrorPtr* error);
    void asyncPutBorrowBookByChildId(int64_t childId, const std::string& isbn,
                                     RecordCompletion<BorrowBookHistory> completion);
    [[nodiscard]] bool postReturnBookByChildIdAndHistoryId(int64_t childId, int64_t historyId, CMErrorPtr* error);
    void asyncPostReturnBookByChildIdAndHistoryId(int64_t childId, int64_t historyId, FlagCompletion completion);
    [[nodiscard]] bool postReturnBorrowBookByChildId(int64_t childId, const std::string& isbn, CMErrorPtr* error);
    void asyncPostReturnBorrowBookByChildId(int64_t childId, const std::string& isbn, FlagCompletion completion);
    [[nodiscard]] bool postLostBorrowBookByHistoryId(int64_t historyId, CMErrorPtr* error);
    void asyncPostLostBorrowBookByHistoryId(int64_t historyId, FlagCompletion completion);
    // One page of borrowings: minDataId 0 for the first, then the historyId
    // of the last one held; an empty page ends the list.
    OptionalRecordList<BorrowBookHistory> requestGetChildBorrowHistoryByChildId(int64_t childId, int64_t minDataId,
                                                                                CMErrorPtr* error);
    void asyncrequestGetChildBorrowHistoryByChildId(int64_t childId, int64_t minDataId,
                                                    ListCompletion<BorrowBookHistory> completion);
    // The borrowings of the school's other children.
    OptionalRecordList<BorrowBookHistory> requestGetChildBorrowHistoryBySchoolId(int64_t schoolId, int64_t minDataId,
                                                                                 CMErrorPtr* error);
    void asyncrequestGetChildBorrowHistoryBySchoolId(int64_t schoolId, int64_t minDataId,
                                                     ListCompletion<BorrowBookHistory> completion);
    // Every child of the class, with or without membership.
    OptionalRecordList<PictureBookVip> requestGetClassChildVipByClassId(int64_t classId, CMErrorPtr* error);
    void asyncrequestGetClassChildVipByClassId(int64_t classId, ListCompletion<PictureBookVip> completion);
    [[nodiscard]] bool putInviteBookVipByChildId(int64_t childId, CMErrorPtr* error);
    void asyncPutInviteBookVipByChildId(int64_t childId, FlagCompletion completion);
    std::shared_ptr<PictureBookVip> requestGetVipChildInfoByChildId(int64_t childId, CMErrorPtr* error);
    void asyncrequestGetVipChildInfoByChildId(int64_t childId, RecordCompletion<PictureBookVip> completion);
    std::shared_ptr<PayVipInfo> requestGetBookVipPayInfoByChildId(int64_t childId, CMErrorPtr* error);
    void asyncrequestGetBookVipPayInfoByChildId(int64_t childId, RecordCompletion<PayVipInfo> completion);
    [[nodiscard]] bool PutParentwishborrowBorrowBookByChildId(int64_t childId, int64_t bookId, CMErrorPtr* error);
    void asyncPutParentwishborrowBorrowBookByChildId(int64_t childId, int64_t bookId, FlagCompletion completion);
    // Both ids go into the address in argument order.
    [[nodiscard]] bool PutTeacherRecommandBookByBookId(int64_t firstId, int64_t secondId, CMErrorPtr* error);
    void asyncPutTeacherRecommandBookByBookId(int64_t firstId, int64_t secondId, FlagCompletion completion);

protected:
    CloudManagerBook() = default;
    ~CloudManagerBook() = default;

private:
    CloudManager& self();
    // uriBaseV4 followed by the path.
    ServiceAddress bookAddress();
};

}
