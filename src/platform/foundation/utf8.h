#pragma once

#include <string>
#include <string_view>

namespace sprout::platform {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).
bool isValidUtf8(std::string_view text);

// The text with every byte that does not start a well-formed sequence
// replaced by U+FFFD, so it can always be shown and serialised.
std::string validUtf8(std::string_view text);

// What a text input keeps of typed or pasted text: valid UTF-8 (as
// validUtf8) without NUL characters. A NUL is invisible and means nothing
// in a text, and every C string on the way (the back end's store among
// them) would end the text there without a word; the text around it is
// what the person sees, so that is what is kept.
std::string typedText(std::string_view text);

// The text with control characters (C0 but line feed and tab, DEL, C1) shown
// as "^X" or "\u{..}" and bad bytes replaced: safe to print to a terminal,
// which would otherwise obey escape sequences hidden in other people's text.
std::string printableText(std::string_view text);

// Which white space trimming takes: all of it (a name, a title, a reason),
// or all but line breaks (the text of a message: its lines are the
// person's, and a pasted text keeps the breaks at its ends).
enum class LineBreaks {
    Trimmed,
    Kept,
};

// The text without the white space at its start and end: ASCII spaces,
// tabs and line breaks, the no-break and ideographic spaces a Chinese input
// method types, the other Unicode spaces and the invisible zero-width ones.
// A name that is empty once trimmed names nothing; a name is kept trimmed,
// so " 小一班" and "小一班" are one name. Bytes that are not well-formed
// UTF-8 are not white space and stay as they are. The one white space set
// of every form that trims or refuses blank text, and of the demo.
std::string trimmedWhiteSpace(std::string_view text, LineBreaks lineBreaks = LineBreaks::Trimmed);

// Whether a character shows nothing: white space, a control character, a
// default-ignorable one (direction marks and embeddings, joiners, the soft
// hyphen, tag characters, the Hangul fillers: what Unicode says a font
// draws as nothing) or one whose glyph is blank (the empty Braille
// pattern).
bool isInvisibleCharacter(char32_t codePoint);

// Whether a text has nothing to see: no character but invisible ones
// (isInvisibleCharacter). A name or a text of it is blank, and refused as
// an empty one is: the class would see a name of nothing. With
// LineBreaks::Kept a line break is something (a message's text, whose
// breaks the person typed). A byte that is not well-formed UTF-8 is shown,
// so it is something.
bool isBlankText(std::string_view text, LineBreaks lineBreaks = LineBreaks::Trimmed);

// Whether the text holds a line break (LF, CR, the vertical tab, the form
// feed, U+0085, U+2028, U+2029): a name, shown on one line wherever it
// stands, could never show what follows one.
bool holdsLineBreak(std::string_view text);

// The characters (Unicode code points) of a UTF-8 text, as a person counts
// the characters of a name: "小一班" is 3, whatever its bytes. A byte that
// does not start a well-formed sequence counts as one.
size_t characterCount(std::string_view text);

// The longest start of the text that is at most `limit` UTF-16 units long
// (the measure a length limit of a text input counts in) and ends between
// two characters as a person sees them: an emoji sequence, a flag, a letter
// with its marks or a CR LF is kept whole or left out whole (grapheme
// clusters, by ICU's character break rules). A character that alone is
// longer than the limit (a letter with thousands of marks, a long joined
// emoji sequence) could never be kept whole: leaving it out would empty a
// text that starts with it without a word, so what fits of it is kept,
// its base and as many marks or joined parts as the limit holds (never a
// half of a surrogate pair, nor a joiner left last). A text within the
// limit comes back as it is; one cut has any bad byte replaced by U+FFFD.
std::string prefixWithinUtf16Units(std::string_view text, size_t limit);

// The same for a limit that counts code points (characterCount): the
// longest start of at most `limit` of them that ends between two characters
// as a person sees them, or inside one that alone is longer than the limit,
// as above. The bytes kept are the text's own.
std::string prefixWithinCharacters(std::string_view text, size_t limit);

// The byte offset where the last character as a person sees it (a grapheme
// cluster, as above) starts: what one press of the delete key takes back.
// 0 for an empty text. Bytes that are not well-formed UTF-8 go as ICU
// reads them (a broken sequence as one U+FFFD).
size_t lastCharacterStart(std::string_view text);
// Where the last `count` characters as a person sees them start: what the
// delete key held for `count` presses takes back (0 when the text has no
// more). The text is read once, so taking a long text back costs what one
// reading of it does.
size_t lastCharactersStart(std::string_view text, size_t count);

}
