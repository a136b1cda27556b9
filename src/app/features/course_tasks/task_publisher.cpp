#include "app/features/course_tasks/task_publisher.h"
#include "app/features/course_tasks/course_tasks_support.h"

#include "platform/foundation/log.h"

namespace sprout {

bool taskPublisherAvailable()
{
    return false;
}

void pushTaskPublisher(platform::UIViewController&, std::function<void()>)
{
    platform::NSLog("course tasks: the task publisher is not part of this build");
}

}
