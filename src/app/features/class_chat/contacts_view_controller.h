#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/member_records.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// A plain record of a contact entry, as the share and card screens pass
// them around.
struct PeerChatContactModel {
    int64_t userId = 0;
    std::string headerPicture;
    std::string displayName;
    std::string userType;
    std::string className;
    int64_t shareType = 0;
};

// A contact: picture, name and the description line.
class ContactCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "contactCell";
    static constexpr const char* kPlaceholder = "parent_default_header";

    // A cell reused from the table, or a new one.
    static std::shared_ptr<ContactCell> cellWithTableView(platform::UITableView& tableView);
    ContactCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);

    const std::shared_ptr<ChatContactsUserModel>& chatContactsUserModel() const { return m_model; }
    // A null contact leaves the cell as it is.
    void setChatContactsUserModel(std::shared_ptr<ChatContactsUserModel> model);

    const std::shared_ptr<platform::UIImageView>& pictureView() const { return m_pictureView; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UILabel>& despLabel() const { return m_despLabel; }

    void layoutSubviews() override;
    std::string className() const override { return "ContactCell"; }

protected:
    void initialize() override;

private:
    std::shared_ptr<ChatContactsUserModel> m_model;
    std::shared_ptr<platform::UIImageView> m_pictureView;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_despLabel;
};

// The private chat's address book: the people the account may write to,
// in the groups the server names, in the order each group first occurs.
// A tap opens the person's profile card. Registered as the screen
// "PeerChatContactViewController". Main thread only.
class PeerChatContactViewController : public BaseTableViewController {
public:
    static constexpr const char* kTitle = "通讯录";
    // Where a contact without a group name is listed.
    static constexpr const char* kUngroupedName = "其他";
    static constexpr double kRowHeight = 50;
    static constexpr double kHeaderHeight = 30;

    std::string className() const override { return "PeerChatContactViewController"; }

    const std::map<std::string, std::vector<std::shared_ptr<ChatContactsUserModel>>>& dataDict() const { return m_dataDict; }
    const std::vector<std::string>& sectionArray() const { return m_sectionArray; }

    void loadData();

    int64_t numberOfSectionsInTableView(platform::UITableView&) override;
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return kRowHeight; }
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return kHeaderHeight; }
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t section) override;
    void tableViewWillDisplayCell(platform::UITableView&, platform::UITableViewCell& cell, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    void configtableView();
    void contactsArrived(const std::vector<std::shared_ptr<ChatContactsUserModel>>& contacts);
    const std::vector<std::shared_ptr<ChatContactsUserModel>>* membersOfSection(int64_t section) const;

    std::map<std::string, std::vector<std::shared_ptr<ChatContactsUserModel>>> m_dataDict;
    std::vector<std::string> m_sectionArray;
};

// Registers "PeerChatContactViewController" with ScreenRegistry.
void registerPeerChatContactScreen();

}
