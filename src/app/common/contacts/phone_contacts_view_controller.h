#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/contacts/address_book_manager.h"

#include "core/model/school_records.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_hud.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

// A row of the picker: name, number and a check image.
class PhoneContactsCell : public LMTableViewCell {
public:
    using LMTableViewCell::LMTableViewCell;
    std::string className() const override { return "PhoneContactsCell"; }

    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UILabel>& phoneLabel() const { return m_phoneLabel; }
    const std::shared_ptr<platform::UIImageView>& checkView() const { return m_checkView; }
    void configureContact(const ContactModel& contact);

protected:
    void initialize() override;

private:
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_phoneLabel;
    std::shared_ptr<platform::UIImageView> m_checkView;
};

// A member of the class as the picker compares it.
struct ContactsExistingMember {
    std::string userName;
    std::string userPhone;
};

// A multi-select list of people in letter sections, from the phone's address
// book or the school's teacher list; members of the class are shown but
// cannot be picked. "完成" sends the request itself (adds the teachers, or
// invites the parents), hands the outcome to its caller and pops. The caller
// sets the properties before pushing it. Main thread only.
class PhoneContactsViewController : public BaseTableViewController {
public:
    PhoneContactsViewController();
    ~PhoneContactsViewController() override;
    std::string className() const override { return "PhoneContactsViewController"; }

    int64_t classId { 0 };
    bool isMaster { false };
    bool fromAddressBook { false };
    std::optional<std::string> sessionKey;
    std::vector<ContactsExistingMember> existArray;
    bool isInvitedParent { false };
    std::function<void(const std::vector<std::shared_ptr<Teacher>>&)> finishSelectBlock;
    std::function<void()> didUpdateInvitePhoneContractsParentBlock;

    const std::vector<SectionModel>& dataSource() const { return m_dataSource; }
    const std::vector<std::string>& sectionTitles() const { return m_sectionTitles; }

    // Registers the picker by class name, so a screen or the terminal can
    // open it without the header: the arguments "classId", "isMaster",
    // "fromAddressBook", "isInvitedParent", "title" and "existArray" (objects
    // with "userName" and "userPhone") set what a caller sets; values of
    // another type are left at their defaults. The outcome hooks stay unset
    // and the session key is the held one.
    static void registerScreen();

    // The item "完成".
    void selectionResult();

    // The section letter of a teacher from the school's list.
    static std::string getStringFirstChar(std::string_view text);

    int64_t numberOfSectionsInTableView(platform::UITableView&) override;
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
        const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::UITableView&, int64_t section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(platform::UITableView&) override;
    int64_t tableViewSectionForSectionIndexTitle(platform::UITableView&, const std::string& title, int64_t index) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 60; }
    bool tableViewShouldHighlightRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    ContactPtr contactAt(const platform::NSIndexPath& indexPath) const;
    void refreshSections(std::vector<SectionModel> sections);
    void loadTeachers();
    void sendSelection(std::vector<std::shared_ptr<Teacher>> records, const std::shared_ptr<platform::ProgressHUD>& hud);

    std::vector<SectionModel> m_dataSource;
    std::vector<std::string> m_sectionTitles;
    std::shared_ptr<platform::ProgressHUD> m_progressHUD;
    bool m_sending { false };
};

}
