/*
 * Builds a bar of two buttons and turns their taps into two callbacks. initWithFrame constructs
 * the view and then runs build, which creates both buttons through their lazy accessors, connects
 * them and lays them out. One flag holds which keyboard is wanted: an emoji tap flips it, picks
 * the button's picture from it and passes the same value on, so picture and callback agree.
 */
#include "app/common/compose/topic_tool_view.h"

#include "app/common/app_image.h"

#include "kit/bar_button.h"
#include "kit/colors.h"

#include "platform/ui/color.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_constraint.h"

namespace sprout {

// Names, not the whole namespace: in a unity build a directive here would
// reach the files compiled after this one.
using platform::CGRect;
using platform::LayoutViewDictionary;
using platform::NSLayoutConstraint;
using platform::UIButton;
using platform::UIColor;
using platform::UIControlEventTouchUpInside;
using platform::UIControlStateNormal;
using platform::UIView;
using platform::targetAction;

std::shared_ptr<UIButton> TopicToolView::makeToolButton(const char* image, std::string_view identifier)
{
    auto button = makeBarImageButton(image, identifier);
    button->setImage(appImageNamed(image), UIControlStateNormal);
    return button;
}

TopicToolView::TopicToolView(const CGRect& frame)
    : UIView(frame)
{
}

std::shared_ptr<TopicToolView> TopicToolView::initWithFrame(const CGRect& frame)
{
    auto view = UIView::make<TopicToolView>(frame);
    // The wiring runs after construction because shared_from_this needs a shared pointer that
    // already owns the view.
    view->build();
    return view;
}

const std::shared_ptr<UIButton>& TopicToolView::selectPicBtn()
{
    if (!m_selectPicBtn)
        m_selectPicBtn = makeToolButton(kPictureImage, "selectPicBtn");
    return m_selectPicBtn;
}

const std::shared_ptr<UIButton>& TopicToolView::EmotionBtn()
{
    if (!m_emotionBtn)
        m_emotionBtn = makeToolButton(kEmojiImage, "EmotionBtn");
    return m_emotionBtn;
}

void TopicToolView::build()
{
    // The system's grouped-table background.
    setBackgroundColor(kGroupedTableBackgroundColor);
    auto self = std::static_pointer_cast<TopicToolView>(shared_from_this());
    selectPicBtn()->addTarget(targetAction(self, &TopicToolView::selectPicture), UIControlEventTouchUpInside);
    EmotionBtn()->addTarget(targetAction(self, &TopicToolView::changeKeyBoard), UIControlEventTouchUpInside);
    addSubview(selectPicBtn());
    addSubview(EmotionBtn());
    // The keys must match the names inside the format strings below, or the layout cannot be
    // resolved.
    LayoutViewDictionary views { { "selectPicBtn", selectPicBtn() }, { "EmotionBtn", EmotionBtn() } };
    // In a bar 44 points high each button spans 4 to 39. Across, the picture button takes 5 to 40
    // and the emoji button 45 to 80; nothing is tied to the right edge.
    for (const char* format : { "V:[selectPicBtn(35)]-5-|", "V:[EmotionBtn(35)]-5-|",
             "H:|-5-[selectPicBtn(==35)]-5-[EmotionBtn(==35)]" })
        addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
}

void TopicToolView::selectPicture()
{
    if (selectPictureCallBack)
        selectPictureCallBack();
}

void TopicToolView::changeKeyBoard()
{
    // The flag changes before it is read. The first tap makes it true, so the button then shows
    // the keyboard picture, which is what the next tap brings back.
    m_emoji = !m_emoji;
    EmotionBtn()->setImage(appImageNamed(m_emoji ? kKeyboardImage : kEmojiImage), UIControlStateNormal);
    if (changeKeyboardCallBack)
        changeKeyboardCallBack(m_emoji);
}

}
