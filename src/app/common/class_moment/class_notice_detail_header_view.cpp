/*
 * Builds the subviews of a notice's detail header once, then places and fills them from a frame
 * model whenever it is handed one. The view does not listen to the model's reload block, so its
 * owner has to call setClassNoticeDetailHeaderFrame() again after each layout change. Taps travel
 * the other way: a control calls a method here, which forwards to a block set by the owner, except
 * that phone links go to askBeforeDialling().
 */
#include "app/common/class_moment/class_notice_detail_header_view.h"

#include "app/common/app_image.h"
#include "app/common/class_moment/class_notice_detail_header_frame.h"
#include "app/common/phone/dial.h"

#include "kit/colors.h"
#include "kit/image_web_cache.h"

#include "core/helpers/my_helper.h"
#include "core/model/class_moment_records.h"

#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

namespace sprout {

namespace {

constexpr int kHeaderViewScaleRule = 0;
constexpr const char* kHeaderViewPlaceholder = "childshow_placeholder";

std::shared_ptr<AutoLinkLabel> makeHeaderLinkLabel()
{
    auto label = std::make_shared<AutoLinkLabel>();
    label->setFont(UIFont::systemFontOfSize(15));
    label->setNumberOfLines(0);
    label->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.8));
    return label;
}

}

std::shared_ptr<ClassNoticeDetailHeaderView> ClassNoticeDetailHeaderView::initWithFrame(const CGRect& frame, int32_t momentPicturesCount)
{
    auto view = std::make_shared<ClassNoticeDetailHeaderView>(frame, momentPicturesCount);
    // Kept out of the constructor because createUI() calls shared_from_this(), which works only
    // once a shared pointer owns the view.
    view->createUI();
    return view;
}

// A negative count is taken as 0, which gives a header without picture slots.
ClassNoticeDetailHeaderView::ClassNoticeDetailHeaderView(const CGRect& frame, int32_t momentPicturesCount)
    : UIView(frame)
    , m_momentPicturesCount(std::max<int32_t>(momentPicturesCount, 0))
{
}

void ClassNoticeDetailHeaderView::createUI()
{
    // The handlers below are stored in controls that this view keeps alive; capturing a strong
    // pointer would form a cycle and the view would never be freed.
    std::weak_ptr<ClassNoticeDetailHeaderView> weak = std::static_pointer_cast<ClassNoticeDetailHeaderView>(shared_from_this());
    std::weak_ptr<AutoLinkLabelDelegate> linkDelegate = std::static_pointer_cast<ClassNoticeDetailHeaderView>(shared_from_this());

    auto title = std::make_shared<platform::UILabel>();
    title->setFont(UIFont::boldSystemFontOfSize(17));
    title->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.8));
    title->setNumberOfLines(0);
    // The member set next is only a weak pointer, so after createUI() the label lives through its
    // place among the subviews. The other single subviews work the same way, which is why the code
    // using them checks the accessor's result for null.
    addSubview(title);
    m_titleLabel = title;

    auto from = std::make_shared<platform::UILabel>();
    from->setFont(UIFont::systemFontOfSize(14));
    from->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.5));
    // A starting text; applying a model replaces it with the notice's own kind label, except for
    // schedule items.
    from->setText("班级公告");
    addSubview(from);
    m_fromLabel = from;

    auto time = std::make_shared<platform::UILabel>();
    time->setFont(UIFont::systemFontOfSize(12));
    time->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.5));
    addSubview(time);
    m_timeLabel = time;

    auto sender = std::make_shared<platform::UIButton>();
    sender->setTitleFont(UIFont::systemFontOfSize(13));
    sender->setTitleColor(kAccentColor, platform::UIControlStateNormal);
    sender->addTarget([weak](platform::UIControl&) {
        if (auto view = weak.lock())
            view->senderNameClick();
    }, platform::UIControlEventTouchUpInside);
    addSubview(sender);
    m_senderBtn = sender;

    auto cover = std::make_shared<platform::UIImageView>();
    // The cover and the pictures report through the same block, and the tag tells them apart: the
    // third picture reports 2, the cover 5000. Picture indexes stay below the cover's tag for up
    // to 5000 pictures.
    cover->setTag(kCoverTag);
    // Shown only for a notice whose cover is used (one without pictures).
    cover->setHidden(true);
    // UIKit image views ignore touches by default, hence the explicit switch for a view with a tap
    // handler.
    cover->setUserInteractionEnabled(true);
    cover->onTap = [weak] {
        if (auto view = weak.lock())
            view->showPicture(kCoverTag);
    };
    addSubview(cover);
    m_coverImageView = cover;

    auto content = makeHeaderLinkLabel();
    content->setADelegate(linkDelegate);
    addSubview(content);
    m_contentLabel = content;

    // The number of slots is fixed here; applying a model later adds none.
    for (int32_t index = 0; index < m_momentPicturesCount; ++index) {
        auto image = std::make_shared<platform::UIImageView>();
        image->setTag(index);
        image->setImage(appImageNamed(kHeaderViewPlaceholder));
        image->setUserInteractionEnabled(true);
        // The index is captured by value, so each handler keeps its own slot's number after the
        // loop has moved on.
        image->onTap = [weak, index] {
            if (auto view = weak.lock())
                view->showPicture(index);
        };
        addSubview(image);
        m_imageArray.push_back(image);
        auto caption = makeHeaderLinkLabel();
        caption->setADelegate(linkDelegate);
        addSubview(caption);
        // Image and caption are appended in the same pass, so one index finds both halves of a
        // slot.
        m_imageDespArray.push_back(caption);
    }

    auto line = std::make_shared<platform::UIView>();
    line->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.15));
    addSubview(line);
    m_bottomLine = line;
}

void ClassNoticeDetailHeaderView::setClassNoticeDetailHeaderFrame(std::shared_ptr<ClassNoticeDetailHeaderFrame> frameModel)
{
    m_frameModel = std::move(frameModel);
    // Without a profile the subviews keep their last content, but the new model is already stored,
    // so senderNameClick() then does nothing.
    if (!m_frameModel || !m_frameModel->classMomentProfile())
        return;
    const auto& model = *m_frameModel;
    const auto& notice = *model.classMomentProfile();
    // A height of 0 means the model is still waiting for a cover. The view then keeps the height
    // it has, while the rows above the cover are already filled in below.
    if (model.noticeHeaderHeight() > 0) {
        CGRect bounds = frame();
        bounds.size.height = model.noticeHeaderHeight();
        setFrame(bounds);
    }
    if (auto title = titleLabel()) {
        title->setFrame(model.noticeTitleF());
        title->setText(notice.title);
    }
    // A schedule item's label is never given a frame, matching the near-zero kind line in the
    // model.
    if (auto from = fromLabel(); from && !notice.isBabySchedule) {
        from->setFrame(model.noticeTypeF());
        from->setText(notice.noticeKindLabel());
    }
    if (auto time = timeLabel()) {
        time->setFrame(model.noticeTimeF());
        time->setText(model.noticeTimeText());
    }
    if (auto sender = senderBtn()) {
        sender->setFrame(model.noticeSenderF());
        // senderNameClick() does not read this tag; it takes the id from the profile.
        sender->setTag(notice.senderId);
        sender->setTitle(notice.senderName, platform::UIControlStateNormal);
    }
    // The same condition under which the model waits for a cover. Until that cover arrives its
    // frame is a near-zero strip, and the call after its arrival gives it the real height.
    if (auto cover = coverImageView(); cover && notice.momentPictures.empty() && !notice.cover.empty()) {
        cover->setHidden(false);
        cover->setFrame(model.noticeCoverF());
        // The model's own fetch passes on only a height, never the image, so the view has to
        // request the picture itself.
        UIImageViewExpandWebCache::setImageWithURL(cover, MyHelper::createImageUrl(notice.cover, kHeaderViewScaleRule), appImageNamed(kHeaderViewPlaceholder));
    }
    if (auto content = contentLabel()) {
        content->setFrame(model.noticecontentF());
        content->setAutoLinkText(notice.content);
    }
    const auto& imageFrames = model.noticeImagesF();
    const auto& captionFrames = model.noticeImagesDespF();
    // Stops at the shortest of the three lists: with 3 slots made and 5 pictures in the notice,
    // the first 3 are shown. While the model has no slots yet, nothing is touched.
    for (size_t index = 0; index < imageFrames.size() && index < m_imageArray.size() && index < notice.momentPictures.size(); ++index) {
        const auto& picture = notice.momentPictures[index];
        m_imageArray[index]->setFrame(imageFrames[index].rect());
        UIImageViewExpandWebCache::setImageWithURL(m_imageArray[index],
            MyHelper::createImageUrl(picture ? picture->picture : std::string(), kHeaderViewScaleRule), appImageNamed(kHeaderViewPlaceholder));
        if (index < captionFrames.size() && index < m_imageDespArray.size()) {
            // The caption's frame moves whenever a picture above it or its own arrives, so it is
            // set again on each call along with the picture's.
            m_imageDespArray[index]->setFrame(captionFrames[index].rect());
            m_imageDespArray[index]->setAutoLinkText(picture ? picture->picDesc : std::string());
        }
    }
    if (auto line = bottomLine())
        line->setFrame(model.noticeFooterF());
}

void ClassNoticeDetailHeaderView::senderNameClick()
{
    // The id is read at the moment of the tap, so it comes from the model applied last.
    if (!m_frameModel || !m_frameModel->classMomentProfile())
        return;
    if (clickSenderNameBlock)
        clickSenderNameBlock(m_frameModel->classMomentProfile()->senderId);
}

void ClassNoticeDetailHeaderView::showPicture(int64_t tag)
{
    // Receives either a picture index or kCoverTag and passes it on unchanged; the owner of the
    // block has to tell the two apart.
    if (lookBigNoticePictreBlock)
        lookBigNoticePictreBlock(tag);
}

void ClassNoticeDetailHeaderView::autoLinkLabelDidSelectLink(AutoLinkLabel&, const std::string& link, unsigned type)
{
    // Serves the notice text and every caption alike, since all of them have this view as
    // delegate; the label that was tapped makes no difference.
    switch (type) {
    case AutoLinkTypeURL:
        if (openContentWebUrlBlock)
            openContentWebUrlBlock(link);
        break;
    case AutoLinkTypePhoneNumber:
    case AutoLinkTypeTelPhone:
        // The link is handed over as found; turning it into a number and asking the user are left
        // to askBeforeDialling().
        askBeforeDialling(link);
        break;
    default:
        // Mentions, e-mail addresses and topics open nothing here.
        break;
    }
}

}
