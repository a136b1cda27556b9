#pragma once

#include "platform/ui/color.h"

namespace sprout {

// The colours the screens name by a word, each defined here once so that
// every screen naming one draws the same.

// The application's accent for buttons, selections and highlights.
inline constexpr UIColor kAccentColor = UIColor::rgb(248, 102, 66);

// The system's own colours: its dark text (black), its orange, and the grey
// behind grouped tables.
inline constexpr UIColor kDarkTextColor = UIColor::blackColor();
inline constexpr UIColor kOrangeColor { 1, 0.5, 0, 1 };
inline constexpr UIColor kGroupedTableBackgroundColor = UIColor::rgb(239, 239, 244);

}
