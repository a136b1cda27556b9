#pragma once

namespace sprout {

// Registers the growth record: the scenes "ChildRecord"/"ChildRecord" (the
// timeline) and "ChildRecord"/"BabyShowParent" (the tab's list of the
// account's children, until the show feed takes its place), and the screens
// "PublishViewController" and "ImagePlayerViewController" made by class
// name.
void registerGrowthRecordScenes();

}
