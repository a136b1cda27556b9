#pragma once

#include "app/common/media/delete_or_report_menu.h"
#include "app/common/view_frame_model.h"

#include "kit/auto_link_label.h"

#include "core/model/topic_records.h"

#include "platform/media/image.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace sprout {

// The content part of a post's header: title, circle tag row, text, then
// each picture over its description. A picture takes a 300-point slot until
// its own size is known; each size that arrives re-stacks the pictures and
// descriptions and reports through reloadTopicContentFrameBlock.
class TopicDetailContentFrame {
public:
    static constexpr double kPictureSlot = 300;

    const std::shared_ptr<TopicPostDetailResponse>& topicPost() const { return m_topicPost; }
    // Computes the layout; with `download` each picture is then fetched to
    // learn its height (tests pass false and hand heights in themselves).
    void setTopicPost(std::shared_ptr<TopicPostDetailResponse> post, bool download = true);

    const platform::CGRect& titleF() const { return m_titleF; }
    const platform::CGRect& readViewF() const { return m_readViewF; }
    const platform::CGRect& contentsF() const { return m_contentsF; }
    const std::vector<ViewFrameModel>& imagesF() const { return m_imagesF; }
    const std::vector<ViewFrameModel>& imagesDespF() const { return m_imagesDespF; }
    double contentHeight() const { return m_contentHeight; }

    // The height a downloaded picture takes at the content width (a tiny
    // one for a picture that did not come).
    static double pictureHeight(const platform::ImagePtr& image);
    // Gives picture `index` its height and re-stacks the rest.
    void applyPictureHeight(size_t index, double height);
    void getTopicPictureFrame(const TopicPostPicture& picture, size_t index, std::function<void(size_t, double)> completion);

    std::function<void()> reloadTopicContentFrameBlock;

private:
    std::shared_ptr<TopicPostDetailResponse> m_topicPost;
    platform::CGRect m_titleF {};
    platform::CGRect m_readViewF {};
    platform::CGRect m_contentsF {};
    std::vector<ViewFrameModel> m_imagesF;
    std::vector<ViewFrameModel> m_imagesDespF;
    double m_contentHeight { 0 };
    double m_top { 0 };
};

// The whole header's layout: the 60-point sender row, the content, and the
// 50-point footer row; updateTopicHeaderFrame is called after each change.
class TopicCloumnDetailHeaderFrame : public std::enable_shared_from_this<TopicCloumnDetailHeaderFrame> {
public:
    const std::shared_ptr<TopicPostDetailResponse>& topicPost() const { return m_content.topicPost(); }
    void setTopicPost(std::shared_ptr<TopicPostDetailResponse> post, bool download = true);

    platform::CGRect topicDetailHeaderF() const;
    TopicDetailContentFrame& topicDetailContentFrame() { return m_content; }
    const TopicDetailContentFrame& topicDetailContentFrame() const { return m_content; }
    const platform::CGRect& topicDetailFooterF() const { return m_footerF; }
    double headerHeight() const { return m_headerHeight; }

    std::function<void()> updateTopicHeaderFrame;

private:
    void recompute();

    TopicDetailContentFrame m_content;
    platform::CGRect m_footerF {};
    double m_headerHeight { 0 };
};

// The header above a post's replies: sender row (avatar, name, badge, time,
// "+关注"), content (title, circle tag, linked text, pictures with their
// descriptions) and footer (reads, like, favourite, more). Every tap goes to
// the host through the blocks; nothing here sends a request.
class TopicCloumnDetailHeader : public platform::UIView, public AutoLinkLabelDelegate {
public:
    static constexpr int64_t kPictureTagBase = 5000;

    TopicCloumnDetailHeader(const platform::CGRect& frame, int32_t imageListCount);
    // Builds the parts (needs a shared handle for the link delegate).
    static std::shared_ptr<TopicCloumnDetailHeader> initWithFrame(const platform::CGRect& frame, int32_t imageListCount);

    const std::shared_ptr<TopicCloumnDetailHeaderFrame>& topicCloumnDetailHeaderFrame() const { return m_frame; }
    void setTopicCloumnDetailHeaderFrame(std::shared_ptr<TopicCloumnDetailHeaderFrame> frame);
    int32_t imageListCount() const { return m_imageListCount; }

    const std::shared_ptr<platform::UIButton>& foucsBtn() const { return m_foucsBtn; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UILabel>& tagsLabel() const { return m_tagsLabel; }
    const std::shared_ptr<platform::UIButton>& tagBtn() const { return m_tagBtn; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<AutoLinkLabel>& contentLabel() const { return m_contentLabel; }
    const std::vector<std::shared_ptr<platform::UIImageView>>& imageArray() const { return m_imageArray; }
    const std::shared_ptr<platform::UIButton>& likeBtn() const { return m_likeBtn; }
    const std::shared_ptr<platform::UIButton>& addFavBtn() const { return m_addFavBtn; }
    const std::shared_ptr<platform::UILabel>& readContentLabel() const { return m_readContentLabel; }
    const std::shared_ptr<LumoTouchView>& replayView() const { return m_replayView; }

    std::function<void(int64_t userId)> topicSenderHeaderClickBlock;
    std::function<void(int64_t userId)> addFocusSenderClickBlock;
    std::function<void(int64_t tag)> lookTopicCloumnPictureBlock;
    std::function<void(const std::string& link)> openTopicCloumnUrlBlock;
    std::function<void(const std::shared_ptr<TopicPostDetailResponse>& post)> tagBtnClickBlock;
    std::function<void(int64_t postId)> addFavTopicCloumnBlock;
    std::function<void(int64_t postId)> addLikeTopicCloumnBlock;
    std::function<void(double x, double y)> addReplyTopicCloumnBlock;

    void autoLinkLabelDidSelectLink(AutoLinkLabel& label, const std::string& link, unsigned type) override;
    std::string className() const override { return "TopicCloumnDetailHeader"; }

private:
    void build();
    void fillSender(const TopicPostDetailResponse& post);
    void fillContent(const TopicPostDetailResponse& post);
    void fillFooter(const TopicPostDetailResponse& post);
    int64_t postId() const;

    int32_t m_imageListCount { 0 };
    std::shared_ptr<TopicCloumnDetailHeaderFrame> m_frame;
    // Sender row.
    std::shared_ptr<platform::UIView> m_senderRow;
    std::shared_ptr<platform::UIImageView> m_headerBtn;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_tagsLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UIButton> m_foucsBtn;
    // Content.
    std::shared_ptr<platform::UIView> m_contentView;
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UIButton> m_tagBtn;
    std::shared_ptr<AutoLinkLabel> m_contentLabel;
    std::vector<std::shared_ptr<platform::UIImageView>> m_imageArray;
    std::vector<std::shared_ptr<AutoLinkLabel>> m_imageDespArray;
    // Footer.
    std::shared_ptr<platform::UIView> m_footerView;
    std::shared_ptr<platform::UIButton> m_likeBtn;
    std::shared_ptr<platform::UIButton> m_addFavBtn;
    std::shared_ptr<platform::UILabel> m_readContentLabel;
    std::shared_ptr<LumoTouchView> m_replayView;
};

}
