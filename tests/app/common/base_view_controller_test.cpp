/*
 * Checks what the base screens and the table cell give their subclasses, and what a memory warning
 * does to pictures on screen. The page view tests show screens in a navigation controller and
 * compare what the shared analytics object recorded. The cell test feeds two models to one cell.
 * The last test opens a picture screen twice around a memory warning, with the image loader's
 * fetch replaced by a counting function that shows when the service is asked.
 */
#include "app/common/base_view_controller.h"

#include "app/support/screen_test.h"
#include "kit/image_web_cache.h"
#include "platform/media/image_codec.h"
#include "platform/media/image_loader.h"
#include "platform/ui/control.h"
#include "platform/ui/driver.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/memory_warning.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "platform/vendor/usage_analytics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using namespace sprout;
using namespace sprout::platform;

namespace {

using PageViews = std::vector<std::pair<std::string, bool>>;

PageViews recordedPageViews()
{
    PageViews views;
    for (const auto& view : UsageAnalytics::shared().pageViews())
        views.emplace_back(view.name, view.begin);
    return views;
}

// Analytics is one shared object, so records of earlier tests are cleared before a screen appears.
struct BaseScreenFixture : ::testing::Test {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    BaseScreenFixture() { UsageAnalytics::shared().clearEvents(); }
};

}

TEST_F(BaseScreenFixture, PageViewsUseTheGivenNameOrTheTitleAtFirstAppearance)
{
    // Named before it is shown: the name wins over any title.
    auto named = std::make_shared<BaseViewController>();
    named->setPageName("ClassChat");
    named->setTitle("班级群");
    // Untitled at its first appearance: "(null)" for its whole life, even
    // after a title arrives.
    auto untitled = std::make_shared<BaseViewController>();

    auto navigation = UINavigationController::make(named);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // On a push the outgoing screen ends its view before the incoming one begins. The pop mirrors
    // this, and the returning screen begins a second time under the same name.
    navigation->pushViewController(untitled, false);
    untitled->setTitle("later");
    navigation->popViewControllerAnimated(false);

    EXPECT_EQ(recordedPageViews(), (PageViews {
        { "ClassChat", true }, { "ClassChat", false },
        { "(null)", true }, { "(null)", false },
        { "ClassChat", true } }));
}

TEST_F(BaseScreenFixture, TableAndCollectionScreensReportTheirPageViewsToo)
{
    auto table = std::make_shared<BaseTableViewController>();
    table->setTitle("班级成员");
    auto grid = std::make_shared<BaseCollectionViewController>(nullptr);
    grid->setPageName("相册");

    auto navigation = UINavigationController::make(table);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(grid, false);
    // The cast selects the data source base of the grid, so that both sides are pointers of the
    // same type: the controller is its own collection view's data source.
    EXPECT_EQ(grid->collectionView()->dataSource().get(), static_cast<UICollectionViewDataSource*>(grid.get()));

    EXPECT_EQ(recordedPageViews(), (PageViews {
        { "班级成员", true }, { "班级成员", false }, { "相册", true } }));
}

namespace {

// Builds its label once and fills it from the model it is given.
class NameCell : public LMTableViewCell {
public:
    using LMTableViewCell::LMTableViewCell;
    int built = 0;
    std::shared_ptr<UILabel> name;

    // The model comes without its type and the cast does not check it: callers must pass a
    // non-null pointer to a std::string.
    void configureModel(const std::shared_ptr<void>& model) override
    {
        name->setText(*std::static_pointer_cast<std::string>(model));
    }

protected:
    // Runs from create() once the object is constructed, since a virtual call made by the base
    // constructor would not reach this override. configureModel() relies on the label made here.
    void initialize() override
    {
        ++built;
        name = UIView::make<UILabel>(CGRect(10, 10, 200, 20));
        contentView()->addSubview(name);
    }
};

}

TEST(LMTableViewCellTest, BuildsItsViewsOnceThenTakesEachModel)
{
    auto cell = LMTableViewCell::create<NameCell>(UITableViewCellStyle::Default, "NameCell");
    EXPECT_EQ(cell->built, 1);
    EXPECT_EQ(cell->reuseIdentifier(), "NameCell");
    cell->configureModel(std::make_shared<std::string>("小明"));
    cell->configureModel(std::make_shared<std::string>("小红"));
    EXPECT_EQ(cell->name->text(), "小红");
    EXPECT_EQ(cell->built, 1);
}

namespace {

constexpr const char* kPhotoAddress = "http://pictures.test/class-photo.png";

// A screen showing one picture from the service.
class PhotoScreen : public BaseViewController {
public:
    std::string className() const override { return "PhotoScreen"; }
    std::shared_ptr<UIImageView> photo;

protected:
    void viewDidLoad() override
    {
        BaseViewController::viewDidLoad();
        setTitle("照片");
        photo = UIView::make<UIImageView>(CGRect(0, 64, 320, 240));
        view()->addSubview(photo);
        UIImageViewExpandWebCache::setImageWithURL(photo, std::string(kPhotoAddress), nullptr);
    }
};

// A screen with one button that opens the photo.
class AlbumHome : public BaseViewController {
protected:
    void viewDidLoad() override
    {
        BaseViewController::viewDidLoad();
        setTitle("相册");
        auto open = UIView::make<UIButton>(CGRect(20, 100, 280, 44));
        open->setTitle("看照片", UIControlStateNormal);
        // The button belongs to the view and the view to this screen, so a strong capture in the
        // action would keep the screen alive for good.
        std::weak_ptr<UIViewController> weak = weak_from_this();
        open->addTarget([weak](UIControl&) {
            if (auto self = weak.lock())
                self->navigationController()->pushViewController(std::make_shared<PhotoScreen>(), false);
        }, UIControlEventTouchUpInside);
        view()->addSubview(open);
    }
};

class MemoryWarningScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The loader is shared by the whole process. It is reset here so that a picture cached
        // earlier cannot stand in for the fetch, and again in TearDown because the installed
        // function captures this fixture.
        ImageLoader::shared().resetForTesting();
        ImageLoader::shared().setFetch([this](const std::string& url) -> std::optional<ImageBytes> {
            // Counted before the address is looked at, so a request for any other address shows up
            // too. The counter is atomic in case the loader fetches on another thread.
            ++fetches;
            if (url != kPhotoAddress)
                return std::nullopt;
            auto bytes = encodePng(Image::filled(8, 6, PixelFormat::Rgb8, PixelColor::fromComponents(0.2, 0.6, 0.2)));
            if (!bytes)
                return std::nullopt;
            return std::move(bytes).value();
        });
    }
    void TearDown() override
    {
        ScreenTest::TearDown();
        ImageLoader::shared().resetForTesting();
    }

    std::atomic<int> fetches { 0 };
};

}

TEST_F(MemoryWarningScreenTest, AWarningDropsThePicturesHeldInMemoryWhileTheScreenKeepsShowingThem)
{
    auto navigation = showInNavigation(std::make_shared<AlbumHome>());
    ASSERT_TRUE(tapText("看照片"));
    settle();
    auto screen = std::dynamic_pointer_cast<PhotoScreen>(navigation->topViewController());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->photo->image());
    ASSERT_TRUE(ImageLoader::shared().cachedImage(kPhotoAddress));

    postMemoryWarning(); // the terminal's "mw"
    settle();

    // The loader has let its copy go, while the image view still holds its own reference to the
    // picture.
    EXPECT_FALSE(ImageLoader::shared().cachedImage(kPhotoAddress));
    // What a person sees does not change.
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_TRUE(screen->photo->image());

    // Opened again, the picture comes back from the disk cache, not the service.
    navigation->popViewControllerAnimated(false);
    ASSERT_TRUE(tapText("看照片"));
    settle();
    // Each tap makes a new PhotoScreen with an empty image view, so the picture has to be loaded
    // again; the count of one shows that this load did not reach the fetch function.
    auto reopened = std::dynamic_pointer_cast<PhotoScreen>(navigation->topViewController());
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->photo->image());
    EXPECT_EQ(fetches.load(), 1);
}
