#pragma once

#include "app/common/media/zovi_photo.h"

#include "platform/ui/label.h"
#include "platform/ui/toolbar.h"

#include <memory>

namespace sprout {

// The translucent bar with a photo's caption at the bottom of a page of the
// paged viewer. Touches pass through it to the page.
class ZoviCaptionView : public platform::UIToolbar {
public:
    explicit ZoviCaptionView(ZoviPhotoPtr photo);

    const ZoviPhotoPtr& photo() const { return m_photo; }
    const std::shared_ptr<platform::UILabel>& label() const { return m_label; }

    // Width as given; height = the caption's text height within the width
    // less 20, plus 10 above and below.
    platform::CGSize sizeThatFits(const platform::CGSize& size) const override;
    std::string className() const override { return "ZoviCaptionView"; }

    static constexpr double kCaptionFontSize = 17;

private:
    void setupCaption();

    ZoviPhotoPtr m_photo;
    std::shared_ptr<platform::UILabel> m_label;
};

}
