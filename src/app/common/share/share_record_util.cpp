/*
 * Each share becomes one request struct, filled from a numeric target code and sent to the WeChat,
 * QQ or Weibo client on the calling thread. For links, shareUrl cuts the texts and then picks the
 * method for the target; those methods do not cut, so a direct caller's texts go out at full
 * length. Link requests take their picture from shareThumbBytes, and a refusal goes through
 * shareShowFailure to the main queue. Nothing is kept here between calls.
 */
#include "app/common/share/share_record_util.h"

#include "app/common/app_image.h"
#include "app/common/share/share_card_info.h"

#include "kit/hud_helper.h"
#include "kit/image_expand.h"

#include "platform/foundation/dispatch.h"
#include "platform/vendor/share_clients.h"

namespace sprout {

namespace {

// Yields an empty vector when scaling gives no data, so a share is still sent, just without
// picture bytes.
std::vector<std::uint8_t> shareThumbBytes(const platform::UIImagePtr& thumbImage)
{
    auto image = thumbImage ? thumbImage : appImageNamed("icon_share_default");
    auto bytes = UIImageExpand::scaleImageToData(image, ShareRecordUtil::kThumbLimit);
    return bytes ? std::move(*bytes) : std::vector<std::uint8_t> {};
}

// The posted lambda captures nothing, so it does not matter that the share call has long returned
// when it runs.
void shareShowFailure()
{
    // After the current run-loop turn, whatever thread the share ran on.
    platform::dispatchAsyncMain([] { HudHelper::showMessage(ShareRecordUtil::kFailureNote, nullptr); });
}

// Both QQ targets meet here and differ only in toQzone, so a change to the request reaches friends
// and Qzone alike.
void shareToQQ(std::string_view url, const std::optional<std::string>& title, const std::optional<std::string>& description,
               const platform::UIImagePtr& thumbImage, bool toQzone)
{
    platform::QQSendRequest request;
    request.url = std::string(url);
    request.title = title.value_or("");
    request.description = description.value_or("");
    request.previewImageData = shareThumbBytes(thumbImage);
    request.toQzone = toQzone;
    // Only kQQSendFailed raises the note; any other result counts as handed over.
    if (ShareClients::shared().sendQQ(request) == ShareClients::kQQSendFailed)
        shareShowFailure();
}

}

// The cut happens once, before the target is chosen, so each client gets the same texts: a
// 250-unit title leaves with 200 units, or slightly fewer if the limit falls inside a character.
void ShareRecordUtil::shareUrl(std::string_view url, const std::optional<std::string>& title,
                               const std::optional<std::string>& description, const platform::UIImagePtr& thumbImage,
                               std::int64_t byType)
{
    // A missing text stays missing through the cut and becomes an empty string only when the
    // request is filled.
    std::optional<std::string> cutTitle = title ? std::optional(cutToUtf16Units(*title, kTitleLimit)) : std::nullopt;
    std::optional<std::string> cutDescription
        = description ? std::optional(cutToUtf16Units(*description, kDescriptionLimit)) : std::nullopt;
    // The enum has a fixed 64-bit base, so casting any code is well defined. An unlisted one such
    // as 9, and ClassCircle (7), fall to the default: nothing is sent and no note appears.
    switch (static_cast<ShareTargetCode>(byType)) {
    case ShareTargetCode::WeChatFriend:
        shareUrlToWeixin(url, cutTitle, cutDescription, thumbImage, false);
        break;
    case ShareTargetCode::WeChatMoments:
        shareUrlToWeixin(url, cutTitle, cutDescription, thumbImage, true);
        break;
    case ShareTargetCode::QQFriend:
        shareUrlToTencentSendQQ(url, cutTitle, cutDescription, thumbImage);
        break;
    case ShareTargetCode::Qzone:
        shareUrlToTencentSendQzone(url, cutTitle, cutDescription, thumbImage);
        break;
    case ShareTargetCode::Weibo:
        shareUrlToWeibo(url, cutTitle, cutDescription, thumbImage);
        break;
    default:
        break;
    }
}

void ShareRecordUtil::shareUrlToWeixin(std::string_view url, const std::optional<std::string>& title,
                                       const std::optional<std::string>& description, const platform::UIImagePtr& thumbImage,
                                       bool andIsMoment)
{
    platform::WeChatSendRequest request;
    request.title = title.value_or("");
    request.description = description.value_or("");
    request.thumbData = shareThumbBytes(thumbImage);
    request.webpageUrl = std::string(url);
    // The scene separates the two WeChat targets: 1 for moments, 0 for a friend.
    request.scene = andIsMoment ? 1 : 0;
    if (!ShareClients::shared().sendWeChat(request))
        shareShowFailure();
}

void ShareRecordUtil::shareUrlToTencentSendQQ(std::string_view url, const std::optional<std::string>& title,
                                              const std::optional<std::string>& description,
                                              const platform::UIImagePtr& thumbImage)
{
    shareToQQ(url, title, description, thumbImage, false);
}

void ShareRecordUtil::shareUrlToTencentSendQzone(std::string_view url, const std::optional<std::string>& title,
                                                 const std::optional<std::string>& description,
                                                 const platform::UIImagePtr& thumbImage)
{
    shareToQQ(url, title, description, thumbImage, true);
}

void ShareRecordUtil::shareUrlToWeibo(std::string_view url, const std::optional<std::string>& title,
                                      const std::optional<std::string>& description, const platform::UIImagePtr& thumbImage)
{
    platform::WeiboSendRequest request;
    // The url doubles as the object's id, so sharing the same page again carries the same id.
    request.objectID = std::string(url);
    request.title = title.value_or("");
    request.description = description.value_or("");
    request.thumbnailData = shareThumbBytes(thumbImage);
    request.webpageUrl = std::string(url);
    if (!ShareClients::shared().sendWeibo(request))
        shareShowFailure();
}

// Targets of one client share a case, and the code is read again inside it to tell them apart: 1
// gives WeChat scene 1 and 0 gives scene 0, while 3 sets toQzone and 2 leaves it false. These
// literals must stay in step with ShareTargetCode.
void ShareRecordUtil::shareText(std::string_view text, std::int64_t byType)
{
    switch (static_cast<ShareTargetCode>(byType)) {
    case ShareTargetCode::WeChatFriend:
    case ShareTargetCode::WeChatMoments: {
        platform::WeChatSendRequest request;
        request.bText = true;
        request.text = std::string(text);
        request.scene = byType == 1 ? 1 : 0;
        ShareClients::shared().sendWeChat(request);
        break;
    }
    case ShareTargetCode::QQFriend:
    case ShareTargetCode::Qzone: {
        platform::QQSendRequest request;
        request.isText = true;
        request.text = std::string(text);
        request.toQzone = byType == 3;
        if (ShareClients::shared().sendQQ(request) == ShareClients::kQQSendFailed)
            shareShowFailure();
        break;
    }
    case ShareTargetCode::Weibo: {
        platform::WeiboSendRequest request;
        request.isText = true;
        request.text = std::string(text);
        if (!ShareClients::shared().sendWeibo(request))
            shareShowFailure();
        break;
    }
    default:
        break;
    }
}

}
