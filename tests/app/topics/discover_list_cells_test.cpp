// The older discover list's cells: their heights, what a tap hands on, the
// tile grid's rows and lines, and the picture strip's places.
#include "app/features/topics/discover_list_cells.h"

#include "platform/ui/screen.h"

#include "platform/media/image_loader.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

// Titles count from 1, so the post at index 0 is 帖子1.
std::vector<std::shared_ptr<TopicPost>> posts(size_t count)
{
    std::vector<std::shared_ptr<TopicPost>> list;
    for (size_t i = 0; i < count; ++i) {
        auto post = std::make_shared<TopicPost>();
        post->title = "帖子" + std::to_string(i + 1);
        list.push_back(post);
    }
    return list;
}

// The list has a location of its own besides those of its items, so a tap on the title can be told
// from a tap on an item.
std::shared_ptr<DiscoverList> functions(size_t count)
{
    auto list = std::make_shared<DiscoverList>();
    list->title = "功能";
    list->location = "http://list";
    for (size_t i = 0; i < count; ++i) {
        auto item = std::make_shared<DiscoverGird>();
        item->title = "项" + std::to_string(i + 1);
        item->location = "http://item/" + std::to_string(i + 1);
        list->functionItems.push_back(item);
    }
    return list;
}

// The title takes 46 and each row 40: one post gives 86 and two functions give 126. Five posts
// also give 126, so posts stop at two rows. The picture strip's height comes from the screen's
// width alone: at a width of 320 it would be 300 / 5 + 16 = 76.
TEST(DiscoverListCellsTest, HeightsFollowTheRowsShown)
{
    const double width = platform::UIScreen::mainScreen().bounds().width();
    EXPECT_NEAR(DiscoverChildShowCell::heightForCellWithModel({}), (width - 20) / 5 + 16, 0.001);
    EXPECT_EQ(DiscoverNormalCell::heightForCellWithModel(posts(1)), 86);
    EXPECT_EQ(DiscoverNormalCell::heightForCellWithModel(posts(5)), 126);
    EXPECT_EQ(DiscoverNormalCell::heightForCellWithModel(functions(0)), 46);
    EXPECT_EQ(DiscoverNormalCell::heightForCellWithModel(functions(2)), 126);
    EXPECT_EQ(DiscoverNormalCell::heightForCellWithModel(std::monostate {}), 46);
}

// clickAction(0) stands for the title and a higher number for the item at that place, counted from
// 1. With posts the title hands on nothing, and with functions it hands on the list's own
// location.
TEST(DiscoverListCellsTest, TapsHandOnAPostALocationOrNothing)
{
    auto cell = LMTableViewCell::create<DiscoverNormalCell>(platform::UITableViewCellStyle::Default, "c");
    std::vector<std::string> results;
    cell->clickBlock = [&](const DiscoverNormalCell::ClickResult& result) {
        if (auto post = std::get_if<std::shared_ptr<TopicPost>>(&result))
            results.push_back("post " + (*post)->title);
        else if (auto location = std::get_if<std::string>(&result))
            results.push_back("location " + *location);
        else
            results.push_back("nothing");
    };
    cell->configureModel(posts(5));
    EXPECT_EQ(cell->titleLabel()->text(), "话题圈");
    // The views count from 0 and the clicks from 1, so the view at index 1 shows the post that
    // clickAction(2) hands on.
    EXPECT_EQ(cell->views()[1]->label()->text(), "帖子2");
    cell->clickAction(0);
    cell->clickAction(2);
    cell->configureModel(functions(2));
    cell->clickAction(0);
    cell->clickAction(1);
    // Any other model changes nothing.
    cell->configureModel(std::monostate {});
    EXPECT_EQ(cell->titleLabel()->text(), "功能");
    // The first view's button does the same as clickAction(1). It still hands on the first
    // function's location, as the model without content did not replace the earlier one.
    ASSERT_TRUE(cell->views()[0]->button()->tap());
    EXPECT_EQ(results, (std::vector<std::string> { "nothing", "post 帖子2", "location http://list", "location http://item/1",
                           "location http://item/1" }));
}

// Four tiles make a row, so five items need two. The first four tiles have a line below them, and
// only the tile at index 3, which ends the full row, has none on its right. The fifth keeps its
// right line although it is the last item.
TEST(DiscoverListCellsTest, AGridOfFiveItemsHasTwoRowsAndItsLines)
{
    std::vector<std::shared_ptr<DiscoverGird>> items;
    for (int i = 0; i < 5; ++i) {
        auto item = std::make_shared<DiscoverGird>();
        item->location = "loc" + std::to_string(i + 1);
        items.push_back(item);
    }
    std::vector<std::string> tapped;
    DiscoverFooterView grid(items, [&](const std::string& location) { tapped.push_back(location); });
    EXPECT_EQ(grid.page(), 2);
    ASSERT_EQ(grid.tiles().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(grid.tiles()[i]->hasBottomLine(), i < 4) << i;
        EXPECT_EQ(grid.tiles()[i]->hasRightLine(), i != 3) << i;
    }
    grid.tiles()[4]->buttonClick();
    EXPECT_EQ(tapped, (std::vector<std::string> { "loc5" }));
}

TEST(DiscoverListCellsTest, AStripOfTwoPicturesKeepsTheLastPlaces)
{
    // The fetch yields no bytes, so the test needs no network and any image in the first place was
    // not downloaded.
    platform::ImageLoader::shared().setFetch([](const std::string&) -> std::optional<platform::ImageBytes> { return std::nullopt; });
    auto cell = LMTableViewCell::create<DiscoverChildShowCell>(platform::UITableViewCellStyle::Default, "s");
    auto earlier = platform::UIImage::imageNamed("earlier");
    cell->imageViews()[3]->setImage(earlier);
    std::vector<std::shared_ptr<ChildRecordPicture>> pictures;
    for (int i = 0; i < 2; ++i) {
        auto picture = std::make_shared<ChildRecordPicture>();
        picture->picture = "/p.png";
        pictures.push_back(picture);
    }
    cell->configurePictures(pictures);
    ASSERT_TRUE(cell->imageViews()[0]->image());
    // Two pictures fill the first two places. The fourth is beyond the list, so the image set
    // there earlier is left as it was.
    EXPECT_EQ(cell->imageViews()[3]->image(), earlier);
}

}
}
