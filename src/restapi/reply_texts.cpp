#include "restapi/reply_texts.h"

#include "platform/foundation/utf8.h"

namespace sprout {

void cutReplyText(std::string& text)
{
    // Every UTF-16 unit takes at least one byte, so a text no longer in
    // bytes is within the limit without counting.
    if (text.size() <= kMaxReplyTextLength)
        return;
    // Cut between two characters as a person sees them, as every text
    // limit of the screens does.
    text = platform::prefixWithinUtf16Units(text, kMaxReplyTextLength);
}

}
