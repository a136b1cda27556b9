#pragma once

#include "app/common/base_view_controller.h"

#include "platform/ui/text_view.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sprout {

class PHTextView;
struct ClassMomentProfile;

// Deletes a class item (album 1, class notice 2, school notice 3,
// parent-child task 4: this screen's own numbering) with a reason that the
// server passes on to its sender. It shows what is about to go, takes the
// reason (at most 100 UTF-16 units, never cut inside a character), asks once
// more and deletes; afterwards it finds the list of that kind in its stack
// (ClassMomentList), tells it and pops back to it, or stays when there is
// none. Also registered by class name for other areas ("momentType",
// "momentProfile" as the moment's JSON). Main thread only.
class ClassNoticeDeleteViewController : public BaseTableViewController, public platform::UITextViewDelegate {
public:
    static constexpr size_t kMaxReasonLength = 100;
    static constexpr size_t kMaxSubjectLength = 20;
    static constexpr const char* kReasonTooLong = "最多输入100字";
    static constexpr const char* kReasonMissing = "原因不能为空";
    static constexpr const char* kPlaceholder = "在此输入删除原因(必填)";

    static std::shared_ptr<ClassNoticeDeleteViewController> pushVCWithClassMomentProfile(std::shared_ptr<ClassMomentProfile> profile,
        int64_t deleteClassMomentVCType, const platform::UIViewControllerPtr& viewController);
    static void registerScreen();

    std::string className() const override { return "ClassNoticeDeleteViewController"; }

    const std::shared_ptr<ClassMomentProfile>& momentProfile() const { return m_momentProfile; }
    void setMomentProfile(std::shared_ptr<ClassMomentProfile> profile) { m_momentProfile = std::move(profile); }
    int64_t momentType() const { return m_momentType; }
    void setMomentType(int64_t type) { m_momentType = type; }
    const std::shared_ptr<PHTextView>& textView() const { return m_textView; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    // The two-line description of what is deleted.
    std::string titleDesp() const;
    void confirmBtnAction();

    void textViewDidChange(platform::UITextView& textView) override;
    void scrollViewDidScroll(platform::UIScrollView&) override;

protected:
    void viewDidLoad() override;

private:
    void configUI();
    void deleteWithReason(const std::string& reason);
    std::string senderName() const;

    std::shared_ptr<ClassMomentProfile> m_momentProfile;
    int64_t m_momentType { 0 };
    std::shared_ptr<PHTextView> m_textView;
    bool m_deleting { false };
};

}
