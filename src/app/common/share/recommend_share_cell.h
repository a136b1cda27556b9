#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/reward_records.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"

#include <memory>
#include <string>

namespace sprout {

// The preview row of a share sheet: an icon, the title in bold, the text
// under it and "预览推荐内容" with an arrow. Reuse identifier "recommend".
class RecommendShareCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "recommend";
    static constexpr const char* kPreviewText = "预览推荐内容";

    RecommendShareCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "RecommendShareCell"; }

    // Shows the profile's recommendTitle and recommendContent; null empties both.
    void configureModel(const std::shared_ptr<void>& model) override;
    void configureProfile(const std::shared_ptr<UserBonusProfile>& profile);
    // 45 plus the title (14 pt) and the text (13 pt), each measured at the
    // screen width minus 65 when not empty; at least 50.
    static double heightForCellWithModel(const std::shared_ptr<UserBonusProfile>& profile);

    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::UILabel>& contentLabel() const { return m_contentLabel; }

    void layoutSubviews() override;

protected:
    void initialize() override;

private:
    std::shared_ptr<platform::UIImageView> m_icon;
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UILabel> m_contentLabel;
    std::shared_ptr<platform::UILabel> m_previewLabel;
    std::shared_ptr<platform::UIImageView> m_arrow;
};

}
