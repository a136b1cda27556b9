#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

// A face that draws the characters the Latin and CJK faces do not (other
// scripts, emoji), found by fontconfig's fallback and shaped by HarfBuzz.
// Faces live as long as the process; one is shared by every thread.
class ShapingFace {
public:
    const std::string& file() const { return m_file; }
    int index() const { return m_index; }
    // The face draws in colour (an emoji face) rather than in the text's ink.
    bool isColor() const { return m_color; }
    // fontconfig's pattern of the face as matched (file, hinting, synthetic
    // emboldening): what the drawing library opens it from.
    void* pattern() const { return m_pattern; }
    // HarfBuzz's font of the face, scaled to its units per em.
    void* font() const { return m_font; }
    double unitsPerEm() const { return m_unitsPerEm; }

    ShapingFace(std::string file, int index, bool color, void* pattern, void* font, double unitsPerEm)
        : m_file(std::move(file)), m_index(index), m_color(color), m_pattern(pattern), m_font(font), m_unitsPerEm(unitsPerEm) { }

private:
    std::string m_file;
    int m_index { 0 };
    bool m_color { false };
    void* m_pattern { nullptr };
    void* m_font { nullptr };
    double m_unitsPerEm { 1000 };
};

// The face that draws the code point: the Latin face where it has the
// character (so Cyrillic and Greek stand beside Latin in one design), else
// the face of the character's script (Noto's), else whatever face the
// system's fallback finds. `emoji` asks for the colour emoji face first (an
// emoji sequence, or a character shown as emoji), `bold` for the bold
// weight (emboldened where the face has none). Null when the font libraries
// or the fonts are missing. The libraries are opened, and fontconfig reads
// its configuration, on the first call; the choice for a code point is kept.
const ShapingFace* fallbackFace(char32_t codePoint, bool bold, bool emoji);

// A glyph as shaped, in ems of the font size: which glyph of the face, the
// byte (of the text given) that starts the characters it draws, how far it
// moves the pen, and how far it is moved off the pen's place (y up).
struct ShapedGlyph {
    std::uint32_t glyph { 0 };
    std::size_t cluster { 0 };
    double advance { 0 };
    double xOffset { 0 };
    double yOffset { 0 };
};

enum class ShapingDirection { FromScript, LeftToRight, RightToLeft };

// Shapes the bytes [start, end) of the UTF-8 text on the face (the text
// around them is the context joining scripts read); the glyphs come in
// drawing order, left to right. FromScript takes right to left for a run
// whose first character of a script is of one written so (Arabic, Hebrew
// ...), else left to right, as HarfBuzz guesses. A run is shaped once for its face, direction
// and the bytes HarfBuzz reads (the run and five code points on each side)
// and its glyphs kept (bounded), as a text is measured, set and drawn over
// and over. Safe on any thread.
std::vector<ShapedGlyph> shapeText(const ShapingFace& face, std::string_view utf8Text, std::size_t start, std::size_t end,
    ShapingDirection direction = ShapingDirection::FromScript);

// The same glyphs as kept, shared rather than copied (a screen asks for the
// same runs again and again): each glyph's cluster counts from the run's
// first byte, `start`. None where nothing can be shaped.
struct ShapedRun {
    std::shared_ptr<const std::vector<ShapedGlyph>> glyphs;
    std::size_t start { 0 };

    std::size_t size() const { return glyphs ? glyphs->size() : 0; }
};
ShapedRun shapedRun(const ShapingFace& face, std::string_view utf8Text, std::size_t start, std::size_t end,
    ShapingDirection direction = ShapingDirection::FromScript);

}
