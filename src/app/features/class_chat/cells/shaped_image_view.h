#pragma once

#include "platform/ui/image.h"

#include <string>

namespace sprout {

// A picture or video thumbnail of a chat shown in the shape of a bubble of
// its side. An upright picture resizes the view to at most 160 points high;
// a landscape picture and a video keep the frame they were given.
class ShapedImageView : public platform::UIImageView {
public:
    static constexpr int64_t kOwnOrientation = 1;
    static constexpr int64_t kOtherOrientation = 2;

    ShapedImageView(const platform::CGRect& frame, int64_t orientationType);

    int64_t orientationType() const { return m_orientationType; }
    bool isVideo() const { return m_isVideo; }
    void setIsVideo(bool isVideo) { m_isVideo = isVideo; }
    bool isMine() const { return m_isMine; }
    void setIsMine(bool isMine) { m_isMine = isMine; }
    const std::string& imageUrl() const { return m_imageUrl; }
    // Shows the placeholder, then the loaded picture.
    void setImageUrl(std::string url);
    // Shows the image and, for a picture, fits the view to it; so does every
    // image set on the view, the loaded picture included.
    void setShapedImage(platform::UIImagePtr image) { setImage(std::move(image)); }
    void setImage(platform::UIImagePtr image) override;
    // The frame the row lays the view out in. A landscape picture returns to
    // it, so one that loads after an upright placeholder is not left at the
    // placeholder's size.
    void setLayoutFrame(const platform::CGRect& frame);
    // The mask's opacity: 0.7 while highlighted, else 1.
    void updateMaskLayerContents(bool highlighted) { m_maskOpacity = highlighted ? 0.7 : 1.0; }
    double maskOpacity() const { return m_maskOpacity; }
    // The bubble picture the mask is cut from.
    std::string maskImageName() const;

    std::string className() const override { return "ShapedImageView"; }

private:
    int64_t m_orientationType;
    bool m_isVideo { false };
    bool m_isMine { false };
    std::string m_imageUrl;
    double m_maskOpacity { 1.0 };
    platform::CGRect m_layoutFrame;
};

}
