#include "demo/demo_support.h"

namespace sprout {

extern const DemoArea kDemoWebArea;

// Each area's file under areas/ defines its entry; add one line here and one
// in the list below for a new area.

std::span<const DemoArea> demoAreas()
{
    static const std::vector<DemoArea> areas {
        kDemoWebArea,
    };
    return areas;
}

}
