/*
 * Checks a view that lays out a moment's text at once and adds its pictures as their downloads
 * finish. FakePictures takes the place of the download function and keeps each callback until the
 * test answers it, which makes the order of arrival a matter of choice. A picture waits for those
 * before it in the list, and the host's callback then receives the photos available so far.
 * Expected heights use the same text measuring helper as the application, so they don't depend on
 * fixed font sizes.
 */
#include "app/common/moment_view/graphic_mixed_view.h"

#include "core/helpers/my_helper.h"
#include "core/model/class_moment_records.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sprout {
namespace {

// Downloads that answer when the test says, in any order.
class FakePictures {
public:
    // The download hook is static and captures this object, so only one instance can be in use at
    // a time; the destructor takes the hook out before the object goes away.
    FakePictures()
    {
        GraphicMixedView::setImageDownload([this](const std::string& url, std::function<void(UIImagePtr)> done) {
            asked.push_back(url);
            // Keyed by URL: a second request for the same picture would replace the first
            // callback, while asked keeps both.
            pending[url] = std::move(done);
        });
    }
    ~FakePictures() { GraphicMixedView::setImageDownload({}); }

    // Answers the download of the picture at that path with an image of
    // that height (100 wide), or with nothing.
    void answer(const std::string& path, double height)
    {
        // Builds the URL with the application's own helper, so tests can name pictures by their
        // short path.
        auto url = *MyHelper::createImageUrl(path, 0);
        auto found = pending.find(url);
        ASSERT_NE(found, pending.end()) << path;
        // The callback is taken out of the map before it runs, so it may start another download
        // without disturbing the entry in use. A second answer for the same path fails the check
        // above.
        auto done = std::move(found->second);
        pending.erase(found);
        // A height of 0 stands for a failed download and passes a null image.
        done(height > 0 ? UIImage::imageWithColor(platform::UIColor::redColor(), { 100, height }, 1) : nullptr);
    }

    std::vector<std::string> asked;
    std::map<std::string, std::function<void(UIImagePtr)>> pending;
};

std::shared_ptr<ClassMomentProfile> momentWith(size_t pictures, const std::string& sender = "")
{
    auto moment = std::make_shared<ClassMomentProfile>();
    moment->title = "园区实景";
    moment->content = "孩子们在草坪上";
    moment->senderName = sender;
    moment->updateTime = 1765000000000;
    for (size_t i = 0; i < pictures; ++i) {
        auto picture = std::make_shared<ClassMomentPicture>();
        picture->momentPicId = static_cast<int64_t>(100 + i);
        picture->picture = "/p/" + std::to_string(i) + ".png";
        // Only the second picture has a caption, so a moment of three covers both kinds of
        // spacing.
        picture->picDesc = i == 1 ? "第二张的说明" : "";
        moment->momentPictures.push_back(picture);
    }
    return moment;
}

double textHeight(const std::string& text, int size)
{
    // Text is measured over the width of the screen less 20.
    const double width = platform::UIScreen::mainScreen().bounds().width() - 20;
    return MyHelper::textFrameWithString(text, static_cast<float>(width), size).height;
}

// The tags of the pictures placed, top to bottom.
std::vector<int64_t> placedTags(const GraphicMixedView& view)
{
    // With the vertical position first in the pair, sorting gives the order on screen and not the
    // order in which the views were added.
    std::vector<std::pair<double, int64_t>> found;
    for (const auto& subview : view.subviews())
        if (auto picture = std::dynamic_pointer_cast<platform::UIImageView>(subview))
            found.emplace_back(picture->frame().origin.y, picture->tag());
    std::sort(found.begin(), found.end());
    std::vector<int64_t> tags;
    for (const auto& [y, tag] : found)
        tags.push_back(tag);
    return tags;
}

TEST(GraphicMixedView, TextOnlyMomentHasItsHeightAndNeverCallsTheHost)
{
    // Declared before the view, so it is destroyed after it and the hook outlives the view.
    FakePictures pictures;
    int calls = 0;
    auto view = GraphicMixedView::initWithClassMomentProfile(momentWith(0), GraphicMixedView::kArchiveLayout,
        [&](GraphicMixedView&, const std::vector<ZoviPhotoPtr>&) { ++calls; });
    // The fixed parts add up to 60, on top of the measured heights of title and content.
    const double expected = 10 + textHeight("园区实景", 15) + 5 + 25 + textHeight("孩子们在草坪上", 14) + 20;
    EXPECT_DOUBLE_EQ(view->frame().height(), expected);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(pictures.asked.empty());
}

TEST(GraphicMixedView, DateLineNamesTheSenderOrTheTaskByLayout)
{
    FakePictures pictures;
    struct Case {
        long layout;
        std::string sender;
        std::string suffix;
    };
    for (const auto& c : std::vector<Case> { { GraphicMixedView::kTaskLayout, "", " 亲子任务" }, { GraphicMixedView::kArchiveLayout, "", " " },
             { GraphicMixedView::kArchiveLayout, "王丽", " 王丽" } }) {
        auto view = GraphicMixedView::initWithClassMomentProfile(momentWith(0, c.sender), c.layout, {});
        // The date label is expected as the second subview; at() throws if there are fewer.
        auto date = std::dynamic_pointer_cast<platform::UILabel>(view->subviews().at(1));
        ASSERT_TRUE(date);
        // Only the ending is compared, as the text before it depends on how the time is formatted.
        // Without a sender the archive layout ends in a single space.
        EXPECT_TRUE(date->text().ends_with(c.suffix)) << date->text();
    }
}

TEST(GraphicMixedView, PicturesArrivingInAnyOrderAreShownInListOrder)
{
    FakePictures pictures;
    std::vector<size_t> photoCounts;
    auto view = GraphicMixedView::initWithClassMomentProfile(momentWith(3), GraphicMixedView::kArchiveLayout,
        [&](GraphicMixedView&, const std::vector<ZoviPhotoPtr>& photos) { photoCounts.push_back(photos.size()); });
    // Taken before any picture is answered, so it is the height of the text alone.
    const double textPart = view->frame().height();
    EXPECT_EQ(pictures.asked.size(), 3u);

    pictures.answer("/p/2.png", 50);
    pictures.answer("/p/1.png", 100);
    // Pictures 1 and 2 are loaded but held back, since picture 0 is still missing.
    EXPECT_TRUE(placedTags(*view).empty());
    EXPECT_TRUE(photoCounts.empty());
    pictures.answer("/p/0.png", 200);
    EXPECT_EQ(placedTags(*view), (std::vector<int64_t> { 5000, 5001, 5002 }));
    // The arrival of picture 0 releases all three together, so the host is called once with three
    // photos.
    EXPECT_EQ(photoCounts, (std::vector<size_t> { 3 }));
    // Each picture scaled to 300 wide, plus 8, plus its caption (+20) or 2.
    const double expected = textPart + (600 + 8 + 2) + (300 + 8 + textHeight("第二张的说明", 14) + 20) + (150 + 8 + 2);
    // All images are 100 wide, so the scale is 3: heights of 200, 100 and 50 become 600, 300 and
    // 150. Only the middle one adds a caption.
    EXPECT_DOUBLE_EQ(view->frame().height(), expected);
}

TEST(GraphicMixedView, AFailedPictureIsSkippedAndTheOnesAfterItStillAppear)
{
    FakePictures pictures;
    std::vector<size_t> photoCounts;
    auto view = GraphicMixedView::initWithClassMomentProfile(momentWith(3), GraphicMixedView::kArchiveLayout,
        [&](GraphicMixedView&, const std::vector<ZoviPhotoPtr>& photos) { photoCounts.push_back(photos.size()); });
    pictures.answer("/p/0.png", 100);
    // The first picture waits for nothing and is reported at once.
    EXPECT_EQ(photoCounts, (std::vector<size_t> { 1 }));
    pictures.answer("/p/2.png", 100);
    pictures.answer("/p/1.png", 0);
    // The failure of picture 1 releases picture 2. Tags are 5000 plus the place in the list, so
    // 5001 is left out and not reused.
    EXPECT_EQ(placedTags(*view), (std::vector<int64_t> { 5000, 5002 }));
    EXPECT_EQ(photoCounts, (std::vector<size_t> { 1, 2 }));
    // The third picture of the list is the second photo the viewer holds.
    EXPECT_EQ(view->photoIndexOfPicture(2), 1u);
}

TEST(GraphicMixedView, APictureWithoutPathIsPassedWithoutADownload)
{
    FakePictures pictures;
    auto moment = momentWith(2);
    // Has to be cleared before the view is made, which is when the downloads are requested.
    moment->momentPictures[0]->picture.clear();
    auto view = GraphicMixedView::initWithClassMomentProfile(moment, GraphicMixedView::kArchiveLayout, {});
    EXPECT_EQ(pictures.asked.size(), 1u);
    pictures.answer("/p/1.png", 100);
    // Picture 1 doesn't wait for the one without a path and keeps its own tag. The empty host
    // callback is accepted too.
    EXPECT_EQ(placedTags(*view), (std::vector<int64_t> { 5001 }));
}

TEST(GraphicMixedView, ATappedPictureReportsItsPlaceInTheList)
{
    FakePictures pictures;
    auto view = GraphicMixedView::initWithClassMomentProfile(momentWith(3), GraphicMixedView::kArchiveLayout, {});
    long tapped = -1;
    view->showImgHandler = [&](long index) { tapped = index; };
    // The last picture of the list arrives first, so an index counted by arrival would report 0
    // instead of 2.
    pictures.answer("/p/2.png", 100);
    pictures.answer("/p/0.png", 100);
    pictures.answer("/p/1.png", 100);
    // A picture has a view only after it has been placed, so all three are answered first.
    ASSERT_TRUE(view->pictureViewAtIndex(2));
    view->pictureViewAtIndex(2)->onTap();
    EXPECT_EQ(tapped, 2);
}

}
}
