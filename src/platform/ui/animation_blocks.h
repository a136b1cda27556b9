#pragma once

namespace sprout::platform {

// How many animation blocks are collecting view changes now. A setter that
// runs many times a pass (a frame the layout sets) asks this before it
// works out the values an animation would start from.
extern int g_animationBlocksCollecting;

inline bool animationBlocksCollecting()
{
    return g_animationBlocksCollecting != 0;
}

}
