#pragma once

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout::platform {

// A panel of icon buttons that slides up from the bottom of a host view
// over a dimmed backdrop: a title line, then the buttons in rows of a set
// number, each an icon over its text. Tapping a button runs its handler and
// then hides the panel; tapping the backdrop hides it, and a tap on the
// sheet beside the buttons does nothing. Main thread only.
class IconButtonPanel : public UIView {
public:
    using Handler = std::function<void()>;

    static constexpr double kButtonHeight = 80;
    static constexpr double kTitleHeight = 40;
    // Gives the button the look of an icon over its text: the panel's font
    // and ink, and image and title insets that put the image above the
    // title, both centred in the button, a few points apart. Set its
    // title, image and frame first (a title wider than the button is cut).
    static void placeImageAboveTitle(UIButton& button);

    IconButtonPanel(std::string title, std::weak_ptr<UIView> hostView);

    const std::string& title() const { return m_titleText; }
    int numberOfButtonsPerLine() const { return m_perLine; }
    // At least 1.
    void setNumberOfButtonsPerLine(int count) { m_perLine = count < 1 ? 1 : count; }
    // The button shows the image over the text; identified by the text.
    void addButton(std::string text, UIImagePtr image, Handler handler);
    const std::vector<std::shared_ptr<UIButton>>& buttons() const { return m_buttons; }

    // Lays the panel over the host view; a panel already showing stays as
    // it is.
    void show();
    void hide();
    bool isShowing() const { return m_showing; }
    // The box of the buttons, in the panel's coordinates.
    CGRect sheetFrame() const;

    void layoutSubviews() override;
    std::string className() const override { return "IconButtonPanel"; }
    std::string describe() const override;

private:
    std::string m_titleText;
    std::weak_ptr<UIView> m_hostView;
    int m_perLine { 1 };
    std::shared_ptr<UIView> m_sheet;
    std::shared_ptr<UILabel> m_titleLabel;
    std::vector<std::shared_ptr<UIButton>> m_buttons;
    bool m_showing { false };
};

}
