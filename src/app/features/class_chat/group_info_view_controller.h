#pragma once

#include "app/common/base_view_controller.h"

#include "service/cloud_manager_delegate.h"

#include "core/model/member_records.h"
#include "core/model/user_tables.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/switch_control.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The title of a group chat and of its information screen: the title in
// bold accent red, followed by a muted icon while the group is muted. Set
// notPush first, then title: each title rebuilds the view.
class ChatNavTitleView : public platform::UIView {
public:
    static constexpr double kMaxTitleWidth = 280;
    static constexpr double kHeight = 44;
    static constexpr const char* kNotPushImage = "chatRoomNotPush";

    static std::shared_ptr<ChatNavTitleView> make();
    using platform::UIView::UIView;

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    bool notPush() const { return m_notPush; }
    // Shown when the title is next set.
    void setNotPush(bool notPush) { m_notPush = notPush; }
    double titleWidth() const { return m_titleWidth; }
    const std::shared_ptr<platform::UILabel>& titleLabel();
    const std::shared_ptr<platform::UIImageView>& notPushImageView();

    std::string className() const override { return "ChatNavTitleView"; }

private:
    std::string m_title;
    bool m_notPush { false };
    double m_titleWidth { 0 };
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UIImageView> m_notPushImageView;
};

// The class chat's member action: a new teachers' class-members screen
// ("ClassMatesViewController", made by name, as the area that builds it is
// not included here), pushed animated on the stack of the given screen.
void pushClassMembersScreen(platform::UIViewController& from);

// A group chat's information: the members in a grid of four, "消息免打扰"
// (the group's push mute) and "清空聊天记录". Opened by the group chat with
// type 1 (class group) or 2 (teachers' group), the stored mute record and
// the two blocks. For a teacher of a class group the bar's right button
// "班级成员" is the chat's member action: the teachers' class members, with
// the invitations and the families asking to join. Registered as the screen
// "GroupMemberListViewController" (argument "type"). Main thread only.
class GroupMemberListViewController : public BaseViewController,
                                      public platform::UITableViewDataSource,
                                      public platform::UITableViewDelegate,
                                      public CloudManagerDelegate {
public:
    static constexpr const char* kCellIdentifier = "GroupMemberListCell";
    static constexpr const char* kMuteTitle = "消息免打扰";
    static constexpr const char* kClearTitle = "清空聊天记录";
    static constexpr const char* kMuteFailedText = "消息免打扰设置失败";

    ~GroupMemberListViewController() override;
    std::string className() const override { return "GroupMemberListViewController"; }

    // Opener's inputs, set before the view loads.
    int64_t type() const { return m_type; }
    void setType(int64_t type) { m_type = type; }
    const std::shared_ptr<MuteNotification>& model() const { return m_model; }
    void setModel(std::shared_ptr<MuteNotification> model) { m_model = std::move(model); }
    // Clears the chat history of the given chat type.
    std::function<void(int64_t type)> deleteChatHistory;
    // The new mute state, also when a failed change turns it back.
    std::function<void(bool muted)> switchMuteValue;

    const std::vector<std::shared_ptr<SimpleUserModel>>& members() const { return m_members; }
    const std::shared_ptr<UserConfig>& userConfig() const { return m_userConfig; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<ChatNavTitleView>& titleView();
    const std::shared_ptr<platform::UISwitch>& muteSwitch() const { return m_muteSwitch; }

    void switchAction(platform::UIControl& sender);
    void userHeaderClick(platform::UIControl& sender);

    int64_t numberOfSectionsInTableView(platform::UITableView&) override { return 2; }
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override { return 1; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t section) override { return section == 0 ? 20 : 1; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    // The change sent by the switch failed: the switch, the title and the
    // opener go back to the state before it.
    void failSetMuteNotification() override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<GroupMemberListViewController> self();
    void membersArrived(const std::shared_ptr<ChatMemberResponse>& response);
    void buildMemberHeader();
    void addClassMembersButton();
    void showMuted(bool muted);
    std::string titleText() const;

    int64_t m_type { 1 };
    std::shared_ptr<MuteNotification> m_model;
    std::vector<std::shared_ptr<SimpleUserModel>> m_members;
    std::shared_ptr<UserConfig> m_userConfig;
    std::shared_ptr<platform::UITableView> m_tableView;
    std::shared_ptr<ChatNavTitleView> m_titleView;
    std::shared_ptr<platform::UISwitch> m_muteSwitch;
    // The state before the latest change sent, which a failure restores.
    bool m_mutedBeforeChange { false };
};

// Registers "GroupMemberListViewController" with ScreenRegistry.
void registerGroupMemberListScreen();

}
