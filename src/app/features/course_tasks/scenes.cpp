/*
 * Forwards scene registration for the course tasks to the schedule screen's registration.
 */
#include "app/features/course_tasks/scenes.h"

#include "app/features/course_tasks/baby_schedule_view_controller.h"

namespace sprout {

void registerCourseTasksScenes()
{
    registerBabyScheduleScreen();
}

}
