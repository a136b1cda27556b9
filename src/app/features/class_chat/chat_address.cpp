/*
 * Decides which addresses named by message content may be fetched, and turns the accepted ones
 * into full file or image addresses. Content passes as a server path, or when its parsed host and
 * port match a base that MyHelper builds; the file and image functions run both tests before they
 * build anything. Tapped links take a separate route through webLinkAddress. No state is kept
 * here, and the bases are asked for again on each host check.
 */
#include "app/features/class_chat/chat_address.h"

#include "app/common/web/web_link.h"

#include "core/helpers/my_helper.h"

#include "platform/media/curl_library.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

namespace sprout {

namespace {

// Scheme, host and port of an absolute address, lower case; the port is ""
// when the address names none.
struct ChatAddressOrigin {
    std::string scheme;
    std::string host;
    std::string port;
    bool hasUser { false };
};

std::string chatAddressPart(const platform::CurlUrl& url, CURLUPart part)
{
    std::string text = platform::curlUrlPart(url, part);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<ChatAddressOrigin> chatAddressOrigin(std::string_view address)
{
    const std::string text(address);
    // The flag lets curl parse schemes it has no support for, so the scheme is judged later by
    // chatIsWebScheme and not by a parse failure.
    auto parsed = platform::parseCurlUrl(text, CURLU_NON_SUPPORT_SCHEME);
    if (!parsed)
        return std::nullopt;
    ChatAddressOrigin origin { chatAddressPart(parsed, CURLUPART_SCHEME), chatAddressPart(parsed, CURLUPART_HOST),
        chatAddressPart(parsed, CURLUPART_PORT), false };
    origin.hasUser = !chatAddressPart(parsed, CURLUPART_USER).empty() || text.find('@') < text.find('/', text.find("://") + 3);
    return origin;
}

bool chatIsWebScheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// The configured hosts' bases ("http://host[:port]"), as the helpers build
// addresses on them.
std::array<std::string, 2> chatOwnHostBases()
{
    std::string file = MyHelper::createFileUrl("/").value_or("");
    std::string image = MyHelper::createImageBaseUrl("/").value_or("");
    if (image.ends_with("@!"))
        image.resize(image.size() - 2);
    return { file, image };
}

}

bool chatIsServerPath(std::string_view content)
{
    if (!content.starts_with("/") || content.starts_with("//"))
        return false;
    return std::none_of(content.begin(), content.end(),
        [](char c) { return c == '\\' || static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

bool chatAddressOnOwnHosts(std::string_view address)
{
    auto origin = chatAddressOrigin(address);
    if (!origin || origin->hasUser || !chatIsWebScheme(origin->scheme) || origin->host.empty())
        return false;
    for (const auto& base : chatOwnHostBases()) {
        auto own = chatAddressOrigin(base);
        // Schemes are not compared, so an https address matches an http base. Ports compare as
        // written: ":80" does not match a base that names no port.
        if (own && !own->host.empty() && own->host == origin->host && own->port == origin->port)
            return true;
    }
    return false;
}

std::optional<std::string> chatFileAddress(std::string_view content)
{
    if (chatIsServerPath(content))
        return MyHelper::createFileUrl(content);
    if (chatAddressOnOwnHosts(content))
        return std::string(content);
    return std::nullopt;
}

std::optional<std::string> chatImageAddress(std::string_view content, std::int32_t scaleRule)
{
    if (chatIsServerPath(content) || chatAddressOnOwnHosts(content))
        return MyHelper::createImageUrl(content, scaleRule);
    return std::nullopt;
}

std::optional<std::string> chatLinkAddress(std::string_view link)
{
    return webLinkAddress(link);
}

}
