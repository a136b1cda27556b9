/*
 * Checks how Alipay and WeChat payment requests in a page's JSON become client calls, and how each
 * payment ends in a result page address. A test hands the JSON to a manager with the callback from
 * collect(), checks the returned PaymentStart, lets queued work run and compares the collected
 * addresses. The clients' call logs show exactly what was sent, and the Alipay signature is
 * verified with a key pair made during the run. Managers, clients, settings and the current
 * account are shared objects, so the fixture prepares them before each test and resets them
 * afterwards. Each manager takes one payment at a time, so a payment left open would make the next
 * one Busy.
 */
#include "app/common/web/alipay_manager.h"
#include "app/common/web/wechat_pay_manager.h"

#include "service/cloud_manager.h"

#include "core/model/account_info.h"

#include "platform/foundation/crypto.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url.h"
#include "platform/vendor/payment_clients.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace sprout;

namespace {

// A fresh 1024-bit merchant key for each test run: the private half as the
// Base64 body of its PKCS#8 PEM (the form the setting takes), the public
// half to check signatures with.
struct PaymentTestKey {
    std::string privateKeyBody;
    // The deleter is a function pointer, so it must be given when the pointer is constructed;
    // reset() later replaces only the key.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key { nullptr, &EVP_PKEY_free };

    PaymentTestKey()
    {
        key.reset(EVP_RSA_gen(1024));
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        // No cipher and no passphrase are passed, so the PEM body is unencrypted and can be used
        // directly as the setting.
        PEM_write_bio_PKCS8PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        char* data = nullptr;
        // The pointer leads into the BIO's own buffer, which has no terminating zero and goes away
        // with the BIO. The bytes are therefore copied by length.
        long length = BIO_get_mem_data(bio.get(), &data);
        std::string pem(data, std::size_t(length));
        // Joins the lines between the BEGIN and END markers into one string. If the last line has
        // no newline, find() gives npos, substr() stops at the end of the text, and start is set
        // to the size so that the loop ends.
        for (std::size_t start = 0; start < pem.size();) {
            std::size_t end = pem.find('\n', start);
            std::string line = pem.substr(start, end - start);
            if (!line.starts_with("-----"))
                privateKeyBody += line;
            start = end == std::string::npos ? pem.size() : end + 1;
        }
    }

    // Undoes the encoding from the outside in: URL escapes first, then Base64, then the RSA check
    // over the SHA-1 digest. Text that does not decode gives false. Results are compared with 1
    // because OpenSSL can report errors with negative values, which would count as true.
    bool verifies(const std::string& text, const std::string& escapedSignature) const
    {
        auto signature = platform::base64Decode(platform::urlDecode(escapedSignature));
        if (!signature)
            return false;
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        return EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha1(), nullptr, key.get()) == 1
            && EVP_DigestVerify(context.get(), signature->data(), signature->size(),
                   reinterpret_cast<const unsigned char*>(text.data()), text.size())
            == 1;
    }
};

// Built on first use and kept for the whole run. The fixture stores its private half as the
// setting and the tests verify with the same object, so both sides must see one key; it also saves
// generating a key for every test.
const PaymentTestKey& paymentTestKey()
{
    static PaymentTestKey s_key;
    return s_key;
}

nlohmann::json alipayInfo(nlohmann::json content) { return { { "action", "payment" }, { "content", std::move(content) } }; }

// An acceptable order that tests copy and then alter in one field. The two addresses are paths,
// which the manager completes with the web host and port.
nlohmann::json sampleAlipayContent()
{
    return { { "tradeNumber", "A1" }, { "subject", "S" }, { "body", "B" }, { "price", 0.01 }, { "notifyUrl", "/n" },
        { "returnUrl", "/app/pay/result.shtml" } };
}

struct PaymentTest : ::testing::Test {
    std::vector<std::string> results;
    std::vector<std::string> logLines;

    PaymentTest()
    {
        // Deterministic mode lets settle() run queued callbacks to the end before a test looks at
        // the results. The destructor puts the threaded mode back.
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        auto& settings = platform::Settings::shared();
        settings.set("webHost", "www.corvil.com");
        settings.set("webPort", "80");
        settings.set("alipayPartner", "2088123412341234");
        settings.set("alipaySeller", "shop@corvil.com");
        settings.set("alipayPrivateKey", paymentTestKey().privateKeyBody);
        AlipayClient::defaultService().reset();
        // Status 9000 is the one that leads to the succeed page. Tests that need another ending
        // replace this result before they pay.
        AlipayClient::defaultService().setScriptedResult(AlipayPayResult { 9000, "ok", "" });
        WechatPayClient::defaultService().reset();
        WechatPayClient::defaultService().setInstalled(true);
        AlipayManager::sharedManager().reset();
        WechatPayManager::sharedManager().reset();
        // This id differs from the one in wechatInfo(), so the call log shows which of the two was
        // sent.
        WechatPayManager::setAppIdSource([] { return std::string("wx0123456789abcdef"); });

        auto account = std::make_shared<AccountInfo>();
        account->loginInfo = std::make_shared<LoginResultInfo>();
        // The space and the slash make escaping visible: the result address must carry S%20K%2F1.
        account->loginInfo->sessionKey = "S K/1";
        account->loginInfo->isLogined = 1;
        account->userProfile = std::make_shared<UserProfile>();
        CloudManager::sharedInstance().setCurrentAccount(account);
        platform::setLogObserver([this](std::string_view line) { logLines.emplace_back(line); });
    }
    // The order matters. The observer holds this and goes first; settle() then runs leftover
    // callbacks while the account, the settings and the results vector still exist. Only after
    // that are the shared objects cleared and the threaded mode restored.
    ~PaymentTest() override
    {
        platform::setLogObserver({});
        settle();
        CloudManager::sharedInstance().setCurrentAccount(nullptr);
        for (const char* key : { "webHost", "webPort", "alipayPartner", "alipaySeller", "alipayPrivateKey" })
            platform::Settings::shared().clear(key);
        AlipayClient::defaultService().reset();
        WechatPayClient::defaultService().reset();
        AlipayManager::sharedManager().reset();
        WechatPayManager::sharedManager().reset();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
    }

    // Work that does not come to rest within ten seconds fails the test instead of hanging it.
    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(10))); }

    // Appends rather than overwrites, so a payment reported twice shows up as two entries. The
    // callback holds this and must not run after the fixture is gone.
    PaymentResultBlock collect()
    {
        return [this](const platform::NSURLRequest& request) { results.push_back(request.URL); };
    }

    bool logged(std::string_view text) const
    {
        return std::any_of(logLines.begin(), logLines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

const std::string kAlipaySucceeded = "http://www.corvil.com:80/app/pay/result.shtml?result=succeed&orderNumber=A1&sessionKey=S%20K%2F1";
const std::string kAlipayFailed = "http://www.corvil.com:80/app/pay/result.shtml?result=failed&orderNumber=A1&sessionKey=S%20K%2F1";

}

TEST_F(PaymentTest, AlipaySignsTheOrderStringAndLoadsTheResultPage)
{
    EXPECT_EQ(AlipayManager::paymentWithInfo(alipayInfo(sampleAlipayContent()), collect()), PaymentStart::Started);
    settle();

    auto calls = AlipayClient::defaultService().callLog().lines();
    ASSERT_EQ(calls.size(), 1u);
    // This is the text that gets signed, so every character counts, including the order of the
    // fields and the quotes. The price 0.01 appears as "0.01", and the path /n is already
    // completed to a full address.
    const std::string order = "partner=\"2088123412341234\"&seller_id=\"shop@corvil.com\"&out_trade_no=\"A1\"&subject=\"S\"&body=\"B\""
                              "&total_fee=\"0.01\"&notify_url=\"http://www.corvil.com:80/n\"&service=\"mobile.securitypay.pay\""
                              "&payment_type=\"1\"&_input_charset=\"utf-8\"&it_b_pay=\"30m\"&show_url=\"m.alipay.com\"";
    const std::string prefix = "payOrder:corvil:" + order + "&sign=\"";
    const std::string suffix = "\"&sign_type=\"RSA\"";
    // Both checks must hold before the signature is cut out, since the size subtraction below
    // relies on the prefix and suffix being there.
    ASSERT_TRUE(calls[0].starts_with(prefix)) << calls[0];
    ASSERT_TRUE(calls[0].ends_with(suffix)) << calls[0];
    std::string signature = calls[0].substr(prefix.size(), calls[0].size() - prefix.size() - suffix.size());
    // Base64's "+", "/" and "=" are escaped, so the signature holds none.
    EXPECT_EQ(signature.find_first_of("+/="), std::string::npos);
    EXPECT_TRUE(paymentTestKey().verifies(order, signature));
    // One added character must break the signature; this shows that verifies() does not simply
    // accept everything.
    EXPECT_FALSE(paymentTestKey().verifies(order + "x", signature));

    EXPECT_EQ(results, std::vector<std::string> { kAlipaySucceeded });
    EXPECT_FALSE(AlipayManager::sharedManager().isPaying());
}

// A field that is not set is left out, while one set to an empty string is still written, as
// subject="". Extra parameters follow the regular fields, and numbers are not padded: 0.5 stays
// "0.5".
TEST_F(PaymentTest, OrderFieldsFollowTheContent)
{
    auto content = sampleAlipayContent();
    content.erase("body");
    content["price"] = 0.5;
    std::string text = AlixPayOrder::fromContent(content).description();
    EXPECT_EQ(text.find("body="), std::string::npos);
    EXPECT_NE(text.find("total_fee=\"0.5\""), std::string::npos);
    EXPECT_EQ(text.find("sign_date"), std::string::npos);
    EXPECT_EQ(text.find("app_id"), std::string::npos);
    AlixPayOrder order;
    order.productName = "";
    order.extraParams = { { "k", "v" } };
    EXPECT_EQ(order.description(), "subject=\"\"&k=\"v\"");
}

TEST_F(PaymentTest, AnyStatusButSuccessGivesTheFailedPage)
{
    // The start is still Started in each round, because the client took the order and the status
    // arrives only with the result. The results are cleared each time since the callback appends.
    for (int status : { 4000, 6001, 0 }) {
        AlipayClient::defaultService().setScriptedResult(AlipayPayResult { status, "", "" });
        results.clear();
        EXPECT_EQ(AlipayManager::paymentWithInfo(alipayInfo(sampleAlipayContent()), collect()), PaymentStart::Started);
        settle();
        EXPECT_EQ(results, std::vector<std::string> { kAlipayFailed }) << status;
    }
}

TEST_F(PaymentTest, PageFieldsThatWouldChangeTheSignedStringAreRefused)
{
    // Values go between quotes in a string joined by "&", so neither character may appear in them.
    // The first subject would close its own field and add a second total_fee to the order.
    const std::pair<const char*, nlohmann::json> cases[] = {
        { "subject", "S\"&total_fee=\"0.00" },
        { "body", "a&b" },
        { "tradeNumber", "A\"1" },
        { "price", "1&x=2" },
        { "notifyUrl", "//evil.test/n" },
        { "notifyUrl", "n" },
        { "notifyUrl", "@evil.test/n" },
        { "returnUrl", "http://evil.test/r" },
        { "returnUrl", "/r?x=1" },
    };
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(std::string(key) + "=" + value.dump());
        auto content = sampleAlipayContent();
        content[key] = value;
        EXPECT_EQ(AlipayManager::paymentWithInfo(alipayInfo(content), collect()), PaymentStart::Refused);
    }
    // No order at all.
    EXPECT_EQ(AlipayManager::paymentWithInfo({ { "action", "payment" } }, collect()), PaymentStart::Refused);
    EXPECT_EQ(AlipayManager::paymentWithInfo({ { "action", "payment" }, { "content", "x" } }, collect()), PaymentStart::Refused);
    settle();
    // A refusal is silent on both sides: nothing reaches the client and the callback does not run,
    // so the caller learns of it only from the returned value.
    EXPECT_TRUE(AlipayClient::defaultService().callLog().lines().empty());
    EXPECT_TRUE(results.empty());
}

// The order itself is valid here, so the page gets an answer: the start is Failed and the failed
// page is loaded, unlike a Refused order, which reports nothing. Signing comes before the client
// call, so the call log stays empty, and each failure must leave a line in the log.
TEST_F(PaymentTest, WithoutAUsableKeyThePaymentFailsPlainly)
{
    for (const char* key : { "", "not a key", "MIIBVQIBADANBgkqhkiG9w0BAQEFAASCAT8wggE7AgEAAkEA" }) {
        SCOPED_TRACE(key);
        platform::Settings::shared().set("alipayPrivateKey", key);
        results.clear();
        logLines.clear();
        EXPECT_EQ(AlipayManager::paymentWithInfo(alipayInfo(sampleAlipayContent()), collect()), PaymentStart::Failed);
        settle();
        EXPECT_EQ(results, std::vector<std::string> { kAlipayFailed });
        EXPECT_FALSE(logLines.empty());
    }
    EXPECT_TRUE(AlipayClient::defaultService().callLog().lines().empty());
    // The key itself never reaches the log.
    platform::Settings::shared().set("alipayPrivateKey", paymentTestKey().privateKeyBody);
    EXPECT_FALSE(logged(paymentTestKey().privateKeyBody.substr(0, 40)));
}

TEST_F(PaymentTest, AnUnavailableClientEndsWithTheFailedPage)
{
    AlipayClient::defaultService().setScriptedResult(std::nullopt);
    EXPECT_EQ(AlipayManager::paymentWithInfo(alipayInfo(sampleAlipayContent()), collect()), PaymentStart::Unavailable);
    settle();
    EXPECT_EQ(results, std::vector<std::string> { kAlipayFailed });
    // The manager must let go of the payment when the client does not take it, or each later
    // attempt would be Busy.
    EXPECT_FALSE(AlipayManager::sharedManager().isPaying());
}

TEST_F(PaymentTest, ASecondPaymentWaitsForTheFirstResult)
{
    // The SDK keeps the first payment open; the result comes back later
    // through the URL callback.
    AlipayClient::defaultService().setScriptedResult(AlipayPayResult { 9000, "", "" }, false);
    EXPECT_EQ(AlipayManager::paymentWithInfo(alipayInfo(sampleAlipayContent()), collect()), PaymentStart::Started);
    auto second = sampleAlipayContent();
    second["tradeNumber"] = "B2";
    // The second order is turned away rather than queued. Its callback does not run, which is why
    // the results are still empty after settle().
    EXPECT_EQ(AlipayManager::paymentWithInfo(alipayInfo(second), collect()), PaymentStart::Busy);
    settle();
    EXPECT_TRUE(results.empty());

    AlipayClient::defaultService().setScriptedResult(AlipayPayResult { 9000, "", "" });
    EXPECT_TRUE(AlipayManager::handleOpenURL("corvil://safepay/?x=1"));
    // The repeated callback address is still recognised and returns true, but the payment has
    // already ended, so no second result follows.
    EXPECT_TRUE(AlipayManager::handleOpenURL("corvil://safepay/?x=1"));
    settle();
    // Reported once, with the first order's number.
    EXPECT_EQ(results, std::vector<std::string> { kAlipaySucceeded });
    // The first result frees the manager, and the same order that was Busy before now starts and
    // reports its own number.
    EXPECT_EQ(AlipayManager::paymentWithInfo(alipayInfo(second), collect()), PaymentStart::Started);
    settle();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_NE(results[1].find("orderNumber=B2"), std::string::npos);
}

namespace {

nlohmann::json wechatInfo()
{
    return { { "action", "payment_weixin" },
        { "content", { { "appid", "wxFFFFFFFFFFFFFFFF" }, { "partnerid", "1900000109" }, { "prepayid", "wx201410272009395522657a690389285100" },
                         { "noncestr", "5K8264ILTKCH16CQ2502SI8ZNMTM67VS" }, { "package", "Sign=WXPay" }, { "sign", "C380BEC2BFD727A4B6845133519F3AD6" },
                         { "timestamp", 1412000000 }, { "tradeNumber", "W9" }, { "returnUrl", "/app/pay/wx.shtml" } } } };
}

// Plays the part of the WeChat answer by posting the notification the manager listens for. An
// errCode of 0 leads to the succeed page and -2 to the failed one.
void deliverWechatResult(int errCode)
{
    platform::NotificationCenter::defaultCenter().postNotificationName("WechatResult", nlohmann::json { { "errCode", errCode } });
}

}

// The appid in the page's content is ignored in favour of the one from setAppIdSource(), while the
// other signed fields pass through unchanged. The logged line also fixes their order.
TEST_F(PaymentTest, WechatPaysWithTheApplicationsAppIdAndReportsOneResult)
{
    EXPECT_EQ(WechatPayManager::wechatPaymentWithInfo(wechatInfo(), collect()), PaymentStart::Started);
    EXPECT_EQ(WechatPayClient::defaultService().callLog().lines(),
        std::vector<std::string> { "sendPayReq:appid=wx0123456789abcdef,partnerid=1900000109,prepayid=wx201410272009395522657a690389285100,"
                                   "noncestr=5K8264ILTKCH16CQ2502SI8ZNMTM67VS,timestamp=1412000000,package=Sign=WXPay,"
                                   "sign=C380BEC2BFD727A4B6845133519F3AD6" });
    // Refused while the first waits.
    EXPECT_EQ(WechatPayManager::wechatPaymentWithInfo(wechatInfo(), collect()), PaymentStart::Busy);

    deliverWechatResult(0);
    // With the payment already closed by the first notification, the second finds nothing to
    // report, so the results keep a single entry.
    deliverWechatResult(0);
    settle();
    EXPECT_EQ(results, std::vector<std::string> { "http://www.corvil.com:80/app/pay/wx.shtml?result=succeed&orderNumber=W9&sessionKey=S%20K%2F1" });

    EXPECT_EQ(WechatPayManager::wechatPaymentWithInfo(wechatInfo(), collect()), PaymentStart::Started);
    deliverWechatResult(-2);
    settle();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_NE(results[1].find("result=failed"), std::string::npos);
}

TEST_F(PaymentTest, WechatRequestNotTakenEndsAtOnce)
{
    WechatPayClient::defaultService().setInstalled(false);
    EXPECT_EQ(WechatPayManager::wechatPaymentWithInfo(wechatInfo(), collect()), PaymentStart::Unavailable);
    // There is no settle() before this check: when the request is not taken, the callback runs
    // before wechatPaymentWithInfo returns.
    EXPECT_EQ(results, std::vector<std::string> { "http://www.corvil.com:80/app/pay/wx.shtml?result=failed&orderNumber=W9&sessionKey=S%20K%2F1" });
    EXPECT_FALSE(WechatPayManager::sharedManager().isPaying());
    // A page path off the web host is refused before anything is sent.
    auto info = wechatInfo();
    info["content"]["returnUrl"] = "//evil.test/r";
    EXPECT_EQ(WechatPayManager::wechatPaymentWithInfo(info, collect()), PaymentStart::Refused);
    // The one line belongs to the first attempt, which is logged although it was not taken. The
    // refused order adds none.
    EXPECT_EQ(WechatPayClient::defaultService().callLog().lines().size(), 1u);
}
