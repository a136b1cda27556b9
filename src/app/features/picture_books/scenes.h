#pragma once

namespace sprout {

// Registers the picture-book scenes of the storyboard "PictureBooks" (the
// parents' and the teachers' homes) and the screens made in code that other
// areas open by class name (the book detail).
void registerPictureBooksScenes();

}
