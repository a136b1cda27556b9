/*
 * Declares a table screen of 60 point rows, the cell it uses and the model behind one row. Whoever
 * shows the screen sets its public members, while the rows and the message are private and can
 * only be read from outside. The table overrides deliver rows, heights and taps.
 */
#pragma once

#include "app/features/school_setup/add_teacher_model.h"

#include "app/common/base_view_controller.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// One class as the teacher's class chooser lists it.
struct AdjustClassModel {
    int64_t classId { 0 };
    // Text belonging to one row, not to be mixed up with className() of the cell and the
    // controller, which returns the name of the C++ type.
    std::string className;
    int64_t classType { 0 };
    int64_t teacherCount { 0 };
    int64_t childCount { 0 };
    // Starts false, so a row is unchosen until code sets it.
    bool isSelected { false };
};

class AdjustClassCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "AdjustCellIdentifier";
    // The controller returns this same value for its rows, so the cell's layout has to fit into 60
    // points.
    static double heightCell() { return 60; }

    AdjustClassCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    void configModel(const AdjustClassModel& model);

    // These getters return references to the cell's own pointers; copy the pointer to keep a view
    // beyond the life of the cell.
    const std::shared_ptr<platform::UILabel>& titleL() const { return m_titleL; }
    const std::shared_ptr<platform::UILabel>& subTitleL() const { return m_subTitleL; }
    const std::shared_ptr<platform::UIImageView>& selectImgV() const { return m_selectImgV; }
    void layoutSubviews() override;
    std::string className() const override { return "AdjustClassCell"; }

private:
    std::shared_ptr<platform::UILabel> m_titleL;
    std::shared_ptr<platform::UILabel> m_subTitleL;
    std::shared_ptr<platform::UIImageView> m_selectImgV;
};

// Which classes of the kindergarten a teacher manages: every class, those
// the teacher is in chosen at first; "完成" sends the whole choice at once.
// Pushed by the staff and class manager. Main thread only.
class ClassManagerAdjustClassController : public BaseTableViewController {
public:
    static constexpr const char* kNoClass = "没有班级";

    std::string className() const override { return "ClassManagerAdjustClassController"; }

    // Plain public members: assigning them runs no code, so a change does not by itself refresh
    // the table.
    std::vector<std::shared_ptr<AddTeacherModel>> classDataSource;
    std::shared_ptr<SimpleUserModel> currentUserModel;
    // Empty by default, and calling an empty std::function throws, so it needs a test before each
    // call.
    std::function<void()> adjustClassSuccessHandler;
    // The key the request carries; the held account's when empty.
    std::string sessionKey;

    // Refers to the live vector; references to its elements end when the vector is refilled.
    const std::vector<AdjustClassModel>& dataSource() const { return m_dataSource; }
    const std::string& adjustClassMsg() const { return m_adjustClassMsg; }

    void finishAction();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return AdjustClassCell::heightCell(); }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    void configData();
    void configTable();
    void configHeaderView();
    void refreshHeaderData();

    std::vector<AdjustClassModel> m_dataSource;
    std::string m_adjustClassMsg;
};

}
