#pragma once

// The top of a show's detail page: the sender, the child, the text with its
// links and label, the pictures in a grid by their count, the channel, the
// like / favourite / report row and the strip of likers' pictures. It runs
// its own like, favourite and report requests; every other tap goes to its
// host through a handler.

#include "kit/auto_link_label.h"

#include "restapi/models.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class BabyShowDetailHeaderView : public platform::UIView, public AutoLinkLabelDelegate {
public:
    static constexpr double kLikerSide = 30;
    static constexpr double kLikerGap = 5;

    static std::shared_ptr<BabyShowDetailHeaderView> initWithCompletion(std::function<void()> completion);
    BabyShowDetailHeaderView();
    std::string className() const override { return "BabyShowDetailHeaderView"; }

    void refreshHeaderWithModel(const std::shared_ptr<GenLuMoShowDetailResponse>& model);
    void refreshLikeViewWithArray(const std::vector<std::shared_ptr<GenLuMoShowLikeDto>>& likers);

    // Where the pictures stand for a count of them, within the width: one
    // wide picture, two or four in two columns, otherwise three columns.
    static std::vector<platform::CGRect> pictureFrames(size_t count, double width);
    // How many likers' pictures fit into the strip's width.
    static size_t likersThatFit(double width);

    std::function<void(int64_t recordId)> likeBGViewTapActionHandler;
    std::function<void(const std::vector<std::string>& pictures, int64_t index)> imageActionHandler;
    std::function<void(const std::string& address)> urlTapActionHandler;
    std::function<void(int64_t channelId, const std::string& channelName)> channelTapActionHandler;
    std::function<void(const std::string& label)> labelTapActionHandler;
    std::function<void(int64_t userId)> profileCardHandler;

    const std::shared_ptr<GenLuMoShowDetailResponse>& model() const { return m_model; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<AutoLinkLabel>& contentLabel() const { return m_contentLabel; }
    const std::vector<std::shared_ptr<platform::UIImageView>>& pictureViews() const { return m_pictureViews; }
    const std::vector<std::shared_ptr<platform::UIImageView>>& likerViews() const { return m_likerViews; }
    const std::shared_ptr<platform::UIButton>& likeButton() const { return m_likeButton; }
    const std::shared_ptr<platform::UIButton>& favouriteButton() const { return m_favouriteButton; }
    const std::shared_ptr<platform::UILabel>& likeCountLabel() const { return m_likeCountLabel; }
    // "+ 关注": shown while the viewer may follow the sender; gone for good
    // once the follow went through.
    const std::shared_ptr<platform::UIButton>& focusButton() const { return m_focusButton; }

    void likeAction();
    void followAction();
    void favouriteAction();
    void reportAction();

    void autoLinkLabelDidSelectLink(AutoLinkLabel& label, const std::string& link, unsigned type) override;

private:
    void build();
    void layoutForModel();
    void showLikeCount();

    std::shared_ptr<GenLuMoShowDetailResponse> m_model;
    std::vector<std::shared_ptr<GenLuMoShowLikeDto>> m_likers;
    std::shared_ptr<platform::UIImageView> m_avatar;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_infoLabel;
    std::shared_ptr<platform::UIButton> m_focusButton;
    bool m_followed { false };
    std::shared_ptr<AutoLinkLabel> m_contentLabel;
    std::shared_ptr<platform::UIButton> m_channelButton;
    std::shared_ptr<platform::UIView> m_pictureBox;
    std::vector<std::shared_ptr<platform::UIImageView>> m_pictureViews;
    std::shared_ptr<platform::UIView> m_actionRow;
    std::shared_ptr<platform::UIButton> m_likeButton;
    std::shared_ptr<platform::UIButton> m_favouriteButton;
    std::shared_ptr<platform::UIButton> m_reportButton;
    std::shared_ptr<platform::UIView> m_likeBGView;
    std::shared_ptr<platform::UILabel> m_likeCountLabel;
    std::vector<std::shared_ptr<platform::UIImageView>> m_likerViews;
};

}
