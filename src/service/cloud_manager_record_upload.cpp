// Growth-record publishing and the fire-and-forget picture and name uploads
// of CloudManagerChildRecord.

#include "service/cloud_manager.h"
#include "service/cloud_manager_child_record.h"
#include "service/cloud_manager_post_info.h"
#include "service/request_helpers.h"

#include "core/model/account_info.h"
#include "core/model/class_child_model.h"
#include "kit/alert_builders.h"
#include "kit/image_expand.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/json_util.h"
#include "platform/foundation/log.h"
#include "platform/foundation/url.h"
#include "platform/foundation/uuid.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <string_view>
#include <utility>

namespace sprout {

namespace {

// What the user reads when a record cannot be sent; the details go to the
// log only.
constexpr const char* kPublishAlertTitle = "错误";
constexpr const char* kPublishAlertMessage = "成长记录发送失败，请稍后再试";

// The create reply names the new record or records: ids joined by ",".
// Anything else must not reach the next address.
bool isIdList(std::string_view text)
{
    // The loop below accepts a comma whenever the character before it is not one, so a comma at
    // either end has to be refused here.
    if (text.empty() || text.front() == ',' || text.back() == ',')
        return false;
    char previous = 0;
    for (char c : text) {
        bool digit = c >= '0' && c <= '9';
        // "12,34" passes, while "12,,34" fails at the second comma because previous is already a
        // comma. Blanks fail too, which is why the caller trims the reply first.
        if (!digit && !(c == ',' && previous != ','))
            return false;
        previous = c;
    }
    return true;
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    // For a blank, "17" and a line break, first is 1 and the last non-blank is at 2, so the length
    // is 2 - 1 + 1 and the view is "17". It points into the caller's text and must not outlive it.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

void showPublishAlert(const std::string& details)
{
    platform::NSLog("child record publish failed: %s", details.c_str());
    platform::dispatchSyncMain([] {
        UIAlertViewBuilder::pelk_showAlertViewWithTitle(kPublishAlertTitle, kPublishAlertMessage,
                                                        platform::UIAlertViewStyle::Default, std::nullopt, { "OK" }, {});
    });
}

}

void CloudManagerChildRecord::asyncPutChildRecord(nlohmann::json record, std::vector<platform::UIImagePtr> images,
                                                  std::string children, ChildRecordSender senderType,
                                                  PublishProgress completion)
{
    platform::dispatchAsyncGlobal([this, record = std::move(record), images = std::move(images),
                                   children = std::move(children), senderType, completion = std::move(completion)] {
        putChildRecordSequence(record, images, children, senderType, completion);
    });
}

// Runs in strict order: create the record, check the ids in the reply, then send the pictures one
// by one under those ids. completion runs on this same background thread, possibly several times.
// With two pictures and no retry it gets (true, 0), (true, 1), (true, 2); a retry repeats its
// count. The sequence is over at the first false or when a true count equals the number of
// pictures.
void CloudManagerChildRecord::putChildRecordSequence(const nlohmann::json& record,
                                                     const std::vector<platform::UIImagePtr>& images,
                                                     const std::string& children, ChildRecordSender senderType,
                                                     const PublishProgress& completion)
{
    auto report = [&completion](bool success, uint64_t count) {
        if (completion)
            completion(success, count);
    };

    // children is used just for a teacher, as a path segment; for other senders it has no effect.
    std::string createUrl = senderType == ChildRecordSender::Teacher
        ? ServiceAddress(self().uriChildRecordPostByTeacher()).segment(children).withSessionKey()
        : ServiceAddress(self().uriChildRecordPost()).withSessionKey();
    std::optional<std::string> created;
    try {
        if (!record.is_object())
            throw std::invalid_argument("the record's JSON form is not an object");
        // The alert covers exceptions, such as a record that is no object; a refused status throws
        // nothing here and ends below with a report alone.
        created = self().putData(platform::prettyJson(record), createUrl);
    } catch (const std::exception& exception) {
        showPublishAlert(exception.what());
        report(false, 0);
        return;
    }
    if (!created) {
        report(false, 0);
        return;
    }
    std::string ids(trimmed(*created));
    if (!isIdList(ids)) {
        platform::NSLog("child record publish: the create reply is no id list (%zu bytes)", created->size());
        report(false, 0);
        return;
    }
    if (images.empty()) {
        report(true, 0);
        return;
    }

    for (size_t index = 0; index < images.size(); ++index) {
        std::optional<platform::ImageBytes> bytes = UIImageExpand::imageToData(images[index]);
        // A picture that cannot be encoded skips the attempts altogether, so no progress is
        // reported for it and the sequence fails at its index.
        bool sent = bytes &&
            uploadPictureWithRetries([&] { report(true, index); },
                [&] {
                    // The address is built inside the attempt, so each try carries a new
                    // pictureKey, while ids stays the full list for every picture.
                    std::string url = ServiceAddress(self().uriChildRecordPictureUpload())
                            .idListQuery("childRecordIds", ids)
                            .query("pictureKey", platform::uuidString())
                            .withSessionKey();
                    return self().putData(std::string(bytes->begin(), bytes->end()), url).has_value();
                });
        // Ends at the first picture that fails. The record and the pictures before index have
        // already been accepted and are not withdrawn; index tells the caller how many went
        // through.
        if (!sent) {
            report(false, index);
            return;
        }
    }
    report(true, images.size());
}

bool CloudManagerChildRecord::postChildRecordCover(const std::string& imageData)
{
    auto account = self().cachedAccount();
    auto child = account ? account->childModel() : nullptr;
    // With no held account or child the request still goes out, with id 0. True means that
    // postData gave back a text, so a successful status with a JSON object as its reply does not
    // count.
    return self().postData(imageData,
        ServiceAddress(self().uriChildRecordCover()).id(child ? child->childId : 0).withSessionKey()).has_value();
}

void CloudManagerChildRecord::asyncPostChildRecordCover(std::string imageData)
{
    platform::dispatchAsyncGlobal([this, imageData = std::move(imageData)] { (void)postChildRecordCover(imageData); });
}

void CloudManagerChildRecord::asyncPostChildRecordCover(std::string imageData, FlagCompletion completion)
{
    platform::dispatchAsyncGlobal([this, imageData = std::move(imageData), completion = std::move(completion)] {
        const bool success = postChildRecordCover(imageData);
        if (completion)
            // The upload reports no reason for a failure.
            platform::dispatchAsyncMain([completion, success] { completion(success, nullptr); });
    });
}

// The result is dropped, so the caller does not learn whether the picture arrived.
void CloudManagerChildRecord::postUserPicture(const std::string& imageData)
{
    (void)self().postData(imageData, ServiceAddress(self().uriUserPicture()).withSessionKey());
}

void CloudManagerChildRecord::asyncPostUserPicture(std::string imageData)
{
    platform::dispatchAsyncGlobal([this, imageData = std::move(imageData)] { postUserPicture(imageData); });
}

void CloudManagerChildRecord::postUserDisplayName(const std::string& name)
{
    (void)self().putData(name, ServiceAddress(self().uriUserDisplayName()).withSessionKey());
}

void CloudManagerChildRecord::asyncPostUserDisplayName(std::string name)
{
    platform::dispatchAsyncGlobal([this, name = std::move(name)] { postUserDisplayName(name); });
}

// Sends the same request as postUserDisplayName, but keeps the outcome for callers that must know
// it.
bool CloudManagerChildRecord::postUserDisplayNameConfirmed(const std::string& name)
{
    return self().putData(name, ServiceAddress(self().uriUserDisplayName()).withSessionKey()).has_value();
}

void CloudManagerChildRecord::asyncPostUserDisplayName(std::string name, FlagCompletion completion)
{
    // The work yields a lone bool here, so the wrapper adds the null error that FlagCompletion
    // expects.
    CloudManager::runAsync(
        HandBack::Post, [this, name = std::move(name)] { return postUserDisplayNameConfirmed(name); },
        std::function<void(bool)>([completion = std::move(completion)](bool success) {
            // The upload reports no reason for a failure.
            if (completion)
                completion(success, nullptr);
        }));
}

}
