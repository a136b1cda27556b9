/*
 * Parses, tests and rewrites web addresses as text. webAddressParts splits off scheme and host,
 * and the host tests built on it decide whether cleanWebAddress may add the session key and
 * whether a joined page path is accepted. sharedWebAddress works the other way and takes the key
 * out by editing the query. The link readers decode the payload after a fixed prefix and parse it
 * as JSON without throwing. No state is kept here: hosts, account and user defaults belong to
 * other components.
 */
#include "app/common/web/web_address.h"

#include "service/cloud_manager.h"

#include "core/model/account_info.h"

#include "core/app_config.h"

#include "platform/foundation/url.h"
#include "platform/foundation/user_defaults.h"

#include "platform/media/curl_library.h"
#include <nlohmann/json.hpp>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>

namespace sprout {

namespace {

std::string webAddressLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Walks the text one code point at a time; U8_NEXT moves index forward and sets c negative on a
// malformed sequence. Empty text passes. The index is 32 bits wide, so the length is capped to fit
// it.
bool webAddressIsUtf8(std::string_view text)
{
    int32_t index = 0;
    const auto length = int32_t(std::min<std::size_t>(text.size(), std::numeric_limits<int32_t>::max()));
    while (index < length) {
        UChar32 c;
        U8_NEXT(text.data(), index, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

// The JSON object after the prefix that begins the address, or nullopt.
std::optional<nlohmann::json> webLinkObject(std::string_view url, std::string_view prefix)
{
    if (!url.starts_with(prefix))
        return std::nullopt;
    std::string payload = platform::urlDecode(url.substr(prefix.size()));
    if (!webAddressIsUtf8(payload))
        return std::nullopt;
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // test turns into nullopt.
    nlohmann::json object = nlohmann::json::parse(payload, nullptr, false);
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    return object;
}

}

std::optional<WebAddressParts> webAddressParts(std::string_view url)
{
    auto parsed = platform::parseCurlUrl(std::string(url), CURLU_NON_SUPPORT_SCHEME);
    if (!parsed)
        return std::nullopt;
    return WebAddressParts { webAddressLower(platform::curlUrlPart(parsed, CURLUPART_SCHEME)),
        webAddressLower(platform::curlUrlPart(parsed, CURLUPART_HOST)) };
}

namespace {

bool webAddressOnHosts(std::string_view url, std::initializer_list<std::string> hosts)
{
    auto parts = webAddressParts(url);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https") || parts->host.empty())
        return false;
    // Both sides are lowered, so letter case in the configured host does not matter. The port is
    // not compared, which lets addresses built by webHostBaseAddress with the web port match.
    return std::any_of(hosts.begin(), hosts.end(), [&](const std::string& host) { return webAddressLower(host) == parts->host; });
}

}

bool isServiceWebAddress(std::string_view url) { return webAddressOnHosts(url, { webHostName(), apiHostName() }); }

bool isWebHostAddress(std::string_view url) { return webAddressOnHosts(url, { webHostName() }); }

std::string webHostBaseAddress() { return "http://" + webHostName() + ":" + webPortText(); }

std::optional<std::string> webHostAddressWithPath(std::string_view path)
{
    if (!path.starts_with("/") || path.starts_with("//"))
        return std::nullopt;
    // Refuses control bytes, blanks and characters that would start or split a query or fragment,
    // since paymentResultAddress appends its own query. Taking the byte as unsigned keeps UTF-8
    // bytes from 0x80 up from counting as less than a blank.
    bool plain = std::none_of(path.begin(), path.end(), [](unsigned char c) {
        return c <= ' ' || c == 0x7f || c == '\\' || c == '?' || c == '#' || c == '"' || c == '&';
    });
    if (!plain)
        return std::nullopt;
    std::string address = webHostBaseAddress() + std::string(path);
    // The joined address must still name the web host and nothing else.
    if (!isWebHostAddress(address))
        return std::nullopt;
    return address;
}

std::string currentWebSessionKey()
{
    auto account = CloudManager::sharedInstance().currentAccount();
    return account && account->loginInfo ? account->loginInfo->sessionKey : std::string();
}

std::string userAgentWithWebMark(std::string_view userAgent)
{
    if (userAgent.find(kWebUserAgentMark) != std::string_view::npos)
        return std::string(userAgent);
    return std::string(userAgent) + " " + std::string(kWebUserAgentMark);
}

void userAgentAppendingCustomStr(std::string_view userAgent)
{
    // A user agent that already carries the mark registers nothing, so the defaults stay as they
    // are.
    if (userAgent.find(kWebUserAgentMark) != std::string_view::npos)
        return;
    platform::UserDefaults::standard().registerDefaults({ { "UserAgent", userAgentWithWebMark(userAgent) } });
}

CleanedWebAddress cleanWebAddress(std::string_view url, std::string_view sessionKey)
{
    std::string address(url);
    // The scheme must be added before the service test below, because that test accepts only http
    // and https addresses. A bare host name would otherwise never count as the service's.
    auto parts = webAddressParts(address);
    if (!parts || parts->scheme.empty())
        address = "http://" + address;

    CleanedWebAddress cleaned;
    const bool service = isServiceWebAddress(address);
    // Returning here keeps a second key from being added when the address also asks for
    // authentication. The word is looked for in the whole address, not only among the query names.
    if (service && address.find("sessionKey") != std::string::npos) {
        cleaned.url = address;
        cleaned.haveRightItem = false;
        return cleaned;
    }
    if (service && address.find("with_authenticate=app_native") != std::string::npos) {
        // The key goes into the query, before any fragment.
        std::size_t fragment = address.find('#');
        std::string tail = fragment == std::string::npos ? std::string() : address.substr(fragment);
        // When there is no "#", fragment is npos and min turns it into the full length, so head is
        // the whole address.
        std::string head = address.substr(0, std::min(fragment, address.size()));
        // Only head is searched for "?", so one inside the fragment does not count. With key K,
        // "/a?with_authenticate=app_native#t" ends as
        // "/a?with_authenticate=app_native&sessionKey=K#t".
        head += (head.find('?') == std::string::npos ? "?sessionKey=" : "&sessionKey=") + platform::urlEncode(sessionKey);
        address = head + tail;
    }
    cleaned.url = address;
    cleaned.haveRightItem = !(service && address.find("options_disabled=true") != std::string::npos);
    return cleaned;
}

std::string sharedWebAddress(std::string_view url)
{
    std::string address(url);
    std::size_t fragmentAt = address.find('#');
    std::string fragment = fragmentAt == std::string::npos ? std::string() : address.substr(fragmentAt);
    std::string head = address.substr(0, std::min(fragmentAt, address.size()));
    std::size_t queryAt = head.find('?');
    if (queryAt == std::string::npos)
        return address;

    std::string query = head.substr(queryAt + 1);
    std::vector<std::string> kept;
    bool dropped = false;
    std::size_t start = 0;
    // The bound includes query.size() so that an empty last piece is still visited; after the last
    // piece start becomes size + 1 and the loop ends. Names must equal "sessionKey" exactly, and
    // empty pieces are left out of kept.
    while (start <= query.size()) {
        std::size_t end = std::min(query.find('&', start), query.size());
        std::string pair = query.substr(start, end - start);
        std::string name = pair.substr(0, pair.find('='));
        if (name == "sessionKey")
            dropped = true;
        else if (!pair.empty())
            kept.push_back(pair);
        start = end + 1;
    }
    // Without a key the original text is returned, empty pieces included. Otherwise
    // "?a=1&sessionKey=K&&b=2#x" becomes "?a=1&b=2&from=corvil#x".
    if (!dropped)
        return address;
    kept.push_back("from=corvil");
    std::string result = head.substr(0, queryAt + 1);
    for (std::size_t i = 0; i < kept.size(); ++i)
        result += (i ? "&" : "") + kept[i];
    return result + fragment;
}

// Reads blanks, then one sign, then digits, and stops at the first other character: " -12ab" gives
// -12, while "" and "--5" give 0.
std::int64_t webIdentifierFromText(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        int digit = text[i] - '0';
        // Tests before multiplying, since signed overflow is undefined. A number too large for 64
        // bits is held at the limit on its side of zero.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

std::int64_t webIdentifier(const nlohmann::json& value)
{
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        double number = value.get<double>();
        // Written as a negated range test so that NaN, which fails every comparison, also gives 0.
        // The bounds keep the cast below within the 64-bit range; the fraction is cut off, so 12.9
        // gives 12.
        if (!(number > -9.2e18 && number < 9.2e18))
            return 0;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_string())
        return webIdentifierFromText(value.get_ref<const std::string&>());
    return 0;
}

std::optional<std::string> getDataIdFromUrl(std::string_view url, std::string_view splitWord)
{
    std::size_t at = url.find(splitWord);
    if (at == std::string_view::npos)
        return std::nullopt;
    // The piece starts at splitWord itself, so an underscore inside that word counts as the first
    // one. With "topic", "/topic_1_25.shtml" gives "1_25".
    std::string_view piece = url.substr(at);
    std::size_t end = piece.find(".shtml");
    if (end == std::string_view::npos)
        return std::nullopt;
    piece = piece.substr(0, end);
    std::size_t underscore = piece.find('_');
    if (underscore == std::string_view::npos)
        return std::nullopt;
    return std::string(piece.substr(underscore + 1));
}

std::string replacingNewWebviewMarker(std::string_view url)
{
    std::string result;
    std::size_t start = 0;
    while (true) {
        std::size_t at = url.find(kNewWebviewMarker, start);
        if (at == std::string_view::npos)
            break;
        // Putting a harmless pair in place of the marker keeps the "&" separators valid:
        // "?x=2&new_webview=true&y=3" becomes "?x=2&1=1&y=3".
        result.append(url.substr(start, at - start)).append("1=1");
        start = at + kNewWebviewMarker.size();
    }
    result.append(url.substr(start));
    return result;
}

std::optional<nlohmann::json> nativeCallObject(std::string_view url) { return webLinkObject(url, kNativeCallPrefix); }

WebImageUrls WebImageUrls::imageUrlsWithStr(std::string_view jsonText)
{
    WebImageUrls urls;
    nlohmann::json object = nlohmann::json::parse(jsonText, nullptr, false);
    if (object.is_discarded() || !object.is_object())
        return urls;
    if (auto current = object.find("currentPic"); current != object.end() && current->is_string())
        urls.currentPic = current->get<std::string>();
    if (auto list = object.find("srcList"); list != object.end() && list->is_array())
        for (const auto& entry : *list)
            if (entry.is_string())
                urls.srcList.push_back(entry.get<std::string>());
    return urls;
}

std::size_t WebImageUrls::currentIndex() const
{
    // Counts down from size and uses i - 1, so the unsigned index never passes below zero. For a,
    // b, a with a current, the result is 2; an empty list gives 0.
    for (std::size_t i = srcList.size(); i > 0; --i)
        if (srcList[i - 1] == currentPic)
            return i - 1;
    return 0;
}

std::optional<WebImageUrls> imagePreviewUrls(std::string_view url)
{
    if (!url.starts_with(kImagePreviewPrefix))
        return std::nullopt;
    std::string payload = platform::urlDecode(url.substr(kImagePreviewPrefix.size()));
    // An unreadable payload still gives an empty value rather than nullopt, so a caller can tell a
    // preview link without pictures from an address that is no preview link.
    if (!webAddressIsUtf8(payload))
        return WebImageUrls {};
    return WebImageUrls::imageUrlsWithStr(payload);
}

}
