#include "platform/media/text_shaper.h"

#include "platform/media/font_libraries.h"

#include "platform/foundation/log.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace sprout::platform {

namespace {

// The faces asked for before the system's own fallback: the Latin face the
// measure knows, Noto's pan-Latin face, then Noto's face for the script
// ("Noto Sans Thai", "Noto Sans Arabic": ICU's script names are Noto's).
constexpr const char* kLatinFamily = "Liberation Sans";
constexpr const char* kNotoFamily = "Noto Sans";
constexpr const char* kEmojiFamilies[] = { "Noto Color Emoji", "emoji" };
constexpr const char* kSymbolFamilies[] = { "Noto Sans Symbols", "Noto Sans Symbols2", "sans-serif" };

std::string scriptFamily(char32_t codePoint)
{
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(codePoint), &status);
    if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN)
        return {};
    std::string name = uscript_getName(script);
    for (char& c : name)
        if (c == '_')
            c = ' ';
    return std::string(kNotoFamily) + " " + name;
}

class FaceRegistry {
public:
    const ShapingFace* faceFor(char32_t codePoint, bool bold, bool emoji)
    {
        std::lock_guard lock(m_mutex);
        const std::uint64_t key = std::uint64_t(codePoint) | (std::uint64_t(bold) << 32) | (std::uint64_t(emoji) << 33);
        if (auto found = m_chosen.find(key); found != m_chosen.end())
            return found->second;
        const ShapingFace* face = match(codePoint, bold, emoji);
        m_chosen.emplace(key, face);
        return face;
    }

private:
    const FontLibraries* libraries()
    {
        if (!m_tried) {
            m_tried = true;
            NSError error;
            m_libraries = fontLibraries(&error);
            if (!m_libraries)
                NSLog("Cannot shape text beyond the Latin and CJK faces: %s", error.localizedDescription.c_str());
            else if (!m_libraries->FcInit()) {
                NSLog("Cannot shape text beyond the Latin and CJK faces: the font configuration cannot be read");
                m_libraries = nullptr;
            }
        }
        return m_libraries;
    }

    const ShapingFace* match(char32_t codePoint, bool bold, bool emoji)
    {
        const FontLibraries* fc = libraries();
        if (!fc)
            return nullptr;
        FcPattern* wanted = fc->FcPatternCreate();
        auto addFamily = [&](const std::string& family) {
            fc->FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        };
        if (emoji)
            for (const char* family : kEmojiFamilies)
                addFamily(family);
        addFamily(kLatinFamily);
        addFamily(kNotoFamily);
        if (const std::string family = scriptFamily(codePoint); !family.empty())
            addFamily(family);
        for (const char* family : kSymbolFamilies)
            addFamily(family);
        fc->FcPatternAddInteger(wanted, FC_WEIGHT, bold && !emoji ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        // The character is what the match weighs first: a face that has it
        // wins over every family named.
        FcCharSet* characters = fc->FcCharSetCreate();
        fc->FcCharSetAddChar(characters, static_cast<FcChar32>(codePoint));
        fc->FcPatternAddCharSet(wanted, FC_CHARSET, characters);
        fc->FcCharSetDestroy(characters);
        fc->FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
        fc->FcDefaultSubstitute(wanted);
        FcResult result = FcResultNoMatch;
        FcPattern* matched = fc->FcFontMatch(nullptr, wanted, &result);
        fc->FcPatternDestroy(wanted);
        if (!matched)
            return nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        FcBool embolden = FcFalse;
        FcBool color = FcFalse;
        if (fc->FcPatternGetString(matched, FC_FILE, 0, &file) != FcResultMatch || !file) {
            fc->FcPatternDestroy(matched);
            return nullptr;
        }
        fc->FcPatternGetInteger(matched, FC_INDEX, 0, &index);
        fc->FcPatternGetBool(matched, FC_EMBOLDEN, 0, &embolden);
        fc->FcPatternGetBool(matched, FC_COLOR, 0, &color);
        const auto key = std::make_tuple(std::string(reinterpret_cast<const char*>(file)), index, bool(embolden));
        if (auto found = m_faces.find(key); found != m_faces.end()) {
            fc->FcPatternDestroy(matched);
            return found->second.get();
        }
        hb_blob_t* blob = fc->hb_blob_create_from_file(std::get<0>(key).c_str());
        hb_face_t* hbFace = fc->hb_face_create(blob, static_cast<unsigned>(index));
        fc->hb_blob_destroy(blob);
        const unsigned upem = fc->hb_face_get_upem(hbFace);
        hb_font_t* font = fc->hb_font_create(hbFace);
        fc->hb_face_destroy(hbFace);
        fc->hb_ot_font_set_funcs(font);
        // Shaped in the face's own units: advances scale to any size
        // exactly, as nothing is hinted.
        fc->hb_font_set_scale(font, static_cast<int>(upem), static_cast<int>(upem));
        fc->hb_font_make_immutable(font);
        auto face = std::make_unique<ShapingFace>(std::get<0>(key), index, bool(color), matched, font, upem > 0 ? upem : 1000);
        const ShapingFace* made = face.get();
        m_faces.emplace(key, std::move(face));
        return made;
    }

    std::mutex m_mutex;
    bool m_tried { false };
    const FontLibraries* m_libraries { nullptr };
    std::unordered_map<std::uint64_t, const ShapingFace*> m_chosen;
    std::map<std::tuple<std::string, int, bool>, std::unique_ptr<ShapingFace>> m_faces;
};

FaceRegistry& faceRegistry()
{
    // Kept for the life of the process: faces are handed out to every
    // thread and to the drawing library's own font caches.
    static auto* registry = new FaceRegistry;
    return *registry;
}

}

const ShapingFace* fallbackFace(char32_t codePoint, bool bold, bool emoji)
{
    // Faces live as long as the process, so each thread keeps the last
    // choices it was given without asking the registry's lock again: a
    // new text asks for a face for each of its clusters.
    struct Choice {
        std::uint64_t key { ~std::uint64_t { 0 } };
        const ShapingFace* face { nullptr };
    };
    thread_local std::array<Choice, 256> t_choices;
    const std::uint64_t key = std::uint64_t(codePoint) | (std::uint64_t(bold) << 32) | (std::uint64_t(emoji) << 33);
    Choice& choice = t_choices[(codePoint ^ (codePoint >> 8) ^ (bold ? 0x55 : 0) ^ (emoji ? 0xAA : 0)) & 0xFF];
    if (choice.key != key)
        choice = { key, faceRegistry().faceFor(codePoint, bold, emoji) };
    return choice.face;
}

namespace {

// HarfBuzz reads at most this many code points on each side of the bytes it
// shapes as their context (HB_BUFFER_MAX_CONTEXT_LENGTH).
constexpr std::size_t kShapingContext = 5;

// The start of the context before `start`: up to kShapingContext code
// points back.
std::size_t contextStart(std::string_view text, std::size_t start)
{
    std::size_t at = start;
    for (std::size_t points = 0; at > 0 && points < kShapingContext; ++points) {
        --at;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            --at;
    }
    return at;
}

// The end of the context after `end`: up to kShapingContext code points on.
std::size_t contextEnd(std::string_view text, std::size_t end)
{
    std::size_t at = end;
    for (std::size_t points = 0; at < text.size() && points < kShapingContext; ++points) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return at;
}

// The direction HarfBuzz would guess from the script of the first
// character of the bytes that has one: right to left for the scripts
// written so (Arabic, Hebrew, Syriac, Thaana, N'Ko ...), else left to right. Set explicitly, so
// that what is asked of the script and what is asked of a direction shape
// alike, and one shaping serves both.
ShapingDirection resolvedDirection(std::string_view text, std::size_t start, std::size_t end, ShapingDirection direction)
{
    if (direction != ShapingDirection::FromScript)
        return direction;
    for (std::size_t at = start; at < end;) {
        UChar32 c = 0;
        int32_t i = static_cast<int32_t>(at);
        U8_NEXT(text.data(), i, static_cast<int32_t>(end), c);
        at = static_cast<std::size_t>(i);
        if (c < 0)
            continue;
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(c, &status);
        if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN)
            continue;
        return uscript_isRightToLeft(script) ? ShapingDirection::RightToLeft : ShapingDirection::LeftToRight;
    }
    return ShapingDirection::LeftToRight;
}

// The glyphs of runs shaped before, by face, direction and the bytes
// HarfBuzz reads (the run and its context): a screen measures a text,
// sets its lines and draws each line, and every one of these shapes the
// same runs, which are shaped once. Clusters are kept from the run's start.
// What is kept is bounded by the bytes of its keys, as the measure's own
// store of texts is.
class ShapedRuns {
public:
    using Glyphs = std::shared_ptr<const std::vector<ShapedGlyph>>;
    Glyphs find(std::string_view key)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_runs.find(key);
        return found == m_runs.end() ? nullptr : found->second;
    }
    void keep(std::string_view key, const Glyphs& glyphs)
    {
        constexpr std::size_t kKeptBytes = 512 * 1024;
        std::lock_guard lock(m_mutex);
        const std::size_t bytes = key.size() + glyphs->size() * sizeof(ShapedGlyph);
        if (m_bytes + bytes > kKeptBytes) {
            m_runs.clear();
            m_bytes = 0;
        }
        if (m_runs.emplace(std::string(key), glyphs).second)
            m_bytes += bytes;
    }

private:
    std::mutex m_mutex;
    // guarded by m_mutex
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view> {}(key); }
    };
    std::unordered_map<std::string, Glyphs, KeyHash, std::equal_to<>> m_runs;
    std::size_t m_bytes { 0 };
};

ShapedRuns& shapedRuns()
{
    // Kept for the life of the process, as the faces are.
    static auto* runs = new ShapedRuns;
    return *runs;
}

}

std::vector<ShapedGlyph> shapeText(const ShapingFace& face, std::string_view utf8Text, std::size_t start, std::size_t end,
    ShapingDirection direction)
{
    const ShapedRun run = shapedRun(face, utf8Text, start, end, direction);
    std::vector<ShapedGlyph> glyphs;
    if (!run.glyphs)
        return glyphs;
    glyphs = *run.glyphs;
    for (ShapedGlyph& glyph : glyphs)
        glyph.cluster += run.start;
    return glyphs;
}

ShapedRun shapedRun(const ShapingFace& face, std::string_view utf8Text, std::size_t start, std::size_t end, ShapingDirection direction)
{
    // A face exists only once the libraries are open.
    const FontLibraries* hb = fontLibraries(nullptr);
    if (!hb || start >= end || end > utf8Text.size())
        return {};
    direction = resolvedDirection(utf8Text, start, end, direction);
    const std::size_t before = contextStart(utf8Text, start);
    const std::size_t after = contextEnd(utf8Text, end);
    // Built in a buffer each thread keeps: a run found in the store (most
    // are) allocates no key. A long text's run does not leave its room
    // held past the next run.
    constexpr std::size_t kBufferKept = 16 * 1024;
    thread_local std::string t_key;
    std::string& key = t_key;
    key.clear();
    if (key.capacity() > kBufferKept)
        key.shrink_to_fit();
    const void* font = face.font();
    key.append(reinterpret_cast<const char*>(&font), sizeof font);
    for (const std::size_t part : { start - before, end - start, static_cast<std::size_t>(direction) }) {
        const auto length = static_cast<std::uint32_t>(part);
        key.append(reinterpret_cast<const char*>(&length), sizeof length);
    }
    key.append(utf8Text.substr(before, after - before));
    if (auto kept = shapedRuns().find(key))
        return { std::move(kept), start };
    // Each thread keeps one buffer, emptied for each run, rather than
    // making one a run; one that held a long run is let go.
    struct Buffer {
        const FontLibraries* hb { nullptr };
        hb_buffer_t* buffer { nullptr };
        ~Buffer() { release(); }
        void release()
        {
            if (buffer)
                hb->hb_buffer_destroy(buffer);
            buffer = nullptr;
        }
    };
    thread_local Buffer t_buffer;
    if (!t_buffer.buffer) {
        t_buffer.hb = hb;
        t_buffer.buffer = hb->hb_buffer_create();
    }
    hb_buffer_t* buffer = t_buffer.buffer;
    hb->hb_buffer_reset(buffer);
    hb->hb_buffer_add_utf8(buffer, utf8Text.data(), static_cast<int>(utf8Text.size()), static_cast<unsigned>(start),
        static_cast<int>(end - start));
    hb->hb_buffer_set_direction(buffer, direction == ShapingDirection::RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb->hb_buffer_guess_segment_properties(buffer);
    hb->hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
    hb->hb_shape(static_cast<hb_font_t*>(face.font()), buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb->hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb->hb_buffer_get_glyph_positions(buffer, &count);
    const double em = face.unitsPerEm();
    auto glyphs = std::make_shared<std::vector<ShapedGlyph>>();
    glyphs->reserve(count);
    for (unsigned i = 0; i < count; ++i)
        glyphs->push_back({ infos[i].codepoint, infos[i].cluster - start, positions[i].x_advance / em, positions[i].x_offset / em,
            positions[i].y_offset / em });
    if (end - start > kBufferKept)
        t_buffer.release();
    ShapedRun run { std::move(glyphs), start };
    shapedRuns().keep(key, run.glyphs);
    return run;
}

}
