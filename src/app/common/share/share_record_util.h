#pragma once

#include "platform/ui/forward.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// Share target codes every share panel uses; the class circle (7) is
// handled by the panels themselves and never reaches ShareRecordUtil.
enum class ShareTargetCode : std::int64_t {
    WeChatFriend = 0,
    WeChatMoments = 1,
    QQFriend = 2,
    Qzone = 3,
    Weibo = 4,
    ClassCircle = 7,
};

// Hands a web page or a text to the WeChat, QQ or Weibo client. A client
// that refuses the request leads to the one-line note "分享失败", posted to
// the main queue; what the client reports later arrives through the URL
// callbacks. The SDK calls are made on the calling thread (the browser's
// menu calls from a background queue); no view is touched there.
class ShareRecordUtil {
public:
    ShareRecordUtil() = delete;

    static constexpr std::size_t kTitleLimit = 200;
    static constexpr std::size_t kDescriptionLimit = 500;
    static constexpr std::int32_t kThumbLimit = 160;
    static constexpr const char* kFailureNote = "分享失败";

    // Cuts the title to 200 and the description to 500 UTF-16 units (never
    // inside a character) and sends to the target of the code; other codes
    // do nothing. A missing thumbnail becomes "icon_share_default".
    static void shareUrl(std::string_view url, const std::optional<std::string>& title,
                         const std::optional<std::string>& description, const platform::UIImagePtr& thumbImage,
                         std::int64_t byType);
    static void shareUrlToWeixin(std::string_view url, const std::optional<std::string>& title,
                                 const std::optional<std::string>& description, const platform::UIImagePtr& thumbImage,
                                 bool andIsMoment);
    static void shareUrlToTencentSendQQ(std::string_view url, const std::optional<std::string>& title,
                                        const std::optional<std::string>& description,
                                        const platform::UIImagePtr& thumbImage);
    static void shareUrlToTencentSendQzone(std::string_view url, const std::optional<std::string>& title,
                                           const std::optional<std::string>& description,
                                           const platform::UIImagePtr& thumbImage);
    static void shareUrlToWeibo(std::string_view url, const std::optional<std::string>& title,
                                const std::optional<std::string>& description, const platform::UIImagePtr& thumbImage);
    // A text to the target of the code; the WeChat text share reports no
    // failure of its own. The text is not cut.
    static void shareText(std::string_view text, std::int64_t byType);
};

}
