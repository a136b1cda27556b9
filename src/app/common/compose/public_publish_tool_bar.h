#pragma once

#include "platform/ui/control.h"
#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <string>

namespace sprout {

// The bar at the bottom of the post composer: a picture button and a button
// that switches between the system keyboard and the emoji keyboard, both
// centred on the bar from its left edge. It knows nothing of the composer
// and only reports taps through its callbacks. Main thread only.
class PublicPublishToolBar : public platform::UIView {
public:
    // Builds the bar; the composer makes it 44 points high across the screen
    // and moves it with the keyboard itself.
    static std::shared_ptr<PublicPublishToolBar> initWithFrame(const platform::CGRect& frame);
    explicit PublicPublishToolBar(const platform::CGRect& frame);

    const std::shared_ptr<platform::UIButton>& selectPicBtn();
    const std::shared_ptr<platform::UIButton>& emotionBtn();
    // True while the emoji keyboard is chosen; only the switch changes it,
    // so a hidden keyboard does not reset the choice.
    bool usingEmotion() const { return m_usingEmotion; }

    // The picture button was tapped.
    std::function<void()> selectPicCallBack;
    // The switch was tapped; told the new usingEmotion().
    std::function<void(bool usingEmotion)> changeKeyBoardCallBack;

    void selectPictureAction();
    void changeKeyBoardAction();

    std::string className() const override { return "PublicPublishToolBar"; }

private:
    void build();

    std::shared_ptr<platform::UIButton> m_selectPicBtn;
    std::shared_ptr<platform::UIButton> m_emotionBtn;
    bool m_usingEmotion { false };
};

}
