#pragma once

#include "platform/ui/attributed_string.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"
#include "platform/ui/label.h"

namespace sprout::platform {

class CGContext;

// How a label sets an attributed text: the font and colour of runs that
// name none, the alignment of each line, and its line limit (0: any).
struct AttributedTextStyle {
    UIFont font;
    UIColor color;
    NSTextAlignment alignment { NSTextAlignment::Left };
    int numberOfLines { 0 };
};

// Draws the text as a label shows it in the bounds: laid out as
// NSAttributedString::layout lays it (one line for a one-line label, else
// wrapped at the bounds' width), as many lines as the limit and the height
// hold, centred down the bounds; a text that does not fit ends its last
// line with "…". Each run in its own font and colour, on its background
// colour where it has one, underlined where it asks to be.
void drawAttributedText(CGContext& context, const NSAttributedString& text, const CGRect& bounds, const AttributedTextStyle& style);

}
