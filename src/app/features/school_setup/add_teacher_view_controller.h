#pragma once

#include "app/features/school_setup/add_teacher_cell.h"
#include "app/features/school_setup/add_teacher_model.h"

#include "app/common/base_view_controller.h"

#include "core/model/member_records.h"
#include "core/model/school_records.h"

#include "platform/ui/control.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

struct Teacher;

// A principal's manager of staff and classes: the principals, every class
// with its teachers (closed until tapped) and the teachers without a class,
// with the actions on them. It ends the kindergarten-opening wizard ("完成"
// hands the new principal's key to sign-in) or, with "isManage", manages
// the signed-in principal's school. Scene "AddTeacherVC" of "Login"; the
// opener sets "sessionKey", "captainName", "captainPhone" and "isManage" by
// key. Every request carries the given key. In management mode (opened by
// class name from the principal's kindergarten page) "班级设置" also reaches
// the bulk class creation and the recruitment class. Main thread only.
class AddTeacherViewController : public BaseTableViewController {
public:
    static constexpr const char* kPageName = "老师管理页面";
    static constexpr const char* kFailed = "操作失败,请检查您的网络设置";

    std::string className() const override { return "AddTeacherViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    bool isManage() const { return m_isManage; }
    const std::string& sessionKey() const { return m_sessionKey; }
    const std::vector<std::shared_ptr<AddTeacherModel>>& dataSource() const { return m_dataSource; }
    const std::shared_ptr<SchoolMemberResponse>& schoolMemberResponse() const { return m_schoolMemberResponse; }

    // Lists: the full load, and the teachers without a class alone.
    void loadSchoolMemberData();
    void loadTeacherManagerData();
    // The table header with the school's summary.
    std::shared_ptr<platform::UIView> createTableViewHeaderView(const std::string& summary);
    // The band headers: 1 principals, 2 the class area's title, 3 unassigned.
    std::shared_ptr<platform::UIView> sectionHeaderViewWithMasterSection(int kind);
    // Opens or closes the class section of the control's tag.
    void expandList(platform::UIControl& sender);

    // Actions (add_teacher_actions.cpp).
    void addMasterOrTeacherOrGoUp(platform::UIControl& sender);
    void addAction(platform::UIControl& sender);
    void addTeacher(int64_t section);
    void assignTeacherToClass(int64_t section, bool fromAddressBook);
    void modifyClassName(int64_t section);
    void deleteClass(int64_t section);
    void addClass();
    void operationWithType(StaffOperation kind, const std::shared_ptr<SimpleUserModel>& user, const platform::NSIndexPath& indexPath);
    void phoneNumberHandler(const std::string& phoneNumber);
    // What the picker and the teacher-entry screen hand back for a section.
    void mergePickedTeachers(const std::shared_ptr<AddTeacherModel>& record, const std::vector<std::shared_ptr<Teacher>>& teachers);
    void mergeEnteredTeachers(const std::shared_ptr<AddTeacherModel>& record, const std::vector<std::shared_ptr<Teacher>>& teachers);
    // Management mode's "班级设置": creating classes in bulk or setting the
    // recruitment class, screens of the school's own pages opened by name.
    void classSettings();
    // Ends the opening: the key goes to sign-in and the wizard closes.
    void rightBarFinished();
    void cancel();

    void prepareForSegue(platform::UIStoryboardSegue& segue, const std::shared_ptr<void>& sender) override;

    int64_t numberOfSectionsInTableView(platform::UITableView&) override;
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 60; }
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t section) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView&, int64_t section) override;
    double tableViewHeightForFooterInSection(platform::UITableView&, int64_t section) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void configNav();
    void openByName(const std::string& className);
    std::shared_ptr<AddTeacherModel> recordAt(int64_t section) const;
    std::shared_ptr<platform::UIView> classHeader(int64_t section);
    std::shared_ptr<platform::UIView> hudView();
    void refreshAccountIfSignedIn();
    void confirmRemoval(StaffOperation kind, const std::shared_ptr<SimpleUserModel>& user, const std::shared_ptr<AddTeacherModel>& record);
    void deleteAccount(const std::shared_ptr<SimpleUserModel>& user);
    void adjustClasses(const std::shared_ptr<SimpleUserModel>& user);
    void createClass(int64_t type, const std::string& name);

    std::string m_sessionKey;
    std::string m_captainName;
    std::string m_captainPhone;
    bool m_isManage { false };
    std::vector<std::shared_ptr<AddTeacherModel>> m_dataSource;
    std::shared_ptr<SchoolMemberResponse> m_schoolMemberResponse;
    // The record a pending segue is for, taken when it was chosen.
    std::shared_ptr<AddTeacherModel> m_segueRecord;
    // Set when a class-settings screen was opened: the classes it created
    // are listed when the manager is back on top.
    bool m_reloadWhenShown { false };
};

}
