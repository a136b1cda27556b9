#include "platform/ui/text_measure.h"

#include "platform/foundation/utf8.h"
#include "platform/media/text_shaper.h"

#include <unicode/brkiter.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <ranges>
#include <span>
#include <unordered_map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sprout::platform {

namespace {

// Decodes the next code point; a malformed byte counts as one U+FFFD so that
// bad input still measures instead of stopping.
char32_t nextCodePoint(std::string_view text, size_t& i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + extra >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cont = byte(i + k);
        if ((cont & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cont & 0x3F);
    }
    i += extra + 1;
    return cp;
}

struct SansAdvance {
    char32_t codePoint;
    int advance;
};

constexpr double kSansUnitsPerEm = 2048;

constexpr SansAdvance kSansAdvances[] = {
#include "platform/ui/sans_advances.inc"
};

constexpr SansAdvance kSansBoldAdvances[] = {
#include "platform/ui/sans_bold_advances.inc"
};

// What a character the Latin face lacks advances by: about the mean of its
// letters, so such text (Greek, Thai, symbols) measures near what it draws.
constexpr double kOtherAdvance = 0.55;

// Which 256-character blocks of the Basic Multilingual Plane hold an entry
// of a table (the last slot: any beyond the plane): a character of a script
// the face lacks (Thai, Arabic, emoji) is told apart without searching.
using SansBlocks = std::array<bool, 257>;

template<size_t Count>
constexpr SansBlocks blocksOf(const SansAdvance (&table)[Count])
{
    SansBlocks blocks {};
    for (const SansAdvance& entry : table)
        blocks[std::min<size_t>(entry.codePoint >> 8, 256)] = true;
    return blocks;
}

constexpr SansBlocks kSansBlocks = blocksOf(kSansAdvances);
constexpr SansBlocks kSansBoldBlocks = blocksOf(kSansBoldAdvances);

template<size_t Count>
const SansAdvance* findSansAdvance(const SansAdvance (&table)[Count], const SansBlocks& blocks, char32_t codePoint)
{
    // Printable ASCII opens the table without a gap: most Latin text is found
    // by its index.
    constexpr char32_t kFirst = 0x20;
    constexpr char32_t kLastAscii = 0x7E;
    static_assert(Count > kLastAscii - kFirst);
    if (codePoint >= kFirst && codePoint <= kLastAscii)
        return &table[codePoint - kFirst];
    if (!blocks[std::min<size_t>(codePoint >> 8, 256)])
        return nullptr;
    const auto* end = std::end(table);
    const auto* found = std::lower_bound(std::begin(table), end, codePoint,
        [](const SansAdvance& entry, char32_t wanted) { return entry.codePoint < wanted; });
    return found != end && found->codePoint == codePoint ? found : nullptr;
}

static_assert(kSansAdvances[0].codePoint == 0x20 && kSansAdvances[0x7E - 0x20].codePoint == 0x7E);
static_assert(kSansBoldAdvances[0].codePoint == 0x20 && kSansBoldAdvances[0x7E - 0x20].codePoint == 0x7E);

const SansAdvance* sansAdvance(char32_t codePoint, bool bold)
{
    return bold ? findSansAdvance(kSansBoldAdvances, kSansBoldBlocks, codePoint) : findSansAdvance(kSansAdvances, kSansBlocks, codePoint);
}

// The length of the UTF-8 sequence at `i` where it is whole and its code
// point lies in a range with no right-to-left letter and no mark that
// opens a right-to-left run (Latin, Greek, Cyrillic, the Indic scripts,
// Thai, CJK, Hangul, the emoji), so a scan passes it without decoding; 0
// for every other sequence, which is decoded and asked about.
size_t leftToRightSequenceLength(std::string_view text, size_t i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    auto whole = [&](size_t length) {
        if (i + length > text.size())
            return size_t { 0 };
        for (size_t k = 1; k < length; ++k)
            if ((byte(i + k) & 0xC0) != 0x80)
                return size_t { 0 };
        return length;
    };
    const unsigned char lead = byte(i);
    // U+0080 to U+057F.
    if (lead >= 0xC2 && lead < 0xD6)
        return whole(2);
    // U+0900 to U+1FFF, and U+3000 to U+EFFF.
    if ((lead == 0xE0 && i + 1 < text.size() && byte(i + 1) >= 0xA4) || lead == 0xE1 || (lead >= 0xE3 && lead <= 0xEE))
        return whole(3);
    // U+1F000 to U+3FFFF.
    if (lead == 0xF0 && i + 1 < text.size() && byte(i + 1) >= 0x9F)
        return whole(4);
    return 0;
}

// A character that ends a line: CR, LF and the Unicode line and paragraph
// separators (CR LF together make one break).
bool isLineBreakCharacter(char32_t codePoint)
{
    // Asked of every character set: most lie between the two kinds.
    return codePoint <= U'\r' ? codePoint == U'\n' || codePoint == U'\r' : (codePoint | 1) == 0x2029;
}

bool isHangingSpace(char32_t codePoint)
{
    return codePoint == U' ' || codePoint == U'\t';
}

// One of ICU's break iterators for any language; null where its rules
// cannot be loaded.
std::unique_ptr<icu::BreakIterator> breakIterator(icu::BreakIterator* (*make)(const icu::Locale&, UErrorCode&))
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(make(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
}

// Marks the byte offsets where the iterator finds a boundary in the text,
// given as its characters (their byte offsets and code points); false
// (nothing marked) where it cannot read it. The iterator reads the text in
// UTF-16, which it walks far faster than UTF-8 (the dictionaries of Thai
// and the other scripts written without spaces step back and forth
// through it); its offsets are taken back to the text's bytes.
template<typename Characters>
bool markBoundaries(icu::BreakIterator& iterator, size_t textSize, const Characters& characters, std::vector<bool>& marks)
{
    // Kept by each thread: a text of each new row is read.
    thread_local std::u16string t_units;
    thread_local std::vector<uint32_t> t_byteAt;
    constexpr size_t kBufferKept = 16 * 1024;
    std::u16string& units = t_units;
    std::vector<uint32_t>& byteAt = t_byteAt;
    units.clear();
    byteAt.clear();
    // The byte where each unit starts, and past the last the text's end.
    for (const auto& character : characters) {
        const auto c = static_cast<UChar32>(character.codePoint);
        const auto at = static_cast<uint32_t>(character.offset);
        byteAt.push_back(at);
        if (c >= 0x10000) {
            units.push_back(static_cast<char16_t>(U16_LEAD(c)));
            units.push_back(static_cast<char16_t>(U16_TRAIL(c)));
            byteAt.push_back(at);
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    byteAt.push_back(static_cast<uint32_t>(textSize));
    UErrorCode status = U_ZERO_ERROR;
    UText text16 = UTEXT_INITIALIZER;
    UText* utf16 = utext_openUChars(&text16, units.data(), static_cast<int64_t>(units.size()), &status);
    if (U_SUCCESS(status))
        iterator.setText(utf16, status);
    if (U_SUCCESS(status)) {
        for (int32_t at = iterator.first(); at != icu::BreakIterator::DONE; at = iterator.next())
            if (at >= 0 && static_cast<size_t>(at) < byteAt.size())
                marks[byteAt[static_cast<size_t>(at)]] = true;
    }
    utext_close(utf16);
    if (units.capacity() > kBufferKept) {
        units = {};
        byteAt = {};
    }
    return U_SUCCESS(status);
}

// Marks the byte offsets before which the Unicode line-breaking rules let a
// line break. Making a break iterator loads ICU's rules; each thread keeps
// one. Without it no offset is marked, and lines break between characters.
std::vector<bool> lineBreakOpportunities(std::string_view text, const std::vector<SetCharacter>& characters)
{
    // A screen sets a text's lines twice in a row (its height, then its
    // lines), so the last text's opportunities are kept, unless it is long
    // (a thread keeps no copy of a long text past its screen).
    constexpr size_t kLongestKept = 4096;
    thread_local std::string s_lastText;
    thread_local std::vector<bool> s_lastOpportunities;
    if (!s_lastOpportunities.empty() && text == s_lastText)
        return s_lastOpportunities;
    std::vector<bool> opportunities(text.size() + 1, false);
    thread_local std::unique_ptr<icu::BreakIterator> lines = breakIterator(icu::BreakIterator::createLineInstance);
    if (lines)
        markBoundaries(*lines, text.size(), characters, opportunities);
    if (text.size() <= kLongestKept) {
        s_lastText.assign(text);
        s_lastOpportunities = opportunities;
    }
    return opportunities;
}

double advancesBetween(const std::vector<SetCharacter>& characters, size_t first, size_t end)
{
    double width = 0;
    for (size_t k = first; k < end; ++k)
        width += characters[k].advance;
    return width;
}


// How a character is set: by one of the two faces whose widths the measure
// knows by heart (the Latin face's table, the CJK face's em), by the
// average advance (line ends, controls, and any character when the font
// libraries are missing), or shaped with the face the fallback finds.
enum class Setting { Latin, Cjk, Other, Shaped };

// The setting of a character that stands alone: what every Latin and CJK
// text is made of. Characters that join others into one cluster (combining
// marks, joiners, variation selectors) and every other script or emoji have
// none: they are shaped.
std::optional<Setting> knownSetting(char32_t codePoint, bool bold)
{
    // Printable ASCII, which the Latin face's table holds whole, first: most
    // text set is made of it.
    if (codePoint >= 0x20 && codePoint < 0x7F)
        return Setting::Latin;
    // Controls, the two separators (U+2028 and U+2029, one test) and a
    // malformed byte, read as U+FFFD, keep the average advance.
    if (codePoint < 0xA0 || (codePoint | 1) == 0x2029 || codePoint == 0xFFFD)
        return Setting::Other;
    // Nothing before the Hangul letters is wide: the scripts below it (Thai,
    // Arabic ...) skip ICU's width property.
    if (codePoint >= 0x1100 && isWideCharacter(codePoint))
        return u_hasBinaryProperty(static_cast<UChar32>(codePoint), UCHAR_EMOJI_PRESENTATION) ? std::nullopt
                                                                                               : std::optional(Setting::Cjk);
    if (codePoint == 0x200C || codePoint == 0x200D)
        return std::nullopt;
    if (sansAdvance(codePoint, bold))
        return Setting::Latin;
    return std::nullopt;
}

double knownAdvance(char32_t codePoint, Setting setting, bool bold)
{
    switch (setting) {
    case Setting::Latin: return sansAdvance(codePoint, bold)->advance / kSansUnitsPerEm;
    case Setting::Cjk: return 1;
    default: return isLineBreakCharacter(codePoint) ? 0 : kOtherAdvance;
    }
}

// Whether the cluster (its code points) is shown as one emoji, in colour:
// a flag, a keycap, a sequence joined or asked for as emoji, or a
// character shown as emoji by default; one asked for as text is not.
template<typename Characters>
bool isEmojiCluster(const Characters& codePoints)
{
    // Every mark that makes an emoji (a flag's letters, the selectors, a
    // keycap, a skin tone, a joiner) and every character shown as emoji by
    // default lies past U+2000: a Thai or Arabic cluster asks ICU nothing.
    if (std::ranges::all_of(codePoints, [](char32_t c) { return c < 0x2000; }))
        return false;
    auto has = [](char32_t c, UProperty property) { return u_hasBinaryProperty(static_cast<UChar32>(c), property); };
    const char32_t first = *codePoints.begin();
    if (has(first, UCHAR_REGIONAL_INDICATOR))
        return true;
    bool joined = false;
    for (char32_t c : codePoints) {
        if (c == 0xFE0E)
            return false;
        if (c == 0xFE0F || c == 0x20E3 || has(c, UCHAR_EMOJI_MODIFIER))
            return true;
        joined = joined || c == 0x200D;
    }
    return has(first, UCHAR_EMOJI_PRESENTATION) || (joined && has(first, UCHAR_EXTENDED_PICTOGRAPHIC));
}

// A character of a text as the engine sets it: where its bytes start and
// end, its code point, whether it continues the cluster before it, how it
// is set, the face that draws its cluster, and the cluster's advance in ems
// (on its first character; the rest take none).
struct EngineCharacter {
    size_t offset { 0 };
    size_t length { 0 };
    char32_t codePoint { 0 };
    bool joinsPrevious { false };
    Setting setting { Setting::Other };
    const ShapingFace* face { nullptr };
    double advance { 0 };
};

std::vector<EngineCharacter> decodeCharacters(std::string_view text, bool bold, bool& allKnown)
{
    std::vector<EngineCharacter> characters;
    // One allocation: the code points are counted (every byte but a
    // continuation starts one).
    characters.reserve(static_cast<size_t>(std::ranges::count_if(text, [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; })));
    allKnown = true;
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        const char32_t codePoint = nextCodePoint(text, i);
        EngineCharacter character { at, i - at, codePoint };
        if (const auto known = knownSetting(codePoint, bold)) {
            character.setting = *known;
            character.advance = knownAdvance(codePoint, *known, bold);
        } else {
            character.setting = Setting::Shaped;
            allKnown = false;
        }
        characters.push_back(character);
    }
    return characters;
}

// Whether each character starts a user-perceived character (a grapheme
// cluster) by the rules that need no look past its neighbour: a mark
// (extending or spacing) joins the character before it unless that is a
// control or a line end, and CR LF is one. Empty where the text holds a
// character whose rules reach further (a joiner, a flag's letters, Hangul
// jamo, a prefixed sign, a virama), which ICU's iterator reads instead. Most Thai,
// Arabic, accented and emoji text is read here, without ICU walking it.
std::vector<bool> simpleClusterStarts(const std::vector<EngineCharacter>& characters)
{
    std::vector<bool> starts(characters.size(), true);
    int before = U_GCB_CONTROL;
    for (size_t k = 0; k < characters.size(); ++k) {
        const char32_t c = characters[k].codePoint;
        // Printable ASCII neither joins nor is joined by what comes before.
        const int kind = c >= 0x20 && c < 0x7F ? U_GCB_OTHER : u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
        switch (kind) {
        case U_GCB_OTHER:
        case U_GCB_CONTROL:
        case U_GCB_CR: break;
        case U_GCB_LF: starts[k] = before != U_GCB_CR; break;
        case U_GCB_EXTEND:
        case U_GCB_SPACING_MARK:
            // A virama may link two consonants into one cluster, by the
            // rules of newer Unicode versions than some ICU's: left to ICU.
            if (u_getCombiningClass(static_cast<UChar32>(c)) == 9)
                return {};
            starts[k] = before == U_GCB_CONTROL || before == U_GCB_CR || before == U_GCB_LF;
            break;
        default: return {};
        }
        before = kind;
    }
    return starts;
}

// Whether each character starts a grapheme cluster. Each thread keeps one
// iterator, as for the line breaks; without it every code point stands
// alone.
std::vector<bool> clusterStarts(std::string_view text, const std::vector<EngineCharacter>& characters)
{
    if (std::vector<bool> simple = simpleClusterStarts(characters); !simple.empty())
        return simple;
    std::vector<bool> atByte(text.size() + 1, false);
    thread_local std::unique_ptr<icu::BreakIterator> graphemes = breakIterator(icu::BreakIterator::createCharacterInstance);
    if (!graphemes || !markBoundaries(*graphemes, text.size(), characters, atByte))
        std::fill(atByte.begin(), atByte.end(), true);
    std::vector<bool> starts(characters.size());
    for (size_t k = 0; k < characters.size(); ++k)
        starts[k] = atByte[characters[k].offset];
    return starts;
}

// Groups a text that has characters to shape into clusters and picks each
// cluster's face; a cluster of one known character keeps its setting, and
// without a face a cluster's characters fall back to the average advance.
void formClusters(std::string_view text, bool bold, std::vector<EngineCharacter>& characters)
{
    const std::vector<bool> starts = clusterStarts(text, characters);
    for (size_t k = 0; k < characters.size();) {
        size_t end = k + 1;
        while (end < characters.size() && !starts[end])
            ++end;
        EngineCharacter& first = characters[k];
        const bool alone = end == k + 1 && first.setting != Setting::Shaped;
        // A cluster led by a control ("\r\n") is set character by character.
        if (!alone && first.setting != Setting::Other) {
            const auto codePoints = std::span(characters).subspan(k, end - k) | std::views::transform(&EngineCharacter::codePoint);
            const ShapingFace* face = fallbackFace(first.codePoint, bold, isEmojiCluster(codePoints));
            for (size_t c = k; c < end; ++c) {
                EngineCharacter& character = characters[c];
                character.joinsPrevious = c > k;
                character.setting = face ? Setting::Shaped : Setting::Other;
                character.face = face;
                character.advance = face || character.joinsPrevious ? 0 : kOtherAdvance;
            }
        } else if (!alone) {
            for (size_t c = k; c < end; ++c)
                if (characters[c].setting == Setting::Shaped) {
                    characters[c].setting = Setting::Other;
                    characters[c].advance = kOtherAdvance;
                }
        }
        k = end;
    }
}

// The next stretch of shaped characters from `k` that one face draws and
// that shares `level` (the characters' levels, or none): [k, end).
size_t shapedStretchEnd(const std::vector<EngineCharacter>& characters, size_t k, const std::vector<UBiDiLevel>* levels)
{
    size_t end = k + 1;
    while (end < characters.size() && characters[end].setting == Setting::Shaped && characters[end].face == characters[k].face
        && (!levels || (*levels)[end] == (*levels)[k]))
        ++end;
    return end;
}

// Each cluster's advance: the glyphs of its stretch that the cluster's
// bytes make, added up.
void shapeClusters(std::string_view text, std::vector<EngineCharacter>& characters)
{
    for (size_t k = 0; k < characters.size();) {
        if (characters[k].setting != Setting::Shaped) {
            ++k;
            continue;
        }
        const size_t end = shapedStretchEnd(characters, k, nullptr);
        const size_t endByte = end < characters.size() ? characters[end].offset : text.size();
        const auto first = characters.begin() + static_cast<std::ptrdiff_t>(k);
        const auto last = characters.begin() + static_cast<std::ptrdiff_t>(end);
        const ShapedRun run = shapedRun(*characters[k].face, text, characters[k].offset, endByte);
        for (size_t g = 0; g < run.size(); ++g) {
            const ShapedGlyph& glyph = (*run.glyphs)[g];
            // The cluster holding the glyph's first byte takes its advance:
            // found by halving, as a long stretch has as many glyphs as
            // characters.
            auto owner = std::upper_bound(first, last, run.start + glyph.cluster, [](size_t byte, const EngineCharacter& c) { return byte < c.offset; });
            if (owner != first)
                --owner;
            while (owner != first && owner->joinsPrevious)
                --owner;
            owner->advance += glyph.advance;
        }
        k = end;
    }
}

// Texts looked up by their bytes without copying them into a key.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
};

// The characters of a text that needs shaping, as set in ems: shaped once
// per text and weight, then kept, since screens measure the same texts over
// and over. What is kept is bounded by the bytes of its texts (a long
// session of typing does not keep every text it saw), and a long text is
// not kept at all.
constexpr size_t kLongestKept = 4096;

// Whether a text holds a byte that may begin a character set by shaping:
// anything but ASCII, the Latin and Greek letters before the combining
// marks, and the CJK ideographs, kana and full-width forms. False says a
// well-formed text is read by the tables alone; true only that it may not
// be. Only a lookup hangs on it: the text is read alike either way.
bool mayHoldShapedCharacters(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        // ASCII is passed eight bytes at a time.
        for (std::uint64_t word = 0; i + sizeof word <= text.size(); i += sizeof word) {
            std::memcpy(&word, text.data() + i, sizeof word);
            if (word & 0x8080808080808080u)
                break;
        }
        if (i >= text.size())
            break;
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0xCC)
            continue;
        // An ideograph or kana is passed whole.
        if (byte >= 0xE3 && byte <= 0xE9) {
            i += 2;
            continue;
        }
        // U+FF00 to U+FFBF: full-width forms.
        if (byte == 0xEF && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) == 0xBC || static_cast<unsigned char>(text[i + 1]) == 0xBD))
            continue;
        return true;
    }
    return false;
}

// A text's characters as set: shared with the store where the text is kept,
// so a text looked up again (a row drawn again, each of its lines) is not
// copied out.
struct EngineText {
    std::shared_ptr<const std::vector<EngineCharacter>> kept;
    std::vector<EngineCharacter> own;
    // Every character is set by the tables alone (such texts are not kept).
    bool allKnown { true };

    const std::vector<EngineCharacter>& characters() const { return kept ? *kept : own; }
};

// `lookFirst`: whether the text is looked for among those kept before it is
// read (one that may hold characters to shape and is short enough to keep).
EngineText engineCharacters(std::string_view text, bool bold, bool lookFirst)
{
    constexpr size_t kKeptBytes = 256 * 1024;
    using Kept = std::unordered_map<std::string, std::shared_ptr<const std::vector<EngineCharacter>>, TextHash, std::equal_to<>>;
    static std::mutex s_mutex;
    // By weight: regular, bold.
    static auto* s_kept = new Kept[2];
    static size_t s_keptBytes = 0;
    Kept& kept = s_kept[bold ? 1 : 0];
    const bool keep = text.size() <= kLongestKept;
    EngineText set;
    auto findKept = [&] {
        std::lock_guard lock(s_mutex);
        if (auto found = kept.find(text); found != kept.end())
            set.kept = found->second;
        return set.kept != nullptr;
    };
    // A text set before is looked up before it is read: only one the
    // tables alone may set is read first, as those are never kept.
    const bool looked = keep && lookFirst;
    if (looked && findKept()) {
        set.allKnown = false;
        return set;
    }
    std::vector<EngineCharacter> characters = decodeCharacters(text, bold, set.allKnown);
    if (set.allKnown || (keep && !looked && findKept())) {
        if (!set.kept)
            set.own = std::move(characters);
        return set;
    }
    formClusters(text, bold, characters);
    shapeClusters(text, characters);
    if (!keep) {
        set.own = std::move(characters);
        return set;
    }
    set.kept = std::make_shared<const std::vector<EngineCharacter>>(std::move(characters));
    // Its bytes and one for its weight.
    const size_t bytes = text.size() + 1;
    std::lock_guard lock(s_mutex);
    if (s_keptBytes + bytes > kKeptBytes) {
        s_kept[0].clear();
        s_kept[1].clear();
        s_keptBytes = 0;
    }
    if (kept.emplace(std::string(text), set.kept).second)
        s_keptBytes += bytes;
    return set;
}

EngineText engineCharacters(std::string_view text, bool bold)
{
    return engineCharacters(text, bold, text.size() <= kLongestKept && mayHoldShapedCharacters(text));
}

std::string utf8Of(char32_t codePoint)
{
    char bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(codePoint));
    return std::string(bytes, static_cast<size_t>(length));
}

UBiDiLevel paragraphLevel(TextDirection direction)
{
    switch (direction) {
    case TextDirection::LeftToRight: return 0;
    case TextDirection::RightToLeft: return 1;
    default: return UBIDI_DEFAULT_LTR;
    }
}

// ICU's bidirectional algorithm run over a paragraph of code points at the
// level given: `read` is called with it and each code point's first UTF-16
// unit, unless ICU cannot run it.
template<typename Read>
void runBidi(const std::u32string& codePoints, UBiDiLevel level, Read read)
{
    std::u16string units;
    std::vector<int32_t> unitOf;
    unitOf.reserve(codePoints.size());
    for (const char32_t c : codePoints) {
        unitOf.push_back(static_cast<int32_t>(units.size()));
        if (c >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    // Each thread keeps one object that grows to the longest paragraph it
    // read, rather than allocating the algorithm's arrays for every line.
    struct Closer {
        void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
    };
    thread_local std::unique_ptr<UBiDi, Closer> t_bidi(ubidi_open());
    UBiDi* bidi = t_bidi.get();
    if (!bidi)
        return;
    UErrorCode status = U_ZERO_ERROR;
    ubidi_setPara(bidi, units.data(), static_cast<int32_t>(units.size()), level, nullptr, &status);
    if (U_SUCCESS(status))
        read(bidi, unitOf);
}

// The embedding level of each code point by the bidirectional algorithm,
// the paragraph laid out in the direction given; all at the paragraph's
// level (0 where it is taken from the text) where ICU cannot say.
std::vector<UBiDiLevel> bidiLevels(const std::u32string& codePoints, TextDirection direction)
{
    std::vector<UBiDiLevel> levels(codePoints.size(), direction == TextDirection::RightToLeft ? 1 : 0);
    runBidi(codePoints, paragraphLevel(direction), [&](UBiDi* bidi, const std::vector<int32_t>& unitOf) {
        for (size_t k = 0; k < codePoints.size(); ++k)
            levels[k] = ubidi_getLevelAt(bidi, unitOf[k]);
    });
    return levels;
}

// Whether every character of a line laid out left to right (or in its own
// direction) takes level 0 by the bidirectional algorithm: none is of a
// right-to-left script, an Arabic digit (which ranks two levels up) or a
// mark that opens an embedding or an isolate. Such a line (Thai, emoji,
// Cyrillic) needs no run of the algorithm.
bool staysAtLevelZero(const std::vector<EngineCharacter>& characters)
{
    for (const EngineCharacter& character : characters) {
        if (character.codePoint < 0x80)
            continue;
        switch (u_charDirection(static_cast<UChar32>(character.codePoint))) {
        case U_LEFT_TO_RIGHT:
        case U_EUROPEAN_NUMBER:
        case U_EUROPEAN_NUMBER_SEPARATOR:
        case U_EUROPEAN_NUMBER_TERMINATOR:
        case U_COMMON_NUMBER_SEPARATOR:
        case U_BLOCK_SEPARATOR:
        case U_SEGMENT_SEPARATOR:
        case U_WHITE_SPACE_NEUTRAL:
        case U_OTHER_NEUTRAL:
        case U_DIR_NON_SPACING_MARK:
        case U_BOUNDARY_NEUTRAL:
        case U_POP_DIRECTIONAL_FORMAT:
        case U_POP_DIRECTIONAL_ISOLATE: break;
        default: return false;
        }
    }
    return true;
}

std::vector<UBiDiLevel> bidiLevels(const std::vector<EngineCharacter>& characters, TextDirection direction)
{
    std::u32string codePoints;
    codePoints.reserve(characters.size());
    for (const EngineCharacter& character : characters)
        codePoints.push_back(character.codePoint);
    return bidiLevels(codePoints, direction);
}

// [start, end) of the paragraph of the text that holds the byte `at`: CR,
// LF and U+2029 (E2 80 A9) part paragraphs. The bytes that may begin or
// end one are looked for, then checked whole.
std::pair<size_t, size_t> paragraphAround(std::string_view text, size_t at)
{
    static constexpr std::string_view kSeparator = "\u2029";
    // Most texts are one paragraph: three quick searches tell.
    if (text.find('\n') == std::string_view::npos && text.find('\r') == std::string_view::npos && text.find(kSeparator) == std::string_view::npos)
        return { 0, text.size() };
    at = std::min(at, text.size());
    size_t start = at;
    for (; start > 0; --start) {
        const char last = text[start - 1];
        if (last == '\n' || last == '\r' || (last == '\xA9' && start >= 3 && text.substr(start - 3, 3) == kSeparator))
            break;
    }
    size_t end = at;
    for (; end < text.size(); ++end) {
        const char next = text[end];
        if (next == '\n' || next == '\r' || (next == '\xE2' && text.substr(end, 3) == kSeparator))
            break;
    }
    return { start, end };
}

// A paragraph as ICU resolved it, kept by each thread: the lines of a
// paragraph are drawn one after the other, and each is only set from it.
struct ResolvedParagraph {
    struct Closer {
        void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
    };
    std::unique_ptr<UBiDi, Closer> paragraph { ubidi_open() };
    std::unique_ptr<UBiDi, Closer> line { ubidi_open() };
    std::string text;
    UBiDiLevel level { 0 };
    bool resolved { false };
    // ICU reads the paragraph's units while it is set; kept beside it.
    std::u16string units;
    // The first unit of the code point that starts at each byte (the next
    // code point's for a byte inside one), and past the end the units'
    // count.
    std::vector<int32_t> unitAt;
};

// The paragraph resolved at the level (rules P to I), or null where ICU
// cannot run.
ResolvedParagraph* resolvedParagraph(std::string_view paragraph, UBiDiLevel level)
{
    thread_local ResolvedParagraph t_last;
    ResolvedParagraph& last = t_last;
    if (!last.paragraph || !last.line)
        return nullptr;
    // A paragraph whose level was taken from its text resolves alike at
    // that level given.
    const bool sameLevel = last.level == level || (last.level == UBIDI_DEFAULT_LTR && last.resolved && ubidi_getParaLevel(last.paragraph.get()) == level);
    if (last.resolved && sameLevel && last.text == paragraph)
        return &last;
    last.text.assign(paragraph);
    last.level = level;
    last.units.clear();
    last.unitAt.assign(paragraph.size() + 1, 0);
    for (size_t i = 0; i < paragraph.size();) {
        const size_t at = i;
        const char32_t c = nextCodePoint(paragraph, i);
        for (size_t b = at; b < i; ++b)
            last.unitAt[b] = static_cast<int32_t>(last.units.size());
        if (c >= 0x10000) {
            last.units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            last.units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            last.units.push_back(static_cast<char16_t>(c));
        }
    }
    last.unitAt[paragraph.size()] = static_cast<int32_t>(last.units.size());
    UErrorCode status = U_ZERO_ERROR;
    ubidi_setPara(last.paragraph.get(), last.units.data(), static_cast<int32_t>(last.units.size()), level, nullptr, &status);
    last.resolved = U_SUCCESS(status);
    return last.resolved ? &last : nullptr;
}

// The level of each character of the line [lineStart, lineEnd) of the text
// (its bytes' offsets in the text), set for the line (rule L1) from its
// paragraph's levels; the paragraph's level where ICU cannot say.
std::vector<UBiDiLevel> paragraphLineLevels(std::string_view text, size_t lineStart, size_t lineEnd, const std::vector<size_t>& offsets,
    TextDirection direction)
{
    std::vector<UBiDiLevel> levels(offsets.size(), direction == TextDirection::RightToLeft ? 1 : 0);
    const auto [start, end] = paragraphAround(text, lineStart);
    ResolvedParagraph* resolved = resolvedParagraph(text.substr(start, end - start), paragraphLevel(direction));
    if (!resolved || offsets.empty())
        return levels;
    auto unitOf = [&](size_t offset) { return resolved->unitAt[std::clamp(offset, start, end) - start]; };
    const int32_t from = unitOf(lineStart);
    const int32_t to = std::max(from, unitOf(lineEnd));
    UErrorCode status = U_ZERO_ERROR;
    ubidi_setLine(resolved->paragraph.get(), from, to, resolved->line.get(), &status);
    // A line ICU will not set (one across a separator it alone reads as a
    // paragraph's end) keeps the paragraph's levels, without L1.
    const bool set = U_SUCCESS(status) && to > from;
    // The levels of the line's units at once (L1 applied), rather than one
    // call per character.
    status = U_ZERO_ERROR;
    const UBiDiLevel* lineLevels = set ? ubidi_getLevels(resolved->line.get(), &status) : nullptr;
    for (size_t k = 0; k < offsets.size(); ++k) {
        const int32_t unit = std::min(unitOf(offsets[k]), std::max(from, to - 1));
        levels[k] = lineLevels && U_SUCCESS(status) ? lineLevels[unit - from]
            : set                                  ? ubidi_getLevelAt(resolved->line.get(), unit - from)
                                                   : ubidi_getLevelAt(resolved->paragraph.get(), unit);
    }
    return levels;
}

// The characters of the line of `length` bytes at `lineStart` in a text, as
// the line's own offsets: taken from the text's where it is set and kept
// (the text was measured and broken into these lines just before) and the
// line starts and ends between its clusters, so a new text's lines are not
// read and clustered once more each; else the line's own.
EngineText lineCharacters(std::string_view text, size_t lineStart, size_t length, bool bold)
{
    const std::string_view line = text.substr(lineStart, length);
    if (!mayHoldShapedCharacters(line))
        return engineCharacters(line, bold, false);
    if (line.size() == text.size() || text.size() > kLongestKept)
        return engineCharacters(line, bold);
    const EngineText whole = engineCharacters(text, bold);
    const std::vector<EngineCharacter>& set = whole.characters();
    auto at = [&](size_t offset) {
        return std::ranges::lower_bound(set, offset, {}, &EngineCharacter::offset);
    };
    const auto first = at(lineStart);
    const auto end = at(lineStart + line.size());
    const bool betweenClusters = first != set.end() && first->offset == lineStart && !first->joinsPrevious
        && (end == set.end() ? lineStart + line.size() == text.size() : end->offset == lineStart + line.size() && !end->joinsPrevious);
    if (whole.allKnown || !betweenClusters)
        return engineCharacters(line, bold);
    EngineText slice;
    slice.own.assign(first, end);
    for (EngineCharacter& c : slice.own) {
        c.offset -= lineStart;
        slice.allKnown = slice.allKnown && c.setting != Setting::Shaped;
    }
    return slice;
}

// The pieces of a line whose characters are set, shown in the order of
// their levels (left to right, null levels: all at level 0).
std::vector<BitmapContext::TextPiece> placedPieces(std::string_view utf8Line, const std::vector<EngineCharacter>& characters, bool allKnown,
    const UIFont& font, double x, const std::vector<UBiDiLevel>* levelsOrNone)
{
    std::vector<BitmapContext::TextPiece> pieces;
    const double size = font.pointSize;
    auto placeKnown = [&](const EngineCharacter& c, bool mirrored) {
        // A line break in a text drawn on one line (a title) takes no room
        // and draws nothing, rather than a missing glyph's box.
        if (isLineBreakCharacter(c.codePoint))
            return;
        std::string text(utf8Line.substr(c.offset, c.length));
        // A bracket in a right-to-left run faces the other way.
        if (mirrored && u_isMirrored(static_cast<UChar32>(c.codePoint)))
            text = utf8Of(static_cast<char32_t>(u_charMirror(static_cast<UChar32>(c.codePoint))));
        pieces.push_back({ std::move(text), x, c.setting == Setting::Latin, nullptr, {} });
        x += c.advance * size;
    };
    if (allKnown && !levelsOrNone) {
        // A piece each: a shaped line makes far fewer pieces than characters.
        pieces.reserve(characters.size());
        for (const EngineCharacter& c : characters)
            placeKnown(c, false);
        return pieces;
    }
    // The line's stretches (a known character, or shaped clusters of one
    // face and one level) in the order the bidirectional algorithm shows
    // them.
    std::vector<UBiDiLevel> zeros;
    if (!levelsOrNone)
        zeros.assign(characters.size(), 0);
    const std::vector<UBiDiLevel>& levels = levelsOrNone ? *levelsOrNone : zeros;
    std::vector<std::pair<size_t, size_t>> stretches;
    std::vector<UBiDiLevel> stretchLevels;
    stretches.reserve(characters.size());
    stretchLevels.reserve(characters.size());
    for (size_t k = 0; k < characters.size();) {
        const size_t end = characters[k].setting == Setting::Shaped ? shapedStretchEnd(characters, k, &levels) : k + 1;
        stretches.emplace_back(k, end);
        stretchLevels.push_back(levels[k]);
        k = end;
    }
    pieces.reserve(stretches.size());
    std::vector<int32_t> visual(stretches.size());
    if (levelsOrNone)
        ubidi_reorderVisual(stretchLevels.data(), static_cast<int32_t>(stretchLevels.size()), visual.data());
    else
        std::iota(visual.begin(), visual.end(), 0);
    for (const int32_t index : visual) {
        const auto [first, end] = stretches[static_cast<size_t>(index)];
        const bool rightToLeft = stretchLevels[static_cast<size_t>(index)] % 2 == 1;
        const EngineCharacter& lead = characters[first];
        if (lead.setting != Setting::Shaped) {
            placeKnown(lead, rightToLeft);
            continue;
        }
        const size_t endByte = end < characters.size() ? characters[end].offset : utf8Line.size();
        BitmapContext::TextPiece piece { {}, x, false, lead.face, {} };
        double pen = 0;
        const ShapedRun run = shapedRun(*lead.face, utf8Line, lead.offset, endByte,
            rightToLeft ? ShapingDirection::RightToLeft : ShapingDirection::LeftToRight);
        piece.glyphs.reserve(run.size());
        for (size_t g = 0; g < run.size(); ++g) {
            const ShapedGlyph& glyph = (*run.glyphs)[g];
            piece.glyphs.push_back({ glyph.glyph, pen + glyph.xOffset * size, -glyph.yOffset * size });
            pen += glyph.advance * size;
        }
        pieces.push_back(std::move(piece));
        x += pen;
    }
    return pieces;
}
}

size_t lineBreakLength(std::string_view utf8Text, size_t at)
{
    if (at >= utf8Text.size())
        return 0;
    switch (utf8Text[at]) {
    case '\n': return 1;
    case '\r': return at + 1 < utf8Text.size() && utf8Text[at + 1] == '\n' ? 2 : 1;
    case '\xE2': {
        const std::string_view next = utf8Text.substr(at, 3);
        return next == "\u2028" || next == "\u2029" ? 3 : 0;
    }
    default: return 0;
    }
}

std::string_view firstLineOf(std::string_view utf8Text, bool* more)
{
    for (size_t i = 0; i < utf8Text.size(); ++i)
        if (const size_t length = lineBreakLength(utf8Text, i)) {
            if (more)
                *more = i + length < utf8Text.size();
            return utf8Text.substr(0, i);
        }
    if (more)
        *more = false;
    return utf8Text;
}

bool mayRunRightToLeft(std::string_view utf8Text)
{
    for (size_t i = 0; i < utf8Text.size();) {
        // No letter of a right-to-left script is written in ASCII.
        if (static_cast<unsigned char>(utf8Text[i]) < 0x80) {
            ++i;
            continue;
        }
        if (const size_t length = leftToRightSequenceLength(utf8Text, i)) {
            i += length;
            continue;
        }
        switch (u_charDirection(static_cast<UChar32>(nextCodePoint(utf8Text, i)))) {
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
        case U_RIGHT_TO_LEFT_EMBEDDING:
        case U_RIGHT_TO_LEFT_OVERRIDE:
        case U_RIGHT_TO_LEFT_ISOLATE:
            return true;
        default: break;
        }
    }
    return false;
}

TextDirection paragraphDirection(std::string_view utf8Text, size_t at)
{
    const auto [start, end] = paragraphAround(utf8Text, at);
    const std::string_view paragraph = utf8Text.substr(start, end - start);
    if (!mayRunRightToLeft(paragraph))
        return TextDirection::LeftToRight;
    // ICU takes the paragraph's level from its first strong letter, passing
    // over isolates; a paragraph with none runs left to right. Resolved so,
    // the paragraph is kept for the lines drawn from it next.
    const ResolvedParagraph* resolved = resolvedParagraph(paragraph, UBIDI_DEFAULT_LTR);
    return resolved && ubidi_getParaLevel(resolved->paragraph.get()) % 2 == 1 ? TextDirection::RightToLeft : TextDirection::LeftToRight;
}

std::pair<size_t, size_t> paragraphBounds(std::string_view utf8Text, size_t at)
{
    return paragraphAround(utf8Text, at);
}

std::vector<unsigned char> lineLevels(const std::u32string& codePoints, TextDirection direction)
{
    return bidiLevels(codePoints, direction);
}

std::vector<unsigned char> lineLevels(std::string_view utf8Text, size_t lineStart, size_t lineEnd, const std::vector<size_t>& characterOffsets,
    TextDirection direction)
{
    return paragraphLineLevels(utf8Text, lineStart, lineEnd, characterOffsets, direction);
}

std::vector<size_t> visualOrder(const std::vector<unsigned char>& levels)
{
    std::vector<int32_t> visual(levels.size());
    std::vector<size_t> order(levels.size());
    if (levels.empty())
        return order;
    ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), visual.data());
    for (size_t k = 0; k < levels.size(); ++k)
        order[k] = static_cast<size_t>(visual[k]);
    return order;
}

bool isWideCharacter(char32_t codePoint)
{
    const int width = u_getIntPropertyValue(static_cast<UChar32>(codePoint), UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH;
}

double characterAdvance(char32_t codePoint, const UIFont& font)
{
    const bool bold = font.isBold();
    if (const auto known = knownSetting(codePoint, bold))
        return knownAdvance(codePoint, *known, bold) * font.pointSize;
    const EngineText set = engineCharacters(utf8Of(codePoint), bold);
    const std::vector<EngineCharacter>& characters = set.characters();
    return characters.empty() ? 0 : characters.front().advance * font.pointSize;
}

double lineHeightForFontSize(double fontSize)
{
    return std::round(1.2 * fontSize);
}

std::vector<SetCharacter> textCharacters(std::string_view utf8Text, const UIFont& font)
{
    const EngineText set = engineCharacters(utf8Text, font.isBold());
    std::vector<SetCharacter> characters;
    characters.reserve(set.characters().size());
    for (const EngineCharacter& c : set.characters())
        characters.push_back({ c.offset, c.length, c.codePoint, c.advance * font.pointSize, c.joinsPrevious });
    return characters;
}

std::vector<SetLine> setLines(std::string_view utf8Text, const std::vector<SetCharacter>& characters, double maxWidth, NSLineBreakMode mode)
{
    std::vector<SetLine> lines;
    if (characters.empty())
        return lines;
    // The rules are read only once a line passes the width: most texts
    // measured fit on their lines.
    std::vector<bool> opportunities;
    auto mayBreakBefore = [&](size_t k) -> bool {
        if (characters[k].joinsPrevious)
            return false;
        if (mode == NSLineBreakMode::ByCharWrapping)
            return true;
        if (opportunities.empty())
            opportunities = lineBreakOpportunities(utf8Text, characters);
        return opportunities[std::min(characters[k].offset, utf8Text.size())];
    };
    auto finish = [&](size_t first, size_t end, bool wrapped) {
        size_t shown = end;
        while (shown > first && isHangingSpace(characters[shown - 1].codePoint))
            --shown;
        const double visible = advancesBetween(characters, first, shown);
        // Spaces that end a paragraph take room, as far as the width goes.
        const double width = wrapped ? visible : std::min(visible + advancesBetween(characters, shown, end), std::max(visible, maxWidth));
        lines.push_back({ first, end, wrapped ? shown : end, width });
    };
    auto overflows = [&](double width, double advance) { return width + advance > maxWidth + 1e-9; };
    size_t first = 0;
    double width = 0;
    for (size_t k = 0; k < characters.size(); ++k) {
        const char32_t codePoint = characters[k].codePoint;
        if (isLineBreakCharacter(codePoint)) {
            finish(first, k, false);
            // CR LF is one break: the LF starts no empty line of its own.
            if (codePoint == U'\r' && k + 1 < characters.size() && characters[k + 1].codePoint == U'\n')
                ++k;
            first = k + 1;
            width = 0;
            continue;
        }
        const double advance = characters[k].advance;
        if (k > first && !isHangingSpace(codePoint) && !characters[k].joinsPrevious && overflows(width, advance)) {
            size_t breakAt = k;
            while (breakAt > first && !mayBreakBefore(breakAt))
                --breakAt;
            // A word longer than the line breaks between characters.
            if (breakAt == first)
                breakAt = k;
            finish(first, breakAt, true);
            first = breakAt;
            width = advancesBetween(characters, first, k);
            if (k > first && overflows(width, advance)) {
                finish(first, k, true);
                first = k;
                width = 0;
            }
        }
        width += advance;
    }
    finish(first, characters.size(), false);
    return lines;
}

CGSize measureText(std::string_view utf8Text, const UIFont& font, double maxWidth, NSLineBreakMode mode)
{
    const std::vector<SetLine> lines = setLines(utf8Text, textCharacters(utf8Text, font), maxWidth, mode);
    double width = 0;
    for (const SetLine& line : lines)
        width = std::max(width, line.width);
    return { width, double(lines.size()) * lineHeightForFontSize(font.pointSize) };
}

CGSize measureText(std::string_view utf8Text, double fontSize, double maxWidth, NSLineBreakMode mode)
{
    return measureText(utf8Text, UIFont::systemFontOfSize(fontSize), maxWidth, mode);
}

int measureLineCount(std::string_view utf8Text, const UIFont& font, double maxWidth, NSLineBreakMode mode)
{
    return static_cast<int>(setLines(utf8Text, textCharacters(utf8Text, font), maxWidth, mode).size());
}

int measureLineCount(std::string_view utf8Text, double fontSize, double maxWidth, NSLineBreakMode mode)
{
    return measureLineCount(utf8Text, UIFont::systemFontOfSize(fontSize), maxWidth, mode);
}

std::vector<WrappedLine> wrapText(std::string_view utf8Text, const UIFont& font, double maxWidth, NSLineBreakMode mode)
{
    const std::vector<SetCharacter> characters = textCharacters(utf8Text, font);
    std::vector<WrappedLine> lines;
    for (const SetLine& line : setLines(utf8Text, characters, maxWidth, mode)) {
        const size_t start = line.first < characters.size() ? characters[line.first].offset : utf8Text.size();
        const size_t end = line.shownEnd < characters.size() ? characters[line.shownEnd].offset : utf8Text.size();
        lines.push_back({ std::string(utf8Text.substr(start, end - start)), start });
    }
    return lines;
}

std::string tailWithinWidth(std::string_view utf8Text, const UIFont& font, double maxWidth)
{
    const std::vector<SetCharacter> characters = textCharacters(utf8Text, font);
    double width = advancesBetween(characters, 0, characters.size());
    size_t first = 0;
    while (first < characters.size() && (width > maxWidth + 1e-9 || characters[first].joinsPrevious))
        width -= characters[first++].advance;
    return std::string(first < characters.size() ? utf8Text.substr(characters[first].offset) : std::string_view {});
}

std::string truncatedToWidth(std::string_view utf8Text, const UIFont& font, double maxWidth)
{
    // One line shows the text up to its first line break, and says with
    // "…" that more follows it, as a phone's one-line label does.
    bool more = false;
    const std::string_view line = firstLineOf(utf8Text, &more);
    static constexpr std::string_view kEllipsis = "…";
    auto cutAt = [&](size_t end) { return std::string(line.substr(0, end)) + std::string(kEllipsis); };
    if (!more && measureText(line, font).width <= maxWidth)
        return std::string(line);
    if (more && measureText(cutAt(line.size()), font).width <= maxWidth)
        return cutAt(line.size());
    // Where not even "…" fits, nothing is drawn rather than a mark past the
    // room.
    if (measureText(kEllipsis, font).width > maxWidth)
        return {};
    // A start's width grows with its length, so the longest that fits is
    // found by halving over the starts that end between whole clusters.
    std::vector<size_t> ends;
    for (const SetCharacter& character : textCharacters(line, font))
        if (!character.joinsPrevious)
            ends.push_back(character.offset);
    ends.push_back(line.size());
    size_t fits = 0;
    size_t tooLong = ends.size() - 1;
    while (fits + 1 < tooLong) {
        const size_t middle = fits + (tooLong - fits) / 2;
        if (measureText(cutAt(ends[middle]), font).width <= maxWidth)
            fits = middle;
        else
            tooLong = middle;
    }
    return cutAt(ends[fits]);
}

std::vector<PlacedCharacter> placeCharacters(std::string_view utf8Line, const UIFont& font)
{
    std::vector<PlacedCharacter> characters;
    double x = 0;
    const EngineText set = engineCharacters(utf8Line, font.isBold());
    for (const EngineCharacter& c : set.characters()) {
        if (c.joinsPrevious && !characters.empty()) {
            std::string_view& text = characters.back().text;
            text = utf8Line.substr(static_cast<size_t>(text.data() - utf8Line.data()), c.offset + c.length - static_cast<size_t>(text.data() - utf8Line.data()));
            continue;
        }
        characters.push_back({ utf8Line.substr(c.offset, c.length), x, c.setting == Setting::Latin });
        x += c.advance * font.pointSize;
    }
    return characters;
}

std::vector<BitmapContext::TextPiece> drawnTextPieces(std::string_view utf8Line, const UIFont& font, double x, TextDirection direction)
{
    const EngineText set = engineCharacters(utf8Line, font.isBold());
    const std::vector<EngineCharacter>& characters = set.characters();
    const bool allKnown = set.allKnown;
    // Latin and CJK hold no right-to-left letter: only a line laid out right
    // to left (one of a paragraph that began in Arabic) reorders them.
    if (direction != TextDirection::RightToLeft && (allKnown || staysAtLevelZero(characters)))
        return placedPieces(utf8Line, characters, allKnown, font, x, nullptr);
    const std::vector<UBiDiLevel> levels = bidiLevels(characters, direction);
    return placedPieces(utf8Line, characters, allKnown, font, x, &levels);
}

std::vector<BitmapContext::TextPiece> drawnTextPieces(std::string_view utf8Text, size_t lineStart, size_t lineEnd, const UIFont& font,
    double x, TextDirection direction)
{
    lineStart = std::min(lineStart, utf8Text.size());
    const std::string_view line = utf8Text.substr(lineStart, std::max(lineEnd, lineStart) - lineStart);
    const EngineText set = lineCharacters(utf8Text, lineStart, line.size(), font.isBold());
    const std::vector<EngineCharacter>& characters = set.characters();
    const bool allKnown = set.allKnown;
    // A line that stays left to right in a paragraph with nothing to run
    // right to left (every Latin and CJK text) is drawn in its order, with
    // no run of the algorithm.
    if (direction != TextDirection::RightToLeft) {
        const auto [start, end] = paragraphAround(utf8Text, lineStart);
        const size_t lineEnd = lineStart + line.size();
        // A line read character by character already holds nothing right to
        // left: only the rest of its paragraph is looked at. (The Latin
        // table holds the marks that open a right-to-left run.)
        const bool leftToRight = allKnown ? !mayRunRightToLeft(utf8Text.substr(start, end - start))
            : staysAtLevelZero(characters) && !mayRunRightToLeft(utf8Text.substr(start, lineStart - start))
                && !mayRunRightToLeft(utf8Text.substr(lineEnd, std::max(end, lineEnd) - lineEnd));
        if (leftToRight)
            return placedPieces(line, characters, allKnown, font, x, nullptr);
    }
    std::vector<size_t> offsets;
    offsets.reserve(characters.size());
    for (const EngineCharacter& c : characters)
        offsets.push_back(lineStart + c.offset);
    const std::vector<UBiDiLevel> levels = paragraphLineLevels(utf8Text, lineStart, lineStart + line.size(), offsets, direction);
    return placedPieces(line, characters, allKnown, font, x, &levels);
}

}
