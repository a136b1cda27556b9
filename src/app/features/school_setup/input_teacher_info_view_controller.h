#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/school_records.h"

#include "platform/ui/text_field.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// Adds one teacher (or principal) by name and mobile number to a class of
// the staff and class manager: the teacher-creation request with the
// manager's key, then the teachers the server created go back through the
// block and the screen leaves. Scene "InputTeacherInfoVC" of "Login",
// reached by "inputTeacherInfoSegue". Main thread only.
class InputTeacherInfoViewController : public BaseViewController {
public:
    std::string className() const override { return "InputTeacherInfoViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    int64_t classId { 0 };
    bool isMaster { false };
    // The key the request carries; the held account's when empty.
    std::string sessionKey;

    void setDidCompleteInputBlock(std::function<void(const std::vector<std::shared_ptr<Teacher>>&)> block) { m_didCompleteInput = std::move(block); }

    const std::shared_ptr<platform::UITextField>& nameField() const { return m_nameField; }
    const std::shared_ptr<platform::UITextField>& phoneField() const { return m_phoneField; }
    void finish();

protected:
    void viewDidLoad() override;

private:
    std::function<void(const std::vector<std::shared_ptr<Teacher>>&)> m_didCompleteInput;
    std::shared_ptr<platform::UITextField> m_nameField;
    std::shared_ptr<platform::UITextField> m_phoneField;
    bool m_sending { false };
};

}
