#include "demo/demo_support.h"

namespace sprout {

// Each area's file under areas/ defines its entry; add one line here and one
// in the list below for a new area.
extern const DemoArea kClassChatDemoArea;

std::span<const DemoArea> demoAreas()
{
    static const std::vector<DemoArea> areas {
        kClassChatDemoArea,
    };
    return areas;
}

}
