#pragma once

// Which addresses a chat fetches, plays or opens. Messages come from other
// people, so what their content names is checked before anything goes out:
// media (pictures, voices, videos, share-card pictures) only from a server
// path put behind our own host, or a full http(s) address on the
// configured file or image host; links a person taps only as web pages.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// True for a full http(s) address whose host (and port, when either names
// one) is exactly that of the configured file or image host. An address
// with user information ("host@other") is never ours.
bool chatAddressOnOwnHosts(std::string_view address);
// True for a server path: one leading "/" (not "//"), no backslash, no
// blank or control character.
bool chatIsServerPath(std::string_view content);

// The file host's address of a message's file (voice, video); nullopt for
// content that is neither a server path nor an address on our hosts.
std::optional<std::string> chatFileAddress(std::string_view content);
// The image host's address of a message's picture at a size rule; the same
// refusals.
std::optional<std::string> chatImageAddress(std::string_view content, std::int32_t scaleRule);

// A link tapped in a message, as the in-app browser gets it: http(s), or
// no scheme at all (the browser puts "http://" in front). Nullopt for any
// other scheme (tel:, file:, javascript: ...).
std::optional<std::string> chatLinkAddress(std::string_view link);

}
