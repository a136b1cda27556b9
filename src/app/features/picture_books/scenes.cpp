/*
 * Ties the parents' and teachers' home scenes to factories that build their controllers, then
 * registers the detail and publishing screens through their own functions. It must run before any
 * of these is opened by name.
 */
#include "app/features/picture_books/scenes.h"

#include "app/features/picture_books/ui_names.h"

#include "app/features/picture_books/book_detail_view_controller.h"
#include "app/features/picture_books/picture_book_homes.h"
#include "app/features/picture_books/publish_book_exp_view_controller.h"
#include "app/features/picture_books/picture_book_support.h"

#include "platform/ui/storyboard.h"

#include <memory>

namespace sprout {

void registerPictureBooksScenes()
{
    auto& storyboards = platform::StoryboardRegistry::shared();
    // The lambda runs when the scene is requested, so each request gets a new controller.
    storyboards.registerScene(picture_books::kStoryboard, picture_books::kParentsScene,
        [] { return std::make_shared<ParentsBookMangerViewController>(); });
    storyboards.registerScene(picture_books::kStoryboard, picture_books::kTeachersScene,
        [] { return std::make_shared<TeacherBooksMangerViewController>(); });
    registerBookDetailScreen();
    registerPublishBookExpScreen();
}

}
