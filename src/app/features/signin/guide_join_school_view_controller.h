#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/class_child_model.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

#include <memory>
#include <string>

namespace sprout {

// After a child in no class was created: join the child's kindergarten now
// (the kindergarten search) or later. Scene "GuideJoinVCID" of "Login".
class GuideJoinSchoolViewController : public BaseViewController {
public:
    std::string className() const override { return "GuideJoinSchoolViewController"; }

    const std::shared_ptr<ClassChildModel>& childModel() const { return m_childModel; }
    void setChildModel(std::shared_ptr<ClassChildModel> child) { m_childModel = std::move(child); }
    void setHeaderImg(platform::UIImagePtr image) { m_headerImg = std::move(image); }

    const std::shared_ptr<platform::UIImageView>& titleImg() const { return m_titleImg; }
    const std::shared_ptr<platform::UILabel>& nameL() const { return m_nameL; }

    void joinBtnAction();
    void afterJoinBtnAction();
    void leftBarAction();

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<ClassChildModel> m_childModel;
    platform::UIImagePtr m_headerImg;
    std::shared_ptr<platform::UIImageView> m_titleImg;
    std::shared_ptr<platform::UILabel> m_nameL;
    std::shared_ptr<platform::UILabel> m_tipL;
    std::shared_ptr<platform::UIButton> m_joinBtn;
    std::shared_ptr<platform::UIButton> m_afterBtn;
};

// Shows in pictures where the kindergarten can be joined later, and leaves
// the onboarding.
class GuideAfterJoinSchoolViewController : public BaseTableViewController {
public:
    std::string className() const override { return "GuideAfterJoinSchoolViewController"; }
    void knowBtnAction();

protected:
    void viewDidLoad() override;
};

// Leaves the onboarding: the dashboard when it began at sign-in (the stack
// holds the sign-in screen), else back to the stack's root.
void leaveJoinSchoolGuide(platform::UIViewController& screen);

}
