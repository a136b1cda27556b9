#pragma once

#include "platform/vendor/vendor_call_log.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace sprout::platform {

// What a share asks of the WeChat client: a text, or a web page (address,
// title, description, thumbnail bytes), for a chat (scene 0) or moments (1).
struct WeChatSendRequest {
    bool bText { false };
    std::string text;
    std::string title;
    std::string description;
    std::vector<std::uint8_t> thumbData;
    std::string webpageUrl;
    int scene { 0 };
};

// What a share asks of the QQ client: a news item (address, title,
// description, preview picture bytes) or a text, to a friend or to Qzone.
struct QQSendRequest {
    bool isText { false };
    std::string text;
    std::string url;
    std::string title;
    std::string description;
    std::vector<std::uint8_t> previewImageData;
    bool toQzone { false };
};

// What a share asks of the Weibo client: a text, or a web page object.
struct WeiboSendRequest {
    bool isText { false };
    std::string text;
    std::string objectID;
    std::string title;
    std::string description;
    std::vector<std::uint8_t> thumbnailData;
    std::string webpageUrl;
};

// The WeChat, QQ and Weibo clients' send calls. Nothing leaves the machine:
// each request is recorded (and a line goes to the call log, "WeChat
// send scene 1 web"), and the answer is the one a phone without these
// applications gives (not handed over; QQ's result code -1) unless a test
// says a client is installed (then: handed over; QQ's code 0, or the code
// the test set). Any thread.
class ShareClients {
public:
    enum class Client { WeChat, QQ, Weibo };
    static constexpr int kQQSendFailed = -1;
    static constexpr int kQQSendOk = 0;

    static ShareClients& shared();
    ShareClients(const ShareClients&) = delete;
    ShareClients& operator=(const ShareClients&) = delete;

    // True when the request was handed to WeChat.
    bool sendWeChat(const WeChatSendRequest& request);
    // The QQ client's result code.
    int sendQQ(const QQSendRequest& request);
    // True when the request was handed to Weibo.
    bool sendWeibo(const WeiboSendRequest& request);

    void setInstalled(Client client, bool installed);
    // The code an installed QQ answers.
    void setQQResult(int code);

    std::vector<WeChatSendRequest> weChatRequests() const;
    std::vector<QQSendRequest> qqRequests() const;
    std::vector<WeiboSendRequest> weiboRequests() const;
    VendorCallLog& callLog() { return m_log; }
    // No client installed, nothing recorded.
    void reset();

private:
    ShareClients() = default;

    VendorCallLog m_log;
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    bool m_weChatInstalled { false };
    bool m_qqInstalled { false };
    bool m_weiboInstalled { false };
    int m_qqResult { kQQSendOk };
    std::vector<WeChatSendRequest> m_weChat;
    std::vector<QQSendRequest> m_qq;
    std::vector<WeiboSendRequest> m_weibo;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::ShareClients;
}
