#pragma once

// The rules the in-app browser and the payment managers apply to addresses:
// which addresses belong to the service, how an address is cleaned before it
// loads (scheme, session key, menu markers), the address a page is shared
// under, the native-call and image-preview links pages send, and the
// identifiers those links and the topic page addresses carry.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

inline constexpr std::string_view kWebUserAgentMark = "ios_lumokin";
inline constexpr std::string_view kNativeCallPrefix = "corvil_native_call:";
inline constexpr std::string_view kImagePreviewPrefix = "corvil_image_preview:";
inline constexpr std::string_view kNewWebviewMarker = "new_webview=true";

// The parts of an absolute address; nullopt for text that is not one.
struct WebAddressParts {
    std::string scheme; // lower case
    std::string host;   // lower case
};
std::optional<WebAddressParts> webAddressParts(std::string_view url);

// True when the address is http or https and its host is exactly the
// configured web host or API host (never a substring match, so
// "http://www.corvil.com.evil.test/" and "http://evil.test/?www.corvil.com"
// are not the service's). Only such addresses get the session key.
bool isServiceWebAddress(std::string_view url);
// The same for the web host alone: pages that may call the application.
bool isWebHostAddress(std::string_view url);

// "http://<web host>:<web port>", the base of the service's web pages.
std::string webHostBaseAddress();
// The web host's base address followed by a page path. The path must begin
// with exactly one "/" and hold no blank, backslash, "?" or "#"; nullopt
// otherwise, so a page cannot point the address at another host.
std::optional<std::string> webHostAddressWithPath(std::string_view path);

// The stored session key of the current account, signed in or not; "" when
// there is none.
std::string currentWebSessionKey();

// The user agent with " ios_lumokin" appended, unchanged when it already
// carries the mark.
std::string userAgentWithWebMark(std::string_view userAgent);
// Registers that user agent under "UserAgent" in the registration domain of
// the user defaults, which every web view sends from then on.
void userAgentAppendingCustomStr(std::string_view userAgent);

// An address after cleaning, and whether the browser offers its more menu.
struct CleanedWebAddress {
    std::string url;
    bool haveRightItem { true };
};
// "http://" in front of an address without scheme; for a service address
// marked "with_authenticate=app_native" that has no "sessionKey" yet, the
// session key (percent-encoded) as "?sessionKey=" or "&sessionKey=" before
// any fragment. The menu is off for a service address that already carries
// the key or is marked "options_disabled=true".
CleanedWebAddress cleanWebAddress(std::string_view url, std::string_view sessionKey);

// The address a page is shared under: unchanged without a "sessionKey"
// query parameter; otherwise that parameter dropped, the others kept, and
// "from=corvil" appended.
std::string sharedWebAddress(std::string_view url);

// An identifier as links carry it: a JSON number's integral value, a text's
// leading decimal digits (leading blanks and one sign allowed), else 0.
std::int64_t webIdentifier(const nlohmann::json& value);
std::int64_t webIdentifierFromText(std::string_view text);

// The id text of a topic page address: after the first `splitWord`, before
// the first ".shtml" after it, after the first "_" of that piece. Nullopt
// when there is no ".shtml" or no "_".
std::optional<std::string> getDataIdFromUrl(std::string_view url, std::string_view splitWord);

// Every "new_webview=true" replaced by "1=1".
std::string replacingNewWebviewMarker(std::string_view url);

// The JSON object of a native-call link that is the navigation's own
// address (it begins with the prefix; the payload percent-decoded once).
// Nullopt for any other address, a payload that is not UTF-8 JSON, or JSON
// that is not an object.
std::optional<nlohmann::json> nativeCallObject(std::string_view url);

// The pictures of an image preview link.
struct WebImageUrls {
    std::vector<std::string> srcList;
    std::string currentPic;

    // Reads "srcList" (texts only) and "currentPic" from a JSON object; an
    // empty value for text that is not one.
    static WebImageUrls imageUrlsWithStr(std::string_view jsonText);
    // The position of the last entry equal to currentPic, else 0.
    std::size_t currentIndex() const;
};
// The pictures of an image preview link that is the navigation's own
// address; nullopt for any other address.
std::optional<WebImageUrls> imagePreviewUrls(std::string_view url);

}
