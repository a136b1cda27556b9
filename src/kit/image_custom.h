#pragma once

#include "platform/ui/color.h"
#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"

namespace sprout {

// One-colour images and box blurs. Stateless; any thread.
class UIImageCustom {
public:
    UIImageCustom() = delete;

    // An image of the size (points, drawn at scale 1) filled with the
    // colour, alpha kept. Null when a side is not positive or the size is
    // beyond what can be held.
    static platform::UIImagePtr imageWithColor(const platform::UIColor& color, platform::CGSize size);

    // The stored pixels blurred by three box passes in both directions, the
    // box side chosen by the level (boxSizeForBlurLevel), edges extended.
    // The result is upright at scale 1. Null for null or an image without
    // pixels.
    static platform::UIImagePtr blurryImage(const platform::UIImagePtr& image, double withBlurLevel);

    // An image of the size filled with the tint and blurred; as the fill is
    // one colour, that is what comes out. The saturation factor and the mask
    // are accepted and not used. Null as for imageWithColor.
    static platform::UIImagePtr applyBlurWithRadius(double radius, const platform::UIColor& tintColor,
                                                    double saturationDeltaFactor,
                                                    const platform::UIImagePtr& maskImage, platform::CGSize size);

    // The box side for a blur level: n = 50 outside 0.1...2, else the whole
    // part of level x 100; the side is n - 1 - (n mod 2), always odd.
    static int boxSizeForBlurLevel(double level);
};

}
