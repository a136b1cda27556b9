#pragma once

#include "app/common/base_view_controller.h"

#include "service/cloud_manager_delegate.h"

#include "core/model/chat_records.h"

#include "platform/ui/table_view.h"

#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The account's private conversations, newest first, each with the other
// user's picture and name, the preview, time and unread count. A tap opens
// the chat; a swipe deletes the conversation and its messages on this
// device only; "通讯录" opens the address book. Leaving brings the menu's
// private-chat row up to date. Main thread only.
class PeerChatMenuViewController : public BaseTableViewController, public CloudManagerDelegate {
public:
    static constexpr double kRowHeight = 61;

    ~PeerChatMenuViewController() override;
    std::string className() const override { return "PeerChatMenuViewController"; }

    const std::vector<std::shared_ptr<PeerChatMenu>>& dataSource() const { return m_dataSource; }

    void refreshPeerChatMenu();
    void contact();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    bool tableViewCanEditRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return true; }
    void tableViewCommitEditingStyle(platform::UITableView&, platform::UITableViewCellEditingStyle, const platform::NSIndexPath&) override;

    void didUpdatePeerChatMenu() override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const std::shared_ptr<void>& sender) override;

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<PeerChatMenuViewController> self();

    std::vector<std::shared_ptr<PeerChatMenu>> m_dataSource;
    std::shared_ptr<PeerChatMenu> m_peerModel;
};

}
