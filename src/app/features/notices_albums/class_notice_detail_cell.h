#pragma once

#include "app/common/base_view_controller.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sprout {

struct ClassMomentReply;

// One reply to a class post: the sender's avatar and name, "回复：" and the
// answered member's name when it answers someone, the time on the right,
// and the text below. Teachers' names are orange. A tap on the avatar
// reports the sender's id through openUserHomePage.
class ClassNoticeDetailCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ClassNoticeDetailCell";

    using LMTableViewCell::LMTableViewCell;

    void configureModel(const std::shared_ptr<void>& model) override;
    void configureModel(const std::shared_ptr<ClassMomentReply>& model);
    static double heightForCellWithModel(const ClassMomentReply& model);

    std::function<void(int64_t userId)> openUserHomePage;

    const std::shared_ptr<ClassMomentReply>& model() const { return m_model; }
    const std::shared_ptr<platform::UIButton>& headerBtn() const { return m_headerBtn; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UILabel>& replyLabel() const { return m_replyLabel; }
    const std::shared_ptr<platform::UILabel>& replyUserLabel() const { return m_replyUserLabel; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::UILabel>& contentLabel() const { return m_contentLabel; }

    void layoutSubviews() override;
    std::string className() const override { return "ClassNoticeDetailCell"; }

protected:
    void initialize() override;

private:
    void headerClick();

    std::shared_ptr<ClassMomentReply> m_model;
    std::shared_ptr<platform::UIButton> m_headerBtn;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_replyLabel;
    std::shared_ptr<platform::UILabel> m_replyUserLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UILabel> m_contentLabel;
    // The avatar address being loaded, so a reused row ignores a late one.
    std::string m_pictureAddress;
};

}
