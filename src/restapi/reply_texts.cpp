#include "restapi/reply_texts.h"

#include "platform/ui/text_range.h"

#include <optional>

namespace sprout {

void cutReplyText(std::string& text)
{
    // Every UTF-16 unit takes at least one byte, so a text no longer in
    // bytes is within the limit without counting.
    if (text.size() <= kMaxReplyTextLength)
        return;
    std::optional<std::size_t> end = platform::utf8OffsetOfUtf16(text, kMaxReplyTextLength);
    if (!end) {
        // Past the end (the text is within the limit after all), or in the
        // middle of a character outside the basic plane: cut before it.
        if (platform::utf16Length(text) <= kMaxReplyTextLength)
            return;
        end = platform::utf8OffsetOfUtf16(text, kMaxReplyTextLength - 1);
    }
    if (end)
        text = text.substr(0, *end);
}

}
