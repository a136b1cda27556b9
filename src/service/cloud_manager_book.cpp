/*
 * Carries the picture book requests of the facade: catalogue and detail, reading experiences with
 * pictures, borrowing and returning, and membership. Each operation has a synchronous form that
 * builds an address, sends it and returns the parsed result, and a twin that runs this form in the
 * background and hands the result to a completion. Nearly all addresses start from bookAddress();
 * the share key uses another base. Nothing is cached here, so calls depend on one another only
 * through the ids that the caller passes on.
 */
#include "service/cloud_manager_book.h"
#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_helpers.h"
#include "service/request_pattern.h"

#include "core/model/json_mapper.h"
#include "core/model/picture_book_records.h"
#include "kit/image_expand.h"

#include "platform/foundation/format.h"
#include "platform/foundation/json_util.h"
#include "platform/foundation/url.h"
#include "platform/foundation/user_defaults.h"

#include <array>
#include <tuple>
#include <utility>

namespace sprout {
namespace {

// Experiences carry at most three pictures, each under its own part name.
constexpr std::array<const char*, 3> kPicturePartNames { "firstPicture", "secondPicture", "thirdPicture" };
// Applies to each picture of a reading experience and is handed to the scaler before the picture
// is encoded for upload.
constexpr int32_t kExperiencePictureSide = 640;
}

// The downcast is valid because CloudManager derives from this class and the object is always the
// facade itself. Calling it on a CloudManagerBook that is not part of a CloudManager would be
// undefined behaviour.
CloudManager& CloudManagerBook::self()
{
    return static_cast<CloudManager&>(*this);
}

// Returns a new address on every call, so a request can extend its own without affecting another.
// Changing the base here moves every request built on it to another API version.
ServiceAddress CloudManagerBook::bookAddress()
{
    return ServiceAddress(self().uriBaseV4());
}

// --- Catalogue, detail and reading experiences ------------------------------

OptionalRecordList<PictureBook> CloudManagerBook::requestGetBookListByTitle(const std::string& title, int64_t offset,
                                                                            CMErrorPtr* error)
{
    // The title is added through query(), which encodes it, so callers pass it as plain text.
    // CMErrorText::Empty selects the text that a failure carries in *error.
    return listRequest<PictureBook>("GET",
        bookAddress().path("/book/list").query("title", title).query("offset", offset).withSessionKey(),
        error, CMErrorText::Empty);
}

// The pattern for the twins below: the lambda copies the arguments, calls the synchronous form
// with an error slot, and runTwinWithError delivers result and error together. The copies matter,
// because title is a reference whose string may be gone when the background work starts. With
// HandBack::Wait the background task stays occupied until the completion has returned, so a slow
// completion holds it up.
void CloudManagerBook::asyncRequestGetBookListByTitle(const std::string& title, int64_t offset,
                                                      ListCompletion<PictureBook> completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, title, offset](CMErrorPtr* error) { return requestGetBookListByTitle(title, offset, error); },
        std::move(completion));
}

// Uses the same path as the shorter overload and differs only in the audiobookOnly flag. A change
// to the shared part of the query belongs in both.
OptionalRecordList<PictureBook> CloudManagerBook::requestGetBookListByTitle(const std::string& title, int64_t offset,
                                                                            bool audiobookOnly, CMErrorPtr* error)
{
    return listRequest<PictureBook>("GET",
        bookAddress()
                .path("/book/list")
                .query("title", title)
                .query("offset", offset)
                .flag("audiobookOnly", audiobookOnly)
                .withSessionKey(),
        error, CMErrorText::Empty);
}

void CloudManagerBook::asyncRequestGetAudioBookListByTitle(const std::string& title, int64_t offset,
                                                           ListCompletion<PictureBook> completion)
{
    // The fixed true selects the overload with the flag; leaving it out would silently call the
    // plain title search instead.
    runTwinWithError(
        HandBack::Wait,
        [this, title, offset](CMErrorPtr* error) { return requestGetBookListByTitle(title, offset, true, error); },
        std::move(completion));
}

// Lists the books of one school. With school 5 the path is /book/5/list, with or without a
// keyword.
OptionalRecordList<PictureBook> CloudManagerBook::requestGetBookListByschoolId(int64_t schoolId,
                                                                               const std::string& keyword,
                                                                               CMErrorPtr* error)
{
    // Kept in a named variable because the keyword is optional. query() changes the address in
    // place, which is why its result can be ignored below.
    ServiceAddress address = bookAddress().path("/book").id(schoolId).path("/list");
    if (!keyword.empty())
        address.query("keyword", keyword);
    // The session key is added after the optional keyword, so both forms of the request share this
    // one call.
    return listRequest<PictureBook>("GET", address.withSessionKey(), error, CMErrorText::Empty);
}

// The keyword is copied into the task even when empty; the synchronous form decides whether to
// send it.
void CloudManagerBook::asyncrequestGetBookListByschoolId(int64_t schoolId, const std::string& keyword,
                                                         ListCompletion<PictureBook> completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, schoolId, keyword](CMErrorPtr* error) { return requestGetBookListByschoolId(schoolId, keyword, error); },
        std::move(completion));
}

// Fetches a single record by an id placed between "/book" and "/detailed". The electronic and play
// information requests put their id in the same position and differ in the last path element and
// the record type.
std::shared_ptr<PictureBook> CloudManagerBook::requestGetBookDetailByschoolBookId(int64_t bookId, CMErrorPtr* error)
{
    return recordRequest<PictureBook>("GET",
        bookAddress().path("/book").id(bookId).path("/detailed").withSessionKey(), error,
        CMErrorText::Empty);
}

void CloudManagerBook::asyncrequestGetBookDetailByschoolBookId(int64_t bookId, RecordCompletion<PictureBook> completion)
{
    runTwinWithError(
        HandBack::Wait, [this, bookId](CMErrorPtr* error) { return requestGetBookDetailByschoolBookId(bookId, error); },
        std::move(completion));
}

std::shared_ptr<ElectronicPictureBook> CloudManagerBook::requestGetElectronicBookByBookId(int64_t bookId,
                                                                                          CMErrorPtr* error)
{
    // Asks for CMErrorText::MoreInfo, unlike the detail and play information requests, so a
    // failure here carries a different text in *error.
    return recordRequest<ElectronicPictureBook>("GET",
        bookAddress().path("/book").id(bookId).path("/electronic").withSessionKey(), error,
        CMErrorText::MoreInfo);
}

void CloudManagerBook::asyncRequestGetElectronicBookByBookId(int64_t bookId,
                                                             RecordCompletion<ElectronicPictureBook> completion)
{
    runTwinWithError(
        HandBack::Wait, [this, bookId](CMErrorPtr* error) { return requestGetElectronicBookByBookId(bookId, error); },
        std::move(completion));
}

std::shared_ptr<PictureBookPlayInfo> CloudManagerBook::requestGetBookPlayInfoByBookId(int64_t bookId, CMErrorPtr* error)
{
    // The template argument decides how the reply is read, so it has to change together with the
    // path if this request is ever pointed elsewhere.
    return recordRequest<PictureBookPlayInfo>("GET",
        bookAddress().path("/book").id(bookId).path("/playinfo").withSessionKey(), error,
        CMErrorText::Empty);
}

void CloudManagerBook::asyncRequestGetBookPlayInfoByBookId(int64_t bookId,
                                                           RecordCompletion<PictureBookPlayInfo> completion)
{
    runTwinWithError(
        HandBack::Wait, [this, bookId](CMErrorPtr* error) { return requestGetBookPlayInfoByBookId(bookId, error); },
        std::move(completion));
}

// Fetches the replies to one book. minDataId is sent as given, including 0, so the caller decides
// where the list starts.
OptionalRecordList<PictureBookReply> CloudManagerBook::requestGetBookCommentListByschoolBookId(int64_t bookId,
                                                                                               int64_t minDataId,
                                                                                               CMErrorPtr* error)
{
    return listRequest<PictureBookReply>("GET",
        bookAddress().path("/book").id(bookId).path("/reply").query("minDataId", minDataId).withSessionKey(),
        error, CMErrorText::Empty);
}

void CloudManagerBook::asyncrequestGetBookCommentListByschoolBookId(int64_t bookId, int64_t minDataId,
                                                                    ListCompletion<PictureBookReply> completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, bookId, minDataId](
            CMErrorPtr* error) { return requestGetBookCommentListByschoolBookId(bookId, minDataId, error); },
        std::move(completion));
}

// Returns the reply as text rather than as a flag, so a caller can use what the server answers.
// The id belongs to a reply, not to the book it was written for.
std::optional<std::string> CloudManagerBook::postLikeBookCommentByreplyId(int64_t replyId, CMErrorPtr* error)
{
    return textRequest(
        "POST", bookAddress().path("/book/reply").id(replyId).path("/like").withSessionKey(), error);
}

void CloudManagerBook::asyncPostLikeBookCommentByreplyId(int64_t replyId, TextCompletion completion)
{
    runTwinWithError(
        HandBack::Wait, [this, replyId](CMErrorPtr* error) { return postLikeBookCommentByreplyId(replyId, error); },
        std::move(completion));
}

// The DELETE method and the "/delete" path element are both part of this request. Only success or
// failure comes back, so a caller that shows the list must remove the entry itself.
bool CloudManagerBook::postDeleteBookCommentByreplyId(int64_t replyId, CMErrorPtr* error)
{
    return flagRequest("DELETE",
                       bookAddress().path("/book/reply").id(replyId).path("/delete").withSessionKey(),
                       error);
}

void CloudManagerBook::asyncPostDeleteBookCommentByreplyId(int64_t replyId, FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Wait, [this, replyId](CMErrorPtr* error) { return postDeleteBookCommentByreplyId(replyId, error); },
        std::move(completion));
}

// Sends a reading experience as one multipart request: the reply record as JSON, then up to three
// pictures. It scales and encodes the pictures on the calling thread before anything is sent,
// which is a reason to use the twin from a screen.
bool CloudManagerBook::postSaveBookCommentByreplyInfo(const PictureBookReply& replyInfo,
                                                      const std::vector<platform::UIImagePtr>& imageList,
                                                      CMErrorPtr* error)
{
    MultipartParts parts;
    // The record is always the first part, so an experience without pictures is still a complete
    // request.
    parts.emplace_back("pictureBookReply", platform::prettyJson(keyValues(replyInfo)));
    // Stops at the shorter of the two lengths: with two pictures both are sent, and with five only
    // indexes 0 to 2 are, the rest being ignored. The bound also keeps the index inside the table
    // of part names.
    for (size_t index = 0; index < imageList.size() && index < kPicturePartNames.size(); ++index) {
        // The result is optional and must be tested before use. If the second of three pictures
        // yields no data, the parts sent are firstPicture and thirdPicture.
        std::optional<platform::ImageBytes> data =
            UIImageExpand::scaleImageToData(imageList[index], kExperiencePictureSide);
        // A picture that cannot be encoded is left out; its neighbours keep
        // their own part names.
        if (data)
            parts.emplace_back(kPicturePartNames[index], std::string(data->begin(), data->end()));
    }
    // 0 lies outside 200-299, so a status that was never filled in counts as a failure.
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPostMultipart(
        bookAddress().path("/book/reply/save").withSessionKey().str(), {}, parts, &status);
    // Turns the status into the returned flag and fills *error if the caller gave one. No text is
    // chosen here, so the default, CMErrorText::MoreInfo, applies.
    return CloudManager::requestSucceeded(status, reply, error);
}

// Takes the record and the picture list by value and moves them into the task, which then owns
// them until the upload is over. Scaling and encoding therefore happen in the background as well.
void CloudManagerBook::asyncPostSaveBookCommentByreplyInfo(PictureBookReply replyInfo,
                                                           std::vector<platform::UIImagePtr> imageList,
                                                           FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, replyInfo = std::move(replyInfo), imageList = std::move(imageList)](
            CMErrorPtr* error) { return postSaveBookCommentByreplyInfo(replyInfo, imageList, error); },
        std::move(completion));
}

std::shared_ptr<PictureBookService> CloudManagerBook::RequestGetPictureBookServiceBySchoolId(int64_t schoolId,
                                                                                            CMErrorPtr* error)
{
    // The position comes from the stored defaults, not from the facade's location(). Calling
    // setLocation() alone therefore does not change what this request sends.
    auto& defaults = platform::UserDefaults::standard();
    double latitude = defaults.floatForKey("kLocation_Latitude");
    double longitude = defaults.floatForKey("kLocation_Longitude");
    // %f writes six decimals, so a latitude of 31.2304 is sent as 31.230400. Both coordinates are
    // sent on every call, whatever values were read.
    return recordRequest<PictureBookService>("GET",
        bookAddress()
            .path("/book")
            .id(schoolId)
            .path("/service")
            .withSessionKey()
            .query("latitude", platform::stringWithFormat("%f", latitude))
            .query("longitude", platform::stringWithFormat("%f", longitude)),
        error, CMErrorText::MoreInfo);
}

void CloudManagerBook::asyncRequestGetPictureBookServiceBySchoolId(int64_t schoolId,
                                                                   RecordCompletion<PictureBookService> completion)
{
    // The coordinates are read when the background work runs, not when the twin is called, so a
    // position stored in between is the one sent.
    runTwinWithError(
        HandBack::Wait,
        [this, schoolId](CMErrorPtr* error) { return RequestGetPictureBookServiceBySchoolId(schoolId, error); },
        std::move(completion));
}

// Built on uriBase(), the v1 root, so it does not follow a change to bookAddress(). There is no
// error parameter; a caller learns of a failure only through the returned optional.
std::optional<std::string> CloudManagerBook::requestPictrueBookSharePublicKey(int64_t bookId)
{
    return textRequest(
        "PUT", ServiceAddress(self().uriBase()).path("/share/book").id(bookId).withSessionKey());
}

// Shares its name with the synchronous form; the lambda's call with a single argument selects that
// one, so this overload does not call itself. The result is one value without an error, so
// runAsync is used directly and passes it as the completion's only argument. HandBack::Post lets
// the background task end without waiting for the completion.
void CloudManagerBook::requestPictrueBookSharePublicKey(int64_t bookId,
                                                        std::function<void(std::optional<std::string>)> completion)
{
    CloudManager::runAsync(
        HandBack::Post, [this, bookId] { return requestPictrueBookSharePublicKey(bookId); }, std::move(completion));
}

// --- Lending desk and membership -------------------------------------------

OptionalRecordList<PictureBook> CloudManagerBook::requestGetBookListByISBN(const std::string& isbn, CMErrorPtr* error)
{
    // Returns a list, so a caller must be ready for several books under one ISBN as well as for
    // none.
    return listRequest<PictureBook>("GET",
        bookAddress().path("/book/borrow").query("isbn", isbn).withSessionKey(), error,
        CMErrorText::Empty);
}

void CloudManagerBook::asyncRequestGetBookListByISBN(const std::string& isbn, ListCompletion<PictureBook> completion)
{
    runTwinWithError(
        HandBack::Wait, [this, isbn](CMErrorPtr* error) { return requestGetBookListByISBN(isbn, error); },
        std::move(completion));
}

// Borrows a book known by its id. The child comes first in the path and the book last: child 7 and
// book 42 give /book/7/borrow/42. Swapping the two int64_t arguments would compile and name the
// wrong records.
std::shared_ptr<BorrowBookHistory> CloudManagerBook::putBorrowBookByBookId(int64_t childId, int64_t bookId,
                                                                           CMErrorPtr* error)
{
    return recordRequest<BorrowBookHistory>("PUT",
        bookAddress().path("/book").id(childId).path("/borrow").id(bookId).withSessionKey(),
        error, CMErrorText::MoreInfo);
}

void CloudManagerBook::asyncPutBorrowBookByBookId(int64_t childId, int64_t bookId,
                                                  RecordCompletion<BorrowBookHistory> completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, childId, bookId](CMErrorPtr* error) { return putBorrowBookByBookId(childId, bookId, error); },
        std::move(completion));
}

// Borrows by ISBN instead of book id. The path ends at "/borrow" and the ISBN follows as a query,
// which is what separates it from the request by id.
std::shared_ptr<BorrowBookHistory> CloudManagerBook::putBorrowBookByChildId(int64_t childId, const std::string& isbn,
                                                                            CMErrorPtr* error)
{
    return recordRequest<BorrowBookHistory>("PUT",
        bookAddress().path("/book").id(childId).path("/borrow").query("isbn", isbn).withSessionKey(),
        error, CMErrorText::MoreInfo);
}

void CloudManagerBook::asyncPutBorrowBookByChildId(int64_t childId, const std::string& isbn,
                                                   RecordCompletion<BorrowBookHistory> completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, childId, isbn](CMErrorPtr* error) { return putBorrowBookByChildId(childId, isbn, error); },
        std::move(completion));
}

// Returns one particular loan, named by its history id: child 7 and history entry 90 give
// /book/7/90/return. The second number is the id of the loan, not of the book.
bool CloudManagerBook::postReturnBookByChildIdAndHistoryId(int64_t childId, int64_t historyId, CMErrorPtr* error)
{
    return flagRequest(
        "POST",
        bookAddress().path("/book").id(childId).id(historyId).path("/return").withSessionKey(),
        error);
}

void CloudManagerBook::asyncPostReturnBookByChildIdAndHistoryId(int64_t childId, int64_t historyId,
                                                                FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, childId, historyId](
            CMErrorPtr* error) { return postReturnBookByChildIdAndHistoryId(childId, historyId, error); },
        std::move(completion));
}

// Returns a book by ISBN when the loan's history id is not at hand. The path holds the child
// alone, and the ISBN goes into the query.
bool CloudManagerBook::postReturnBorrowBookByChildId(int64_t childId, const std::string& isbn, CMErrorPtr* error)
{
    return flagRequest("POST",
                       bookAddress().path("/book").id(childId).path("/return").query("isbn", isbn).withSessionKey(),
                       error);
}

void CloudManagerBook::asyncPostReturnBorrowBookByChildId(int64_t childId, const std::string& isbn,
                                                          FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, childId, isbn](CMErrorPtr* error) { return postReturnBorrowBookByChildId(childId, isbn, error); },
        std::move(completion));
}

// Reports a loan as lost using only its history id, which stands where most requests here put a
// child, book or school. The spelling "/losed" is part of the address and has to stay as it is.
bool CloudManagerBook::postLostBorrowBookByHistoryId(int64_t historyId, CMErrorPtr* error)
{
    return flagRequest("POST", bookAddress().path("/book").id(historyId).path("/losed").withSessionKey(),
                       error);
}

void CloudManagerBook::asyncPostLostBorrowBookByHistoryId(int64_t historyId, FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, historyId](CMErrorPtr* error) { return postLostBorrowBookByHistoryId(historyId, error); },
        std::move(completion));
}

// Loan history of one child. The id after "/book" is a child id here, and "/history" is what
// distinguishes the request from the one for a school.
OptionalRecordList<BorrowBookHistory> CloudManagerBook::requestGetChildBorrowHistoryByChildId(int64_t childId,
                                                                                              int64_t minDataId,
                                                                                              CMErrorPtr* error)
{
    return listRequest<BorrowBookHistory>("GET",
        bookAddress().path("/book").id(childId).path("/history").query("minDataId", minDataId).withSessionKey(),
        error, CMErrorText::Empty);
}

void CloudManagerBook::asyncrequestGetChildBorrowHistoryByChildId(int64_t childId, int64_t minDataId,
                                                                  ListCompletion<BorrowBookHistory> completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, childId, minDataId](
            CMErrorPtr* error) { return requestGetChildBorrowHistoryByChildId(childId, minDataId, error); },
        std::move(completion));
}

// Returns the same record type as the child's history, but takes a school id and uses
// "/other/history". Passing a child id would compile, since both are int64_t.
OptionalRecordList<BorrowBookHistory> CloudManagerBook::requestGetChildBorrowHistoryBySchoolId(int64_t schoolId,
                                                                                               int64_t minDataId,
                                                                                               CMErrorPtr* error)
{
    return listRequest<BorrowBookHistory>("GET",
        bookAddress().path("/book").id(schoolId).path("/other/history").query("minDataId", minDataId).withSessionKey(),
        error, CMErrorText::Empty);
}

void CloudManagerBook::asyncrequestGetChildBorrowHistoryBySchoolId(int64_t schoolId, int64_t minDataId,
                                                                   ListCompletion<BorrowBookHistory> completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, schoolId, minDataId](
            CMErrorPtr* error) { return requestGetChildBorrowHistoryBySchoolId(schoolId, minDataId, error); },
        std::move(completion));
}

// Takes a class id and returns one list of membership records, so a screen showing a class needs
// no request per child.
OptionalRecordList<PictureBookVip> CloudManagerBook::requestGetClassChildVipByClassId(int64_t classId,
                                                                                      CMErrorPtr* error)
{
    return listRequest<PictureBookVip>("GET",
        bookAddress().path("/book").id(classId).path("/vips").withSessionKey(), error,
        CMErrorText::Empty);
}

void CloudManagerBook::asyncrequestGetClassChildVipByClassId(int64_t classId, ListCompletion<PictureBookVip> completion)
{
    runTwinWithError(
        HandBack::Wait, [this, classId](CMErrorPtr* error) { return requestGetClassChildVipByClassId(classId, error); },
        std::move(completion));
}

// Uses PUT with the child id as the last path element. The request carries no other data, and the
// result says only whether the server accepted it.
bool CloudManagerBook::putInviteBookVipByChildId(int64_t childId, CMErrorPtr* error)
{
    return flagRequest("PUT", bookAddress().path("/book/invite").id(childId).withSessionKey(),
                       error);
}

void CloudManagerBook::asyncPutInviteBookVipByChildId(int64_t childId, FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Wait, [this, childId](CMErrorPtr* error) { return putInviteBookVipByChildId(childId, error); },
        std::move(completion));
}

// Reads the membership record of a single child, in the same PictureBookVip type that the class
// list uses, so both results can be shown by the same code.
std::shared_ptr<PictureBookVip> CloudManagerBook::requestGetVipChildInfoByChildId(int64_t childId, CMErrorPtr* error)
{
    return recordRequest<PictureBookVip>("GET",
        bookAddress().path("/book/vip").id(childId).path("/myinfo").withSessionKey(), error,
        CMErrorText::Empty);
}

void CloudManagerBook::asyncrequestGetVipChildInfoByChildId(int64_t childId, RecordCompletion<PictureBookVip> completion)
{
    runTwinWithError(
        HandBack::Wait, [this, childId](CMErrorPtr* error) { return requestGetVipChildInfoByChildId(childId, error); },
        std::move(completion));
}

// Shares the "/book/vip" prefix and the child id with the membership request, but ends in
// "/payinfo" and is read as PayVipInfo. It only fetches data; no payment is started here.
std::shared_ptr<PayVipInfo> CloudManagerBook::requestGetBookVipPayInfoByChildId(int64_t childId, CMErrorPtr* error)
{
    return recordRequest<PayVipInfo>("GET",
        bookAddress().path("/book/vip").id(childId).path("/payinfo").withSessionKey(), error,
        CMErrorText::Empty);
}

void CloudManagerBook::asyncrequestGetBookVipPayInfoByChildId(int64_t childId, RecordCompletion<PayVipInfo> completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, childId](CMErrorPtr* error) { return requestGetBookVipPayInfoByChildId(childId, error); },
        std::move(completion));
}

// Child id first, book id second, with nothing after them: child 7 and book 42 give
// /book/wishborrow/7/42. The order is the only thing that tells the server which is which.
bool CloudManagerBook::PutParentwishborrowBorrowBookByChildId(int64_t childId, int64_t bookId, CMErrorPtr* error)
{
    return flagRequest(
        "PUT",
        bookAddress().path("/book/wishborrow").id(childId).id(bookId).withSessionKey(),
        error);
}

// The ids are copied under their own names and passed on in the same order, which must match the
// synchronous form.
void CloudManagerBook::asyncPutParentwishborrowBorrowBookByChildId(int64_t childId, int64_t bookId,
                                                                   FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, childId, bookId](
            CMErrorPtr* error) { return PutParentwishborrowBorrowBookByChildId(childId, bookId, error); },
        std::move(completion));
}

// Both ids go into the path in the order given. The parameters do not say what each one
// identifies, so check at the call site before reordering them.
bool CloudManagerBook::PutTeacherRecommandBookByBookId(int64_t firstId, int64_t secondId, CMErrorPtr* error)
{
    return flagRequest(
        "PUT",
        bookAddress().path("/book/recm").id(firstId).id(secondId).withSessionKey(),
        error);
}

void CloudManagerBook::asyncPutTeacherRecommandBookByBookId(int64_t firstId, int64_t secondId,
                                                            FlagCompletion completion)
{
    // Because the completion receives the flag and the error together, it can tell the user why
    // the request was refused without a second call.
    runTwinWithError(
        HandBack::Wait,
        [this, firstId, secondId](
            CMErrorPtr* error) { return PutTeacherRecommandBookByBookId(firstId, secondId, error); },
        std::move(completion));
}

}
