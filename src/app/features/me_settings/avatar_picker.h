#pragma once

#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

#include <functional>
#include <memory>
#include <string>

namespace sprout {

// A new avatar for the profile or a child: the action sheet (camera,
// library, cancel), the permission check, the system picker presented over
// the screen, then the crop screen pushed on the screen's stack. The screen
// keeps the picker; both hold each other weakly.
class AvatarPicker : public platform::UIImagePickerControllerDelegate, public std::enable_shared_from_this<AvatarPicker> {
public:
    explicit AvatarPicker(std::weak_ptr<platform::UIViewController> screen);

    // The cropped picture, on the main thread.
    std::function<void(const platform::UIImagePtr&)> onCropped;

    // Shows the sheet titled with the string-table text of the key, in the view.
    void choose(const std::string& titleKey, const std::shared_ptr<platform::UIView>& sheetHost);

    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
        const platform::UIImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController& picker) override;

private:
    void present(platform::UIImagePickerControllerSourceType source);

    std::weak_ptr<platform::UIViewController> m_screen;
};

}
