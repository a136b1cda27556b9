#pragma once

#include "platform/ui/label.h"
#include "platform/ui/switch_control.h"
#include "platform/ui/view.h"

#include <memory>
#include <string>

namespace sprout {

// A navigation-bar title in the accent colour with room for a spinner to its
// left. The room opens or closes with the next setTitle after the spinner
// starts or stops. Main thread only.
class NavigationTitleView : public platform::UIView {
public:
    NavigationTitleView();
    explicit NavigationTitleView(const platform::CGRect& frame);

    std::string className() const override { return "NavigationTitleView"; }

    // Made on first use: "Helvetica-Bold" 20 in RGB 248, 102, 66.
    const std::shared_ptr<platform::UILabel>& titleLabel();
    // Made on first use: the white small style, 30 x 44, hidden while stopped.
    const std::shared_ptr<platform::UIActivityIndicatorView>& spiner();

    const std::string& title() const { return m_title; }
    // Shows the title and sizes the view to it: the text's width, at most
    // 154 points, plus 30 for the spinner while it runs; 44 high.
    void setTitle(std::string title);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_isAnitmation; }

private:
    void setUp();

    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UIActivityIndicatorView> m_spiner;
    std::string m_title;
    bool m_isAnitmation { false };
};

}
