#include "app/features/notices_albums/scenes.h"

#include "app/features/notices_albums/album_detail_view_controller.h"
#include "app/features/notices_albums/album_photo_editor_view_controller.h"
#include "app/features/notices_albums/album_video_editor_view_controller.h"
#include "app/features/notices_albums/class_album_view_controller.h"
#include "app/features/notices_albums/class_notice_delete_view_controller.h"
#include "app/features/notices_albums/class_notice_detail_controller.h"
#include "app/features/notices_albums/class_notice_view_controller.h"
#include "app/features/notices_albums/notice_edit_view_controller.h"
#include "app/features/notices_albums/notice_publish_view_controller.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/storyboard.h"

#include <memory>

namespace sprout {

namespace {

constexpr const char* kStoryboard = "ClassGroup";

template<typename Screen>
platform::UIViewControllerPtr makeWithArguments(const nlohmann::json& arguments)
{
    auto screen = std::make_shared<Screen>();
    if (arguments.is_object())
        for (const auto& [key, value] : arguments.items())
            screen->setValue(key, value);
    return screen;
}

}

void registerNoticesAlbumsScenes()
{
    auto& storyboards = platform::StoryboardRegistry::shared();
    // The menu's segue and a tapped push both reach the class notices of
    // the current class.
    storyboards.registerScene(kStoryboard, "ClassNotice", [] { return std::make_shared<ClassNoticeViewController>(); });
    storyboards.registerScene(kStoryboard, "ClassNoticeViewController", [] { return std::make_shared<ClassNoticeViewController>(); });

    // The menu's "ClassAlbumSegue" and a tapped "PARENT_ALBUM_NEW" push reach
    // the current class's albums.
    storyboards.registerScene(kStoryboard, "ClassAlbum", [] { return std::make_shared<ClassAlbumViewController>(); });
    storyboards.registerScene(kStoryboard, "ClassAlbumViewController", [] { return std::make_shared<ClassAlbumViewController>(); });

    auto& screens = ScreenRegistry::shared();
    screens.registerScreen("ClassAlbumViewController", makeWithArguments<ClassAlbumViewController>);
    screens.registerScreen("ClassNoticeViewController", makeWithArguments<ClassNoticeViewController>);
    screens.registerScreen("ClassNoticeDetailController", makeWithArguments<ClassNoticeDetailController>, { "momentId", "isFromMsgNotVC", "isFromSchoolArchives", "momentType" });
    ClassNoticeDeleteViewController::registerScreen();
    // The notice's "编辑" and the list's "Publish" open the composers.
    screens.registerScreen(ClassNoticeDetailEditViewController::kClassName, makeWithArguments<ClassNoticeDetailEditViewController>, { "classMomentProfile" });
    PublishNoticeViewController::registerScreen();
    // The album list, the inbox, chat cards and the archives open an album by
    // its id.
    screens.registerScreen("AlbumDetailViewController", makeWithArguments<AlbumDetailViewController>, { "momentId", "isFromMsgNotVC", "isFromSchoolArchives" });
    // The album list and the detail open the editors.
    screens.registerScreen("EditAlbumCollectionViewController", makeWithArguments<EditAlbumCollectionViewController>, { "momentId", "content", "pictures", "isEditAlbum" });
    screens.registerScreen("EditAlbumVedioViewController", makeWithArguments<EditAlbumVedioViewController>, { "momentId", "content", "isEditAlbum", "classAlbumDetailResponse", "thumbnailPath", "videoContent", "videoPath" });
}

}
