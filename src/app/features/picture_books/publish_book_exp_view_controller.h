#pragma once

// The reading-experience composer ("发表心得", screen
// "PublishBookExpViewController", input `bookId`): a text of 5 to 500
// characters (UTF-16 units; typing stops at 5000) and up to three pictures
// from the camera or the photo library, published in one multipart request.
// It asks before discarding anything typed or picked, and publishes once at
// a time. Main thread only.

#include "app/common/base_view_controller.h"

#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/text_view.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class PHTextView;

class PublishBookExpViewController : public BaseViewController,
                                     public platform::UITextViewDelegate,
                                     public platform::UIImagePickerControllerDelegate {
public:
    static constexpr const char* kClassName = "PublishBookExpViewController";
    static constexpr size_t kMaxPictures = 3;
    static constexpr size_t kMaxTyped = 5000;

    std::string className() const override { return kClassName; }
    int64_t bookId { 0 };
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::shared_ptr<PHTextView>& contentView() const { return m_text; }
    const std::vector<platform::UIImagePtr>& imgTempArray() const { return m_pictures; }
    bool isPublishing() const { return m_publishing; }

    void publishBookRepayPost();
    void backPage();
    void addImage();
    // Takes a picked picture (scaled to 1280 on the longer side).
    void addPicture(const platform::UIImagePtr& image);
    void removePicture(size_t index);

    bool textViewShouldChangeTextInRange(platform::UITextView&, platform::NSRange, const std::string& replacement) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController&,
                                                            const platform::UIImagePickerInfo&) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController&) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void refreshImageButton();
    void presentPicker(platform::UIImagePickerControllerSourceType source);

    std::shared_ptr<PHTextView> m_text;
    std::shared_ptr<platform::UIView> m_strip;
    std::vector<platform::UIImagePtr> m_pictures;
    bool m_publishing { false };
    bool m_canOpenAudioView { false };
};

// Registers "PublishBookExpViewController" with the screen registry.
void registerPublishBookExpScreen();

}
