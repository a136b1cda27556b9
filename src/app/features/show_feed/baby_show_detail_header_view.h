#pragma once

// The top of a show's detail page: the sender, the child, the text with its
// links and label, the pictures in a grid by their count, the channel, the
// row of the read count, the favourite and the more control that reports,
// and the strip of the like button, the like count and the likers'
// pictures. It runs its own like, favourite and report requests; every
// other tap goes to its host through a handler.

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

class LumoTouchView;

class BabyShowDetailHeaderView : public platform::UIView, public AutoLinkLabelDelegate {
public:
    static constexpr double kLikerSide = 20;
    static constexpr double kLikerStep = 25;

    static std::shared_ptr<BabyShowDetailHeaderView> initWithCompletion(std::function<void()> completion);
    BabyShowDetailHeaderView();
    std::string className() const override { return "BabyShowDetailHeaderView"; }

    void refreshHeaderWithModel(const std::shared_ptr<GenLuMoShowDetailResponse>& model);
    void refreshLikeViewWithArray(const std::vector<std::shared_ptr<GenLuMoShowLikeDto>>& likers);

    // Where the pictures stand for a count of them, within the width: one
    // wide picture, two or four in two columns, otherwise three columns.
    static std::vector<platform::CGRect> pictureFrames(size_t count, double width);
    // How many likers' pictures the strip of a screen width shows beside a
    // like count whose text is countWidth wide: none may end beyond
    // width - 50.
    static size_t likersThatFit(double width, double countWidth);
    // "浏览%d次", or "浏览%.1f万次" above 9999.
    static std::string readCountText(int64_t count);
    // "%d", or "%.1f万" above 9999.
    static std::string likeCountText(int64_t count);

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
    const std::shared_ptr<platform::UILabel>& readCountLabel() const { return m_countLabel; }
    const std::shared_ptr<platform::UIButton>& likeButton() const { return m_likeButton; }
    const std::shared_ptr<platform::UIButton>& favouriteButton() const { return m_favouriteButton; }
    const std::shared_ptr<platform::UILabel>& likeCountLabel() const { return m_likeCountLabel; }
    // The more control that reports the show; hidden on one's own show.
    const std::shared_ptr<LumoTouchView>& reportView() const { return m_reportView; }
    // "+ 关注": shown while the viewer may follow the sender; gone for good
    // once the follow went through.
    const std::shared_ptr<platform::UIButton>& focusButton() const { return m_focusButton; }

    void likeAction();
    void followAction();
    void favouriteAction();
    // Offers "举报" beside the point; choosing it reports the show.
    void reportBtnAction(platform::CGPoint point);
    void reportAction();

    void autoLinkLabelDidSelectLink(AutoLinkLabel& label, const std::string& link, unsigned type) override;

private:
    void build();
    void buildCountRow(double width);
    void layoutForModel();
    void showLikeCount();
    void showFavourite();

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
    std::shared_ptr<platform::UILabel> m_countLabel;
    std::shared_ptr<platform::UIButton> m_favouriteButton;
    std::shared_ptr<LumoTouchView> m_reportView;
    std::shared_ptr<platform::UIView> m_likeBGView;
    std::shared_ptr<platform::UIButton> m_likeButton;
    std::shared_ptr<platform::UILabel> m_likeCountLabel;
    std::shared_ptr<platform::UIView> m_bottomLine;
    std::shared_ptr<platform::UIView> m_bottomGap;
    std::vector<std::shared_ptr<platform::UIImageView>> m_likerViews;
};

}
