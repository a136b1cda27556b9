#pragma once

namespace sprout {

// Registers the show tab, the scene "BabyShowParent" of the storyboard
// "ChildRecord" (a navigation stack whose root is the show tab's pager),
// and the screens other areas open by name: the show grid
// "ChildShowCollectionViewController". Main thread, at start-up.
void registerShowFeedScenes();

}
