#pragma once

#include "app/common/base_view_controller.h"

#include "platform/ui/icon_button_panel.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// What the cache row measures and clears: everything in the caches folder
// `relative` beneath `home`, reached without a symbolic link at any level
// below the home (the caches folder itself included). Inside it a link is
// neither followed nor measured, and clearing removes the link itself.
struct CacheFolder {
    // The sum of the regular files' sizes in MB, added up in single
    // precision as the row has always shown it; links and unreadable items
    // count 0, and so does a folder that cannot be reached.
    static float sizeInMegabytes(const std::filesystem::path& home, const std::filesystem::path& relative);
    // "%.2fMB".
    static std::string sizeText(float megabytes);
    // Whether the folder holds an entry of that name (a link counts).
    static bool contains(const std::filesystem::path& home, const std::filesystem::path& relative, const std::string& name);
    // Removes "videos", then every item found in the folder. Errors are
    // passed over; false when the folder cannot be reached, and then
    // nothing was removed.
    static bool clear(const std::filesystem::path& home, const std::filesystem::path& relative);
};

// The settings pushed by the Me tab's settings button (scene "AppSetting"):
// notifications, the cache, feedback, the welcome pages, about, sharing the
// application, the store rating, the version, and signing out.
class AppSettingsViewController : public BaseTableViewController {
public:
    static constexpr const char* kDevelopmentVersion = "@BUILD@";
    static constexpr const char* kRecommendText = "亲，我正在使用露莫记录孩子成长，非常好，推荐给你！下载地址：";
    static constexpr const char* kStoreAddress = "itms-apps://itunes.apple.com/app/id1009353744";
    static constexpr const char* kNotificationSettingsAddress = "prefs:root=NOTIFICATIONS_ID";

    AppSettingsViewController();
    std::string className() const override { return "AppSettingsViewController"; }

    const std::shared_ptr<platform::UILabel>& versionLabel() const { return m_versionLabel; }
    const std::shared_ptr<platform::UILabel>& cacheLabel() const { return m_cacheLabel; }
    const std::shared_ptr<platform::UILabel>& isEnabledRemoteNotification() const { return m_notificationLabel; }
    bool isMeasuring() const { return m_measuring; }
    const std::shared_ptr<platform::IconButtonPanel>& sharePanel() const { return m_sharePanel; }

    void asyncCheckTmpSize();
    void setCacheLabelText(const std::string& text);
    void logout();

    int64_t numberOfSectionsInTableView(platform::UITableView&) override;
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 12; }
    double tableViewHeightForFooterInSection(platform::UITableView&, int64_t) override { return 0.01; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<AppSettingsViewController> self();
    void showNotificationHint();
    void askClearCache();
    void clearCacheSuccess();
    void showShareView();
    void sharedSelected(int64_t type);

    // The data home when the screen was loaded: what it measures is what
    // it clears.
    std::filesystem::path m_home;
    std::vector<std::vector<std::shared_ptr<platform::UITableViewCell>>> m_rows;
    std::shared_ptr<platform::UILabel> m_versionLabel;
    std::shared_ptr<platform::UILabel> m_cacheLabel;
    std::shared_ptr<platform::UILabel> m_notificationLabel;
    std::shared_ptr<platform::IconButtonPanel> m_sharePanel;
    bool m_measuring { false };
};

}
