#pragma once

#include "platform/media/assets_library.h"
#include "platform/ui/image.h"
#include "platform/ui/view_controller.h"

#include <filesystem>
#include <memory>
#include <string>

namespace sprout::platform {

class UIImagePickerController;

enum class UIImagePickerControllerSourceType {
    PhotoLibrary = 0,
    Camera = 1,
    SavedPhotosAlbum = 2,
};

inline constexpr const char* kUTTypeImage = "public.image";
inline constexpr const char* kUTTypeMovie = "public.movie";

// What a finished pick hands over, under the platform's key names:
// UIImagePickerControllerMediaType, ...OriginalImage, ...EditedImage,
// ...MediaURL (videos) and ...ReferenceURL (library items).
struct UIImagePickerInfo {
    std::string mediaType { kUTTypeImage };
    UIImagePtr originalImage;
    UIImagePtr editedImage;  // only when the picker allows editing
    std::string mediaURL;
    std::string referenceURL;
};

// Optional methods have empty bodies. The picker never dismisses itself:
// the delegate does, as on a phone.
class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController&, const UIImagePickerInfo&) { }
    virtual void imagePickerControllerDidCancel(UIImagePickerController&) { }
};

// The system picker. Its camera is a picture file (the setting
// "cameraInputFile"; a grey picture without one) and exists only when
// "cameraAvailable" says so; its library is the photo folder. Tests and the
// terminal act for the person with takePicture, pickAsset, pickFile and
// cancel. Main thread.
class UIImagePickerController : public UIViewController {
public:
    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType type);

    UIImagePickerControllerSourceType sourceType() const { return m_sourceType; }
    void setSourceType(UIImagePickerControllerSourceType type) { m_sourceType = type; }
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allows) { m_allowsEditing = allows; }
    void setDelegate(std::weak_ptr<UIImagePickerControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The camera's shot: false when the source is not the camera or it
    // cannot be decoded.
    bool takePicture();
    // A library item; false when it cannot be read.
    bool pickAsset(const ALAsset& asset);
    // Any picture or video file, as if chosen from the library.
    bool pickFile(const std::filesystem::path& path);
    void cancel();

    std::string className() const override { return "UIImagePickerController"; }

private:
    bool finishWithPicture(Image picture, std::string referenceURL);

    UIImagePickerControllerSourceType m_sourceType { UIImagePickerControllerSourceType::PhotoLibrary };
    bool m_allowsEditing { false };
    std::weak_ptr<UIImagePickerControllerDelegate> m_delegate;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIImagePickerController;
using platform::UIImagePickerControllerDelegate;
using platform::UIImagePickerControllerSourceType;
using platform::UIImagePickerInfo;
}
