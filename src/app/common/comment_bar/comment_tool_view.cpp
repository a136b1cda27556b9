/*
 * Builds the comment bar and routes what happens in it to the callbacks a screen has set. The
 * factory makes the object and then runs build(), which creates and lays out the views, observes
 * the keyboard and locks the bar for a guest. The return key and the emoji keyboard's send both
 * end in sendFromBar, so they pass the same checks before sendMsgCallBack is called. Edits come
 * back through the growing input's delegate methods, which keep the text within its limit and the
 * bar's frame in step with the input's height.
 */
#include "app/common/comment_bar/comment_tool_view.h"

#include "app/common/compose/topic_tool_view.h"
#include "app/common/emoji/emoji_keyboard.h"

#include "kit/alert_builders.h"
#include "kit/bar_button.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/login_result_info.h"

#include "platform/foundation/open_hooks.h"
#include "platform/foundation/utf8.h"
#include "platform/ui/alert.h"
#include "platform/ui/color.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_range.h"

#include <string_view>
#include <vector>

namespace sprout {

using namespace platform;

namespace {

// The first `limit` UTF-16 units, fewer when the cut would split a
// character (an emoji sequence, a flag) that fits the limit whole.
std::string commentCutToUnits(const std::string& text, size_t limit)
{
    return platform::prefixWithinUtf16Units(text, limit);
}

// A missing account or missing login info counts as signed out, the same as an isLogined of 0.
bool commentSignedIn()
{
    auto account = CloudManager::sharedInstance().currentAccount();
    return account && account->loginInfo && account->loginInfo->isLogined != 0;
}

}

CommentToolView::CommentToolView(const CGRect& frame, bool displaySelPicBtn)
    : UIView(frame)
    , m_displaySelPicBtn(displaySelPicBtn)
{
}

CommentToolView::~CommentToolView()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

// Construction takes two steps because build() calls shared_from_this(), which needs a shared_ptr
// that already owns the object and so cannot work in the constructor. A bar made by the
// constructor alone has null view pointers, which methods such as clearText() would dereference.
std::shared_ptr<CommentToolView> CommentToolView::initWithFrame(const CGRect& frame, bool displaySelPicBtn)
{
    auto bar = UIView::make<CommentToolView>(frame, displaySelPicBtn);
    bar->build();
    return bar;
}

void CommentToolView::build()
{
    auto self = std::static_pointer_cast<CommentToolView>(shared_from_this());
    setBackgroundColor(UIColor::whiteColor());
    layer().borderWidth = 0.5;
    layer().borderColor = UIColor::rgb(177, 177, 177);

    m_textView = UIView::make<platform::GrowingTextView>();
    m_textView->setAccessibilityIdentifier("GrowingTextView");
    m_textView->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_textView->internalTextView()->setScrollEnabled(false);
    m_textView->setContentInset({ 0, 5, 0, 5 });
    m_textView->setDelegate(self);
    m_textView->internalTextView()->setReturnKeyType(UIReturnKeyType::Send);
    m_textView->setMaxHeight(80);
    m_textView->layer().borderWidth = 0.5;
    m_textView->layer().borderColor = UIColor::blackColor().colorWithAlphaComponent(0.15);
    m_textView->layer().cornerRadius = 5;
    m_textView->setClipsToBounds(true);
    m_textView->setFont(UIFont::systemFontOfSize(15));
    m_textView->setTintColor(UIColor::rgb(44, 122, 255));

    m_emotionBtn = makeBarImageButton(TopicToolView::kEmojiImage, "EmotionBtn");
    m_emotionBtn->addTarget(targetAction(self, &CommentToolView::changeKeyBoard), UIControlEventTouchUpInside);
    // Made even when it is not shown: setImg, sending and the sign-in check below use this button
    // without a null test.
    m_selectPicBtn = makeBarImageButton(TopicToolView::kPictureImage, "selectPicBtn");
    m_selectPicBtn->addTarget(targetAction(self, &CommentToolView::selectPicture), UIControlEventTouchUpInside);

    addSubview(m_textView);
    if (m_displaySelPicBtn)
        addSubview(m_selectPicBtn);
    addSubview(m_emotionBtn);
    // The views must be in the bar before constraints name them, so selectPicBtn is named just
    // when it was added. On a bar 375 wide the fixed parts take 5+5+35+5 = 50 and leave 325 for
    // the input; with the picture button they take 90 and leave 285.
    LayoutViewDictionary views { { "GrowingTextView", m_textView }, { "EmotionBtn", m_emotionBtn } };
    std::vector<const char*> formats { "V:|-5-[GrowingTextView]-5-|", "V:[EmotionBtn(35)]-5-|" };
    if (m_displaySelPicBtn) {
        views.emplace("selectPicBtn", m_selectPicBtn);
        formats.push_back("V:[selectPicBtn(35)]-5-|");
        formats.push_back("H:|-5-[GrowingTextView]-5-[EmotionBtn(==35)]-5-[selectPicBtn(==35)]-5-|");
    } else {
        formats.push_back("H:|-5-[GrowingTextView]-5-[EmotionBtn(==35)]-5-|");
    }
    for (const char* format : formats)
        addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));

    std::weak_ptr<CommentToolView> weak = self;
    auto& center = NotificationCenter::defaultCenter();
    // The callback is looked up when the notification arrives, so a screen may set it after the
    // bar is built. A strong pointer here would keep the bar alive, and the destructor that
    // removes the observer would not run.
    center.addObserver(this, UIKeyboardWillShowNotification, [weak](const Notification& note) {
        if (auto bar = weak.lock(); bar && bar->m_keyboardWillShowCallBack)
            bar->m_keyboardWillShowCallBack(note);
    });
    center.addObserver(this, UIKeyboardWillHideNotification, [weak](const Notification& note) {
        if (auto bar = weak.lock(); bar && bar->m_keyboardWillHideCallBack)
            bar->m_keyboardWillHideCallBack(note);
    });

    // The sign-in state is read once: a bar built for a guest stays one.
    bool signedIn = commentSignedIn();
    m_textView->internalTextView()->setEditable(signedIn);
    m_emotionBtn->setEnabled(signedIn);
    m_selectPicBtn->setEnabled(signedIn);
    if (!signedIn) {
        // Added last, the button lies over the input and the other buttons and takes the touches
        // meant for them. It is made for a guest's bar alone; noLognButton() is null otherwise.
        m_noLognButton = UIButton::buttonWithType(UIButtonType::Custom);
        m_noLognButton->setFrame({ 0, 0, UIScreen::mainScreen().bounds().width(), 44 });
        m_noLognButton->setAccessibilityIdentifier("noLognButton");
        m_noLognButton->addTarget(targetAction(self, &CommentToolView::noLognButtonClick), UIControlEventTouchUpInside);
        addSubview(m_noLognButton);
    }
}

void CommentToolView::setKeyboardWillShowCallBack(std::function<void(const Notification&)> callback)
{
    if (callback)
        m_keyboardWillShowCallBack = std::move(callback);
}

void CommentToolView::setKeyboardWillHideCallBack(std::function<void(const Notification&)> callback)
{
    if (callback)
        m_keyboardWillHideCallBack = std::move(callback);
}

void CommentToolView::setPlaceHolder(const std::string& name)
{
    m_textView->setPlaceholder(std::string(isNotHaveReplyWord ? "" : "回复") + " " + name + ":");
}

void CommentToolView::setImg(UIImagePtr image)
{
    // The bar keeps the picture nowhere but on the button, and the flag tells it from the plain
    // icon. Sending and selectPicture read the image back from the button's normal state, so flag
    // and image must change together.
    m_hasPicture = image != nullptr;
    m_selectPicBtn->setImage(image ? image : UIImage::imageNamed(TopicToolView::kPictureImage), UIControlStateNormal);
}

bool CommentToolView::becomeFirstResponder()
{
    const auto& input = m_textView->internalTextView();
    if (input->isFirstResponder())
        return false;
    // Focusing puts the keyboard up, as a tap in the input would.
    return input->focus();
}

bool CommentToolView::resignFirstResponder()
{
    return m_textView->internalTextView()->resignFirstResponder();
}

void CommentToolView::clearText()
{
    m_textView->setText({});
}

void CommentToolView::restOnFoot(double foot)
{
    CGRect f = frame();
    f.origin.y = foot - f.height();
    setFrame(f);
}

void CommentToolView::growingTextViewDidChange(platform::GrowingTextView& view)
{
    std::string text = view.text();
    m_haveWriteString = trimmedWhiteSpace(text, LineBreaks::Kept);
    if (utf16Length(text) > kMaxLength) {
        view.setText(commentCutToUnits(text, kMaxLength));
        return;
    }
    if (text == "\n")
        view.setText({});
}

void CommentToolView::growingTextViewWillChangeHeight(platform::GrowingTextView& view, double height)
{
    // The view's frame still has the old height here, so d is negative as the input grows. From 34
    // to 52, d = -18: the bar's top rises by 18 and its height goes from 44 to 62, which leaves
    // its foot in place.
    float d = float(view.frame().height() - height);
    CGRect f = frame();
    setFrame({ f.origin.x, f.origin.y + d, f.width(), f.height() - d });
}

platform::GrowingTextViewReturn CommentToolView::growingTextViewShouldReturn(platform::GrowingTextView& view)
{
    sendFromBar(view);
    return platform::GrowingTextViewReturn::KeepEditing;
}

void CommentToolView::sendFromBar(platform::GrowingTextView& view)
{
    // The callback may make the screen drop its last reference to the bar; this one keeps the bar
    // alive until the method returns.
    auto keep = shared_from_this();
    // Without a picture isCanCommentEmpty changes nothing: the text goes on to the blank check.
    if (isCanCommentEmpty && m_hasPicture) {
        if (sendMsgCallBack)
            sendMsgCallBack(view.text(), m_selectPicBtn->imageForState(UIControlStateNormal));
        return;
    }
    invokeSendMsgBcck(view);
    // The text stays until the screen's request went through (clearText).
}

void CommentToolView::invokeSendMsgBcck(platform::GrowingTextView& view)
{
    // The white space every form trims, the ideographic space among it, and
    // what shows nothing are blank; a line break is the person's.
    if (!isBlankText(view.text(), LineBreaks::Kept)) {
        if (sendMsgCallBack)
            sendMsgCallBack(view.text(), m_hasPicture ? m_selectPicBtn->imageForState(UIControlStateNormal) : nullptr);
        return;
    }
    // The alert may outlive the bar, so it holds it weakly. The blank text is cleared when the
    // alert is answered, not when it is shown.
    std::weak_ptr<CommentToolView> weak = std::static_pointer_cast<CommentToolView>(shared_from_this());
    UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::nullopt, std::string(kBlankMessage), UIAlertViewStyle::Default,
        std::string("确定"), {}, [weak](UIAlertView&, long) {
            if (auto bar = weak.lock())
                bar->clearText();
        });
}

void CommentToolView::changeKeyBoard()
{
    const auto& input = m_textView->internalTextView();
    // Focus is given up before the input view is swapped and taken again at the end, so the
    // keyboard comes up anew with the new view. A null input view brings the system keyboard back.
    // Switching also opens the keyboard when the input had no focus.
    if (m_emojiKeyboard) {
        m_emojiKeyboard = false;
        m_emotionBtn->setImage(UIImage::imageNamed(TopicToolView::kEmojiImage), UIControlStateNormal);
        input->setInputView(nullptr);
        if (input->isFirstResponder())
            input->resignFirstResponder();
    } else {
        m_emojiKeyboard = true;
        m_emotionBtn->setImage(UIImage::imageNamed(TopicToolView::kKeyboardImage), UIControlStateNormal);
        if (input->isFirstResponder())
            input->resignFirstResponder();
        // Kept for later switches. It gets the bar as a weak pointer, since the bar owns the
        // keyboard and a strong one back would keep both alive.
        if (!m_emojiInputView)
            m_emojiInputView = makeEmojiKeyboardFor(std::weak_ptr<CommentToolView>(std::static_pointer_cast<CommentToolView>(shared_from_this())));
        input->setInputView(m_emojiInputView);
    }
    input->focus();
}

void CommentToolView::selectPicture()
{
    m_textView->internalTextView()->resignFirstResponder();
    // With a picture held, a tap shows that picture; choosing one is offered again after
    // setImg(nullptr).
    if (m_hasPicture) {
        if (showPictureCallBack)
            showPictureCallBack(m_selectPicBtn->imageForState(UIControlStateNormal));
    } else if (selectPictureCallBack) {
        selectPictureCallBack();
    }
}

void CommentToolView::noLognButtonClick()
{
    MyHelper::isVisitorLogined();
}

void CommentToolView::setEmojiFromEmojiInputView(const std::string& emoji)
{
    m_textView->internalTextView()->insertText(emoji);
}

void CommentToolView::deleteEmoji()
{
    m_textView->internalTextView()->deleteBackward();
}

void CommentToolView::sendEmojiMessage()
{
    sendFromBar(*m_textView);
}

}
