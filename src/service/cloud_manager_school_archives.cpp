/*
 * Sends the requests for a kindergarten's archive, profile and sections, and turns each reply into
 * a list, a record or a flag. A synchronous method builds its address with ServiceAddress and
 * hands it to a request helper; its twin runs that same method through runTwinWithError, so both
 * send the same request. The section save is a chain instead: the text request comes first,
 * because the id it answers is part of the address each item is then posted to. No state is kept
 * between calls.
 */
#include "service/cloud_manager_school_archives.h"
#include "service/cloud_manager.h"
#include "service/cloud_manager_post_info.h"
#include "service/request_helpers.h"

#include "core/model/archive_records.h"
#include "core/model/json_mapper.h"
#include "kit/image_expand.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/json_util.h"
#include "platform/foundation/url.h"
#include "platform/ui/image.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace sprout {

namespace {

// Longer side of covers and logos, and of section pictures.
constexpr int32_t kCoverPictureSide = 640;
constexpr int32_t kSectionPictureSide = 1920;

// What a picture that cannot be encoded reports; nothing was sent.
constexpr const char* kUnencodablePicture = "图片无法处理";

// Built without any reply, so the status is 0, a value no HTTP reply carries.
CMErrorPtr unencodablePictureError()
{
    return CMError::errorWithHttpStatus(0, 0, kUnencodablePicture);
}

// Nullopt means the image gave no data. Callers must stop there: a multipart part without a
// picture must not be sent in its place.
std::optional<std::string> encodePicture(const platform::UIImagePtr& image, int32_t side)
{
    std::optional<platform::ImageBytes> data = UIImageExpand::scaleImageToData(image, side);
    if (!data)
        return std::nullopt;
    // The string is only a byte container. Copying by range keeps zero bytes, which encoded images
    // usually contain; building it from a plain char pointer would cut the picture at the first
    // one.
    return std::string(data->begin(), data->end());
}

// A multipart request whose flag follows the status.
bool multipartFlag(const std::string& url, const MultipartParts& parts, CMErrorPtr* error)
{
    // Starts outside 200 to 299, so an exchange that never sets it does not count as a success.
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPostMultipart(url, {}, parts, &status);
    return CloudManager::requestSucceeded(status, reply, error);
}

// The field is a negation: true marks a picture the service already holds. The check before the
// save, the upload loop and momentPictureJson all ask here, so they agree on which items carry a
// picture.
bool isNewPicture(const SubmitClassMonment& item)
{
    return !item.isNotSubmitImg;
}

// The "momentPicture" part of one section item, keys in the service's order.
std::string momentPictureJson(const SubmitClassMonment& item)
{
    // The ordered type keeps the order of insertion. Plain nlohmann::json sorts its keys and would
    // put "id" before "pictureIndex". A kept item gets only "description" and "id".
    nlohmann::ordered_json value;
    value["description"] = item.descriptionStr;
    if (isNewPicture(item))
        value["pictureIndex"] = item.pictureIndex;
    value["id"] = item.picId;
    // With the replace handler, invalid UTF-8 in a caption becomes U+FFFD; the default handler
    // would throw in the middle of an upload. The false leaves non-ASCII text unescaped.
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}

// The downcast is unchecked and holds only while the object really is a CloudManager. Another
// class deriving from this one would make it undefined behaviour.
CloudManager& CloudManagerSchoolArchives::self()
{
    return static_cast<CloudManager&>(*this);
}

OptionalRecordList<SchoolArchivesModel> CloudManagerSchoolArchives::getSchoolArchivesWithMinDataId(int64_t minDataId,
                                                                                                   CMErrorPtr* error)
{
    // An empty JSON array gives an empty list, not null, so a caller can tell the end of the
    // paging from a failed request.
    return listRequest<SchoolArchivesModel>("GET",
        ServiceAddress(self().uriGetSchoolArchives()).query("minDataId", minDataId).withSessionKey(), error);
}

void CloudManagerSchoolArchives::asyncGetSchoolArchivesWithMinDataId(int64_t minDataId,
                                                                     ListCompletion<SchoolArchivesModel> completion)
{
    // The id is captured by value because the call returns before the task runs; this is captured
    // as a bare pointer, so the manager must outlive the task.
    runTwinWithError(
        HandBack::Post,
        [this, minDataId](CMErrorPtr* error) { return getSchoolArchivesWithMinDataId(minDataId, error); },
        std::move(completion));
}

bool CloudManagerSchoolArchives::setSchoolArchivesWithMomentId(int64_t momentId, CMErrorPtr* error)
{
    // Archiving and its reversal are both a POST ending in the moment's id and "/archived". Only
    // the base address tells them apart, so swapping the two uri calls would reverse their effect.
    return flagRequest("POST",
        ServiceAddress(self().uriSetSchoolArchives()).id(momentId).path("/archived").withSessionKey(), error);
}

void CloudManagerSchoolArchives::asyncSetSchoolArchivesWithMomentId(int64_t momentId, FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Post, [this, momentId](CMErrorPtr* error) { return setSchoolArchivesWithMomentId(momentId, error); },
        std::move(completion));
}

bool CloudManagerSchoolArchives::cancelSchoolArchivesWithMomentId(int64_t momentId, CMErrorPtr* error)
{
    return flagRequest("POST",
        ServiceAddress(self().uriCancelSchoolArchives()).id(momentId).path("/archived").withSessionKey(), error);
}

void CloudManagerSchoolArchives::asyncCancelSchoolArchivesWithMomentId(int64_t momentId, FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, momentId](CMErrorPtr* error) { return cancelSchoolArchivesWithMomentId(momentId, error); },
        std::move(completion));
}

OptionalRecordList<SchoolArchivesModel> CloudManagerSchoolArchives::getLastPartSchoolArchivesWithSchoolId(
    int64_t schoolId, int64_t andMinDataId, CMErrorPtr* error)
{
    // The school's id belongs in the path and the paging id in the query. Both are int64_t, so
    // arguments passed in the wrong order still compile.
    return listRequest<SchoolArchivesModel>("GET",
        ServiceAddress(self().uriGetLastPartSchoolArchives())
                .id(schoolId)
                .path("/archives")
                .query("minDataId", andMinDataId)
                .withSessionKey(),
        error);
}

void CloudManagerSchoolArchives::asyncGetLastPartSchoolArchivesWithSchoolId(
    int64_t schoolId, int64_t andMinDataId, ListCompletion<SchoolArchivesModel> completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, schoolId, andMinDataId](
            CMErrorPtr* error) { return getLastPartSchoolArchivesWithSchoolId(schoolId, andMinDataId, error); },
        std::move(completion));
}

std::shared_ptr<SchoolMessage> CloudManagerSchoolArchives::getSchoolArchivesDescriptionWithSchoolId(int64_t schoolId,
                                                                                                  CMErrorPtr* error)
{
    return recordRequest<SchoolMessage>("GET",
        ServiceAddress(self().uriGetSchoolDescription()).id(schoolId).path("/profile").withSessionKey(), error);
}

void CloudManagerSchoolArchives::asyncGetSchoolArchivesDescriptionWithSchoolId(int64_t schoolId,
                                                                               SchoolMessageCompletion completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, schoolId](CMErrorPtr* error) { return getSchoolArchivesDescriptionWithSchoolId(schoolId, error); },
        std::move(completion));
}

bool CloudManagerSchoolArchives::createSchoolArchivesTitlePageWithImgae(const platform::UIImagePtr& image,
                                                                        const std::string& descType, CMErrorPtr* error)
{
    // Encoding comes before the address is built and the request made, so a refused picture costs
    // no exchange.
    std::optional<std::string> cover = encodePicture(image, kCoverPictureSide);
    if (!cover) {
        if (error)
            *error = unencodablePictureError();
        return false;
    }
    // The request reports into this local first; it moves to the caller's pointer only when the
    // save failed.
    CMErrorPtr failure;
    bool saved = multipartFlag(ServiceAddress(self().uriPostSchoolArchivesTitlePage())
            .segment(descType)
            .path("/cover")
            .withSessionKey(),
        { { "cover", std::move(*cover) } }, &failure);
    // Callers keep whatever they held in *error when the cover is saved.
    if (!saved && error)
        *error = std::move(failure);
    return saved;
}

void CloudManagerSchoolArchives::asyncCreateSchoolArchivesTitlePageWithImgae(platform::UIImagePtr image,
                                                                             std::string descType,
                                                                             FlagCompletion completion)
{
    // The task owns the image handle and the text, since the caller's own may be gone by the time
    // it runs.
    runTwinWithError(
        HandBack::Post,
        [this, image = std::move(image), descType = std::move(descType)](
            CMErrorPtr* error) { return createSchoolArchivesTitlePageWithImgae(image, descType, error); },
        std::move(completion));
}

bool CloudManagerSchoolArchives::postKindergartenMessageWithImg(const platform::UIImagePtr& img,
                                                                const SchoolMessage& andSchoolMessage,
                                                                CMErrorPtr* error)
{
    // The profile part is always sent; the logo is a second part, present only when img is set.
    // Without one, the request has a single part.
    MultipartParts parts { { "schoolProfile", platform::prettyJson(keyValues(andSchoolMessage)) } };
    if (img) {
        std::optional<std::string> logo = encodePicture(img, kCoverPictureSide);
        if (!logo) {
            if (error)
                *error = unencodablePictureError();
            return false;
        }
        parts.emplace_back("logo", std::move(*logo));
    }
    // Here error goes straight to the request, unlike in the cover save, so do not count on its
    // old value surviving a success.
    return multipartFlag(ServiceAddress(self().uriEdtingKendergartenArchives()).withSessionKey(), parts, error);
}

void CloudManagerSchoolArchives::asyncPostKindergartenMessageWithImg(platform::UIImagePtr img,
                                                                     SchoolMessage andSchoolMessage,
                                                                     FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, img = std::move(img), message = std::move(andSchoolMessage)](
            CMErrorPtr* error) { return postKindergartenMessageWithImg(img, message, error); },
        std::move(completion));
}

std::optional<std::string> CloudManagerSchoolArchives::saveSectionText(
    const std::shared_ptr<SchoolDescriptionModel>& descriptionModel, const std::string& titleContent,
    const std::string& deletePictureIds)
{
    // A null record still sends the "type" key, with an empty text.
    nlohmann::json body {
        { "type", descriptionModel ? descriptionModel->type : std::string() },
        { "content", titleContent },
    };
    // The error argument is null, so the reason for a failure is dropped and both section saves
    // learn of it only as nullopt.
    return textRequest("POST",
        ServiceAddress(self().uriPostSchoolArchivesDescription())
                .query("pictureIds", deletePictureIds)
                .withSessionKey(),
        nullptr, CMErrorText::MoreInfo, body);
}

void CloudManagerSchoolArchives::asyncCreateschoolArchivesDescriptionWithSchoolDescriptionModel(
    const std::shared_ptr<SchoolDescriptionModel>& descriptionModel, const std::string& titleContent,
    const std::string& deletePictureIds, const SectionIdCompletion& completion)
{
    // The save is made even when the completion is empty. References are enough because everything
    // ends inside this call; moving the work to a queue would need copies.
    std::optional<std::string> sectionId = saveSectionText(descriptionModel, titleContent, deletePictureIds);
    if (completion)
        completion(std::move(sectionId), nullptr);
}

void CloudManagerSchoolArchives::asyncCreateSchoolArchivesTextAndPicWithTitleContent(
    std::string titleContent, std::vector<SubmitClassMonment> submitClassMoment,
    std::shared_ptr<SchoolDescriptionModel> schoolDescriptionModel, std::string deletePictureIds,
    UploadCompletion completion)
{
    platform::dispatchAsyncGlobal([this, titleContent = std::move(titleContent), items = std::move(submitClassMoment),
                                   model = std::move(schoolDescriptionModel), ids = std::move(deletePictureIds),
                                   completion = std::move(completion)] {
        // Lets the save report without checking each time, as calling an empty std::function
        // throws. Holding completion by reference is fine because the save returns before this
        // task ends.
        UploadCompletion report = [&completion](bool success, size_t count) {
            if (completion)
                completion(success, count);
        };
        saveSectionWithPictures(titleContent, items, model, ids, report);
    });
}

void CloudManagerSchoolArchives::saveSectionWithPictures(const std::string& titleContent,
                                                         const std::vector<SubmitClassMonment>& items,
                                                         const std::shared_ptr<SchoolDescriptionModel>& descriptionModel,
                                                         const std::string& deletePictureIds,
                                                         const UploadCompletion& report)
{
    // A new item without a picture would leave the section half saved;
    // refuse the whole save before anything is sent.
    bool complete = std::none_of(items.begin(), items.end(),
                                 [](const SubmitClassMonment& item) { return isNewPicture(item) && item.image.isEmpty(); });
    // An empty list passes, since none_of is true for it: the text alone is saved and the one
    // report is (true, 0).
    if (!complete) {
        report(false, 0);
        return;
    }

    // Has to precede the pictures, whose address needs its answer. The deletions travel with this
    // request too.
    std::optional<std::string> sectionId = saveSectionText(descriptionModel, titleContent, deletePictureIds);
    // The id goes into the picture addresses: anything but digits is no id.
    if (!sectionId || !isDecimalId(*sectionId)) {
        report(false, 0);
        return;
    }

    // Built once, so every item and every retry goes to the same address with the same session
    // key.
    const std::string pictureAddress =
        ServiceAddress(self().uriPostSchoolArchivesTextAndPic()).segment(*sectionId).path("/picture").withSessionKey();
    for (size_t index = 0; index < items.size(); ++index) {
        const SubmitClassMonment& item = items[index];
        // Each picture is encoded just before it is sent, so one is held at
        // a time.
        MultipartParts parts;
        if (isNewPicture(item)) {
            std::optional<std::string> picture =
                encodePicture(platform::UIImage::imageWithImage(item.image), kSectionPictureSide);
            // The check before the save catches only empty images. One that fails to encode is
            // found here, when the text and the items before it have already been sent.
            if (!picture) {
                report(false, 0);
                return;
            }
            parts.emplace_back("picture", std::move(*picture));
        }
        parts.emplace_back("momentPicture", momentPictureJson(item));
        // The parts are built once per item and reused by each attempt. An attempt counts as
        // accepted when postMultipart returns any value; its content is not read. With two items,
        // the second needing one retry, the reports are (true, 0), (true, 1), (true, 1) and
        // finally (true, 2).
        bool accepted = uploadPictureWithRetries([&] { report(true, index); },
                                                 [&] { return self().postMultipart(parts, pictureAddress).has_value(); });
        if (!accepted) {
            report(false, 0);
            return;
        }
    }
    // Attempts report at most size - 1, so a count equal to the size marks the end.
    report(true, items.size());
}

}
