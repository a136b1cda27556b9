#pragma once

#include "app/features/signin/child_form_cells.h"

#include "app/common/base_view_controller.h"

#include "core/model/member_records.h"

#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

// The child-creation entry for an account without children: create a child
// now (the child form) or go on to the dashboard. Main thread only.
class CreatebabyViewController : public BaseViewController {
public:
    std::string className() const override { return "CreatebabyViewController"; }
    // "sessionkey" (text) is taken as the property.
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::optional<std::string>& sessionkey() const { return m_sessionkey; }
    const std::shared_ptr<platform::UIButton>& createBtn() const { return m_createBtn; }
    const std::shared_ptr<platform::UIButton>& createNoBtn() const { return m_createNoBtn; }

    void createBabyAction();
    void createNoBabyAction();
    void prepareForSegue(platform::UIStoryboardSegue& segue, const std::shared_ptr<void>& sender) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::optional<std::string> m_sessionkey;
    std::shared_ptr<platform::UIButton> m_createBtn;
    std::shared_ptr<platform::UIButton> m_createNoBtn;
};

// The child form: creates a child (name, birthday, sex, the parent's
// relationship, interests) or edits one (also its picture). After a
// creation the parent goes to the dashboard when the newest child is in a
// class, back to the school invitation that opened the form, or on to the
// join-school guide. Main thread only.
class CreateBabyDetailViewController : public BaseTableViewController, public platform::UIImagePickerControllerDelegate {
public:
    std::string className() const override { return "CreateBabyDetailViewController"; }
    // "sessionKey" (text), "isFromTeacherInviteVC", "isFromSchoolInviteVC" and
    // "isAddChiled" (Booleans) are taken as the properties.
    void setValue(const std::string& key, const nlohmann::json& value) override;

    void setSessionKey(std::optional<std::string> key) { m_sessionKey = std::move(key); }
    const std::optional<std::string>& sessionKey() const { return m_sessionKey; }
    void setDetailModel(std::shared_ptr<ChildDetailModel> model) { m_detailModel = std::move(model); }
    const std::shared_ptr<ChildDetailModel>& detailModel() const { return m_detailModel; }
    void setIsFromTeacherInviteVC(bool value) { m_isFromTeacherInviteVC = value; }
    void setIsFromSchoolInviteVC(bool value) { m_isFromSchoolInviteVC = value; }
    std::function<void()> fromSchoolInvoteVCHandler;
    std::function<void(const std::shared_ptr<ChildDetailModel>&)> changeMsgSuccessHandler;

    // The form's state, as the rows show it.
    const std::string& displayName() const { return m_displayName; }
    int64_t birthday() const { return m_birthday; }
    int64_t gender() const { return m_gender; }
    const std::optional<std::string>& relationshipString() const { return m_relationshipString; }
    const std::optional<std::string>& interestString() const { return m_interestString; }
    const platform::UIImagePtr& headerImg() const { return m_headerImg; }
    bool isSelectedHeaderImg() const { return m_isSelectedHeaderImg; }
    bool createBabySuccess() const { return m_createBabySuccess; }

    // Actions.
    void finishBarBtn();
    void leftBarBtnAction();
    void choosePicture();

    // The table.
    int64_t numberOfSectionsInTableView(platform::UITableView&) override { return 3; }
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
        const platform::NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath& indexPath) override;

    void prepareForSegue(platform::UIStoryboardSegue& segue, const std::shared_ptr<void>& sender) override;

    // UIImagePickerControllerDelegate.
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
        const platform::UIImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController& picker) override;

protected:
    void viewDidLoad() override;

private:
    void submit();
    void routeAfterCreation();
    void presentPicker(platform::UIImagePickerControllerSourceType source);
    std::shared_ptr<platform::UITableViewCell> makeCell(platform::UITableView& table, const char* identifier);

    std::optional<std::string> m_sessionKey;
    std::shared_ptr<ChildDetailModel> m_detailModel;
    bool m_isFromTeacherInviteVC { false };
    bool m_isFromSchoolInviteVC { false };
    bool m_isAddChiled { false };

    std::string m_displayName;
    int64_t m_birthday { 0 };
    int64_t m_gender { 0 };
    std::optional<std::string> m_relationshipString;
    int64_t m_parentType { 0 };
    std::optional<InterestEntries> m_interestDic;
    std::optional<std::string> m_interestString;
    platform::UIImagePtr m_headerImg;
    bool m_isSelectedHeaderImg { false };
    bool m_childDetailModelNULL { true };
    bool m_createBabySuccess { false };
    bool m_submitting { false };
};

}
