/*
 * Checks that measuring and clearing the cache stay inside one folder, first by calling
 * CacheFolder on a scratch tree and then through the cache row of the settings screen. The rest
 * drives that screen's version label, sign-out sheet and share panel. The screen tests open the
 * "AppSetting" scene, tap by visible text, call settle() to let pending work finish, and then read
 * labels, alerts or the disk. Account, window and navigation come from MeSettingsScreenTest, whose
 * SetUp signs in a fresh user before a test body runs.
 */
#include "app/features/me_settings/app_settings_view_controller.h"
#include "me_settings_test_support.h"

#include "platform/foundation/paths.h"
#include "platform/ui/driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace sprout;
using namespace sprout::platform;
namespace fs = std::filesystem;

namespace {

// The parent folders are made first because std::ofstream creates a file but no directories. An
// existing file is truncated, so calling this twice for one path still leaves exactly `bytes`
// bytes.
void writeFile(const fs::path& path, size_t bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

// Tests pass `base` and the relative name "Caches" to CacheFolder; `root` is that folder's full
// path. `outside` is its sibling, holding files that must be neither counted nor removed.
class CacheFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's
        // folders. Ids are reused, so whatever an earlier run left under the name is removed
        // before the folders are made.
        base = fs::temp_directory_path() / ("me-cache-" + std::to_string(::getpid()));
        fs::remove_all(base);
        root = base / "Caches";
        outside = base / "outside";
        fs::create_directories(root);
        fs::create_directories(outside);
    }
    void TearDown() override { fs::remove_all(base); }

    fs::path base;
    fs::path root;
    fs::path outside;
};

TEST_F(CacheFolderTest, SizesAreTheFilesUnderTheFolderInMegabytes)
{
    EXPECT_EQ(CacheFolder::sizeText(CacheFolder::sizeInMegabytes(base, "Caches")), "0.00MB");
    // One byte short of 1048576: the quotient 0.999999 must be rounded to "1.00MB", where cutting
    // off the digits would give "0.99MB".
    writeFile(root / "one", 1048575);
    EXPECT_EQ(CacheFolder::sizeText(CacheFolder::sizeInMegabytes(base, "Caches")), "1.00MB");
    // Half a megabyte two folders down shows that subfolders are counted: 1048575 + 524288 =
    // 1572863 bytes, which is 1.499999 and reads "1.50MB".
    writeFile(root / "ImageCache" / "a" / "b.jpg", 524288);
    EXPECT_EQ(CacheFolder::sizeText(CacheFolder::sizeInMegabytes(base, "Caches")), "1.50MB");
    // Linked files and folders outside are not measured.
    writeFile(outside / "big", 3 * 1048576);
    // Following one of these links would add 3 MB and read "4.50MB"; following both would read
    // "7.50MB".
    fs::create_symlink(outside / "big", root / "link-to-file");
    fs::create_directory_symlink(outside, root / "link-to-folder");
    EXPECT_EQ(CacheFolder::sizeText(CacheFolder::sizeInMegabytes(base, "Caches")), "1.50MB");
}

TEST_F(CacheFolderTest, ClearingEmptiesTheFolderAndLeavesWhatLinksPointTo)
{
    writeFile(root / "corvil.log", 10);
    writeFile(root / "videos" / "a.mp4", 10);
    writeFile(root / "ImageCache" / "x" / "y.jpg", 10);
    writeFile(outside / "keep.txt", 10);
    writeFile(outside / "inner" / "keep2.txt", 10);
    // Links to a file and to a folder are separate cases: a recursive delete that walked through
    // the folder link would take inner/keep2.txt with it.
    fs::create_symlink(outside / "keep.txt", root / "link-to-file");
    fs::create_directory_symlink(outside, root / "link-to-folder");
    EXPECT_TRUE(CacheFolder::clear(base, "Caches"));
    // The folder itself has to stay; its contents go, the two links included.
    EXPECT_TRUE(fs::exists(root));
    EXPECT_TRUE(fs::is_empty(root));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(outside / "inner" / "keep2.txt"));
}

// A link anywhere on the way to the folder, the folder itself included,
// leaves it unmeasured and uncleared: what the link points to is not the
// application's.
TEST_F(CacheFolderTest, AFolderReachedThroughALinkIsNeitherMeasuredNorCleared)
{
    // Exactly one megabyte, so a size taken through a link would read "1.00MB" instead of
    // "0.00MB".
    writeFile(outside / "Caches" / "precious.txt", 1048576);
    writeFile(outside / "Caches" / "inner" / "precious2.txt", 10);
    // Two shapes of the same trap: in the first path the folder itself is the link, in the second
    // the link is its parent and the last component is a real directory.
    fs::create_directory_symlink(outside / "Caches", base / "LinkedCaches");
    fs::create_directory_symlink(outside, base / "LinkedLibrary");
    for (const char* relative : { "LinkedCaches", "LinkedLibrary/Caches" }) {
        SCOPED_TRACE(relative);
        EXPECT_EQ(CacheFolder::sizeText(CacheFolder::sizeInMegabytes(base, relative)), "0.00MB");
        EXPECT_FALSE(CacheFolder::contains(base, relative, "precious.txt"));
        EXPECT_FALSE(CacheFolder::clear(base, relative));
        EXPECT_TRUE(fs::exists(outside / "Caches" / "precious.txt"));
        EXPECT_TRUE(fs::exists(outside / "Caches" / "inner" / "precious2.txt"));
    }
}

class AppSettingsTest : public MeSettingsScreenTest {
protected:
    // Uses EXPECT_TRUE because the ASSERT macros return without a value and cannot stand in a
    // function that returns one. After a failed cast the caller gets null.
    std::shared_ptr<AppSettingsViewController> openSettings()
    {
        auto settings = std::dynamic_pointer_cast<AppSettingsViewController>(showScene("AppSetting"));
        EXPECT_TRUE(settings);
        return settings;
    }
};

TEST_F(AppSettingsTest, VersionAndNotificationsAreShownAtLoad)
{
    for (const auto& [stored, shown] : std::vector<std::pair<std::string, std::string>> {
             { "@BUILD@", "开发版本" },
             { "9.9.9", appVersion() },
         }) {
        // The version must be stored before the scene opens, since the label is read right after
        // loading. With "9.9.9" stored, the label is expected to show appVersion() and not the
        // stored text.
        db.saveCurrentVersion(stored);
        auto settings = openSettings();
        EXPECT_EQ(settings->versionLabel()->text(), shown);
        EXPECT_EQ(settings->isEnabledRemoteNotification()->text(), "已关闭");
    }
}

TEST_F(AppSettingsTest, TheCacheRowAsksBeforeClearingAndShowsZero)
{
    writeFile(cachesDirectory() / "me-settings-test" / "blob", 2 * 1048576);
    auto settings = openSettings();
    EXPECT_FALSE(settings->isMeasuring());
    const std::string measured = settings->cacheLabel()->text();
    // The exact size is left open because the caches directory may hold other files too. "0MB" is
    // the text shown after clearing; a measured empty folder reads "0.00MB", so the two states can
    // be told apart.
    EXPECT_NE(measured, "0MB");
    EXPECT_EQ(measured.substr(measured.size() - 2), "MB");

    ASSERT_TRUE(tapRowWithText("清除缓存"));
    settle();
    // The part before the bar is the alert's title, which is empty here.
    EXPECT_EQ(alertsShown(), (std::vector<std::string> { "|确定清除吗？" }));
    ASSERT_TRUE(answerAlert("Cancel"));
    settle();
    EXPECT_TRUE(fs::exists(cachesDirectory() / "me-settings-test" / "blob"));

    ASSERT_TRUE(tapRowWithText("清除缓存"));
    ASSERT_TRUE(answerAlert("Ok"));
    settle();
    EXPECT_FALSE(fs::exists(cachesDirectory() / "me-settings-test"));
    EXPECT_EQ(settings->cacheLabel()->text(), "0MB");
}

// The size is measured in the background while the screen comes up, so the
// row may be drawn before the size arrives or after; either way the size and
// then "0MB" are on the screen, every time the settings are opened.
TEST_F(AppSettingsTest, TheCacheSizeIsShownWhetherItArrivesBeforeOrAfterTheRowIsDrawn)
{
    // An ASSERT that fails in here leaves the lambda and not the test, so the remaining openings
    // still run.
    const auto openAndClear = [this](bool rowDrawnFirst) {
        writeFile(cachesDirectory() / "me-settings-test" / "blob", 2 * 1048576);
        // Builds the scene by hand instead of through openSettings(), so that the test decides
        // whether the layout comes before or after settle().
        auto settings = std::dynamic_pointer_cast<AppSettingsViewController>(
            platform::UIStoryboard::storyboardWithName("Setting").instantiateViewControllerWithIdentifier("AppSetting"));
        ASSERT_TRUE(settings);
        navigation = platform::UINavigationController::make(settings);
        window->setRootViewController(navigation);
        // Laying out now draws the row before settle() lets the background measuring deliver its
        // size.
        if (rowDrawnFirst)
            window->layoutIfNeeded();
        settle();
        const std::string measured = settings->cacheLabel()->text();
        ASSERT_NE(measured, "");
        // Looks the text up among the visible views, since a label object can hold the right text
        // without being on the screen.
        EXPECT_NE(platform::visibleViewWithText(measured), nullptr) << measured;

        ASSERT_TRUE(tapRowWithText("清除缓存"));
        ASSERT_TRUE(answerAlert("Ok"));
        settle();
        EXPECT_NE(platform::visibleViewWithText("0MB"), nullptr);
    };
    for (bool rowDrawnFirst : { true, false }) {
        SCOPED_TRACE(rowDrawnFirst ? "row drawn first" : "size first");
        openAndClear(rowDrawnFirst);
    }

    // With the measuring on real threads the order is whatever it is.
    settle();
    // The switch comes after settle(), so work queued in the earlier mode is finished before
    // threads take over. Several openings follow because one run shows just one of the possible
    // orders.
    platform::setDispatchMode(platform::DispatchMode::Threaded);
    for (int opening = 1; opening <= 4; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        openAndClear(false);
    }
}

TEST_F(AppSettingsTest, ALinkedCachesFolderIsLeftAloneByTheCacheRow)
{
    const fs::path elsewhere = dataHome() / "elsewhere";
    writeFile(elsewhere / "precious.txt", 2 * 1048576);
    // The real folder has to go first: a symlink cannot be created at a path that already exists.
    fs::remove_all(cachesDirectory());
    fs::create_directory_symlink(elsewhere, cachesDirectory());

    auto settings = openSettings();
    EXPECT_EQ(settings->cacheLabel()->text(), "0.00MB") << "nothing outside is measured";
    ASSERT_TRUE(tapRowWithText("清除缓存"));
    ASSERT_TRUE(answerAlert("Ok"));
    settle();
    EXPECT_TRUE(fs::exists(elsewhere / "precious.txt")) << "nothing outside is removed";
    // Clearing must not remove the link either. The row still changes to "0MB" after the answer,
    // although nothing was deleted.
    EXPECT_TRUE(fs::is_symlink(cachesDirectory()));
    EXPECT_EQ(settings->cacheLabel()->text(), "0MB");
}

TEST_F(AppSettingsTest, AnEmptyCacheLabelTakesNoTap)
{
    auto settings = openSettings();
    // The tap still lands on the row, as the ASSERT shows, so it is the screen that ignores it
    // while the label has no text.
    settings->setCacheLabelText("");
    ASSERT_TRUE(tapRowWithText("清除缓存"));
    settle();
    EXPECT_TRUE(alertsShown().empty());
}

TEST_F(AppSettingsTest, SigningOutAsksFirst)
{
    auto settings = openSettings();
    ASSERT_TRUE(tapText("退出登录"));
    settle();
    // The sheet is fetched itself because alertsShown() reads messages from alert views and custom
    // alert views; for an action sheet it would give the title with an empty message.
    auto sheet = std::dynamic_pointer_cast<UIActionSheet>(AlertCenter::shared().topAlert());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "退出后您将无法使用露莫，是否退出？");
    ASSERT_TRUE(answerAlert("取消"));
    settle();
    EXPECT_TRUE(manager.currentAccount());
}

TEST_F(AppSettingsTest, SharingOffersFourTargets)
{
    auto settings = openSettings();
    ASSERT_TRUE(tapRowWithText("推荐给朋友"));
    settle();
    ASSERT_TRUE(settings->sharePanel());
    std::vector<std::string> texts;
    // Collected in button order, so the comparison fixes the order of the targets as well as their
    // names.
    for (const auto& button : settings->sharePanel()->buttons())
        texts.push_back(button->displayedText());
    EXPECT_EQ(texts, (std::vector<std::string> { "微信好友", "微信朋友圈", "新浪微博", "QQ好友" }));
    EXPECT_EQ(settings->sharePanel()->title(), "推荐到");
}

}
