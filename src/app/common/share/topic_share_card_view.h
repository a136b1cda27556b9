#pragma once

#include "app/common/share/share_card_info.h"

#include "platform/ui/forward.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/view.h"

#include <memory>
#include <string>
#include <string_view>

namespace sprout {

// A share card drawn inside a chat bubble: a stretchable background, the
// title, the picture, the description and a small label naming the kind of
// content. The chat row owns one per row, sizes it, picks the background by
// the message's direction and handles taps itself. Main thread only.
class TopicShareCardView : public platform::UIView {
public:
    static std::shared_ptr<TopicShareCardView> create(const platform::CGRect& frame = {});
    TopicShareCardView() = default;

    const ShareCardInfoPtr& shareCardInfo() const { return m_shareCardInfo; }
    // Shows the card; a null card is ignored and the view keeps what it showed.
    void setShareCardInfo(const ShareCardInfoPtr& card);
    // The background shows the stretchable image of that name.
    void setBackgroundImageStateNormal(std::string_view imageName);
    // The background's height becomes the view's frame height less 30.
    void updateShareCardConstraint();
    // Sets the texts and the picture directly; without a picture the view
    // shows "icon_share_default".
    void setShareInfo(std::string_view title, std::string_view content, const platform::UIImagePtr& image);

    static std::string getShareActionString(std::int64_t kind) { return sprout::getShareActionString(kind); }
    static std::string getShareActionTitle(std::string_view action) { return sprout::getShareActionTitle(action); }

    const std::shared_ptr<platform::UIImageView>& backgroundImageView() const { return m_backgroundImageView; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::UILabel>& descriptionLabel() const { return m_descriptionLabel; }
    const std::shared_ptr<platform::UIImageView>& pictureView() const { return m_pictureView; }
    const std::shared_ptr<platform::UILabel>& kindLabel() const { return m_kindLabel; }

    std::string className() const override { return "TopicShareCardView"; }

private:
    void createUi();

    ShareCardInfoPtr m_shareCardInfo;
    std::shared_ptr<platform::UIImageView> m_backgroundImageView;
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UILabel> m_descriptionLabel;
    std::shared_ptr<platform::UIImageView> m_pictureView;
    std::shared_ptr<platform::UILabel> m_kindLabel;
    platform::NSLayoutConstraintPtr m_backgroundHeight;
};

}
