#pragma once

#include "app/common/base_view_controller.h"

#include <memory>
#include <string>

namespace sprout {

struct ClassMomentProfile;

// One notice of the notice list as a card: title, time, the cover when
// there is one, the text (at most 100 points of it) when there is one, a
// line, the reply count and "立即查看" with an arrow; school notices carry a
// tag in the top right corner.
class ClassNoticeCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ClassNoticeCell";
    static constexpr double kMaxContentHeight = 100;

    using LMTableViewCell::LMTableViewCell;

    void configureModel(const std::shared_ptr<void>& model) override;
    void configureModel(const std::shared_ptr<ClassMomentProfile>& model);
    // The row height for a notice at the main screen's width.
    static double heightForCellWithModel(const ClassMomentProfile& model);

    const std::shared_ptr<ClassMomentProfile>& classMomentProfile() const { return m_classMomentProfile; }
    const std::shared_ptr<platform::UIView>& bgView() const { return m_bgView; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::UIImageView>& picView() const { return m_picView; }
    const std::shared_ptr<platform::UIView>& lineView() const { return m_lineView; }
    const std::shared_ptr<platform::UILabel>& promptLabel() const { return m_promptLabel; }
    const std::shared_ptr<platform::UIImageView>& arrowView() const { return m_arrowView; }
    const std::shared_ptr<platform::UILabel>& commentCountLabel() const { return m_commentCountLabel; }
    const std::shared_ptr<platform::UILabel>& contentLabel() const { return m_contentLabel; }
    const std::shared_ptr<platform::UIImageView>& schoolNoticeTag() const { return m_schoolNoticeTag; }

    void layoutSubviews() override;
    std::string className() const override { return "ClassNoticeCell"; }

protected:
    void initialize() override;

private:
    std::shared_ptr<ClassMomentProfile> m_classMomentProfile;
    std::shared_ptr<platform::UIView> m_bgView;
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UIImageView> m_picView;
    std::shared_ptr<platform::UIView> m_lineView;
    std::shared_ptr<platform::UILabel> m_promptLabel;
    std::shared_ptr<platform::UIImageView> m_arrowView;
    std::shared_ptr<platform::UILabel> m_commentCountLabel;
    std::shared_ptr<platform::UILabel> m_contentLabel;
    std::shared_ptr<platform::UIImageView> m_schoolNoticeTag;
};

}
