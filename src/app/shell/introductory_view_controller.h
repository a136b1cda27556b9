#pragma once

#include "app/common/base_view_controller.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"

#include <functional>
#include <memory>
#include <vector>

namespace sprout {

// The welcome pictures swiped through after a new installation or an
// upgrade (and from the settings); a button on the last one ends them.
// Main thread.
class IntroductoryViewController : public BaseViewController {
public:
    std::string className() const override { return "IntroductoryViewController"; }
    bool shouldAutorotate() const { return false; }

    // Shown over another screen, closing itself.
    bool displayCloseBtn { false };
    // Three new-installation pictures, else two upgrade pictures.
    bool isNewInstallation { false };
    // What ending the pages does when the screen does not close itself;
    // called with true.
    std::function<void(bool)> dismissBlock;

    // The settings' opener sets "displayCloseBtn" and "isNewInstallation"
    // by name.
    void setValue(const std::string& key, const nlohmann::json& value) override;
    // Makes the screen for the class-name lookup of screens made in code.
    static void registerScreen();

    // The pictures in page order, and the button on the last one.
    const std::vector<std::shared_ptr<platform::UIImageView>>& pages() const { return m_pages; }
    const std::shared_ptr<platform::UIButton>& enterButton() const { return m_enterButton; }
    // The paging scroll view that holds the pictures.
    const std::shared_ptr<platform::UIScrollView>& scrollView() const { return m_scrollView; }

protected:
    void viewDidLoad() override;

private:
    void initialize();
    void enterTapped();

    std::shared_ptr<platform::UIScrollView> m_scrollView;
    std::vector<std::shared_ptr<platform::UIImageView>> m_pages;
    std::shared_ptr<platform::UIButton> m_enterButton;
    bool m_loggedIn { false };
};

}
