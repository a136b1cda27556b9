#include "demo/demo_support.h"

#include "demo/areas/chat_files.h"

namespace sprout {

// Each area's file under areas/ defines its entry; add one line here and one
// in the list below for a new area.
extern const DemoArea kShareDemoArea;
extern const DemoArea kSigninDemoArea;
extern const DemoArea kDemoWebArea;
extern const DemoArea kDemoMediaArea;
extern const DemoArea kClassChatDemoArea;
extern const DemoArea kContactsDemoArea;

std::span<const DemoArea> demoAreas()
{
    static const std::vector<DemoArea> areas {
        kSigninDemoArea,
        kShareDemoArea,
        kDemoWebArea,
        kDemoMediaArea,
        kDemoChatFilesArea,
        kClassChatDemoArea,
        kContactsDemoArea,
    };
    return areas;
}

}
