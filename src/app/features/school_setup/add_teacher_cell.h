#pragma once

#include "app/features/school_setup/add_teacher_model.h"

#include "app/common/base_view_controller.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/index_path.h"
#include "platform/ui/label.h"

#include <functional>
#include <memory>
#include <string>

namespace sprout {

// What a staff row's buttons ask for.
enum class StaffOperation : int64_t { CancelMaster = 0, RemoveTeacher = 1, AdjustClasses = 2, DeleteAccount = 3 };

// One staff member: avatar, name, a tappable phone number and the buttons
// of the section ("[取消园长]" among the principals, "[移出]" and "[调整]" in a
// class, "[删除帐号]" among the teachers without a class; none on one's own
// row).
class AddTeacherCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "AddTeacherCell";
    static constexpr int64_t kFirstButtonTag = 1000;

    AddTeacherCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);

    void configureModel(const std::shared_ptr<SimpleUserModel>& user, StaffSectionType type, const platform::NSIndexPath& indexPath);

    std::function<void(const std::string& phoneNumber)> phoneNumberHandler;
    std::function<void(StaffOperation kind, const std::shared_ptr<SimpleUserModel>& user, const platform::NSIndexPath& indexPath)>
        operationHander;

    const std::shared_ptr<platform::UIImageView>& headerView() const { return m_headerView; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UILabel>& phoneLabel() const { return m_phoneLabel; }
    // The button of the operation.
    std::shared_ptr<platform::UIButton> button(StaffOperation kind) const;

    void layoutSubviews() override;
    std::string className() const override { return "AddTeacherCell"; }

protected:
    void initialize() override;

private:
    std::shared_ptr<platform::UIButton> getGeneralBtnWithTag(int64_t tag, const std::string& title);
    void btnAction(platform::UIControl& sender);
    void phoneAction();

    std::shared_ptr<platform::UIImageView> m_headerView;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_phoneLabel;
    std::shared_ptr<platform::UIButton> m_cancleMasterBtn;
    std::shared_ptr<platform::UIButton> m_moveTeacherBtn;
    std::shared_ptr<platform::UIButton> m_adjustTeacherBtn;
    std::shared_ptr<platform::UIButton> m_deleteTeacherBtn;
    std::string m_phoneNumber;
    std::shared_ptr<SimpleUserModel> m_tempModel;
    platform::NSIndexPath m_tempIndexPath;
};

}
