#pragma once

#include "platform/ui/geometry.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

#include <memory>
#include <string>
#include <string_view>

namespace sprout {

class VuKeyBoardView;

class VuKeyBoardViewDelegate {
public:
    virtual ~VuKeyBoardViewDelegate() = default;
    // Send with a non-blank text; the owner reads and clears the text view.
    virtual void keyBoardViewHide(VuKeyBoardView&, platform::UITextView&) { }
};

// A one-line reply bar over the keyboard: a text view with the placeholder
// " 回复<name>:", at most 50 UTF-16 units (never half a character), Send
// handing the text to the delegate, and one step of growth to two lines
// when the text no longer fits on one. Main thread only.
class VuKeyBoardView : public platform::UIView, public platform::UITextViewDelegate {
public:
    static constexpr size_t kMaxLength = 50;
    static constexpr double kFontSize = 15;
    static constexpr const char* kBlankMessage = "不能发送空白内容";

    static std::shared_ptr<VuKeyBoardView> initWithFrame(const platform::CGRect& frame);
    explicit VuKeyBoardView(const platform::CGRect& frame);

    const std::shared_ptr<platform::UITextView>& textView() const { return m_textView; }
    const std::shared_ptr<platform::UILabel>& placeHolderLabel() const { return m_placeHolderLabel; }
    double textViewWidth() const { return m_textViewWidth; }
    bool isChange() const { return m_isChange; }
    bool reduce() const { return m_reduce; }
    const platform::CGRect& originalKey() const { return m_originalKey; }
    const platform::CGRect& originalText() const { return m_originalText; }

    // Held weakly.
    void setDelegate(std::weak_ptr<VuKeyBoardViewDelegate> delegate) { m_delegate = std::move(delegate); }
    void setPlaceHolder(std::string_view name);

    bool textViewShouldChangeTextInRange(platform::UITextView& textView, platform::NSRange range,
        const std::string& replacement) override;
    void textViewDidChange(platform::UITextView& textView) override;

    std::string className() const override { return "VuKeyBoardView"; }

private:
    void initTextView(const platform::CGRect& frame);

    std::shared_ptr<platform::UITextView> m_textView;
    std::shared_ptr<platform::UILabel> m_placeHolderLabel;
    std::weak_ptr<VuKeyBoardViewDelegate> m_delegate;
    double m_textViewWidth { 0 };
    bool m_isChange { false };
    bool m_reduce { false };
    platform::CGRect m_originalKey;
    platform::CGRect m_originalText;
};

}
