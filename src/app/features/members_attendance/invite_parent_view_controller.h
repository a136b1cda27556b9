#pragma once

#include "app/common/base_view_controller.h"

#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sprout {

// The form with which a teacher invites one parent into a class by name and
// phone number: "完成" sends the invitation as typed. One request at a time:
// "完成" is disabled until the reply. A failed request leaves the form and
// its texts as they were. The scene "InviteParentVCID" of "ClassGroup".
// Main thread only.
class InviteParentViewController : public BaseTableViewController {
public:
    static constexpr const char* kTitle = "邀请家长";
    static constexpr const char* kEmptyMessage = "邀请的家长名和手机号不能为空";
    static constexpr const char* kSuccessText = "邀请成功!";

    std::string className() const override { return "InviteParentViewController"; }

    int64_t classId() const { return m_classId; }
    void setClassId(int64_t classId) { m_classId = classId; }
    void setValue(const std::string& key, const nlohmann::json& value) override;
    // Called after a successful invitation, before the form closes.
    std::function<void()> didUpdateInviteParentBlock;

    const std::shared_ptr<platform::UITextField>& nameTF() const { return m_nameTF; }
    const std::shared_ptr<platform::UITextField>& phoneTF() const { return m_phoneTF; }
    bool isSending() const { return m_sending; }

    void finished();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override { return 2; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
        const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 50; }

protected:
    void viewDidLoad() override;

private:
    void setSending(bool sending);

    int64_t m_classId { 0 };
    bool m_sending { false };
    std::shared_ptr<platform::UITextField> m_nameTF;
    std::shared_ptr<platform::UITextField> m_phoneTF;
    std::shared_ptr<platform::UITableViewCell> m_nameCell;
    std::shared_ptr<platform::UITableViewCell> m_phoneCell;
};

}
