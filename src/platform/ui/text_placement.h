#pragma once

#include "platform/ui/geometry.h"

#include <string>
#include <vector>

namespace sprout::platform {

struct DrawnText;

// A text drawn past the frame of the view it was drawn for: a line that
// should have wrapped, or been cut with "…", runs over what lies beside it.
struct StrayText {
    std::string text;
    std::string owner; // the view's class, or "the screen" for the bars
    CGRect rect;       // where the text leaves ink in the picture, in points
    CGRect frame;      // its view's frame there
    // "\"一二三四五六七八\" (10,20,136,18) past UILabel (10,20,80,30)"
    std::string describe() const;
};

// The texts that do not lie inside the frame of the view they were drawn
// for, judged by their ink: the spaces at a line's ends, which draw nothing
// (a wrapped line's last space hangs past its edge), are not judged. Across, a text may not pass the frame by more than a point; down, by
// more than a quarter of its line (a line a little higher than its label
// still reads whole, as on the phone). Texts drawn for no view are not
// judged.
std::vector<StrayText> strayTexts(const std::vector<DrawnText>& texts);

// The same for the key window as pictureOfScreen() draws it; the bars,
// the keyboard and alerts are judged against the screen's edges.
std::vector<StrayText> strayTextsOnScreen();

}
