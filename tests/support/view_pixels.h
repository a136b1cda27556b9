#pragma once

// A view's own picture and the pixels of a part of a picture, for checks
// that only the pixels can make (what order a line's groups are drawn in,
// a box a character leaves).
#include "platform/media/image.h"
#include "platform/ui/drawing.h"
#include "platform/ui/image.h"
#include "platform/ui/view.h"
#include "platform/ui/view_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace sprout::fixtures {

// The view drawn alone, at its own size, on a clear ground.
inline platform::UIImagePtr pictureOfView(platform::UIView& view, double scale = 2)
{
    platform::UIGraphicsBeginImageContextWithOptions(view.frame().size, false, scale);
    if (platform::CGContext* context = platform::UIGraphicsGetCurrentContext())
        platform::renderViewInContext(view, *context);
    platform::UIImagePtr image = platform::UIGraphicsGetImageFromCurrentImageContext();
    platform::UIGraphicsEndImageContext();
    return image;
}

// What a drawing makes in an image context of the size, opaque or on a
// clear ground, at the scale.
inline platform::UIImagePtr drawnImage(platform::CGSize size, bool opaque, double scale,
    const std::function<void(platform::CGContext&)>& draw)
{
    platform::UIGraphicsBeginImageContextWithOptions(size, opaque, scale);
    platform::CGContext* context = platform::UIGraphicsGetCurrentContext();
    EXPECT_TRUE(context && context->pixels());
    if (context)
        draw(*context);
    platform::UIImagePtr image = platform::UIGraphicsGetImageFromCurrentImageContext();
    platform::UIGraphicsEndImageContext();
    return image;
}

// The pixels of the picture within the rectangle (in points at the
// picture's scale), row by row; those of the whole picture without one.
inline std::vector<platform::PixelColor> pixelsWithin(const platform::UIImagePtr& image, double scale,
    std::optional<platform::CGRect> rect = std::nullopt)
{
    std::vector<platform::PixelColor> pixels;
    if (!image || !image->bitmap)
        return pixels;
    const platform::Image& bitmap = *image->bitmap;
    const platform::CGRect area = rect.value_or(platform::CGRect(0, 0, bitmap.width() / scale, bitmap.height() / scale));
    const int right = std::min(bitmap.width(), int(area.maxX() * scale));
    for (int y = std::max(0, int(area.minY() * scale)); y < std::min(bitmap.height(), int(area.maxY() * scale)); ++y)
        for (int x = std::max(0, int(area.minX() * scale)); x < right; ++x)
            pixels.push_back(bitmap.pixel(x, y));
    return pixels;
}

}
