#pragma once

namespace sprout {

// Registers the growth record: the scenes "ChildRecord"/"ChildRecord" (the
// timeline) and "ChildRecord"/"BabyMessage" (the child page), and the
// screens made by class name: "ChildRecordViewController" (given "childId"
// and "userId"), "PublishViewController", "ImagePlayerViewController",
// "ChildRecordMessageListViewController", "FamilyMergeController" and
// "MoreVisitorTableViewController".
void registerGrowthRecordScenes();

}
