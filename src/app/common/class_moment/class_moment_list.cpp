#include "app/common/class_moment/class_moment_list.h"

#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"

namespace sprout {

platform::UIViewControllerPtr findClassMomentList(const platform::UIViewController& from, int64_t kind)
{
    auto navigation = from.navigationController();
    if (!navigation)
        return nullptr;
    // The nearest list under the screen is the one the item was opened
    // from (the class notices can have the school's on top of them).
    const auto& stack = navigation->viewControllers();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        auto list = std::dynamic_pointer_cast<ClassMomentList>(*it);
        if (list && list->listsDeleteKind(kind))
            return *it;
    }
    return nullptr;
}

}
