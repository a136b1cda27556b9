/*
 * Checks how an image is found by name, which scale it is read at, how long the result is kept,
 * and how names without a picture are reported. Most tests write small PNG files into a folder of
 * their own, point the resourcesDirectory setting at it, and then call imageNamed. That setting,
 * the file probe and the registered names are shared by the whole process, so the fixture resets
 * them around each test. Two tests replace the probe to count the file lookups, which shows
 * whether an answer came from the cache.
 */
#include "platform/ui/image.h"

#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/drawing.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "platform/media/image_codec.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace sprout::platform;

namespace {

// Replaces any file already at the path. The stream closes on return, so the bytes are on disk
// before a test asks for the image; binary mode keeps newline bytes from being translated on
// platforms that do so.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A view that draws its pictures itself, as stacked thumbnails do: by a
// name alone, or by the image.
class SelfDrawnPictures : public UIView {
public:
    SelfDrawnPictures(std::string name, UIImagePtr image)
        : UIView(CGRect(0, 0, 40, 40)), m_name(std::move(name)), m_image(std::move(image))
    {
        // Asks for a display, so that displayViewTree has a reason to call drawRect.
        setNeedsDisplay();
    }
    // The two pictures go to opposite quarters of the view, the name at the top left and the image
    // at the bottom right. An empty name or a null image skips its half, so a test can try either
    // way alone.
    void drawRect(const CGRect&) override
    {
        auto* context = UIGraphicsGetCurrentContext();
        if (!m_name.empty())
            context->drawImage(m_name, { 0, 0, 20, 20 });
        if (m_image)
            context->drawImage(m_image, { 20, 20, 20, 20 });
    }

private:
    std::string m_name;
    UIImagePtr m_image;
};

// Every test starts from the default resource folder, no registered names,
// an empty cache and the file system's own probe: a name an earlier test
// registered would come first.
class UIImageResources : public ::testing::Test {
protected:
    void SetUp() override { forgetNamedImages(); }
    void TearDown() override { forgetNamedImages(); }

    // Runs before and after each test, so neither leftovers from other suites nor this suite's own
    // settings carry over. An empty probe brings back the file system's own check.
    static void forgetNamedImages()
    {
        Settings::shared().clear("resourcesDirectory");
        UIImage::setNamedImageFileProbe({});
        UIImage::unregisterNamedImages();
    }
};

}

TEST_F(UIImageResources, NamedImagesAreDecodedFromTheResourceFolder)
{
    auto folder = dataHome() / "resources";
    std::filesystem::create_directories(folder);
    Settings::shared().set("resourcesDirectory", folder.string());
    // One encoded picture is written under two names, so any difference in size below comes from
    // the file name alone.
    auto png = encodePng(Image::filled(40, 20, PixelFormat::Rgb8, { 10, 20, 30, 255 }));
    ASSERT_TRUE(png);
    writeFile(folder / "plain.png", png.value());
    writeFile(folder / "retina@2x.png", png.value());
    writeFile(folder / "broken.png", { 0x89, 'P', 'N', 'G', 0, 1 });

    auto plain = UIImage::imageNamed("plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name, "plain");
    EXPECT_EQ(plain->size, (CGSize { 40, 20 }));
    ASSERT_TRUE(plain->bitmap);
    EXPECT_EQ(plain->bitmap->pixel(0, 0), (PixelColor { 10, 20, 30, 255 }));

    auto retina = UIImage::imageNamed("retina");
    ASSERT_TRUE(retina);
    EXPECT_EQ(retina->scale, 2);
    EXPECT_EQ(retina->size, (CGSize { 20, 10 })) << "points are pixels over the scale";
    // No retina.png exists on disk: the lookup has to put @2x before the extension. The image
    // still keeps the name it was asked for.
    auto withExtension = UIImage::imageNamed("retina.png");
    ASSERT_TRUE(withExtension);
    EXPECT_EQ(withExtension->size, (CGSize { 20, 10 })) << "a name with its extension finds the double-size file";
    EXPECT_EQ(withExtension->name, "retina.png");

    // A name without a picture behind it still names what is shown: a
    // stand-in of that name, no size and no pixels.
    for (const char* name : { "broken.png", "missing", "箭头" }) {
        auto standIn = UIImage::imageNamed(name);
        ASSERT_TRUE(standIn) << name;
        EXPECT_EQ(standIn->name, name);
        EXPECT_EQ(standIn->size, (CGSize {})) << name;
        EXPECT_FALSE(standIn->bitmap) << name;
        EXPECT_EQ(standIn->describe(), name);
    }
    EXPECT_FALSE(UIImage::imageNamed("")) << "an empty name names nothing";

    // plain was already found and decoded at 40 x 20 above, so the registration must win over the
    // earlier result as well as over the file.
    UIImage::registerNamedImage("plain", { 5, 5 });
    EXPECT_EQ(UIImage::imageNamed("plain")->size, (CGSize { 5, 5 })) << "a registered image comes first";
}

// A name that says its scale ("@2x", with or without ".png") is read at
// that scale, as the file of the plain name would be: a table naming the
// double-size file outright still gets a picture of the right size.
TEST_F(UIImageResources, ANameEndingInTwiceIsReadAtDoubleScale)
{
    auto folder = dataHome() / "scaled-resources";
    std::filesystem::create_directories(folder / "Some.bundle");
    Settings::shared().set("resourcesDirectory", folder.string());
    const auto png = encodePng(Image::filled(20, 30, PixelFormat::Rgb8, { 1, 2, 3, 255 })).value();
    writeFile(folder / "arrow@2x.png", png);
    writeFile(folder / "Some.bundle" / "plain.png", png);
    // PNG bytes under a .jpg name: the picture is decoded by its content, not by its extension.
    writeFile(folder / "banner.jpg", png);
    // The file has 20 x 30 pixels, so scale 2 gives 10 x 15 points and scale 1 gives 20 x 30.
    const struct {
        const char* name;
        double scale;
    } cases[] = { { "arrow", 2 }, { "arrow@2x", 2 }, { "arrow@2x.png", 2 }, { "Some.bundle/plain", 1 }, { "banner.jpg", 1 } };
    for (const auto& [name, scale] : cases) {
        auto image = UIImage::imageNamed(name);
        ASSERT_TRUE(image && image->bitmap) << name;
        EXPECT_EQ(image->scale, scale) << name;
        EXPECT_EQ(image->size, (CGSize { 20 / scale, 30 / scale })) << name;
    }
}

// What a walk over shown screens asks: which images a view tree shows are
// stand-ins. Hidden branches show nothing; a colour image is a picture.
TEST_F(UIImageResources, MissingPicturesAreNamedOnceFromTheShownViews)
{
    auto folder = dataHome() / "walk-resources";
    std::filesystem::create_directories(folder);
    Settings::shared().set("resourcesDirectory", folder.string());
    writeFile(folder / "drawn.png", encodePng(Image::filled(4, 4, PixelFormat::Rgb8, { 1, 2, 3, 255 })).value());

    auto root = std::make_shared<UIView>(CGRect(0, 0, 100, 100));
    root->addSubview(std::make_shared<UIImageView>(UIImage::imageNamed("drawn")));
    root->addSubview(std::make_shared<UIImageView>(UIImage::imageWithColor(UIColor::rgb(1, 2, 3), { 2, 2 }, 1)));
    root->addSubview(std::make_shared<UIImageView>(UIImage::imageNamed("missing_picture")));
    auto button = std::make_shared<UIButton>();
    button->setImage(UIImage::imageNamed("missing_icon"), UIControlStateNormal);
    button->setBackgroundImage(UIImage::imageNamed("missing_ground"), UIControlStateNormal);
    // The button is not highlighted, so this image is not on show and its name must stay out of
    // the result.
    button->setImage(UIImage::imageNamed("missing_when_pressed"), UIControlStateHighlighted);
    root->addSubview(button);
    auto hidden = std::make_shared<UIView>();
    hidden->setHidden(true);
    hidden->addSubview(std::make_shared<UIImageView>(UIImage::imageNamed("missing_but_hidden")));
    root->addSubview(hidden);
    // Repeats a missing name deeper in the tree; the result must still list it once, at the place
    // where it was first met.
    auto nested = std::make_shared<UIView>();
    nested->addSubview(std::make_shared<UIImageView>(UIImage::imageNamed("missing_picture")));
    root->addSubview(nested);

    // Names come in the order of the walk, and a button gives its image before its background.
    EXPECT_EQ(missingPictureNames(*root), (std::vector<std::string> { "missing_picture", "missing_icon", "missing_ground" }));

    // What a view draws itself counts as what it shows: a name alone paints
    // nothing, an image with pixels is drawn.
    auto drawer = std::make_shared<UIView>(CGRect(0, 0, 100, 100));
    drawer->addSubview(std::make_shared<SelfDrawnPictures>("photo.png", UIImage::imageNamed("drawn")));
    drawer->addSubview(std::make_shared<SelfDrawnPictures>("", UIImage::imageNamed("missing_drawn")));
    // The views must be drawn before the question is put, since what they show is known only from
    // the calls drawRect makes.
    displayViewTree(*drawer);
    EXPECT_EQ(missingPictureNames(*drawer), (std::vector<std::string> { "photo.png", "missing_drawn" }));
    // From here on the name gives the registered image, which has a size but no pixels, instead of
    // the decoded file.
    UIImage::registerNamedImage("drawn", { 4, 4 });
    EXPECT_EQ(missingPictureNames(UIImageView(UIImage::imageNamed("drawn"))), std::vector<std::string> { "drawn" })
        << "an image known by its size alone is drawn as a stand-in";
}

TEST_F(UIImageResources, TheFolderIsLookedAtOncePerNameUntilAMemoryWarning)
{
    auto folder = dataHome() / "cached-resources";
    std::filesystem::create_directories(folder);
    Settings::shared().set("resourcesDirectory", folder.string());
    writeFile(folder / "icon.png", encodePng(Image::filled(4, 4, PixelFormat::Rgb8, { 1, 2, 3, 255 })).value());
    std::vector<std::string> looked;
    // Notes each path tried, then gives the true answer, so real files are still found. The lambda
    // refers to the local list, so the probe is taken out again before the test ends.
    UIImage::setNamedImageFileProbe([&looked](const std::filesystem::path& path) {
        looked.push_back(path.filename().string());
        return std::filesystem::is_regular_file(path);
    });

    auto nowhere = UIImage::imageNamed("nowhere");
    EXPECT_FALSE(nowhere->bitmap);
    // A bare name costs three tries: as it stands, with .png, and with @2x.png.
    EXPECT_EQ(looked, (std::vector<std::string> { "nowhere", "nowhere.png", "nowhere@2x.png" }));
    auto icon = UIImage::imageNamed("icon");
    ASSERT_TRUE(icon);
    size_t afterFirst = looked.size();
    EXPECT_EQ(UIImage::imageNamed("nowhere"), nowhere) << "a miss stays a miss";
    EXPECT_EQ(UIImage::imageNamed("icon"), icon) << "the decoded picture is kept";
    EXPECT_EQ(looked.size(), afterFirst) << "neither name is looked for again";

    NotificationCenter::defaultCenter().postNotificationName(UIApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(UIImage::namedImageCacheCount(), 0u);
    // Emptied so that the three tries counted next belong to the new lookup alone.
    looked.clear();
    EXPECT_FALSE(UIImage::imageNamed("nowhere")->bitmap);
    EXPECT_EQ(looked.size(), 3u) << "after a memory warning the folder is read again";

    // A new resource folder holds other files: nothing of the old one counts.
    auto other = dataHome() / "other-resources";
    std::filesystem::create_directories(other);
    writeFile(other / "nowhere.png", encodePng(Image::filled(2, 2, PixelFormat::Rgb8, { 9, 9, 9, 255 })).value());
    // nowhere was cached as a miss just before this. Changing the folder must drop that entry, or
    // the file in the new folder would never be seen.
    Settings::shared().set("resourcesDirectory", other.string());
    EXPECT_TRUE(UIImage::imageNamed("nowhere")->bitmap);
    UIImage::setNamedImageFileProbe({});
}

TEST_F(UIImageResources, TheCacheIsBoundedAndDropsTheLeastRecentlyUsed)
{
    auto folder = dataHome() / "bounded-resources";
    std::filesystem::create_directories(folder);
    Settings::shared().set("resourcesDirectory", folder.string());
    std::vector<std::string> looked;
    // Answers no to every path, so no files are needed: misses fill cache entries too.
    UIImage::setNamedImageFileProbe([&looked](const std::filesystem::path& path) {
        looked.push_back(path.filename().string());
        return false;
    });
    // Fills the cache exactly to its limit, with missing-0 the oldest entry and missing-1 the
    // next.
    for (size_t i = 0; i < UIImage::kNamedImageCacheEntries; ++i)
        (void)UIImage::imageNamed("missing-" + std::to_string(i));
    EXPECT_EQ(UIImage::namedImageCacheCount(), UIImage::kNamedImageCacheEntries);
    (void)UIImage::imageNamed("missing-0"); // used again: now the most recent
    (void)UIImage::imageNamed("one-more");
    // The count stays at the limit because one-more pushed an entry out. Using missing-0 just
    // before had left missing-1 as the oldest.
    EXPECT_EQ(UIImage::namedImageCacheCount(), UIImage::kNamedImageCacheEntries);
    looked.clear();
    (void)UIImage::imageNamed("missing-0");
    EXPECT_TRUE(looked.empty()) << "the name used again stayed";
    (void)UIImage::imageNamed("missing-1");
    // Three tries mean a full lookup, so missing-1 was no longer cached.
    EXPECT_EQ(looked.size(), 3u) << "the least recently used name went";
    UIImage::setNamedImageFileProbe({});
}

TEST_F(UIImageResources, ColourImagesHaveRealPixels)
{
    auto image = UIImage::imageWithColor(UIColor::rgb(249, 101, 86), { 1, 1 }, 1);
    ASSERT_TRUE(image->bitmap);
    EXPECT_EQ(image->bitmap->width(), 1);
    EXPECT_EQ(image->bitmap->pixel(0, 0), (PixelColor { 249, 101, 86, 255 }));
    // The size is given in points: 2 x 3 at scale 2 makes 4 x 6 pixels.
    auto retina = UIImage::imageWithColor(UIColor::whiteColor(), { 2, 3 }, 2);
    EXPECT_EQ(retina->bitmap->width(), 4);
    EXPECT_EQ(retina->bitmap->height(), 6);
}
