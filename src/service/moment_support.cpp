/*
 * Sends the items of a post that already has an id, one request each in list order, and stops at
 * the first that fails. For each item finishComposerSequence asks the caller's target where it
 * goes, gets picture bytes from encodedPicture when they are wanted, and reports progress through
 * completion. idFromReply passes on a reply only when it is all digits, so that it can stand in an
 * address.
 */
#include "service/moment_support.h"
#include "service/cloud_manager.h"
#include "service/cloud_manager_post_info.h"

#include "core/model/publish_records.h"

#include "kit/image_expand.h"

#include "platform/foundation/url.h"

#include <algorithm>

namespace sprout::moments {

std::optional<std::string> idFromReply(const std::optional<std::string>& reply)
{
    if (!reply || !isDecimalId(*reply))
        return std::nullopt;
    return reply;
}

std::optional<std::string> encodedPicture(const platform::UIImagePtr& image, int32_t limit)
{
    // A negative limit counts as no limit, like 0.
    std::optional<platform::ImageBytes> data =
        limit > 0 ? UIImageExpand::scaleImageToData(image, limit) : UIImageExpand::imageToData(image);
    if (!data)
        return std::nullopt;
    return std::string(data->begin(), data->end());
}

void finishComposerSequence(const std::string& momentId, const std::vector<std::shared_ptr<PublicPublishModel>>& items,
                            int32_t limit, const std::function<ComposerItemTarget(const PublicPublishModel&)>& target,
                            const std::function<void()>& close, const UploadIdProgress& completion)
{
    auto report = [&completion, &momentId](bool success, uint64_t count) {
        if (completion)
            completion(success, count, momentId);
    };
    if (momentId.empty()) {
        report(false, 0);
        return;
    }
    CloudManager& manager = CloudManager::sharedInstance();
    // Items accepted before a failure are not taken back: if the third of five fails, two have
    // already been sent.
    for (size_t index = 0; index < items.size(); ++index) {
        if (!items[index]) {
            report(false, 0);
            return;
        }
        const PublicPublishModel& item = *items[index];
        const ComposerItemTarget destination = target(item);
        MultipartParts parts { { "description", item.descriptionStr.value_or(std::string()) },
                               { "pictureIndex", std::to_string(item.pictureIndex) } };
        if (destination.withPicture) {
            // Encoded once per item, outside the retries, so every attempt sends the same bytes.
            std::optional<std::string> picture = encodedPicture(item.image, limit);
            if (!picture) {
                report(false, 0);
                return;
            }
            parts.emplace_back("picture", std::move(*picture));
        }
        // index equals the number of items already accepted: three items report 0, 1 and 2 here,
        // and the final report gives 3.
        bool accepted = uploadPictureWithRetries([&] { report(true, index); },
                                                 [&] {
                                                     return (destination.post ? manager.postMultipart(parts, destination.url)
                                                                              : manager.putMultipart(parts, destination.url))
                                                         .has_value();
                                                 });
        if (!accepted) {
            report(false, 0);
            return;
        }
    }
    // An empty list also gets here and reports (true, 0, id). close has returned before completion
    // hears of the success.
    if (close)
        close();
    report(true, items.size());
}

}
