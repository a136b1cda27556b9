#include "app/common/class_moment/class_moment_list.h"

#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"

namespace sprout {

platform::UIViewControllerPtr findClassMomentList(const platform::UIViewController& from, int64_t kind)
{
    auto navigation = from.navigationController();
    if (!navigation)
        return nullptr;
    for (const auto& screen : navigation->viewControllers()) {
        auto list = std::dynamic_pointer_cast<ClassMomentList>(screen);
        if (list && list->listsDeleteKind(kind))
            return screen;
    }
    return nullptr;
}

}
