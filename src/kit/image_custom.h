#pragma once

#include "platform/media/image.h"

namespace sprout {

// One-colour pictures and box blurs. Stateless; any thread.
class UIImageCustom {
public:
    UIImageCustom() = delete;

    // A picture of the size (points, drawn at scale 1) filled with the
    // colour, alpha kept. Null when a side is not positive.
    static platform::ImagePtr imageWithColor(platform::PixelColor color, platform::ImageSize size);

    // The stored pixels blurred by three box passes in both directions, the
    // box side chosen by the level (boxSizeForBlurLevel), edges extended.
    // The result is upright at scale 1. Null for null.
    static platform::ImagePtr blurryImage(const platform::ImagePtr& image, double withBlurLevel);

    // A picture of the size filled with the tint and blurred; as the fill is
    // one colour, that is what comes out. The saturation factor and the mask
    // are accepted and not used. Null when a side is not positive.
    static platform::ImagePtr applyBlurWithRadius(double radius, platform::PixelColor tintColor,
                                                  double saturationDeltaFactor, const platform::ImagePtr& maskImage,
                                                  platform::ImageSize size);

    // The box side for a blur level: n = 50 outside 0.1...2, else the whole
    // part of level x 100; the side is n - 1 - (n mod 2), always odd.
    static int boxSizeForBlurLevel(double level);
};

}
