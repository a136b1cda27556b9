#include "platform/foundation/utf8.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace sprout::platform {

namespace {

// The length of the well-formed sequence at `at`, or 0 when it is not one;
// `codePoint` gets its value.
size_t sequenceAt(std::string_view text, size_t at, char32_t& codePoint)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    size_t length = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    if (codePoint < lowest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Copies the text sequence by sequence, a bad byte as U+FFFD, each good
// sequence through `append(out, codePoint, bytes)`; runs of bytes `kept`
// takes (ASCII that `append` copies as it is) are copied whole.
template<typename Append, typename Kept>
std::string rewritten(std::string_view text, Append append, Kept kept)
{
    std::string out;
    out.reserve(text.size() + 8);
    char32_t codePoint = 0;
    for (size_t at = 0; at < text.size();) {
        size_t run = at;
        while (run < text.size() && kept(static_cast<uint8_t>(text[run])))
            ++run;
        if (run > at) {
            out.append(text.substr(at, run - at));
            at = run;
            continue;
        }
        const size_t length = sequenceAt(text, at, codePoint);
        if (length == 0) {
            out += kReplacement;
            ++at;
            continue;
        }
        append(out, codePoint, text.substr(at, length));
        at += length;
    }
    return out;
}

}

bool isValidUtf8(std::string_view text)
{
    char32_t codePoint = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t length = sequenceAt(text, at, codePoint);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string validUtf8(std::string_view text)
{
    if (isValidUtf8(text))
        return std::string(text);
    return rewritten(
        text, [](std::string& out, char32_t, std::string_view bytes) { out.append(bytes); }, [](uint8_t byte) { return byte < 0x80; });
}

std::string typedText(std::string_view text)
{
    std::string kept = validUtf8(text);
    // No byte of a multi-byte sequence is 0, so this drops whole characters.
    std::erase(kept, '\0');
    return kept;
}

std::string printableText(std::string_view text)
{
    return rewritten(text, [](std::string& out, char32_t codePoint, std::string_view bytes) {
        if (codePoint == '\n' || codePoint == '\t') {
            out += static_cast<char>(codePoint);
        } else if (codePoint < 0x20 || codePoint == 0x7F) {
            out += '^';
            out += static_cast<char>(codePoint ^ 0x40);
        } else if (codePoint >= 0x80 && codePoint <= 0x9F) {
            char shown[12];
            std::snprintf(shown, sizeof shown, "\\u{%02X}", static_cast<unsigned>(codePoint));
            out += shown;
        } else {
            out.append(bytes);
        }
    }, [](uint8_t byte) { return (byte >= 0x20 && byte < 0x7F) || byte == '\n' || byte == '\t'; });
}

namespace {

bool isLineBreak(char32_t point)
{
    return (point >= 0x0A && point <= 0x0D) || point == 0x85 || point == 0x2028 || point == 0x2029;
}

bool isWhiteSpace(char32_t point, LineBreaks lineBreaks)
{
    if (lineBreaks == LineBreaks::Kept && isLineBreak(point))
        return false;
    return (point >= 0x09 && point <= 0x0D) || point == 0x20 || point == 0x85 || point == 0xA0 || point == 0x1680
        || (point >= 0x2000 && point <= 0x200D) || point == 0x2028 || point == 0x2029 || point == 0x202F || point == 0x205F
        || point == 0x2060 || point == 0x3000 || point == 0xFEFF;
}

}

std::string trimmedWhiteSpace(std::string_view text, LineBreaks lineBreaks)
{
    size_t start = 0;
    size_t end = 0;
    bool seen = false;
    for (size_t at = 0; at < text.size();) {
        char32_t point = 0;
        const size_t length = sequenceAt(text, at, point);
        if (length != 0 && isWhiteSpace(point, lineBreaks)) {
            at += length;
            continue;
        }
        if (!seen)
            start = at;
        seen = true;
        at += std::max<size_t>(length, 1);
        end = at;
    }
    return seen ? std::string(text.substr(start, end - start)) : std::string();
}

bool isInvisibleCharacter(char32_t codePoint)
{
    // The Hangul fillers are default-ignorable; the blank Braille pattern is
    // an ordinary symbol that every font draws empty.
    constexpr char32_t kBlankBraille = 0x2800;
    const auto point = static_cast<UChar32>(codePoint);
    return codePoint == kBlankBraille || u_hasBinaryProperty(point, UCHAR_WHITE_SPACE) || u_hasBinaryProperty(point, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)
        || u_charType(point) == U_CONTROL_CHAR;
}

bool isBlankText(std::string_view text, LineBreaks lineBreaks)
{
    for (size_t at = 0; at < text.size();) {
        char32_t point = 0;
        const size_t length = sequenceAt(text, at, point);
        if (length == 0 || !isInvisibleCharacter(point) || (lineBreaks == LineBreaks::Kept && isLineBreak(point)))
            return false;
        at += length;
    }
    return true;
}

bool holdsLineBreak(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        char32_t point = 0;
        const size_t length = sequenceAt(text, at, point);
        if (length != 0 && isLineBreak(point))
            return true;
        at += std::max<size_t>(length, 1);
    }
    return false;
}

size_t characterCount(std::string_view text)
{
    size_t count = 0;
    for (size_t at = 0; at < text.size(); ++count) {
        char32_t point = 0;
        at += std::max<size_t>(sequenceAt(text, at, point), 1);
    }
    return count;
}

namespace {

// ICU's character (grapheme cluster) break iterator. Making one loads ICU's
// rules, so each thread keeps one; null where the rules cannot be loaded.
icu::BreakIterator* characterBreaks()
{
    thread_local std::unique_ptr<icu::BreakIterator> characters = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return characters.get();
}

constexpr UChar32 kZeroWidthJoiner = 0x200D;

// Where a cut at the native offset `at` of the text the iterator reads
// ends. Between characters as a person sees them, at the start of the one
// `at` falls in, unless that character alone is longer than the limit
// (`tooLong` is given its start and end): it could never be kept whole,
// and leaving it out would empty a text that ends with it, so it is cut
// between its code points, keeping its base and as many marks or joined
// parts as fit. A joiner left last joins nothing and goes too.
template <typename TooLong>
int64_t characterCutAt(icu::BreakIterator& characters, UText* text, int64_t at, TooLong tooLong)
{
    const auto offset = static_cast<int32_t>(at);
    if (characters.isBoundary(offset))
        return at;
    const int32_t start = std::max<int32_t>(characters.preceding(offset), 0);
    const int32_t end = characters.following(start);
    if (end == icu::BreakIterator::DONE || !tooLong(start, end))
        return start;
    int64_t cut = at;
    while (cut > start) {
        const UChar32 last = utext_previous32From(text, cut);
        const int64_t lastStart = utext_getNativeIndex(text);
        if (last != kZeroWidthJoiner || lastStart <= start)
            break;
        cut = lastStart;
    }
    return cut;
}

// The offset of the cut at the byte offset `at` of the UTF-8 text, as
// characterCutAt; over UTF-8 the iterator's offsets are the text's byte
// offsets. Without the rules every code point stands alone, and `at` is
// taken as it is.
template <typename TooLong>
size_t utf8CutAt(std::string_view text, size_t at, TooLong tooLong)
{
    icu::BreakIterator* characters = characterBreaks();
    if (!characters || at == 0 || at >= text.size())
        return std::min(at, text.size());
    UErrorCode status = U_ZERO_ERROR;
    UText* utf8 = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_SUCCESS(status))
        characters->setText(utf8, status);
    size_t cut = at;
    if (U_SUCCESS(status))
        cut = static_cast<size_t>(characterCutAt(*characters, utf8, static_cast<int64_t>(at), tooLong));
    // The iterator keeps the text it reads: it is given an empty one before
    // the text goes.
    characters->setText(icu::UnicodeString());
    utext_close(utf8);
    return cut;
}

}

std::string prefixWithinCharacters(std::string_view text, size_t limit)
{
    size_t at = 0;
    for (size_t count = 0; at < text.size() && count < limit; ++count) {
        char32_t point = 0;
        at += std::max<size_t>(sequenceAt(text, at, point), 1);
    }
    const size_t cut = utf8CutAt(text, at, [text, limit](int32_t start, int32_t end) {
        return characterCount(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start))) > limit;
    });
    return std::string(text.substr(0, cut));
}

size_t lastCharacterStart(std::string_view text)
{
    return lastCharactersStart(text, 1);
}

size_t lastCharactersStart(std::string_view text, size_t count)
{
    if (count == 0)
        return text.size();
    // Every character takes at least one byte.
    if (count >= text.size())
        return 0;
    // The start of the last code point (a malformed byte is one), from which
    // the boundary before it is sought.
    size_t last = text.size() - 1;
    while (last > 0 && (static_cast<uint8_t>(text[last]) & 0xC0) == 0x80 && text.size() - last < 4)
        --last;
    char32_t point = 0;
    if (last + sequenceAt(text, last, point) != text.size())
        last = text.size() - 1;
    icu::BreakIterator* characters = characterBreaks();
    if (!characters)
        return last;
    // One reading of the text for all the characters: held down, the delete
    // key takes them one after another from the end, and a reading per
    // character would cost the whole text each time.
    UErrorCode status = U_ZERO_ERROR;
    UText* utf8 = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_SUCCESS(status))
        characters->setText(utf8, status);
    size_t start = last;
    if (U_SUCCESS(status)) {
        auto at = static_cast<int32_t>(last);
        if (!characters->isBoundary(at))
            at = characters->preceding(at);
        for (size_t taken = 1; taken < count && at > 0; ++taken)
            at = characters->preceding(at);
        start = static_cast<size_t>(std::max<int32_t>(at, 0));
    }
    characters->setText(icu::UnicodeString());
    utext_close(utf8);
    return start;
}

std::string prefixWithinUtf16Units(std::string_view text, size_t limit)
{
    // Every UTF-16 unit takes at least one byte of UTF-8.
    if (text.size() <= limit)
        return std::string(text);
    const icu::UnicodeString units = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (static_cast<size_t>(units.length()) <= limit)
        return std::string(text);
    icu::BreakIterator* characters = characterBreaks();
    int32_t end = static_cast<int32_t>(limit);
    // The break rules move an offset inside a surrogate pair to the pair's
    // start before they look at it, so the pair is stepped back over first.
    if (end > 0 && U16_IS_LEAD(units.charAt(end - 1)))
        --end;
    if (characters) {
        // Given through a UText: given the string itself, the iterator keeps
        // a copy of it (sharing its buffer) until its next text, and a
        // thread that cut a long reply once held all of it ever after.
        UErrorCode status = U_ZERO_ERROR;
        UText text = UTEXT_INITIALIZER;
        utext_openConstUnicodeString(&text, &units, &status);
        characters->setText(&text, status);
        if (U_SUCCESS(status))
            end = static_cast<int32_t>(characterCutAt(*characters, &text, end,
                [limit](int32_t start, int32_t next) { return static_cast<size_t>(next - start) > limit; }));
        utext_close(&text);
    }
    std::string cut;
    units.tempSubString(0, end).toUTF8String(cut);
    return cut;
}

}
