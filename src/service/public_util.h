#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// Small stateless helpers: the Base64 coder of the request signature and
// the device identity sent at sign-in. Byte buffers are std::string.
class PublicUtil {
public:
    PublicUtil() = delete;

    // Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks); an
    // empty text for empty bytes.
    static std::string base64StringFromData(std::string_view data);
    // Decodes Base64 leniently: whitespace and "=" are skipped wherever they
    // stand. Returns nullopt for an empty text, a text that is not ASCII, a
    // character outside the alphabet, or a single character left over at the
    // end.
    static std::optional<std::string> dataFromBase64String(std::string_view text);
};

}
