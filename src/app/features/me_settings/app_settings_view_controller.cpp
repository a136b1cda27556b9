/*
 * Runs the settings screen: a table of fixed rows whose taps lead to cache clearing, other scenes,
 * sharing or the store, with a sign-out button in the table's footer. The folder work lies in
 * CacheFolder, which walks the caches through open descriptors and is run on a background queue;
 * results come back to the main queue and are dropped if the screen is gone. viewDidLoad must run
 * first, since it records the data home and creates the labels that later callbacks write to. The
 * cache label's text is also state: while it is empty, the clear row ignores taps.
 */
#include "app/features/me_settings/app_settings_view_controller.h"

#include "app/features/me_settings/me_settings_support.h"

#include "app/common/app_image.h"
#include "app/common/share/share_record_util.h"

#include "kit/alert_builders.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/media/image_loader.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"

#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sprout {

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The log the application writes into its caches; clearing removes it, so
// it is opened again afterwards rather than left writing to an unlinked file.
constexpr const char* kCachesLogName = "corvil.log";

// Sends the event by name without parameters. It is called from tap handlers on the main thread
// and from the background clearing block.
void trackSetting(const char* event)
{
    MyHelper::addZadTrackCustomEvent(event, std::nullopt);
}

// One button of the share panel: its caption, its image name and the number passed to
// ShareRecordUtil::shareText.
struct ShareTarget {
    const char* text;
    const char* image;
    int64_t type;
};
// The order here is the order of the buttons. The type is stored with each entry, not derived from
// its position: the fourth entry has type 2, so entries can be moved as long as each keeps its
// number.
constexpr ShareTarget kShareTargets[] = {
    { "微信好友", "share_platform_wechat", 0 },
    { "微信朋友圈", "share_platform_wechat_moment", 1 },
    { "新浪微博", "share_platform_sina", 4 },
    { "QQ好友", "share_platform_qqfriend", 2 },
};

// Deeper than this a tree is left as it is: each level holds a descriptor.
constexpr int kMaxFolderDepth = 128;

// Adds the files of one open folder to the running total, then descends. The caller keeps
// ownership of `folder`, while each child descriptor opened here is closed here. With the root at
// depth 0, files in a folder at depth 128 still count, but its subfolders are not entered.
void addSizes(int folder, float& total, int depth)
{
    for (const std::string& name : folderEntries(folder)) {
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW describes a link itself, not its target, so a link is neither a
        // regular file nor a folder here and adds 0. An entry that cannot be examined is passed
        // over in the same way.
        const bool known = ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        const double bytes = known && S_ISREG(info.st_mode) ? static_cast<double>(info.st_size) : 0;
        // Bytes become MB by two divisions by 1024: a file of 1,572,864 bytes adds 1.5. The sum is
        // narrowed to float after every entry, so the rounding depends on the order of the
        // entries.
        total = static_cast<float>(total + bytes / 1024 / 1024);
        if (known && S_ISDIR(info.st_mode) && depth < kMaxFolderDepth) {
            const int child = openChildFolder(folder, name);
            // A folder that cannot be opened counts 0 and the walk goes on with its siblings.
            if (child >= 0) {
                addSizes(child, total, depth + 1);
                ::close(child);
            }
        }
    }
}

}

// --- CacheFolder -----------------------------------------------------------------

float CacheFolder::sizeInMegabytes(const fs::path& home, const fs::path& relative)
{
    float total = 0;
    const int root = openFolderBeneath(home, relative);
    if (root < 0)
        return total;
    addSizes(root, total, 0);
    ::close(root);
    return total;
}

std::string CacheFolder::sizeText(float megabytes)
{
    // Large enough for any finite float: at most 39 digits before the point, then ".00MB" and the
    // terminator, 45 bytes in all.
    char text[64];
    std::snprintf(text, sizeof text, "%.2fMB", static_cast<double>(megabytes));
    return text;
}

bool CacheFolder::contains(const fs::path& home, const fs::path& relative, const std::string& name)
{
    const int root = openFolderBeneath(home, relative);
    if (root < 0)
        return false;
    struct stat info {};
    // Only the success of the call matters, not the details it fills in. A failure for any reason
    // reads as "not there".
    const bool found = ::fstatat(root, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    ::close(root);
    return found;
}

bool CacheFolder::clear(const fs::path& home, const fs::path& relative)
{
    // Everything goes through descriptors of folders opened without
    // following links, so a folder swapped for a link while the clearing
    // runs leads nowhere outside.
    const int root = openFolderBeneath(home, relative);
    if (root < 0)
        return false;
    removeFolderEntry(root, "videos");
    for (const std::string& name : folderEntries(root))
        removeFolderEntry(root, name);
    ::close(root);
    return true;
}

// --- AppSettingsViewController ----------------------------------------------------

AppSettingsViewController::AppSettingsViewController()
    : BaseTableViewController(UITableViewStyle::Grouped)
{
}

// Requires that a shared_ptr already owns the screen, so it cannot be used in the constructor;
// viewDidLoad is the first place here that calls it.
std::shared_ptr<AppSettingsViewController> AppSettingsViewController::self()
{
    return std::static_pointer_cast<AppSettingsViewController>(shared_from_this());
}

void AppSettingsViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle("设置");
    m_home = dataHome();

    auto notifications = makeSettingRow("新消息通知", " ");
    m_notificationLabel = notifications->detailTextLabel();
    auto cache = makeSettingRow("清除缓存", " ", false);
    m_cacheLabel = cache->detailTextLabel();
    // Emptied until the first measurement arrives. The tap handler checks for empty text, so
    // clearing cannot be started before a size is shown.
    m_cacheLabel->setText("");
    auto version = makeSettingRow("当前版本", " ", false);
    m_versionLabel = version->detailTextLabel();
    // tableViewDidSelectRowAtIndexPath addresses these rows by literal section and row, for
    // example section 2, row 3 for sharing. Moving or inserting a row here requires the same
    // change there.
    m_rows = {
        { notifications },
        { cache },
        { makeSettingRow("意见反馈"), makeSettingRow("欢迎页"), makeSettingRow("关于我们"), makeSettingRow("推荐给朋友"),
          makeSettingRow("给我们评分") },
        { version },
    };

    auto signOut = UIView::make<UIView>(CGRect(0, 0, UIScreen::mainScreen().bounds().width(), 80));
    // Inset 15 on both sides, hence the width less 30: 290 on a 320-wide screen. From y 20 with
    // height 44 it leaves 16 free at the bottom of the 80-high footer.
    auto button = UIView::make<UIButton>(CGRect(15, 20, UIScreen::mainScreen().bounds().width() - 30, 44));
    button->setTitle("退出登录", UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->setBackgroundColor(CustomAlertView::accentColor());
    button->layer().cornerRadius = 5;
    button->addTarget(targetAction(self(), &AppSettingsViewController::logout), UIControlEventTouchUpInside);
    signOut->addSubview(button);
    tableView()->setTableFooterView(signOut);

    // Started only after m_home and m_cacheLabel are set, because the background block copies the
    // first and the result is written to the second.
    asyncCheckTmpSize();

    auto stored = DBManager::sharedInstance().getCurrentVersion();
    // A stored version equal to the development marker shows "开发版本" (development version). With
    // nothing stored, or any other value, the text comes from appVersion(), not from the store.
    m_versionLabel->setText(stored && *stored == kDevelopmentVersion ? std::string("开发版本") : appVersion());
    m_notificationLabel->setText(MyHelper::isAllowedNotification() ? "已开启" : "已关闭");
}

int64_t AppSettingsViewController::numberOfSectionsInTableView(UITableView&)
{
    return static_cast<int64_t>(m_rows.size());
}

int64_t AppSettingsViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    // A section outside the table has 0 rows. The four sections built in viewDidLoad give 1, 1, 5
    // and 1.
    return section >= 0 && static_cast<size_t>(section) < m_rows.size() ? static_cast<int64_t>(m_rows[static_cast<size_t>(section)].size()) : 0;
}

std::shared_ptr<UITableViewCell> AppSettingsViewController::tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= m_rows.size())
        return nullptr;
    const auto& rows = m_rows[static_cast<size_t>(indexPath.section)];
    // Hands out the stored cell itself instead of a reused one, which is why the label pointers
    // taken in viewDidLoad keep pointing at what is displayed.
    return indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < rows.size() ? rows[static_cast<size_t>(indexPath.row)] : nullptr;
}

void AppSettingsViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const auto section = indexPath.section;
    const auto row = indexPath.row;
    if (section == 0 && row == 0) {
        showNotificationHint();
    } else if (section == 1 && row == 0) {
        // Empty text means the first size is still being measured. After a clearing the label
        // holds "0MB", so the row responds again.
        if (!m_cacheLabel->text().empty())
            askClearCache();
    } else if (section == 2 && row == 0) {
        performSegueWithIdentifier("FeedBackSegue");
    } else if (section == 2 && row == 1) {
        trackSetting("mine_grouplist_setting_welcompage");
        auto pages = ScreenRegistry::shared().instantiate("IntroductoryViewController",
            { { "displayCloseBtn", true }, { "isNewInstallation", false } });
        presentViewController(pages, true);
    } else if (section == 2 && row == 2) {
        performSegueWithIdentifier("AboutUsSegue");
    } else if (section == 2 && row == 3) {
        showShareView();
    } else if (section == 2 && row == 4) {
        trackSetting("mine_grouplist_setting_score");
        UIApplication::sharedApplication().openURL(kStoreAddress);
    }
}

void AppSettingsViewController::asyncCheckTmpSize()
{
    m_measuring = true;
    // Held weakly so that a long walk does not keep a closed screen alive. The path is copied into
    // the block, so the background thread does not read the screen's members.
    std::weak_ptr<AppSettingsViewController> weak = self();
    dispatchAsyncGlobal([weak, home = m_home] {
        auto text = CacheFolder::sizeText(CacheFolder::sizeInMegabytes(home, cachesPathInDataHome()));
        dispatchAsyncMain([weak, text] {
            if (auto screen = weak.lock())
                screen->setCacheLabelText(text);
        });
    });
}

// Also ends the measuring state begun by asyncCheckTmpSize, which calls this on the main queue.
void AppSettingsViewController::setCacheLabelText(const std::string& text)
{
    m_measuring = false;
    m_cacheLabel->setText(text);
}

void AppSettingsViewController::askClearCache()
{
    std::weak_ptr<AppSettingsViewController> weak = self();
    CustomAlertView::make(std::nullopt, std::string("确定清除吗？"), localizedString("Cancel"), localizedString("Ok"),
        [weak](bool, long index) {
            // The alert's second button, Ok, has index 1; anything else leaves the cache alone.
            // The screen is locked just long enough to copy its path, so a confirmed clearing runs
            // to its end even if the screen is closed meanwhile.
            auto screen = weak.lock();
            if (!screen || index != 1)
                return;
            dispatchAsyncGlobal([weak, home = screen->m_home] {
                trackSetting("mine_grouplist_setting_clear");
                const fs::path caches = cachesPathInDataHome();
                // Must be asked before clearing, which removes the log along with the rest. The
                // log is reopened only if it was in this folder beforehand; otherwise clearing
                // would create a file that was not there.
                const bool logged = CacheFolder::contains(home, caches, kCachesLogName);
                if (!CacheFolder::clear(home, caches))
                    NSLog("the caches folder was not cleared: it is missing or reached through a symbolic link");
                else if (logged && !redirectLogToFile(home / caches / kCachesLogName))
                    NSLog("the log could not be opened again after the cache was cleared");
                dispatchAsyncMain([weak] {
                    if (auto screen = weak.lock())
                        screen->clearCacheSuccess();
                });
            });
        })
        ->show();
}

void AppSettingsViewController::clearCacheSuccess()
{
    m_cacheLabel->setText("0MB");
}

void AppSettingsViewController::showNotificationHint()
{
    CustomAlertView::make(std::nullopt,
        std::string("请在iPhone的“设置”－“通知”功能中，找到应用程序“露莫”，开启或关闭露莫的新消息通知！"),
        std::string("我知道了"), std::string("立即设置"), [](bool, long index) {
            // Index 1 is "立即设置" (set it now); the other button just closes the hint.
            if (index == 1)
                UIApplication::sharedApplication().openURL(kNotificationSettingsAddress);
        })
        ->show();
}

void AppSettingsViewController::showShareView()
{
    auto tabs = tabBarController();
    // The tab bar controller's view also contains the tab bar, so it is preferred as host; without
    // such a controller the panel goes into the screen's own view.
    std::shared_ptr<UIView> host = tabs ? tabs->view() : view();
    m_sharePanel = std::make_shared<IconButtonPanel>("推荐到", host);
    m_sharePanel->setNumberOfButtonsPerLine(4);
    // The screen owns the panel and the panel keeps these blocks, so a strong capture would form a
    // cycle and neither would be freed.
    std::weak_ptr<AppSettingsViewController> weak = self();
    for (const auto& target : kShareTargets) {
        const int64_t type = target.type;
        m_sharePanel->addButton(target.text, appImageNamed(target.image), [weak, type] {
            if (auto screen = weak.lock())
                screen->sharedSelected(type);
        });
    }
    m_sharePanel->show();
}

void AppSettingsViewController::sharedSelected(int64_t type)
{
    trackSetting("mine_grouplist_setting_shareapp");
    ShareRecordUtil::shareText(std::string(kRecommendText) + MyHelper::webBaseUrl() + "/app", type);
}

void AppSettingsViewController::logout()
{
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::string("退出后您将无法使用露莫，是否退出？"),
        std::string("退出当前帐号"), {}, std::string("取消"), [](UIActionSheet&, long index) {
            // Index 0 is the sheet's sign-out button, unlike the alerts above, where the
            // confirming button is 1.
            if (index != 0)
                return;
            trackSetting("mine_grouplist_setting_loginout");
            CloudManager::sharedInstance().asyncLogoff();
        });
    sheet->showInView(view());
}

}
