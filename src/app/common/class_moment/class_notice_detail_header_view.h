#pragma once

#include "kit/auto_link_label.h"

#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class ClassNoticeDetailHeaderFrame;

// The view of a notice's (or parent-child task's) detail header: draws what
// its frame model computed (ClassNoticeDetailHeaderFrame) and reports taps.
// It is made with as many picture slots as the notice has pictures; each
// slot is an image view (tag = its index) and a linked caption. The cover
// has the tag kCoverTag. Web links in the text and captions go to
// openContentWebUrlBlock; phone numbers are offered for dialling. Main
// thread only.
class ClassNoticeDetailHeaderView : public platform::UIView, public AutoLinkLabelDelegate {
public:
    static constexpr int64_t kCoverTag = 5000;

    static std::shared_ptr<ClassNoticeDetailHeaderView> initWithFrame(const platform::CGRect& frame, int32_t momentPicturesCount);
    ClassNoticeDetailHeaderView(const platform::CGRect& frame, int32_t momentPicturesCount);

    const std::shared_ptr<ClassNoticeDetailHeaderFrame>& classNoticeDetailHeaderFrame() const { return m_frameModel; }
    // Applies the model's layout (again) to the subviews.
    void setClassNoticeDetailHeaderFrame(std::shared_ptr<ClassNoticeDetailHeaderFrame> frameModel);
    int32_t momentPicturesCount() const { return m_momentPicturesCount; }

    std::shared_ptr<platform::UILabel> titleLabel() const { return m_titleLabel.lock(); }
    std::shared_ptr<platform::UILabel> fromLabel() const { return m_fromLabel.lock(); }
    std::shared_ptr<platform::UILabel> timeLabel() const { return m_timeLabel.lock(); }
    std::shared_ptr<platform::UIButton> senderBtn() const { return m_senderBtn.lock(); }
    std::shared_ptr<platform::UIImageView> coverImageView() const { return m_coverImageView.lock(); }
    std::shared_ptr<AutoLinkLabel> contentLabel() const { return m_contentLabel.lock(); }
    const std::vector<std::shared_ptr<platform::UIImageView>>& imageArray() const { return m_imageArray; }
    const std::vector<std::shared_ptr<AutoLinkLabel>>& imageDespArray() const { return m_imageDespArray; }
    std::shared_ptr<platform::UIView> bottomLine() const { return m_bottomLine.lock(); }

    std::function<void(int64_t senderId)> clickSenderNameBlock;
    std::function<void(int64_t index)> lookBigNoticePictreBlock;
    std::function<void(const std::string& address)> openContentWebUrlBlock;

    void senderNameClick();
    void showPicture(int64_t tag);
    void autoLinkLabelDidSelectLink(AutoLinkLabel& label, const std::string& link, unsigned type) override;

    std::string className() const override { return "ClassNoticeDetailHeaderView"; }

private:
    void createUI();

    int32_t m_momentPicturesCount { 0 };
    std::shared_ptr<ClassNoticeDetailHeaderFrame> m_frameModel;
    std::weak_ptr<platform::UILabel> m_titleLabel;
    std::weak_ptr<platform::UILabel> m_fromLabel;
    std::weak_ptr<platform::UILabel> m_timeLabel;
    std::weak_ptr<platform::UIButton> m_senderBtn;
    std::weak_ptr<platform::UIImageView> m_coverImageView;
    std::weak_ptr<AutoLinkLabel> m_contentLabel;
    std::vector<std::shared_ptr<platform::UIImageView>> m_imageArray;
    std::vector<std::shared_ptr<AutoLinkLabel>> m_imageDespArray;
    std::weak_ptr<platform::UIView> m_bottomLine;
};

}
