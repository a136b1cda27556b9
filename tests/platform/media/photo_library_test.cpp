/*
 * Checks the photo library, the reading of video files and the image picker against real files on
 * disk. The fixture fills the library's own folder with photos, a video, files that must be passed
 * over and a subfolder, and resets the access permissions before and after each test. Library
 * callbacks are queued on the main run loop, so tests run it until idle before they look at
 * results. The picker reports to its delegate during the call itself. Its tests rely on the same
 * files and on settings that stand for a camera.
 */
#include "platform/media/assets_library.h"
#include "platform/media/image_codec.h"
#include "platform/media/video_file.h"
#include "platform/ui/image_picker_controller.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/permissions.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"

#include "support/media_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sprout {
namespace {

namespace fs = std::filesystem;

// A JPEG of the size whose EXIF data names the orientation (1...8).
std::vector<std::uint8_t> photosJpeg(int width, int height, std::uint8_t exif)
{
    auto picture = Image::filled(width, height, platform::PixelFormat::Rgb8, { 200, 30, 30, 255 });
    auto plain = platform::encodeJpeg(picture, 0.9).value();
    // Orientation 1 is the ordinary upright case and needs no EXIF data.
    if (exif == 1)
        return plain;
    // The 34 is the length of the segment and counts itself but not the two marker bytes before
    // it: 36 bytes in all. Adding or removing bytes here means changing it too. Only the
    // orientation varies between pictures.
    std::vector<std::uint8_t> app1 { 0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                                     1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, exif, 0, 0, 0, 0, 0, 0, 0 };
    std::vector<std::uint8_t> out { 0xFF, 0xD8 };
    out.insert(out.end(), app1.begin(), app1.end());
    // The first two bytes of the encoded picture are the start marker, which out already has, so
    // they are skipped and the segment sits directly behind the single marker.
    out.insert(out.end(), plain.begin() + 2, plain.end());
    return out;
}

// Writes a file and dates it ageSeconds into the past. It returns nothing because the ASSERT
// macros can only be used in void functions; a failure leaves this helper, not the test that
// called it.
void photosWrite(const fs::path& path, const std::vector<std::uint8_t>& bytes, int ageSeconds)
{
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(platform::writeFileAtomically(path, { reinterpret_cast<const char*>(bytes.data()), bytes.size() }));
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
}

class PhotoLibraryTest : public ::testing::Test {
protected:
    // Every test starts from this folder alone, with the library's access
    // undecided: what an earlier test saved to the roll would be listed too.
    void SetUp() override
    {
        // The folder is asked from the library, so the files are put exactly where it looks for
        // them.
        root = ALAssetsLibrary::photosDirectory();
        forgetLibrary();
        // EXIF orientation 6 on a 40 x 20 file: the picture is stored lying down and shown as 20 x
        // 40.
        photosWrite(root / "beach.jpg", photosJpeg(40, 20, 6), 300);
        photosWrite(root / "cake.PNG", platform::encodePng(Image::filled(8, 8, platform::PixelFormat::Rgba8, {})).value(), 200);
        // Each colour fills about one second, so two colours make a video of 2 seconds.
        ASSERT_TRUE(fixtures::writeColourVideo(root / "party.mp4", { fixtures::kVideoRed, fixtures::kVideoGreen }));
        fs::last_write_time(root / "party.mp4", fs::file_time_type::clock::now() - std::chrono::seconds(100));
        // The text file and the hidden photo are there to be left out: the roll must list three
        // items, not five.
        photosWrite(root / "notes.txt", { 'h', 'i' }, 50);
        photosWrite(root / ".hidden.jpg", photosJpeg(4, 4, 1), 50);
        // A subfolder becomes a group of its own, and its photo is not counted in the roll.
        photosWrite(root / "Class trip" / "bus.jpeg", photosJpeg(10, 10, 3), 10);
    }

    void TearDown() override { forgetLibrary(); }

    // Removes the whole photos folder with everything in it. The error code overload is used so
    // that a folder that does not exist yet is no failure. The permissions are shared by the
    // process, so they are put back as well.
    void forgetLibrary()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
        for (auto kind : { platform::PermissionKind::PhotoLibrary, platform::PermissionKind::Camera })
            platform::Permissions::shared().setAuthorizationStatus(kind, platform::AuthorizationStatus::NotDetermined);
    }

    fs::path root;
};

TEST_F(PhotoLibraryTest, ListsTheFolderAsGroupsWithTypesOrientationsAndDurations)
{
    ALAssetsLibrary library;
    std::vector<std::string> seen;
    bool ended = false;
    library.enumerateGroupsWithTypes(
        platform::ALAssetsGroupAll,
        [&](const std::shared_ptr<platform::ALAssetsGroup>& group, bool&) {
            // A null group marks the end of the list, so it must be checked before the group is
            // used.
            if (!group) {
                ended = true;
                return;
            }
            seen.push_back(group->name() + ":" + std::to_string(group->type()) + ":" + std::to_string(group->numberOfAssets()));
        },
        [](const platform::NSError& error) { FAIL() << error.localizedDescription; });
    EXPECT_TRUE(seen.empty());  // answered on the main queue, not at once
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(ended);
    // Each entry is name, type number and number of assets. The roll comes first with the beach,
    // the cake and the party, then the subfolder with its one photo.
    EXPECT_EQ(seen, (std::vector<std::string> { "Camera Roll:16:3", "Class trip:2:1" }));

    // This form answers at once instead of through the run loop, and the type mask leaves only the
    // roll.
    auto groups = library.groups(platform::ALAssetsGroupSavedPhotos, nullptr).value();
    ASSERT_EQ(groups.size(), 1u);
    auto roll = groups[0];
    auto assets = roll->assets();
    ASSERT_EQ(assets.size(), 3u);
    EXPECT_EQ(assets[0]->properties().fileName, "beach.jpg");
    EXPECT_EQ(assets[0]->properties().type, platform::ALAssetTypePhoto);
    // EXIF value 6 is read as Right. The PNG below carries no orientation and counts as Up.
    EXPECT_EQ(assets[0]->defaultRepresentation()->orientation(), ImageOrientation::Right);
    EXPECT_EQ(assets[1]->defaultRepresentation()->orientation(), ImageOrientation::Up);
    EXPECT_EQ(assets[2]->properties().type, platform::ALAssetTypeVideo);
    // The length of an encoded video is not exact, hence the tolerance.
    EXPECT_NEAR(assets[2]->properties().duration, 2.0, 0.15);
    // The extension is given in capitals although the file is named beach.jpg.
    EXPECT_TRUE(assets[0]->properties().assetURL.starts_with("assets-library://asset/asset.JPG?id="));
    EXPECT_TRUE(assets[0]->properties().assetURL.ends_with("&ext=JPG"));

    // The thumbnail is shown upright: the landscape file stored turned is
    // a portrait picture.
    Image thumb = platform::assetThumbnail(*assets[0]);
    EXPECT_EQ(thumb.width(), 20);
    EXPECT_EQ(thumb.height(), 40);
    EXPECT_FALSE(platform::assetThumbnail(*assets[2]).isEmpty());

    struct Case {
        platform::ALAssetsFilter filter;
        std::int64_t count;
    };
    for (auto [filter, count] : { Case { platform::ALAssetsFilter::AllPhotos, 2 }, Case { platform::ALAssetsFilter::AllVideos, 1 },
                                  Case { platform::ALAssetsFilter::AllAssets, 3 } }) {
        // The filter works on the same group object and changes its count. AllAssets comes last,
        // which leaves the group unfiltered.
        roll->setAssetsFilter(filter);
        EXPECT_EQ(roll->numberOfAssets(), count);
    }

    std::shared_ptr<platform::ALAsset> found;
    // The URL taken from a listed asset must lead back to the same file. This answer is queued
    // too, so found is empty until the loop has run.
    library.assetForURL(assets[1]->properties().assetURL, [&](const auto& asset) { found = asset; }, {});
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->properties().fileName, "cake.PNG");
}

TEST_F(PhotoLibraryTest, DeniedAccessFailsEveryCallAndSavingAddsToTheRoll)
{
    ALAssetsLibrary library;
    platform::Permissions::shared().setAuthorizationStatus(platform::PermissionKind::PhotoLibrary,
                                                           platform::AuthorizationStatus::Denied);
    std::vector<std::int64_t> failures;
    // No group callback is passed, because a refusal must arrive through the failure callback
    // alone.
    library.enumerateGroupsWithTypes(platform::ALAssetsGroupAll, {}, [&](const auto& e) { failures.push_back(e.code); });
    std::optional<platform::NSError> writeError;
    library.writeImageToSavedPhotosAlbum(Image::filled(4, 4, platform::PixelFormat::Rgb8, {}),
                                         [&](const std::string&, const auto& error) { writeError = error; });
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(failures, std::vector<std::int64_t> { platform::ALAssetsLibraryAccessUserDeniedError });
    ASSERT_TRUE(writeError);
    EXPECT_EQ(writeError->code, platform::ALAssetsLibraryAccessUserDeniedError);

    // The same library object works from here on, so access is checked on each call and not once
    // when the library is made.
    platform::Permissions::shared().setAuthorizationStatus(platform::PermissionKind::PhotoLibrary,
                                                           platform::AuthorizationStatus::Authorized);
    std::vector<std::string> urls;
    // Stored 30 x 10 and shown turned to the left, so the saved file should measure 10 x 30.
    auto turned = Image::filled(30, 10, platform::PixelFormat::Rgb8, { 1, 2, 3, 255 }).withScale(1, ImageOrientation::Left);
    library.writeImageToSavedPhotosAlbum(turned, [&](const std::string& url, const auto& error) {
        EXPECT_FALSE(error);
        urls.push_back(url);
    });
    library.writeVideoAtPathToSavedPhotosAlbum(root / "party.mp4", [&](const std::string& url, const auto&) { urls.push_back(url); });
    std::optional<platform::NSError> videoError;
    // The file exists but holds no video, so it must be refused with an error and add nothing to
    // the roll.
    library.writeVideoAtPathToSavedPhotosAlbum(root / "notes.txt", [&](const std::string&, const auto& e) { videoError = e; });
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(urls.size(), 2u);
    // Photos and videos are numbered separately, so both start at 0001. The URLs arrive in the
    // order of the calls.
    EXPECT_EQ(urls[0], ALAssetsLibrary::assetURLForFile(root / "IMG_0001.JPG"));
    EXPECT_EQ(urls[1], ALAssetsLibrary::assetURLForFile(root / "VID_0001.MP4"));
    EXPECT_TRUE(videoError);
    auto saved = platform::readImageInfoFromFile(root / "IMG_0001.JPG").value();
    EXPECT_EQ(saved.width, 10);  // written upright
    EXPECT_EQ(saved.height, 30);
    // The three items from SetUp plus one saved photo and one saved video. The refused photo and
    // the text file are not among them.
    EXPECT_EQ(library.groups(platform::ALAssetsGroupSavedPhotos, nullptr).value()[0]->numberOfAssets(), 5);
}

TEST(VideoFileTest, ThumbnailsShowThePictureAtTheTimeAskedAndBadFilesFail)
{
    auto path = platform::dataHome() / "colours.mp4";
    ASSERT_TRUE(fixtures::writeColourVideo(path, { fixtures::kVideoRed, fixtures::kVideoGreen, fixtures::kVideoBlue }));
    // The error argument may be null when the caller does not want the reason.
    auto info = platform::probeVideo(path, nullptr);
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->duration, 3.0, 0.15);
    EXPECT_EQ(info->width, 64);
    EXPECT_FALSE(info->hasAudio);

    struct Case {
        double at;
        int channel;  // which of red, green, blue is strongest
    };
    // With one second per colour, 1.5 falls in green and 2.5 in blue. A time past the end, such as
    // 99, gives the last picture and not an error.
    for (auto [at, channel] : { Case { 0, 0 }, Case { 1.5, 1 }, Case { 2.5, 2 }, Case { 99, 2 } }) {
        SCOPED_TRACE(at);
        platform::NSError error;
        auto frame = platform::videoThumbnail(path, at, 32, &error);
        ASSERT_TRUE(frame) << error.localizedDescription;
        // The third argument limits the longer side: the 64 wide video comes out as 32 x 24 with
        // its shape kept.
        EXPECT_EQ(frame->width(), 32);
        EXPECT_EQ(frame->height(), 24);
        auto pixel = frame->pixel(16, 12);
        int values[3] = { pixel.red, pixel.green, pixel.blue };
        // Video compression shifts colours a little, so the test asks which channel is strongest
        // at the centre and not for exact values.
        EXPECT_EQ(std::max_element(values, values + 3) - values, channel);
    }

    auto text = platform::dataHome() / "not-a-video.mp4";
    ASSERT_TRUE(platform::writeFileAtomically(text, "hello"));
    platform::NSError error;
    EXPECT_FALSE(platform::probeVideo(text, &error));
    // A failure has to come with a description, not just an empty result.
    EXPECT_FALSE(error.localizedDescription.empty());
    EXPECT_FALSE(platform::videoThumbnail(platform::dataHome() / "missing.mp4", 0, 0, &error));
}

// Stores a copy of each pick and counts cancels, so one watcher can follow the whole run of picks.
struct PickerWatcher final : platform::UIImagePickerControllerDelegate {
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController&,
                                                            const platform::UIImagePickerInfo& info) override
    {
        picks.push_back(info);
    }
    void imagePickerControllerDidCancel(platform::UIImagePickerController&) override { ++cancels; }
    std::vector<platform::UIImagePickerInfo> picks;
    int cancels { 0 };
};

TEST_F(PhotoLibraryTest, ThePickerHandsOverCameraShotsLibraryItemsAndCancels)
{
    auto picker = std::make_shared<platform::UIImagePickerController>();
    auto watcher = std::make_shared<PickerWatcher>();
    picker->setDelegate(watcher);

    // No camera on this machine unless the settings give one.
    picker->setSourceType(platform::UIImagePickerControllerSourceType::Camera);
    EXPECT_FALSE(platform::UIImagePickerController::isSourceTypeAvailable(picker->sourceType()));
    // Without a camera takePicture() returns false and tells the delegate nothing; the single pick
    // counted further down confirms it.
    EXPECT_FALSE(picker->takePicture());
    platform::Settings::shared().set("cameraAvailable", "1");
    // This file serves as the camera's shot, so the orientation of beach.jpg comes along with it.
    platform::Settings::shared().set("cameraInputFile", (root / "beach.jpg").string());
    picker->setAllowsEditing(true);
    ASSERT_TRUE(picker->takePicture());
    ASSERT_EQ(watcher->picks.size(), 1u);
    // A reference into the watcher's vector, good only until the next pick is appended, so the
    // checks on it come before the library picks.
    const auto& shot = watcher->picks[0];
    EXPECT_EQ(shot.mediaType, platform::kUTTypeImage);
    EXPECT_EQ(shot.originalImage->bitmap->orientation(), ImageOrientation::Right);
    // The original keeps its stored form and orientation, while the edited picture is a square on
    // the shorter side: 20 x 20 out of a picture shown as 20 x 40.
    EXPECT_EQ(shot.editedImage->bitmap->width(), 20);
    EXPECT_EQ(shot.editedImage->bitmap->height(), 20);

    picker->setSourceType(platform::UIImagePickerControllerSourceType::PhotoLibrary);
    picker->setAllowsEditing(false);
    // In the roll, index 1 is the cake photo and index 2 the party video.
    auto roll = ALAssetsLibrary().groups(platform::ALAssetsGroupSavedPhotos, nullptr).value()[0]->assets();
    ASSERT_TRUE(picker->pickAsset(*roll[1]));
    ASSERT_TRUE(picker->pickAsset(*roll[2]));
    picker->cancel();
    // The camera shot and the two library items. Cancelling is counted apart and adds no pick.
    ASSERT_EQ(watcher->picks.size(), 3u);
    EXPECT_EQ(watcher->picks[1].referenceURL, roll[1]->properties().assetURL);
    // With editing switched off there is no edited picture at all, not a copy of the original.
    EXPECT_FALSE(watcher->picks[1].editedImage);
    EXPECT_EQ(watcher->picks[2].mediaType, platform::kUTTypeMovie);
    // A video is handed over as a file URL to the item in the library folder itself.
    EXPECT_EQ(watcher->picks[2].mediaURL, "file://" + (root / "party.mp4").string());
    EXPECT_EQ(watcher->cancels, 1);
    // A file that is neither picture nor video is turned down by the return value.
    EXPECT_FALSE(picker->pickFile(root / "notes.txt"));
}

}
}
