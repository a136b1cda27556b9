#pragma once

#include "platform/vendor/vendor_call_log.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace sprout::platform {

// What the Alipay SDK reports when a payment ends: 9000 is success.
struct AlipayPayResult {
    int resultStatus { 0 };
    std::string result;
    std::string memo;
};

// Stand-in for the Alipay payment SDK. No payment service is reachable from
// this build: unless a test scripts an answer, the client is unavailable,
// records what it was asked and reports kUnavailableStatus with the memo
// kUnavailableMemo. Completions run on the main queue. Thread-safe.
class AlipayClient {
public:
    static constexpr int kUnavailableStatus = 6002;
    static constexpr const char* kUnavailableMemo = "此版本不能使用支付宝支付";

    using Completion = std::function<void(const AlipayPayResult&)>;

    static AlipayClient& defaultService();
    AlipayClient(const AlipayClient&) = delete;
    AlipayClient& operator=(const AlipayClient&) = delete;

    // Whether a payment can be handed over at all.
    bool isAvailable() const;
    // Records "payOrder:<scheme>:<signed order>" and answers with the
    // scripted result (or the unavailable one).
    void payOrder(const std::string& orderString, const std::string& scheme, Completion completion);
    // Records "processOrderWithPaymentResult:<url>"; answers as payOrder.
    void processOrderWithPaymentResult(const std::string& url, Completion completion);

    // Tests: the answer every later payment gets; nullopt makes the client
    // unavailable again. `answers` false keeps payments waiting (the SDK
    // never calls back).
    void setScriptedResult(std::optional<AlipayPayResult> result, bool answers = true);
    VendorCallLog& callLog() { return m_log; }
    void reset();

private:
    AlipayClient() = default;
    void answer(Completion completion);

    VendorCallLog m_log;
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::optional<AlipayPayResult> m_scripted;
    bool m_answers { true };
};

// The WeChat pay request.
struct WechatPayRequest {
    std::string appId;
    std::string partnerId;
    std::string prepayId;
    std::string nonceStr;
    std::uint32_t timeStamp { 0 };
    std::string package;
    std::string sign;
};

// Stand-in for the WeChat client SDK's payments. WeChat is not installed
// here: unless a test scripts it, sendReq records the request and answers
// false (nothing handed over, no response will come). A scripted client
// takes the request; the test then delivers the response through the
// application delegate as WeChat would. Thread-safe.
class WechatPayClient {
public:
    static WechatPayClient& defaultService();
    WechatPayClient(const WechatPayClient&) = delete;
    WechatPayClient& operator=(const WechatPayClient&) = delete;

    bool isWXAppInstalled() const;
    // Records "sendPayReq:appid=…,partnerid=…,prepayid=…,noncestr=…,
    // timestamp=…,package=…,sign=…"; true when the request was handed over.
    bool sendReq(const WechatPayRequest& request);

    void setInstalled(bool installed);
    VendorCallLog& callLog() { return m_log; }
    void reset();

private:
    WechatPayClient() = default;

    VendorCallLog m_log;
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    bool m_installed { false };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::AlipayClient;
using platform::AlipayPayResult;
using platform::WechatPayClient;
}
