#pragma once

namespace sprout {

// Registers the show tab, the scene "BabyShowParent" of the storyboard
// "ChildRecord" (a navigation stack whose root is the show tab's pager),
// and the screens other areas open by name: the show grid
// "ChildShowCollectionViewController", the show detail
// "BabyShowDetailController", the likers "BabyShowLikeController", the search
// "BabyShowSearchController", a teacher's show album
// "TeacherAlbumListViewController" ("userId") and the Discover tab's topic
// search "TopicSearchController" with "TopicSearchMoreController". Main
// thread, at start-up.
void registerShowFeedScenes();

}
