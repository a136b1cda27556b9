// A list of 50 rows of Thai, Arabic and emoji as a screen sets and draws
// it: each row's text measured at the row's width (its height), set into
// its lines and each line laid out as the picture draws it (the pieces and
// their glyphs), beside a floor: HarfBuzz shaping the same runs (the
// stretches of one face the lines hold) directly, with the faces already
// found and opened. Kept within 1.5 times the floor.
//   - "Redrawn": the same rows again, as a list drawn once more (the texts'
//     shaping is kept from the last time; drawing shapes its lines anew);
//   - "Fresh": rows never set before (each run's texts end in a number of
//     their own), as rows arriving in a chat; of their runs of one face
//     only each row's last is shaped anew (the number, set by the Latin
//     table, lies in its context), so this is mostly the cost of setting
//     new texts beside their shaping.
// The Latin and CJK lists (rows of the same lengths) are set by the
// faces' tables alone and never reach HarfBuzz: their cost is the figure
// to keep, beside the mixed one.
#include "platform/media/font_libraries.h"
#include "platform/media/text_shaper.h"
#include "platform/ui/font.h"
#include "platform/ui/text_measure.h"

#include <benchmark/benchmark.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace sprout {
namespace {

constexpr int kRows = 50;
constexpr double kRowWidth = 260;

const platform::UIFont& rowFont()
{
    static const platform::UIFont font = platform::UIFont::systemFontOfSize(15);
    return font;
}

// kRows rows cycling through the texts, as a list of messages.
std::vector<std::string> rowsOf(const std::vector<std::string>& texts)
{
    std::vector<std::string> rows;
    for (int i = 0; i < kRows; ++i)
        rows.push_back(texts[static_cast<size_t>(i) % texts.size()]);
    return rows;
}

std::vector<std::string> mixedRows()
{
    return rowsOf({
        "สวัสดีครับ คุณครูสมชาย ใจดี พรุ่งนี้ลูกไปโรงเรียนสายนิดหน่อยครับ",
        "مرحبا محمد، شكرا على الصور الجميلة من الرحلة إلى الحديقة",
        "👨‍👩‍👧 🇨🇳 👍🏽 🎉 1️⃣ 👩🏻‍🏫 🌸🌸🌸 ❤️",
        "ขอบคุณมากค่ะ ลูกชอบกิจกรรมวาดภาพวันนี้มาก",
        "سنكون جميعا هناك يوم الجمعة مع ابننا 👍🏽",
        "🎂🎈 สุขสันต์วันเกิด 🎁 عيد ميلاد سعيد 🥳",
    });
}

std::vector<std::string> latinRows()
{
    return rowsOf({
        "We will all be there on Friday with our son, thank you so much!",
        "Tomorrow the class goes to the park at nine; bring a hat and water.",
        "Thanks for the pictures of the trip, the children loved the zoo.",
    });
}

std::vector<std::string> cjkRows()
{
    return rowsOf({
        "收到，谢谢老师，我们周五早上八点准时到学校门口集合。",
        "今天幼儿园开运动会，孩子们玩得很开心，每个人都得了小红花。",
        "明天请给孩子带一顶帽子和一瓶水，我们去公园春游。",
    });
}

// What a screen does with a row: its height at the row's width, its lines,
// and each line laid out as drawn, its levels those of the row's paragraph.
double setAndDraw(const std::vector<std::string>& rows)
{
    double sum = 0;
    for (const std::string& row : rows) {
        sum += platform::measureText(row, rowFont(), kRowWidth).height;
        for (const platform::WrappedLine& line : platform::wrapText(row, rowFont(), kRowWidth)) {
            const auto pieces = platform::drawnTextPieces(row, line.start, line.start + line.text.size(), rowFont(), 0);
            sum += pieces.empty() ? 0 : pieces.back().x;
        }
    }
    return sum;
}

void BM_MixedScriptRowsFresh(benchmark::State& state)
{
    const std::vector<std::string> base = mixedRows();
    setAndDraw(base);
    std::vector<std::string> rows = base;
    long run = 0;
    for (auto _ : state) {
        // A number after a space is set by the Latin table: the runs to
        // shape stay those of the floor, the texts are new.
        state.PauseTiming();
        ++run;
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = base[i] + " " + std::to_string(run * kRows + static_cast<long>(i));
        state.ResumeTiming();
        benchmark::DoNotOptimize(setAndDraw(rows));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MixedScriptRowsFresh)->Unit(benchmark::kMicrosecond);

void setAndDrawRows(benchmark::State& state, const std::vector<std::string>& rows)
{
    setAndDraw(rows);
    for (auto _ : state)
        benchmark::DoNotOptimize(setAndDraw(rows));
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_MixedScriptRowsRedrawn(benchmark::State& state) { setAndDrawRows(state, mixedRows()); }
BENCHMARK(BM_MixedScriptRowsRedrawn)->Unit(benchmark::kMicrosecond);
void BM_LatinRows(benchmark::State& state) { setAndDrawRows(state, latinRows()); }
BENCHMARK(BM_LatinRows)->Unit(benchmark::kMicrosecond);
void BM_CjkRows(benchmark::State& state) { setAndDrawRows(state, cjkRows()); }
BENCHMARK(BM_CjkRows)->Unit(benchmark::kMicrosecond);

// A run of one face in a line: what the floor hands HarfBuzz.
struct ShapedRun {
    std::string line;
    size_t start { 0 };
    size_t end { 0 };
    hb_font_t* font { nullptr };
};

// Whether a cluster is drawn by the faces whose widths are known by heart
// (a Latin or CJK character alone): such clusters are never shaped.
bool knownCluster(const icu::UnicodeString& cluster)
{
    if (cluster.countChar32() != 1)
        return false;
    const UChar32 c = cluster.char32At(0);
    const int width = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    if (width == U_EA_WIDE || width == U_EA_FULLWIDTH)
        return !u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION);
    return c < 0x250 || (c >= 0x2000 && c < 0x2070);
}

bool emojiCluster(const icu::UnicodeString& cluster)
{
    const UChar32 first = cluster.char32At(0);
    if (u_hasBinaryProperty(first, UCHAR_EMOJI_PRESENTATION) || u_hasBinaryProperty(first, UCHAR_REGIONAL_INDICATOR))
        return true;
    return cluster.indexOf(static_cast<char16_t>(0xFE0F)) >= 0 || cluster.indexOf(static_cast<char16_t>(0x200D)) >= 0;
}

// The runs of one face the rows' lines hold, found once: the faces are
// matched and opened before the floor is timed.
std::vector<ShapedRun> runsOf(const std::vector<std::string>& rows)
{
    std::vector<ShapedRun> runs;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    for (const std::string& row : rows) {
        for (const platform::WrappedLine& line : platform::wrapText(row, rowFont(), kRowWidth)) {
            // Offsets are walked in UTF-16 and taken back to bytes.
            const icu::UnicodeString units = icu::UnicodeString::fromUTF8(line.text);
            characters->setText(units);
            const void* runFace = nullptr;
            for (int32_t at = characters->first(), next = characters->next(); next != icu::BreakIterator::DONE; at = next, next = characters->next()) {
                const icu::UnicodeString cluster = units.tempSubString(at, next - at);
                std::string before;
                units.tempSubString(0, at).toUTF8String(before);
                std::string through;
                units.tempSubString(0, next).toUTF8String(through);
                const platform::ShapingFace* face
                    = knownCluster(cluster) ? nullptr : platform::fallbackFace(static_cast<char32_t>(cluster.char32At(0)), false, emojiCluster(cluster));
                if (!face) {
                    runFace = nullptr;
                    continue;
                }
                if (face == runFace)
                    runs.back().end = through.size();
                else
                    runs.push_back({ line.text, before.size(), through.size(), static_cast<hb_font_t*>(face->font()) });
                runFace = face;
            }
        }
    }
    return runs;
}

void BM_HarfBuzzFloor(benchmark::State& state)
{
    const std::vector<ShapedRun> runs = runsOf(mixedRows());
    const platform::FontLibraries* hb = platform::fontLibraries(nullptr);
    if (!hb || runs.empty()) {
        state.SkipWithError("the shaping library or its faces are missing");
        return;
    }
    for (auto _ : state) {
        double sum = 0;
        for (const ShapedRun& run : runs) {
            hb_buffer_t* buffer = hb->hb_buffer_create();
            hb->hb_buffer_add_utf8(buffer, run.line.data(), static_cast<int>(run.line.size()), static_cast<unsigned>(run.start),
                static_cast<int>(run.end - run.start));
            hb->hb_buffer_guess_segment_properties(buffer);
            hb->hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
            hb->hb_shape(run.font, buffer, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_position_t* positions = hb->hb_buffer_get_glyph_positions(buffer, &count);
            for (unsigned i = 0; i < count; ++i)
                sum += positions[i].x_advance;
            hb->hb_buffer_destroy(buffer);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["runs"] = static_cast<double>(runs.size());
}
BENCHMARK(BM_HarfBuzzFloor)->Unit(benchmark::kMicrosecond);

}
}

BENCHMARK_MAIN();
