// The paged viewer's photo record: where each kind of source loads from, and
// the one loading-end notification per load, always on a later turn.
#include "photo_viewer_test_support.h"

#include "platform/foundation/notification_center.h"
#include "platform/media/assets_library.h"

#include <filesystem>
#include <fstream>

using namespace sprout;
using namespace sprout::platform;

namespace {

// Gathers the photo carried by each loading-end notification, so a test can count endings per
// photo. Nothing clears the list within a test: counts add up over successive loads of the same
// photo.
class PhotoRecordTest : public PhotoViewerTest {
protected:
    void SetUp() override
    {
        // The base goes first because it installs the deterministic dispatch mode and the counting
        // fetch that the loads below depend on.
        PhotoViewerTest::SetUp();
        NotificationCenter::defaultCenter().addObserver(this, kZoviPhotoLoadingDidEndNotification, [this](const Notification& note) {
            // The pointer form of any_cast gives null on a type mismatch instead of throwing, so a
            // note whose object isn't held as exactly a ZoviPhotoPtr is left out of the count.
            if (const auto* photo = std::any_cast<ZoviPhotoPtr>(&note.object))
                ends.push_back(*photo);
        });
    }
    void TearDown() override
    {
        // The observer captures this fixture, and the base TearDown still runs pending work
        // through settle(), so it is removed before that.
        NotificationCenter::defaultCenter().removeObserver(this);
        PhotoViewerTest::TearDown();
    }
    // Matches by pointer, not by address string: two photos made from one URL are counted apart.
    int endsOf(const ZoviPhotoPtr& photo) const { return static_cast<int>(std::count(ends.begin(), ends.end(), photo)); }

    std::vector<ZoviPhotoPtr> ends;
};

}

TEST_F(PhotoRecordTest, AnImagePhotoNotifiesOnTheNextTurnNotDuringTheCall)
{
    auto photo = ZoviPhoto::photoWithImage(viewerPicture(30, 20));
    photo->loadUnderlyingImageAndNotify();
    EXPECT_TRUE(ends.empty()) << "posted inside the call that started the load";
    settle();
    EXPECT_EQ(endsOf(photo), 1);
    EXPECT_EQ(photo->underlyingImage(), photo->image());

    // Already loaded: one more notification, the source untouched.
    photo->loadUnderlyingImageAndNotify();
    settle();
    EXPECT_EQ(endsOf(photo), 2);
}

TEST_F(PhotoRecordTest, TwoLoadsBeforeTheFirstEndsMakeOneDownloadAndOneNotification)
{
    // The fetch reads the size out of the address, so "64x48" comes back as a 64 by 48 picture,
    // which the size check below relies on.
    const std::string url = viewerPictureURL(64, 48, "twice");
    auto photo = ZoviPhoto::photoWithURL(url);
    photo->loadUnderlyingImageAndNotify();
    // No settle() in between, so the first load is still pending when the second is asked for.
    photo->loadUnderlyingImageAndNotify();
    settle();
    EXPECT_EQ(fetchesOf(url), 1);
    EXPECT_EQ(endsOf(photo), 1);
    ASSERT_TRUE(photo->underlyingImage());
    EXPECT_EQ(photo->underlyingImage()->size, (CGSize { 64, 48 }));

    photo->unloadUnderlyingImage();
    EXPECT_FALSE(photo->underlyingImage());
}

TEST_F(PhotoRecordTest, FailedSourcesEndTheLoadWithoutAPicture)
{
    struct Case {
        const char* what;
        ZoviPhotoPtr photo;
    };
    const Case cases[] = {
        { "failed download", ZoviPhoto::photoWithURL("http://pictures.test/missing/a.png") },
        { "unreadable file", ZoviPhoto::photoWithFilePath("/nonexistent/photo.png") },
        { "unknown library item", ZoviPhoto::photoWithURL("ASSETS-LIBRARY://asset/asset.JPG?id=0&ext=JPG") },
        { "no source at all", ZoviPhoto::photoWithURL("") },
    };
    for (const auto& c : cases) {
        c.photo->loadUnderlyingImageAndNotify();
        // The first load has to finish before the retry; two overlapping calls would end in one
        // notification, as the test above shows, and the count would stay at 1.
        settle();
        EXPECT_EQ(endsOf(c.photo), 1) << c.what;
        EXPECT_FALSE(c.photo->underlyingImage()) << c.what;
        // A failed load may be tried again.
        c.photo->loadUnderlyingImageAndNotify();
        settle();
        EXPECT_EQ(endsOf(c.photo), 2) << c.what;
    }
}

TEST_F(PhotoRecordTest, FilesAndLibraryItemsLoadOffTheMainThread)
{
    const auto folder = ALAssetsLibrary::photosDirectory();
    std::filesystem::create_directories(folder);
    // One file in the library's own folder serves both sources: by its path and by its library
    // address.
    const auto file = folder / "viewer_photo.png";
    {
        auto bytes = encodePng(Image::filled(40, 30, PixelFormat::Rgb8, PixelColor::fromComponents(1, 0, 0)));
        ASSERT_TRUE(bytes);
        // The stream is a temporary, destroyed at the end of this statement, so the bytes are
        // flushed and the file closed before a load opens it.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.value().data()),
            static_cast<std::streamsize>(bytes.value().size()));
    }
    auto fromFile = ZoviPhoto::photoWithFilePath(file.string());
    EXPECT_EQ(fromFile->photoURL(), "file://" + file.string());
    // The scheme in capitals still means the library.
    std::string address = ALAssetsLibrary::assetURLForFile(file);
    // Only the scheme's 14 characters change; the rest of the address still names the same file.
    address.replace(0, std::string("assets-library").size(), "ASSETS-LIBRARY");
    auto fromLibrary = ZoviPhoto::photoWithURL(address);

    for (const auto& photo : { ZoviPhotoPtr(fromFile), ZoviPhotoPtr(fromLibrary) }) {
        photo->loadUnderlyingImageAndNotify();
        settle();
        ASSERT_TRUE(photo->underlyingImage()) << std::static_pointer_cast<ZoviPhoto>(photo)->photoURL();
        EXPECT_EQ(photo->underlyingImage()->size, (CGSize { 40, 30 }));
        EXPECT_EQ(endsOf(photo), 1);
    }
    std::filesystem::remove(file);
}

TEST_F(PhotoRecordTest, UnloadingDuringADownloadDoesNotStopItButCancellingDoes)
{
    const std::string url = viewerPictureURL(10, 10, "unload");
    auto unloaded = ZoviPhoto::photoWithURL(url);
    unloaded->loadUnderlyingImageAndNotify();
    // Nothing has settled yet, so the download's result arrives after this unload.
    unloaded->unloadUnderlyingImage();
    settle();
    EXPECT_TRUE(unloaded->underlyingImage()) << "the finished download sets the picture again";
    EXPECT_EQ(endsOf(unloaded), 1);

    // A different name gives a different address, so the shared loader can't answer with the
    // picture already fetched for the first photo.
    auto cancelled = ZoviPhoto::photoWithURL(viewerPictureURL(10, 10, "cancel"));
    cancelled->loadUnderlyingImageAndNotify();
    cancelled->cancelAnyLoading();
    EXPECT_FALSE(cancelled->isLoading());
    // Lets leftover work run, so that the missing picture and the count of 0 show a cancelled load
    // rather than one not yet finished.
    settle();
    EXPECT_FALSE(cancelled->underlyingImage());
    EXPECT_EQ(endsOf(cancelled), 0);
}
