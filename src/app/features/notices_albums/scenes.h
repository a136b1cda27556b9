#pragma once

namespace sprout {

// Registers the notices-and-albums area: the notice list as the "ClassGroup"
// scenes "ClassNotice" (pushes) and "ClassNoticeViewController" (the class
// menu's "ClassNoticeSegue"), the album list as "ClassAlbum" and
// "ClassAlbumViewController" ("ClassAlbumSegue"), and by class name the
// notice detail and the delete screen that other areas open.
void registerNoticesAlbumsScenes();

}
