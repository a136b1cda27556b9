#pragma once

#include "kit/placeholder_text_view.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sprout {

struct PublicPublishModel;

// One picture of a composer: the picture in a square at the left of a grey
// strip, its caption field beside it and a delete button over the top right
// corner. The item's index travels in tags (picture and delete button:
// index + 100, caption: index + 1000); the callbacks get the index back.
// Captions are cut to 1000 UTF-16 units while typing. Made with make().
// Main thread.
class PublicPublishContentView : public platform::UIView, public platform::UITextViewDelegate {
public:
    static constexpr int64_t kImageTagBase = 100;
    static constexpr int64_t kTextTagBase = 1000;
    static constexpr size_t kMaxCaptionLength = 1000;
    static constexpr const char* kCaptionPlaceholder = "请输入图片描述...";

    using TextHandle = std::function<void(int64_t index, const std::string& text)>;
    using DeleteHandle = std::function<void(int64_t index)>;

    explicit PublicPublishContentView(const platform::CGRect& frame = {});
    static std::shared_ptr<PublicPublishContentView> make(const platform::CGRect& frame = {});

    // Shows the item's picture and, when it has one that is not empty, its
    // caption (else the field keeps its placeholder).
    void configViewWithPubModel(const PublicPublishModel& model);
    void setImgTag(int64_t imageTag, int64_t textTag);
    void deleteBtnAction();

    TextHandle textViewDelegatehandle;
    DeleteHandle deleteBtnHandle;

    const std::shared_ptr<platform::UIView>& bgView() const { return m_bgView; }
    const std::shared_ptr<platform::UIImageView>& imgV() const { return m_imgV; }
    const std::shared_ptr<PHTextView>& textView() const { return m_textView; }
    const std::shared_ptr<platform::UIButton>& deleteBtn() const { return m_deleteBtn; }

    void textViewDidBeginEditing(platform::UITextView& textView) override;
    void textViewDidChange(platform::UITextView& textView) override;

    void layoutSubviews() override;
    std::string className() const override { return "PublicPublishContentView"; }

private:
    void setUp();

    std::shared_ptr<platform::UIView> m_bgView;
    std::shared_ptr<platform::UIImageView> m_imgV;
    std::shared_ptr<PHTextView> m_textView;
    std::shared_ptr<platform::UIButton> m_deleteBtn;
};

}
