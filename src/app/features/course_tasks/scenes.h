#pragma once

namespace sprout {

// Registers the weekly schedule ("BabyScheduleViewController", opened by the
// class-group menu and the "PARENT_CLASS_COURSE" push) with its task
// detail, reply composer, course-table editors and task publisher.
void registerCourseTasksScenes();

}
