/*
 * Follows photo picking from the album list to what the host screen receives, on a small photo
 * library written to disk with chosen file ages. Tests that need a window build on
 * PhotoPickerTest, which installs a virtual clock and deterministic dispatch; they tap rows, items
 * and bar buttons by their text and then read the controllers or the host. settle() belongs after
 * a step that loads or presents something, because the result is not there before. Counting,
 * sorting, duration and footer rules are called directly, without a screen. The clock, the
 * dispatch mode and the photo folder are shared, so the fixture puts them back after each test.
 */
#include "app/common/media/zovi_photo.h"
#include "app/common/photo_picker/album_common_view_controller.h"
#include "app/common/photo_picker/kebz_assets_collection_view_controller.h"
#include "app/common/photo_picker/kebz_image_picker_controller.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/permissions.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/timer.h"
#include "platform/media/image_codec.h"
#include "platform/ui/alert.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/drawing.h"
#include "platform/ui/driver.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/string_table.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_contrast.h"
#include "platform/ui/window.h"

#include "support/media_fixtures.h"
#include "support/photo_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using namespace sprout;
using namespace sprout::platform;
namespace fs = std::filesystem;

namespace {

// A screen built on the photo-picking base that keeps what the picker hands
// it, as the chat and the publishers do, and dismisses through the base.
class PickingScreen : public AlbumCommonViewController {
public:
    void setLimit(int64_t limit) { maxSeletedCount = limit; }
    void setTip(std::string tip) { m_maxinumNumberTip = std::move(tip); }
    // One flag per photo of the viewer. The length of the list also limits which indexes a change
    // may write to.
    void setSelections(std::vector<bool> flags) { m_selections = std::move(flags); }
    const std::vector<bool>& selections() const { return m_selections; }
    // Notes the file names in the order received and then passes the call on, since the base class
    // is what dismisses the picker. Names are appended, so a second report would add to the first.
    void kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController& picker, const KebzAssetList& assets) override
    {
        for (const auto& asset : assets)
            picked.push_back(asset->properties().fileName);
        AlbumCommonViewController::kebz_imagePickerControllerDidSelectAssets(picker, assets);
    }
    std::vector<std::string> picked;
};

// A delegate of the bare picker that writes down each report.
class PickerReports : public KebzImagePickerControllerDelegate {
public:
    // The path of single selection: one asset per call, with no Done button involved.
    void kebz_imagePickerControllerDidSelectAsset(KebzImagePickerController&, const std::shared_ptr<ALAsset>& asset) override
    {
        single.push_back(asset->properties().fileName);
    }
    void kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController&, const KebzAssetList& assets) override
    {
        // Opens a new inner list for each report, so one report of two assets stays different from
        // two reports of one.
        done.emplace_back();
        for (const auto& asset : assets)
            done.back().push_back(asset->properties().fileName);
    }
    void kebz_imagePickerControllerDidCancel(KebzImagePickerController&) override { ++cancels; }
    std::vector<std::string> single;
    std::vector<std::vector<std::string>> done;
    int cancels { 0 };
};

// A larger age means an older file. The library lists the oldest first, so the ages decide the
// order in which the tests expect the photos.
void pickerWritePhoto(const fs::path& path, int ageSeconds)
{
    ASSERT_TRUE(fixtures::writeAgedPhoto(path, 8, 8, ageSeconds));
}

void pickerWriteVideo(const fs::path& path, int ageSeconds)
{
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(fixtures::writeColourVideo(path, { fixtures::kVideoRed, fixtures::kVideoGreen }));
    // The time is set back after the video is written, because writing the file would make it new
    // again.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
}

class PhotoPickerTest : public ::testing::Test {
protected:
    // Dispatch mode and clock come first, so that all later work of the screen and the picker runs
    // under them. The photos are on disk before the screen is shown.
    void SetUp() override
    {
        setDispatchMode(DispatchMode::Deterministic);
        clock = VirtualClock::install();
        // The application's own string table, as the terminal reads it.
        Settings::shared().set("resourcesDirectory", (fs::path(__FILE__).parent_path() / "../../../resources").string());
        // Drops a table that a test has put in place, so the texts come from the resources folder
        // set just above.
        setStringTable(kKebzImagePickerStringTable, std::nullopt);

        // The camera roll: a.png (oldest) to c.png; an album with one
        // photo and a video; an album with only a video. Nothing else: what
        // an earlier test saved or wrote there would be listed too.
        auto photos = ALAssetsLibrary::photosDirectory();
        forgetPhotos();
        pickerWritePhoto(photos / "a.png", 500);
        pickerWritePhoto(photos / "b.png", 400);
        pickerWritePhoto(photos / "c.png", 300);
        // A folder below the photo directory becomes an album with the folder's name, while files
        // directly in the directory form the "Camera Roll".
        pickerWritePhoto(photos / "班级活动" / "d.png", 200);
        pickerWriteVideo(photos / "班级活动" / "party.mp4", 100);
        pickerWriteVideo(photos / "视频" / "clip.mp4", 100);

        // The screen sits in a navigation controller at the root, and presented() looks for the
        // picker on that controller.
        window->setRootViewController(UINavigationController::make(screen));
        window->makeKeyAndVisible();
        settle();
    }

    // Pending work is finished before and after the screen is taken off, while the virtual clock
    // and the deterministic mode still apply. Only then do dispatch and run loop return to their
    // normal state, and the photo files go last, when no screen can read them any more.
    void TearDown() override
    {
        settle();
        window->setRootViewController(nullptr);
        settle();
        AlertCenter::shared().clearHistory();
        UIApplication::sharedApplication().reset();
        setDispatchMode(DispatchMode::Threaded);
        RunLoop::main().setClock(nullptr);
        forgetPhotos();
    }

    static void forgetPhotos()
    {
        // With an error code remove_all() does not throw, and a folder that does not exist counts
        // as nothing to remove.
        std::error_code ec;
        fs::remove_all(ALAssetsLibrary::photosDirectory(), ec);
    }

    // What the screen's stack presents (the picker's navigation controller).
    std::shared_ptr<UIViewController> presented() { return window->rootViewController()->presentedViewController(); }

    // Waits until no work is pending, for at most 20 seconds, and then moves the virtual clock on
    // by one second. A timeout fails the test instead of letting it read half-loaded screens.
    void settle()
    {
        ASSERT_TRUE(runUntilQuiet(std::chrono::seconds(20)));
        clock->advance(std::chrono::seconds(1));
    }

    // Opens the picker the way a host does, through chooseFromPhotos(), so the limit must be set
    // before that call. A limit of 0 means no upper limit. The album list is the first controller
    // on the presented stack and stays so when an album is pushed; the result is null if nothing
    // was presented.
    std::shared_ptr<KebzImagePickerController> openPicker(int64_t limit)
    {
        screen->setLimit(limit);
        screen->chooseFromPhotos();
        settle();
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(presented());
        EXPECT_TRUE(navigation);
        return navigation ? std::dynamic_pointer_cast<KebzImagePickerController>(navigation->viewControllers().front()) : nullptr;
    }

    // Taps the album's row by its name and returns the grid now on top of the stack. The result is
    // null when something else is on top, so callers check it before use.
    std::shared_ptr<KebzAssetsCollectionViewController> openAlbum(const std::string& name)
    {
        EXPECT_TRUE(tapRowWithText(name)) << name;
        settle();
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(presented());
        return navigation ? std::dynamic_pointer_cast<KebzAssetsCollectionViewController>(navigation->topViewController()) : nullptr;
    }

    void back()
    {
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(presented());
        ASSERT_TRUE(navigation);
        // Pops without animation, so there is no transition to wait for before the list is back.
        navigation->popViewControllerAnimated(false);
        settle();
    }

    // Builds "name count" for each row, for example "Camera Roll 3". A row whose cell has another
    // type gives "?", which then shows up in the failed comparison.
    static std::vector<std::string> rowNames(KebzImagePickerController& picker)
    {
        std::vector<std::string> names;
        for (int64_t row = 0; row < picker.tableView()->numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<KebzImagePickerGroupCell>(picker.tableView()->cellForRowAtIndexPath({ 0, row }));
            names.push_back(cell ? cell->nameLabel()->text() + " " + cell->countLabel()->text() : "?");
        }
        return names;
    }

    // Reads the marks from the collection view rather than from the picker's own list of choices,
    // so it reports what the user sees. Each path's row is also the index into the grid's assets.
    static std::vector<std::string> markedItems(KebzAssetsCollectionViewController& grid)
    {
        std::vector<std::string> names;
        for (const auto& path : grid.collectionView()->indexPathsForSelectedItems())
            names.push_back(grid.assets()[static_cast<size_t>(path.row)]->properties().fileName);
        return names;
    }

    std::shared_ptr<VirtualClock> clock;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<PickingScreen> screen = std::make_shared<PickingScreen>();
};

}

TEST(PhotoPickerRules, SelectionCountRuleTakesAtLeastOneAndIgnoresAMaximumBelowTheMinimum)
{
    struct Case {
        uint64_t minimum, maximum, count;
        bool valid;
    };
    // The count must reach the minimum, but at least 1, and a maximum below that lower bound is
    // ignored. So 0..0 takes 500, since 0 lies below 1, and 3..2 takes 30 but refuses 2. With 2..4
    // both ends count as valid.
    const Case cases[] = {
        { 0, 0, 0, false }, { 0, 0, 1, true }, { 0, 0, 500, true },
        { 0, 9, 9, true }, { 0, 9, 10, false },
        { 3, 2, 2, false }, { 3, 2, 3, true }, { 3, 2, 30, true },
        { 2, 4, 1, false }, { 2, 4, 4, true }, { 2, 4, 5, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kebzSelectionCountIsValid(c.count, c.minimum, c.maximum), c.valid)
            << c.minimum << ".." << c.maximum << " with " << c.count;
}

TEST(PhotoPickerRules, AlbumsSortByTheTypeListKeepingDeliveryOrder)
{
    auto group = [](std::string name, uint32_t type) { return std::make_shared<ALAssetsGroup>(std::move(name), type, KebzAssetList {}); };
    // Two albums stand apart in the delivered order, so a sort that did not keep equal types in
    // order could be noticed.
    std::vector<std::shared_ptr<ALAssetsGroup>> delivered { group("album 1", ALAssetsGroupAlbum), group("roll", ALAssetsGroupSavedPhotos),
        group("library", ALAssetsGroupLibrary), group("album 2", ALAssetsGroupAlbum), group("faces", ALAssetsGroupFaces) };
    auto names = [](const std::vector<std::shared_ptr<ALAssetsGroup>>& groups) {
        std::vector<std::string> out;
        for (const auto& g : groups)
            out.push_back(g->name());
        return out;
    };
    // The library moves to the front. The other four do not have a listed type of their own, so
    // they follow just as they were delivered.
    EXPECT_EQ(names(KebzImagePickerController::sortAssetsGroups(delivered, { ALAssetsGroupLibrary, ALAssetsGroupAll })),
        (std::vector<std::string> { "library", "album 1", "roll", "album 2", "faces" }));
    // Listed types come in the order of the list, which puts the roll before both albums although
    // album 1 was delivered first. The library and the faces are not listed and close the row.
    EXPECT_EQ(names(KebzImagePickerController::sortAssetsGroups(delivered, { ALAssetsGroupSavedPhotos, ALAssetsGroupAlbum })),
        (std::vector<std::string> { "roll", "album 1", "album 2", "library", "faces" }));
}

TEST(PhotoPickerRules, DurationsRoundTheSecondsUpAndCarryAWholeMinute)
{
    // Rounding comes before the split into minutes and seconds: 59.5 becomes 60 and reads "01:00",
    // not "00:60". 75.3 becomes 76 and reads "01:16". There is no field for hours, so 3600 seconds
    // read "60:00", and a negative length reads as zero.
    const std::pair<double, const char*> cases[] = {
        { 75.3, "01:16" }, { 59.5, "01:00" }, { 0, "00:00" }, { 0.2, "00:01" }, { 3599.2, "60:00" }, { -3, "00:00" },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(kebzDurationText(seconds), text) << seconds;
}

TEST(PhotoPickerRules, FooterKeysFollowTheFilterAndTheCounts)
{
    // Replaces the real texts with formats that try the filling: plain fields, a numbered field, a
    // doubled percent sign, a string field and a position too large for any integer.
    setStringTable(kKebzImagePickerStringTable, StringTable { { "format_photo_and_videos", "%ld photo, %ld videos" },
        { "format_photos", "%1$lu 张 (100%%)" }, { "format_video", "%s %ld" },
        { "format_videos", "%99999999999999999999999$ld 段" } });
    using F = KebzImagePickerControllerFilterType;
    // Only a count of exactly 1 takes the singular, so 0 is plural like 2. Under the Photos or
    // Videos filter the other count plays no part: 1 photo and 9 videos under Photos still give
    // "format_photo".
    EXPECT_EQ(kebzFooterKey(F::All, 1, 3), "format_photo_and_videos");
    EXPECT_EQ(kebzFooterKey(F::All, 1, 1), "format_photo_and_video");
    EXPECT_EQ(kebzFooterKey(F::All, 2, 1), "format_photos_and_video");
    EXPECT_EQ(kebzFooterKey(F::All, 0, 0), "format_photos_and_videos");
    EXPECT_EQ(kebzFooterKey(F::Photos, 1, 9), "format_photo");
    EXPECT_EQ(kebzFooterKey(F::Videos, 9, 2), "format_videos");
    EXPECT_EQ(kebzFooterText(F::All, 1, 3), "1 photo, 3 videos");
    // The field "%1$lu" picks the first count by position, and "%%" prints a single percent sign.
    EXPECT_EQ(kebzFooterText(F::Photos, 7, 0), "7 张 (100%)");
    // A field the counts cannot fill stays as written; nothing is read
    // that was not given.
    EXPECT_EQ(kebzFooterText(F::Videos, 0, 1), "%s 1");
    // The position has more digits than an integer can hold, so it must be treated as out of range
    // and not wrap round to a valid one. The field disappears and the text after it stays.
    EXPECT_EQ(kebzFooterText(F::Videos, 0, 5), " 段") << "a position beyond any count gives nothing";
    // One photo asks for "format_photo", which the table above does not contain, so the result is
    // empty and not the key itself.
    EXPECT_EQ(kebzFooterText(F::Photos, 1, 0), "") << "no text for the key";
    // The table is shared by the process, and this test has no fixture to clear it afterwards.
    setStringTable(kKebzImagePickerStringTable, std::nullopt);
}

TEST_F(PhotoPickerTest, ThePickerListsAlbumsWithPhotosUnderItsFilterInLibraryOrder)
{
    auto picker = openPicker(9);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "相册");
    EXPECT_EQ(picker->filterType(), KebzImagePickerControllerFilterType::Photos);
    // The video-only album is not listed; the mixed one counts its photo.
    EXPECT_EQ(rowNames(*picker), (std::vector<std::string> { "Camera Roll 3", "班级活动 1" }));
    // The album's newest asset is drawn last, in front, the older two
    // peeking out above it.
    auto roll = std::dynamic_pointer_cast<KebzImagePickerGroupCell>(picker->tableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(roll);
    // The thumbnail's drawing is recorded when the view is displayed, so the row is displayed by
    // hand before its operations are read.
    displayViewTree(*roll);
    ASSERT_TRUE(roll->thumbnailView()->drawing());
    std::vector<std::pair<std::string, std::vector<double>>> drawn;
    // For each picture drawn, keeps its name and its numbers: left, top, width and height. A
    // picture that is only known by name is marked as such, so it cannot pass for a loaded one.
    for (const auto& op : roll->thumbnailView()->drawing()->operations())
        if (op.name == "image")
            drawn.emplace_back(op.image ? op.image->name : "(by name) " + op.text, op.numbers);
    // Each newer picture is 4 points larger, starts 2 points further left and lies 2 points lower.
    // That leaves a 2-point strip of each older picture visible at the top.
    EXPECT_EQ(drawn, (std::vector<std::pair<std::string, std::vector<double>>> {
        { "a.png", { 4.5, 0.5, 61, 61 } }, { "b.png", { 2.5, 2.5, 65, 65 } }, { "c.png", { 0.5, 4.5, 69, 69 } } }));

    auto done = picker->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->isEnabled()) << "nothing chosen yet";

    auto grid = openAlbum("Camera Roll");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->title(), "Camera Roll");
    EXPECT_EQ(grid->numberOfPhotos(), 3u);
    // The footer is made during layout, so the grid is laid out before the footer is asked for.
    grid->collectionView()->layoutIfNeeded();
    auto footer = std::dynamic_pointer_cast<KebzAssetsCollectionFooterView>(
        grid->collectionView()->supplementaryViewForElementKind(UICollectionElementKindSectionFooter, { 0, 0 }));
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->textLabel()->text(), "3 张照片");
}

// The album rows as a person sees them: the last (up to) three photos of
// each album stacked, the newest in front with a white edge, the older two
// peeking out above it, the middle one taking the second of the three
// (with two, the newest again). Photos of distinct colours, oldest first,
// so the pixels tell which one lies where.
TEST_F(PhotoPickerTest, AlbumRowsDrawTheirNewestPhotosStacked)
{
    const PixelColor palette[] = { { 220, 40, 40, 255 }, { 40, 180, 60, 255 }, { 40, 80, 220, 255 }, { 230, 200, 30, 255 } };
    const PixelColor white { 255, 255, 255, 255 };
    struct Case {
        const char* album;
        int photos;
    } cases[] = { { "一张", 1 }, { "两张", 2 }, { "三张", 3 }, { "Camera Roll", 4 } };
    // Removes the photos written by SetUp, as they would mix with the coloured ones in the camera
    // roll.
    forgetPhotos();
    for (const auto& [album, photos] : cases) {
        const auto folder = std::string(album) == "Camera Roll" ? ALAssetsLibrary::photosDirectory() : ALAssetsLibrary::photosDirectory() / album;
        // The ages run 500, 400, 300, 200, so p0 is the oldest and palette[photos - 1] is the
        // colour of the newest.
        for (int i = 0; i < photos; ++i)
            ASSERT_TRUE(fixtures::writeAgedPhoto(folder / ("p" + std::to_string(i) + ".png"), 8, 8, 500 - i * 100, palette[i]));
    }
    auto picker = openPicker(9);
    ASSERT_TRUE(picker);

    // Run twice on the same picker, with a label that tells the two rounds apart in failure texts.
    auto check = [&](const std::string& when) {
        const auto shot = pictureOfScreen();
        ASSERT_TRUE(shot && shot->bitmap);
        const double scale = shot->scale;
        for (const auto& [album, photos] : cases) {
            std::shared_ptr<KebzImagePickerGroupCell> row;
            // Stops at the first row with the album's name, so the test does not depend on the
            // order of the albums.
            for (int64_t i = 0; i < picker->tableView()->numberOfRowsInSection(0) && !row; ++i)
                if (auto cell = std::dynamic_pointer_cast<KebzImagePickerGroupCell>(picker->tableView()->cellForRowAtIndexPath({ 0, i }));
                    cell && cell->nameLabel()->text() == album)
                    row = cell;
            ASSERT_TRUE(row) << album;
            const CGRect place = pictureRectOfView(*row->thumbnailView());
            // Turns a point inside the thumbnail view into a pixel of the screen picture: the
            // view's corner is added first, then the sum is multiplied by the picture's scale.
            auto at = [&](double x, double y) {
                return shot->bitmap->pixel(static_cast<int>((place.minX() + x) * scale), static_cast<int>((place.minY() + y) * scale));
            };
            const int shown = std::min(photos, 3);
            // Index of the oldest photo still drawn. With four photos it is 4 - 3 = 1, so p0 is
            // left out and the strips show palette[1] and palette[2] behind palette[3]. With two
            // photos it is 0, the back strip stays white and the middle one shows palette[1],
            // which is also the front.
            const int first = photos - shown;
            // The back one's strip (y 0.5 to 2), the middle one's (2.5 to
            // 4), the front one's middle, and the white edges left of it
            // and above it.
            const std::pair<const char*, std::pair<CGPoint, PixelColor>> probes[] = {
                { "back", { { 35, 1.2 }, shown == 3 ? palette[first] : white } },
                { "middle", { { 35, 3.2 }, shown >= 2 ? palette[first + 1] : white } },
                { "front", { { 35, 39 }, palette[photos - 1] } },
                { "front's left edge", { { 0.2, 39 }, white } },
                { "front's top edge", { { 35, 4.2 }, white } },
            };
            for (const auto& [where, probe] : probes) {
                const PixelColor seen = at(probe.first.x, probe.first.y);
                const PixelColor& want = probe.second;
                // Each colour channel may be off by up to 7, because scaling an 8-pixel photo up
                // can shift its colours a little. The palette colours lie much further apart than
                // that.
                EXPECT_TRUE(std::abs(seen.red - want.red) < 8 && std::abs(seen.green - want.green) < 8 && std::abs(seen.blue - want.blue) < 8)
                    << when << ": " << album << " (" << photos << "), " << where << ": " << int(seen.red) << "," << int(seen.green) << ","
                    << int(seen.blue) << " for " << int(want.red) << "," << int(want.green) << "," << int(want.blue);
            }
        }
        // The probes cover the thumbnails alone, so the whole window is also searched for pictures
        // that are missing or cannot be made out.
        EXPECT_TRUE(missingPictureNames(*window).empty()) << when;
        for (const auto& unseen : unreadableOnScreen().pictures)
            ADD_FAILURE() << when << ": " << unseen.describe();
    };
    check("at first");
    // Going into an album and back reloads the list, so the second check sees rows that were
    // filled again.
    ASSERT_TRUE(openAlbum("Camera Roll"));
    back();
    check("back from an album");
}

TEST_F(PhotoPickerTest, EveryKindOfAssetShowsUnderFilterAllWithItsFooter)
{
    auto reports = std::make_shared<PickerReports>();
    // Created without the host screen, the picker keeps its own defaults: it shows photos and
    // videos and takes a single choice. That is why the video-only album is listed here and the
    // mixed album counts 2.
    auto picker = KebzImagePickerController::create();
    picker->setDelegate(reports);
    screen->presentViewController(UINavigationController::make(picker), false);
    settle();
    EXPECT_EQ(rowNames(*picker), (std::vector<std::string> { "Camera Roll 3", "班级活动 2", "视频 1" }));
    EXPECT_FALSE(picker->navigationItem().rightBarButtonItem()) << "single selection has no Done";

    auto grid = openAlbum("班级活动");
    ASSERT_TRUE(grid);
    EXPECT_EQ(kebzFooterKey(grid->filterType(), grid->numberOfPhotos(), grid->numberOfVideos()), "format_photo_and_video");
    grid->collectionView()->layoutIfNeeded();
    // d.png is older than party.mp4, so the photo is item 0 and the video item 1.
    auto video = std::dynamic_pointer_cast<KebzAssetsCollectionViewCell>(grid->collectionView()->cellForItemAtIndexPath({ 0, 1 }));
    ASSERT_TRUE(video);
    ASSERT_TRUE(video->videoIndicatorView());
    EXPECT_EQ(video->videoIndicatorView()->frame().height(), 19);
    auto photo = std::dynamic_pointer_cast<KebzAssetsCollectionViewCell>(grid->collectionView()->cellForItemAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(photo);
    EXPECT_FALSE(photo->videoIndicatorView());

    // A single choice is reported at once; nothing is kept and no overlay
    // shows.
    ASSERT_TRUE(tapItemWithText("party.mp4"));
    EXPECT_EQ(reports->single, (std::vector<std::string> { "party.mp4" }));
    EXPECT_TRUE(picker->selectedAssets().empty());
    // The video cell fetched before the tap is still the one on screen, so an overlay left by the
    // choice would be found here.
    EXPECT_FALSE(video->overlayView());

    // The test taps Cancel on the album list, so the grid is left first.
    back();
    EXPECT_TRUE(tapNavigationItem(true, "Cancel"));
    EXPECT_EQ(reports->cancels, 1);
}

TEST_F(PhotoPickerTest, ChoicesSurviveAlbumsAndArriveInTheOrderMadeEachOnce)
{
    auto picker = openPicker(0);
    ASSERT_TRUE(picker);
    auto grid = openAlbum("Camera Roll");
    ASSERT_TRUE(grid);
    // c.png is chosen before a.png on purpose: the result must follow the order of the taps and
    // not the order in the album.
    ASSERT_TRUE(tapItemWithText("c.png"));
    ASSERT_TRUE(tapItemWithText("a.png"));
    EXPECT_TRUE(grid->navigationItem().rightBarButtonItem()->isEnabled());
    auto cell = std::dynamic_pointer_cast<KebzAssetsCollectionViewCell>(grid->collectionView()->cellForItemAtIndexPath({ 0, 2 }));
    ASSERT_TRUE(cell && cell->overlayView());
    // The mark is 24 points square and ends 4 points from the right and bottom edges, which gives
    // 24 + 4 = 28 for its corner.
    EXPECT_EQ(cell->overlayView()->checkmarkView()->frame(), CGRect(cell->bounds().width() - 28, cell->bounds().height() - 28, 24, 24));

    back();
    // The list reloaded on the way back; the choices stay.
    grid = openAlbum("班级活动");
    ASSERT_TRUE(grid);
    ASSERT_TRUE(tapItemWithText("d.png"));
    back();
    grid = openAlbum("Camera Roll");
    ASSERT_TRUE(grid);
    EXPECT_EQ(markedItems(*grid), (std::vector<std::string> { "a.png", "c.png" })) << "earlier choices show as chosen";

    // Unmarking an asset chosen before the list reloaded takes it out.
    ASSERT_TRUE(tapItemWithText("c.png ✓"));
    // The choices were c, a, d. Unmarking c leaves a, d, and choosing it again puts it at the end,
    // so the host receives a, d, c. An asset that was not recognised after the reload would appear
    // twice.
    ASSERT_TRUE(tapItemWithText("c.png"));
    ASSERT_TRUE(tapNavigationItem(false, "Done"));
    settle();
    EXPECT_EQ(screen->picked, (std::vector<std::string> { "a.png", "d.png", "c.png" }));
    EXPECT_FALSE(presented()) << "the base dismissed the picker";
}

TEST_F(PhotoPickerTest, TheMaximumRefusesOneMoreWithAnAlertUntilOneIsUnmarked)
{
    auto picker = openPicker(2);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->maximumNumberOfSelection(), 2u);
    auto grid = openAlbum("Camera Roll");
    ASSERT_TRUE(grid);
    ASSERT_TRUE(tapItemWithText("a.png"));
    ASSERT_TRUE(tapItemWithText("b.png"));
    // The return value is left alone here, since this tap is the one to be refused; the alert and
    // the marks below tell the outcome.
    tapItemWithText("c.png");

    auto alert = std::dynamic_pointer_cast<platform::CustomAlertView>(AlertCenter::shared().topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "最多只可选择2张照片");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string> { "我知道了" }));
    // The alert has to be answered before the test goes on, because a later check asks that no
    // alert is open.
    EXPECT_TRUE(answerAlert("我知道了"));
    EXPECT_EQ(markedItems(*grid), (std::vector<std::string> { "a.png", "b.png" })) << "the third stays unmarked";
    EXPECT_EQ(picker->selectedAssets().size(), 2u);

    // A marked item carries "✓" in its text. Unmarking it brings the count from 2 to 1, so c.png
    // fits again and no alert may appear.
    ASSERT_TRUE(tapItemWithText("a.png ✓"));
    ASSERT_TRUE(tapItemWithText("c.png"));
    EXPECT_FALSE(AlertCenter::shared().topAlert());
    EXPECT_EQ(markedItems(*grid), (std::vector<std::string> { "b.png", "c.png" }));
}

TEST_F(PhotoPickerTest, AHostsTipReplacesTheDefaultMessageAndCancelChangesNothing)
{
    // The host's text is set before the picker opens. It must appear word for word, while the
    // default message puts the limit into its text.
    screen->setTip("一次最多一张");
    auto picker = openPicker(1);
    ASSERT_TRUE(picker);
    auto grid = openAlbum("Camera Roll");
    ASSERT_TRUE(tapItemWithText("a.png"));
    tapItemWithText("b.png");
    auto alert = std::dynamic_pointer_cast<platform::CustomAlertView>(AlertCenter::shared().topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "一次最多一张");
    answerAlert("我知道了");

    back();
    ASSERT_TRUE(tapNavigationItem(true, "Cancel"));
    settle();
    EXPECT_FALSE(presented());
    // a.png was chosen before Cancel, so an empty list shows that the choice was dropped and not
    // delivered.
    EXPECT_TRUE(screen->picked.empty());
}

TEST_F(PhotoPickerTest, ALongAlbumOpensOnItsNewestAssets)
{
    // The ages run from 1000 down to 961 seconds, which makes the last file, p139, the newest and
    // item 39 in the grid.
    for (int i = 0; i < 40; ++i)
        pickerWritePhoto(ALAssetsLibrary::photosDirectory() / "长相册" / ("p" + std::to_string(100 + i) + ".png"), 1000 - i);
    auto picker = openPicker(0);
    ASSERT_TRUE(picker);
    auto grid = openAlbum("长相册");
    ASSERT_TRUE(grid);
    auto collection = grid->collectionView();
    // Proves that the album is longer than the screen. Without it the next comparison would also
    // hold for a short album, where both offsets can be 0.
    EXPECT_GT(collection->contentOffset().y, 0);
    EXPECT_EQ(collection->contentOffset().y, collection->maximumContentOffset().y);
    EXPECT_NE(collection->cellForItemAtIndexPath({ 0, 39 }), nullptr) << "the newest is in view";
}

TEST(AlbumCommonDataSource, IndexesBeyondTheListsGiveNothingAndFlagsStayInRange)
{
    auto screen = std::make_shared<PickingScreen>();
    auto one = ZoviPhoto::photoWithURL("http://pictures.test/1.png");
    auto two = ZoviPhoto::photoWithURL("http://pictures.test/2.png");
    // Two photos but one thumbnail: index 1 is valid for the first list and already beyond the
    // second, so each lookup must check its own list.
    screen->photos = { one, two };
    screen->thumbs = { one };
    EXPECT_EQ(screen->numberOfPhotosInPhotoBrowser(), 2u);
    EXPECT_EQ(screen->photoBrowserPhotoAtIndex(1), two);
    EXPECT_EQ(screen->photoBrowserPhotoAtIndex(2), nullptr);
    EXPECT_EQ(screen->photoBrowserThumbPhotoAtIndex(1), nullptr);
    EXPECT_FALSE(screen->photoBrowserIsPhotoSelectedAtIndex(0)) << "no flags: nothing selected";

    // Before the first pick only the flags record a change, and a change
    // beyond the flags is not written past them.
    screen->photoBrowserPhotoAtIndexSelectedChanged(0, true);
    EXPECT_TRUE(screen->selections().empty());
    // The list of selected photos does not exist until a picker has been opened, which is
    // different from an empty list.
    EXPECT_FALSE(screen->selectedPhotos());
    screen->setSelections({ true, true });
    // Index 5 lies beyond the two flags, so the change must neither write there nor make the list
    // longer.
    screen->photoBrowserPhotoAtIndexSelectedChanged(5, false);
    EXPECT_EQ(screen->selections(), (std::vector<bool> { true, true }));
}

TEST_F(PhotoPickerTest, ViewerSelectionsAreRecordedInTheOrderOfTheChanges)
{
    screen->photos = { ZoviPhoto::photoWithURL("http://pictures.test/0.png"), ZoviPhoto::photoWithURL("http://pictures.test/1.png") };
    screen->thumbs = { ZoviPhoto::photoWithURL("http://pictures.test/10.png"), ZoviPhoto::photoWithURL("http://pictures.test/11.png") };
    screen->setSelections({ true, true });
    // Opening the picker is what creates the lists of selected photos and thumbnails. Cancelling
    // leaves them in place but empty, which the next checks rely on.
    ASSERT_TRUE(openPicker(0));
    ASSERT_TRUE(tapNavigationItem(true, "Cancel"));
    settle();
    ASSERT_TRUE(screen->selectedPhotos());
    EXPECT_TRUE(screen->selectedPhotos()->empty());

    // The first change finds nothing to remove and only clears flag 0. The second appends photo 1
    // and the third photo 0, so the list reads 1, 0, in the order of the changes and not of the
    // indexes.
    screen->photoBrowserPhotoAtIndexSelectedChanged(0, false);
    screen->photoBrowserPhotoAtIndexSelectedChanged(1, true);
    screen->photoBrowserPhotoAtIndexSelectedChanged(0, true);
    EXPECT_EQ(*screen->selectedPhotos(), (std::vector<AlbumCommonViewController::PhotoItem> { screen->photos[1], screen->photos[0] }));
    // The thumbnails must follow the photos step by step, so that the same position in both lists
    // means the same picture.
    EXPECT_EQ(*screen->selectedThumbs(), (std::vector<AlbumCommonViewController::PhotoItem> { screen->thumbs[1], screen->thumbs[0] }));
    EXPECT_EQ(screen->selections(), (std::vector<bool> { true, true }));
    screen->photoBrowserPhotoAtIndexSelectedChanged(1, false);
    EXPECT_FALSE(screen->photoBrowserIsPhotoSelectedAtIndex(1));
    EXPECT_EQ(screen->selectedPhotos()->size(), 1u);
}

TEST(AssetsCell, AReusedCellShowsAStripOnlyForVideosWithTheirOwnDuration)
{
    // Makes an asset from properties alone, with no stored picture behind it, so the cell has to
    // fall back to the blank image.
    auto asset = [](std::string type, double duration) {
        ALAssetProperties properties;
        properties.type = std::move(type);
        properties.duration = duration;
        properties.fileName = "x";
        return std::make_shared<ALAsset>(nullptr, properties);
    };
    auto made = std::make_shared<KebzAssetsCollectionViewCell>();
    auto& cell = *made;
    cell.setFrame({ 0, 0, 77.5, 77.5 });
    cell.setAsset(asset(ALAssetTypeVideo, 75.3));
    ASSERT_TRUE(cell.videoIndicatorView());
    // The strip is 19 points high and lies along the bottom edge: 77.5 - 19 = 58.5.
    EXPECT_EQ(cell.videoIndicatorView()->frame(), CGRect(0, 58.5, 77.5, 19));
    displayViewTree(cell);
    ASSERT_TRUE(cell.videoIndicatorView()->drawing());
    EXPECT_NE(cell.videoIndicatorView()->drawing()->describe().find("01:16"), std::string::npos);
    EXPECT_EQ(cell.imageView()->image(), KebzImagePickerThumbnailView::blankImage()) << "no stored form: the blank";

    // Giving the same cell another video stands for reuse. The content view must hold the picture
    // and one strip, and that strip must carry the new duration of 5, not 75.3.
    cell.setAsset(asset(ALAssetTypeVideo, 5));
    EXPECT_EQ(cell.contentView()->subviews().size(), 2u) << "one strip, not two";
    EXPECT_EQ(cell.videoIndicatorView()->duration(), 5);
    cell.setAsset(asset(ALAssetTypePhoto, 0));
    EXPECT_FALSE(cell.videoIndicatorView());

    cell.setShowsOverlayViewWhenSelected(false);
    cell.setSelected(true);
    EXPECT_FALSE(cell.overlayView());
    cell.setShowsOverlayViewWhenSelected(true);
    // The cell is already selected at this point. Changing the setting is followed by another
    // setSelected(true), and that call must bring up the overlay although the selected state does
    // not change.
    cell.setSelected(true);
    EXPECT_TRUE(cell.overlayView());
    cell.setSelected(false);
    EXPECT_FALSE(cell.overlayView());
}

TEST_F(PhotoPickerTest, RefusedPhotoAccessLeavesTheListEmptyWithoutAMessage)
{
    // Access is refused before the picker opens, because the albums are read while it opens. The
    // list then simply has no rows.
    Permissions::shared().setAuthorizationStatus(PermissionKind::PhotoLibrary, AuthorizationStatus::Denied);
    auto picker = openPicker(9);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(AlertCenter::shared().topAlert());
    // The permission is shared by the process and the fixture does not reset it, so later tests
    // rely on this line to see their albums.
    Permissions::shared().setAuthorizationStatus(PermissionKind::PhotoLibrary, AuthorizationStatus::Authorized);
}
