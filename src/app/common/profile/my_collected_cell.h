#pragma once

#include "app/common/base_view_controller.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <memory>
#include <string>

namespace sprout {

// A row of a favourites list: a white card with the author's avatar, name
// and the favourite's kind and time, then its picture beside its title and
// two lines of content. Filled from a UserFavourite.
class MyCollectedCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "MyCollectedCell";
    static constexpr double kHeight = 130;

    explicit MyCollectedCell(std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "MyCollectedCell"; }

    static double heightForCellWithModel(const std::shared_ptr<void>&) { return kHeight; }
    // The model is a UserFavourite.
    void configureModel(const std::shared_ptr<void>& model) override;

    const std::shared_ptr<platform::UIImageView>& headerView() const { return m_headerView; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UILabel>& contentLabel() const { return m_contentLabel; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::UIImageView>& pictureView() const { return m_pictureView; }
    const std::shared_ptr<platform::UIView>& bgView() const { return m_bgView; }
    const std::shared_ptr<platform::UILabel>& typeLabel() const { return m_typeLabel; }

    void layoutSubviews() override;

protected:
    void initialize() override;

private:
    std::shared_ptr<platform::UIImageView> m_headerView;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_contentLabel;
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UIImageView> m_pictureView;
    std::shared_ptr<platform::UIView> m_bgView;
    std::shared_ptr<platform::UILabel> m_typeLabel;
};

}
