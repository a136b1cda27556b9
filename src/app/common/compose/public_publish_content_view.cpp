/*
 * Builds one picture row of a composer and reports its edits through two callbacks. Creation has
 * two steps, because the row registers itself as text delegate and button target and needs a
 * shared owner for that. The row stores no index of its own: the tags set from outside are turned
 * back into an index whenever a callback fires, so they must be set before the user can act and
 * renewed when the row's position changes.
 */
#include "app/common/compose/public_publish_content_view.h"

#include "app/common/app_image.h"
#include "app/common/compose/composer_support.h"

#include "core/model/publish_records.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/text_range.h"

namespace sprout {

namespace {

// Used for both the strip and the caption field, so that the field blends into the strip.
UIColor itemGrey() { return UIColor::rgb(241, 241, 241); }

}

PublicPublishContentView::PublicPublishContentView(const CGRect& frame)
    : UIView(frame)
{
}

std::shared_ptr<PublicPublishContentView> PublicPublishContentView::make(const CGRect& frame)
{
    // shared_from_this in setUp works only once a shared_ptr owns the object, which is why the
    // constructor can't do this work.
    auto item = std::make_shared<PublicPublishContentView>(frame);
    item->setUp();
    return item;
}

void PublicPublishContentView::setUp()
{
    m_bgView = std::make_shared<platform::UIView>();
    m_bgView->setBackgroundColor(itemGrey());
    addSubview(m_bgView);

    m_imgV = std::make_shared<platform::UIImageView>();
    m_imgV->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    m_imgV->setClipsToBounds(true);
    m_bgView->addSubview(m_imgV);

    m_textView = std::make_shared<PHTextView>();
    m_textView->setFont(platform::UIFont::systemFontOfSize(13));
    m_textView->setTextContainerInset({ 7, 5, 20, 10 });
    m_textView->setPlaceholder(kCaptionPlaceholder);
    m_textView->setBackgroundColor(itemGrey());
    m_textView->setAccessibilityIdentifier("caption");
    m_textView->setDelegate(std::static_pointer_cast<PublicPublishContentView>(shared_from_this()));
    m_bgView->addSubview(m_textView);

    m_deleteBtn = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    m_deleteBtn->setImage(appImageNamed("btn_icon_delete_gray"), platform::UIControlStateNormal);
    m_deleteBtn->setAccessibilityIdentifier("deletePicture");
    m_deleteBtn->addTarget(platform::targetAction(std::static_pointer_cast<PublicPublishContentView>(shared_from_this()),
                                                  &PublicPublishContentView::deleteBtnAction),
                           platform::UIControlEventTouchUpInside);
    // Added to the row itself and after the strip, so the button lies on top and is placed in the
    // row's coordinates, not the strip's.
    addSubview(m_deleteBtn);
    layoutSubviews();
}

void PublicPublishContentView::layoutSubviews()
{
    // The subviews don't exist until setUp has run, so a layout pass before that has nothing to
    // place.
    if (!m_bgView)
        return;
    const double width = frame().size.width;
    const double height = frame().size.height;
    // A 10-point margin on both sides; the picture a square at the left.
    m_bgView->setFrame({ 10, 0, std::max(0.0, width - 20), height });
    m_imgV->setFrame({ 0, 0, height, height });
    // Coordinates here are the strip's. For a row of 320 by 80 the strip is 300 wide, the picture
    // takes 80, and the caption starts at 81 with a width of 300 - 80 - 1 - 10 = 209. The lower
    // bound of 0 keeps a narrow or empty frame from giving a negative width.
    m_textView->setFrame({ height + 1, 0, std::max(0.0, width - 20 - height - 1 - 10), height });
    m_deleteBtn->setFrame({ width - 25, 0, 25, 25 });
}

void PublicPublishContentView::configViewWithPubModel(const PublicPublishModel& model)
{
    m_imgV->setImage(model.image);
    if (model.descriptionStr && !model.descriptionStr->empty())
        m_textView->setText(*model.descriptionStr);
}

// Both tags come with their base already added: the row at index 3 gets 103 and 1003, and the
// callbacks subtract 100 or 1000 to report 3.
void PublicPublishContentView::setImgTag(int64_t imageTag, int64_t textTag)
{
    m_imgV->setTag(imageTag);
    m_deleteBtn->setTag(imageTag);
    m_textView->setTag(textTag);
}

void PublicPublishContentView::deleteBtnAction()
{
    if (deleteBtnHandle)
        deleteBtnHandle(m_deleteBtn->tag() - kImageTagBase);
}

void PublicPublishContentView::textViewDidBeginEditing(platform::UITextView& textView)
{
    // Focus alone already reports the index and the current text, through the same callback as an
    // edit, so the receiver must accept text that hasn't changed.
    if (textViewDelegatehandle)
        textViewDelegatehandle(textView.tag() - kTextTagBase, textView.text());
}

void PublicPublishContentView::textViewDidChange(platform::UITextView& textView)
{
    // The cut comes before the report, so the receiver gets the text as it stands in the field
    // afterwards.
    cutComposerText(textView, kMaxCaptionLength);
    if (textViewDelegatehandle)
        textViewDelegatehandle(textView.tag() - kTextTagBase, textView.text());
}

}
