#pragma once

// The top of a show's detail page, top to bottom: the sender's avatar,
// name and child line (with "+ 关注" at the right), the text with its links
// and label, the channel, the pictures in a grid by their count, the row of
// the read count, the favourite and the more control that reports, and the
// strip of the like button, the like count and the likers' pictures. It
// runs its own follow, like, favourite and report requests; every other tap
// goes to its host through a handler.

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
    using Completion = std::function<void(BabyShowDetailHeaderView& header)>;

    static constexpr double kLikerSide = 20;
    static constexpr double kLikerStep = 25;
    // The buttons' tags, which btnAction dispatches on.
    static constexpr int64_t kAvatarTag = 100;
    static constexpr int64_t kFollowTag = 101;
    static constexpr int64_t kFavouriteTag = 102;
    static constexpr int64_t kLikeTag = 123;

    // Lays the header out empty, W + 184 high, and calls the completion
    // with it; the completion is called again after every fill so that the
    // host can install the header at its new height.
    static std::shared_ptr<BabyShowDetailHeaderView> initWithCompletion(Completion completion);
    BabyShowDetailHeaderView();
    std::string className() const override { return "BabyShowDetailHeaderView"; }

    // Fills the header from the show and sets its height; nil leaves it 0
    // high.
    void refreshHeaderWithModel(const std::shared_ptr<GenLuMoShowDetailResponse>& model);
    void refreshLikeViewWithArray(const std::vector<std::shared_ptr<GenLuMoShowLikeDto>>& likers);

    // Where the pictures stand within the picture area of a screen width:
    // one square the area's width, two or four in two columns, otherwise
    // three columns, 5 apart.
    static std::vector<platform::CGRect> pictureFrames(size_t count, double screenWidth);
    // The picture area's height: sized for at most three rows.
    static double pictureAreaHeight(size_t count, double screenWidth);
    // How many likers' pictures the strip of a screen width shows beside a
    // like count whose text is countWidth wide: none may end beyond
    // width - 50.
    static size_t likersThatFit(double width, double countWidth);
    // "浏览%d次", or "浏览%.1f万次" above 9999.
    static std::string readCountText(int64_t count);
    // "%d", or "%.1f万" above 9999.
    static std::string likeCountText(int64_t count);
    // What the text label shows: the label as a "#topic#" before the
    // content; empty when the show has neither.
    static std::string linkText(const GenLuMoShowDetailResponse& show);

    std::function<void(int64_t recordId)> likeBGViewTapActionHandler;
    std::function<void(const std::vector<std::string>& pictures, int64_t index)> imageActionHandler;
    std::function<void(const std::string& address)> urlTapActionHandler;
    std::function<void(int64_t channelId, const std::string& channelName)> channelTapActionHandler;
    std::function<void(const std::string& label)> labelTapActionHandler;
    std::function<void(int64_t userId)> profileCardHandler;

    double offsetY() const { return m_offsetY; }
    const std::shared_ptr<GenLuMoShowDetailResponse>& model() const { return m_model; }
    const std::shared_ptr<platform::UIButton>& headerBtn() const { return m_headerBtn; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_userLabel; }
    const std::shared_ptr<platform::UILabel>& childLabel() const { return m_childLabel; }
    const std::shared_ptr<AutoLinkLabel>& contentLabel() const { return m_linkLabel; }
    const std::shared_ptr<platform::UIButton>& channelButton() const { return m_typeBtn; }
    const std::shared_ptr<platform::UIView>& pictureArea() const { return m_imgBGView; }
    const std::vector<std::shared_ptr<platform::UIImageView>>& pictureViews() const { return m_pictureViews; }
    const std::vector<std::shared_ptr<platform::UIImageView>>& likerViews() const { return m_likerViews; }
    const std::shared_ptr<platform::UILabel>& readCountLabel() const { return m_countLabel; }
    const std::shared_ptr<platform::UIView>& likeStrip() const { return m_likeBgView; }
    const std::shared_ptr<platform::UIButton>& likeButton() const { return m_likeBtn; }
    const std::shared_ptr<platform::UIButton>& favouriteButton() const { return m_collectBtn; }
    const std::shared_ptr<platform::UILabel>& likeCountLabel() const { return m_likeLabel; }
    // The more control that reports the show; hidden on one's own show.
    const std::shared_ptr<LumoTouchView>& reportView() const { return m_reportView; }
    // "+ 关注": shown while the viewer may follow the sender; gone for good
    // once the follow went through.
    const std::shared_ptr<platform::UIButton>& focusButton() const { return m_focusBtn; }

    // The avatar, follow, favourite and like buttons, told apart by tag.
    void btnAction(platform::UIButton& sender);
    void likeAction();
    void followAction();
    void favouriteAction();
    // Offers "举报" beside the point; choosing it reports the show.
    void reportBtnAction(platform::CGPoint point);
    void reportAction();

    void autoLinkLabelDidSelectLink(AutoLinkLabel& label, const std::string& link, unsigned type) override;

private:
    void configUI();
    void buildCountRow(double width);
    // Places every element below the avatar row from the heights of the
    // text, the channel and the picture area.
    void layoutBelowAvatar();
    void resetImgBGViewWithArray(const std::vector<std::string>& pictures);
    void showLikeCount();
    void showFavourite();
    void callCompletion();

    Completion m_selfCompletion;
    double m_offsetY { 0 };
    double m_textHeight { 20 };
    double m_channelHeight { 20 };
    double m_channelWidth { 0 };
    double m_pictureHeight { 0 };
    std::shared_ptr<GenLuMoShowDetailResponse> m_model;
    std::vector<std::shared_ptr<GenLuMoShowLikeDto>> m_likers;
    std::shared_ptr<platform::UIButton> m_headerBtn;
    std::shared_ptr<platform::UILabel> m_userLabel;
    std::shared_ptr<platform::UILabel> m_childLabel;
    std::shared_ptr<platform::UIButton> m_focusBtn;
    bool m_followed { false };
    std::shared_ptr<AutoLinkLabel> m_linkLabel;
    std::shared_ptr<platform::UIButton> m_typeBtn;
    std::shared_ptr<platform::UIView> m_imgBGView;
    std::vector<std::shared_ptr<platform::UIImageView>> m_pictureViews;
    std::shared_ptr<platform::UILabel> m_countLabel;
    std::shared_ptr<platform::UIButton> m_collectBtn;
    std::shared_ptr<LumoTouchView> m_reportView;
    std::shared_ptr<platform::UIView> m_likeBgView;
    std::shared_ptr<platform::UIButton> m_likeBtn;
    std::shared_ptr<platform::UILabel> m_likeLabel;
    std::shared_ptr<platform::UIView> m_bottomLine;
    std::shared_ptr<platform::UIView> m_bottomGap;
    std::vector<std::shared_ptr<platform::UIImageView>> m_likerViews;
};
}
