#pragma once

#include "platform/ui/forward.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

class customHintView;

// Told which option of a panel was chosen.
class customHintViewDelegate {
public:
    virtual ~customHintViewDelegate() = default;
    // The overlay, the index of the pressed button and, for the input panel,
    // the field's text (none for the other panels).
    virtual void hintView(customHintView& view, std::int64_t optionIndex, const std::optional<std::string>& message) = 0;
};

// A full-size overlay that dims its host and shows a small rounded panel in
// the middle: a passing tip, a message with one button, a question with
// options (and a text field), or a panel the caller built. Each factory
// returns the overlay already placed in the host; a missing host means the
// application delegate's window (else the key window), and with no window at
// all nothing is shown (null). A title or detail that is empty counts as
// absent. Main thread only.
class customHintView : public platform::UIView {
public:
    // Characters per detail line of the tip and of the other panels.
    static constexpr size_t kTipLineLength = 14;
    static constexpr size_t kPanelLineLength = 16;
    // Height of the keyboard the input panel leaves room for.
    static constexpr double kKeyboardHeight = 216;

    using Ptr = std::shared_ptr<customHintView>;

    // A dark panel with white lines that hides itself after 2 seconds.
    static Ptr showHintTipAddTo(const platform::UIViewPtr& host, std::string_view detail);
    // A title, the detail and one button "确定" that closes the panel.
    static Ptr showHintConfirmAddTo(const platform::UIViewPtr& host, std::string_view title, std::string_view detail);
    // A title, the detail and a row of option buttons (two side by side as a
    // rule, the second in bold); a press tells the delegate and closes.
    static Ptr showHintOptionAddTo(const platform::UIViewPtr& host, std::string_view title, std::string_view detail,
        std::weak_ptr<customHintViewDelegate> delegate, const std::vector<std::string>& options);
    // The same with a text field under the detail, which takes the keyboard;
    // the panel is centred in the space above the keyboard.
    static Ptr showHintInputOptionAddTo(const platform::UIViewPtr& host, std::string_view title, std::string_view detail,
        std::weak_ptr<customHintViewDelegate> delegate, const std::vector<std::string>& options);
    // The caller's view, rounded, on the dimmed overlay (the caller places it).
    static Ptr showHintAddTo(const platform::UIViewPtr& host, const platform::UIViewPtr& customView);

    // The last overlay among the host's direct subviews, or null.
    static Ptr hintViewInView(const platform::UIViewPtr& host);
    // Hides that overlay; nothing when there is none.
    static void dismissHintInView(const platform::UIViewPtr& host);

    // The detail cut into lines of at most length characters (whole
    // characters, not bytes); a remainder of length + 1 is cut one short so
    // that the last line never holds a single character.
    static std::vector<std::string> detailLines(std::string_view detail, size_t length);

    explicit customHintView(const platform::CGRect& frame);

    std::shared_ptr<customHintViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<customHintViewDelegate> delegate) { m_delegate = std::move(delegate); }
    // The input panel's field; null for the other panels.
    const std::shared_ptr<platform::UITextField>& inputTextField() const { return m_inputTextField; }
    // The rounded panel in the middle.
    const platform::UIViewPtr& panel() const { return m_panel; }

    // Removes the overlay from its host.
    void hide();
    // Tells the delegate which button was pressed, then hides.
    void optionAction(platform::UIControl& button);

    std::string className() const override { return "customHintView"; }

private:
    static Ptr makeOverlay(const platform::UIViewPtr& host);
    static Ptr showQuestion(const platform::UIViewPtr& host, std::string_view title, std::string_view detail,
        std::weak_ptr<customHintViewDelegate> delegate, const std::vector<std::string>& options, bool withInput);
    // Dims the overlay and adds the white panel, 50 points narrower.
    void addWhitePanel();
    // Adds the title and detail lines of a white panel; returns the running y.
    double addTitleAndDetail(std::string_view title, std::string_view detail, bool headingFont);
    // Adds a row of buttons at y across the panel.
    void addOptionButtons(double y, const std::vector<std::string>& options);

    std::weak_ptr<customHintViewDelegate> m_delegate;
    std::shared_ptr<platform::UITextField> m_inputTextField;
    platform::UIViewPtr m_panel;
};

}
