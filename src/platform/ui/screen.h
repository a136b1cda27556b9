#pragma once

#include "platform/ui/geometry.h"

namespace sprout::platform {

// The main screen: 320 x 568 points at scale 2 unless a test sets another.
class UIScreen {
public:
    static UIScreen& mainScreen();

    CGRect bounds() const { return m_bounds; }
    double scale() const { return m_scale; }

    void setBounds(const CGRect& bounds) { m_bounds = bounds; }
    void setScale(double scale) { m_scale = scale; }
    // Back to 320 x 568 at scale 2.
    void reset();

private:
    CGRect m_bounds { 0, 0, 320, 568 };
    double m_scale { 2 };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIScreen;
}
