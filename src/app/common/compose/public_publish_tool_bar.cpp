/*
 * Lays out two 35-point buttons on a strip and turns their taps into calls of two function members
 * set by the owner. The factory makes the view and then runs build(), which wires targets,
 * subviews and constraints. The button getters create their button on first use, so build() and
 * outside callers work on the same objects. The single piece of state is a flag flipped by the
 * second button; it picks that button's picture and is handed to the owner.
 */
#include "app/common/compose/public_publish_tool_bar.h"

#include "app/common/app_image.h"
#include "app/common/compose/topic_tool_view.h"

#include "kit/colors.h"

#include "platform/ui/image.h"
#include "platform/ui/layout_constraint.h"

namespace sprout {

// Names, not the whole namespace: in a unity build a directive here would
// reach the files compiled after this one.
using platform::CGRect;
using platform::LayoutViewDictionary;
using platform::NSLayoutAttribute;
using platform::NSLayoutConstraint;
using platform::NSLayoutRelation;
using platform::UIButton;
using platform::UIControlEventTouchUpInside;
using platform::UIControlStateNormal;
using platform::UIView;
using platform::targetAction;

PublicPublishToolBar::PublicPublishToolBar(const CGRect& frame)
    : UIView(frame)
{
}

std::shared_ptr<PublicPublishToolBar> PublicPublishToolBar::initWithFrame(const CGRect& frame)
{
    // build() calls shared_from_this(), which needs a shared_ptr that already owns the view, so
    // this work cannot move into the constructor. A bar made by the constructor alone shows no
    // buttons.
    auto view = UIView::make<PublicPublishToolBar>(frame);
    view->build();
    return view;
}

const std::shared_ptr<UIButton>& PublicPublishToolBar::selectPicBtn()
{
    if (!m_selectPicBtn)
        m_selectPicBtn = TopicToolView::makeToolButton(TopicToolView::kPictureImage, "selectPicBtn");
    return m_selectPicBtn;
}

const std::shared_ptr<UIButton>& PublicPublishToolBar::emotionBtn()
{
    // Named as the other bars name their emoji button, so a script finds it
    // the same way on every screen.
    if (!m_emotionBtn)
        m_emotionBtn = TopicToolView::makeToolButton(TopicToolView::kEmojiImage, "EmotionBtn");
    return m_emotionBtn;
}

void PublicPublishToolBar::build()
{
    setUserInteractionEnabled(true);
    auto self = std::static_pointer_cast<PublicPublishToolBar>(shared_from_this());
    selectPicBtn()->addTarget(targetAction(self, &PublicPublishToolBar::selectPictureAction), UIControlEventTouchUpInside);
    emotionBtn()->addTarget(targetAction(self, &PublicPublishToolBar::changeKeyBoardAction), UIControlEventTouchUpInside);
    addSubview(selectPicBtn());
    addSubview(emotionBtn());
    // The system's grouped-table background.
    setBackgroundColor(kGroupedTableBackgroundColor);
    LayoutViewDictionary views { { "selectPicBtn", selectPicBtn() }, { "emotionBtn", emotionBtn() } };
    // From the left edge the picture button covers 10 to 45 and the emoji button 50 to 85; nothing
    // ties them to the right edge, so a wider bar leaves them in place.
    addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("H:|-10-[selectPicBtn(==35)]-5-[emotionBtn(==35)]", 0, {}, views));
    addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("V:[selectPicBtn(35)]", 0, {}, views));
    addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("V:[emotionBtn(35)]", 0, {}, views));
    addConstraint(NSLayoutConstraint::constraintWithItem(selectPicBtn(), NSLayoutAttribute::CenterY, NSLayoutRelation::Equal,
        self, NSLayoutAttribute::CenterY, 1, 0));
    addConstraint(NSLayoutConstraint::constraintWithItem(emotionBtn(), NSLayoutAttribute::CenterY, NSLayoutRelation::Equal,
        selectPicBtn(), NSLayoutAttribute::CenterY, 1, 0));
}

void PublicPublishToolBar::selectPictureAction()
{
    // Calling an empty std::function throws, so a tap without a callback has to stop here.
    if (selectPicCallBack)
        selectPicCallBack();
}

void PublicPublishToolBar::changeKeyBoardAction()
{
    // Flipped first, because the picture and the callback both take the new value: the first tap
    // turns false into true, shows the keyboard picture and reports true.
    m_usingEmotion = !m_usingEmotion;
    emotionBtn()->setImage(appImageNamed(m_usingEmotion ? TopicToolView::kKeyboardImage : TopicToolView::kEmojiImage),
        UIControlStateNormal);
    if (changeKeyBoardCallBack)
        changeKeyBoardCallBack(m_usingEmotion);
}

}
