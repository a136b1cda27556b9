// The topic post card: its frame model's rectangles and heights for each
// number of pictures and for long titles, the counts as shown, and what the
// cell shows and hands on.
#include "app/common/topic_cards/topic_cloumn_cell.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/table_view.h"

#include "platform/media/image_loader.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

// Pictures never load here: no request leaves the machine.
class NoPictures : public ::testing::Environment {
public:
    // Runs before the first test of the program. A fetch that returns nothing makes each load fail
    // at once, so the tests do not depend on a network.
    void SetUp() override
    {
        platform::ImageLoader::shared().setFetch([](const std::string&) -> std::optional<platform::ImageBytes> { return std::nullopt; });
    }
};

// The environment has to be registered before the tests start, which initialising this constant
// takes care of; the value itself is not needed. GoogleTest takes over the object and deletes it,
// hence the bare new.
[[maybe_unused]] const auto* const kNoPictures = ::testing::AddGlobalTestEnvironment(new NoPictures);

std::shared_ptr<TopicPostList> makePost(int pictures, std::string title = "标题")
{
    auto post = std::make_shared<TopicPostList>();
    post->topicPostId = 7;
    post->title = std::move(title);
    post->menuName = "育儿交流";
    for (int i = 0; i < pictures; ++i)
        post->pictureList.push_back("/p/" + std::to_string(i) + ".png");
    return post;
}

// The title's own height at size 15, cut off at the given number of lines. A short title keeps its
// one line, while 200 wide letters are held to the limit.
double titleHeight(const std::string& title, double width, int lines)
{
    const double measured = MyHelper::textFrameWithString(title, static_cast<float>(width), 15).height;
    return std::min(measured, lines * MyHelper::textOfAlineHeightWithFontSize(15));
}

TEST(TopicCloumnCellFrameTest, RowHeightsFollowThePictureCount)
{
    const double width = 320;
    const double side = TopicCloumnCellFrame::thumbnailWidth(width);
    // Three thumbnails and four gaps of 7.5 fill the width: (320 - 30) / 3 = 96.67.
    EXPECT_NEAR(side, 96.67, 0.01);
    const std::string longTitle(200, 'W');
    struct Case {
        int pictures;
        std::string title;
        double expected;
    };
    // With one picture the title stands beside it and does not count, so a long title gives the
    // same row as a short one: 105 + 0.7 * 96.67 = 172.67. Without pictures, or with two and more,
    // the title has its own space above and adds its height, at most two lines. Five pictures need
    // no more room than two, as there is a single row of thumbnails.
    const Case cases[] = {
        { 0, "短标题", 110 + titleHeight("短标题", width - 16, 2) },
        { 0, longTitle, 110 + titleHeight(longTitle, width - 16, 2) },
        { 1, "短标题", 105 + 0.7 * side },
        { 1, longTitle, 105 + 0.7 * side },
        { 2, "短标题", 115 + titleHeight("短标题", width - 16, 2) + 0.7 * side },
        { 5, longTitle, 115 + titleHeight(longTitle, width - 16, 2) + 0.7 * side },
    };
    for (const auto& c : cases) {
        TopicCloumnCellFrame frame;
        frame.setTopicPostList(makePost(c.pictures, c.title));
        EXPECT_NEAR(frame.cellHeight(), c.expected, 0.01) << c.pictures << " pictures, title " << c.title.size();
        EXPECT_EQ(frame.topicCloumnHeaderF(), platform::CGRect(0, 0, width, 45));
        EXPECT_NEAR(frame.bgViewF().maxY() + 10, frame.cellHeight(), 0.001);
    }
    // On a 320-point screen a one-picture row is 172.67 high.
    TopicCloumnCellFrame one;
    one.setTopicPostList(makePost(1));
    EXPECT_NEAR(one.cellHeight(), 172.67, 0.01);
}

TEST(TopicCloumnCellFrameTest, TitlesAreCappedAndThumbnailsPlaced)
{
    const std::string longTitle(400, 'W');
    const double line = MyHelper::textOfAlineHeightWithFontSize(15);
    TopicCloumnCellFrame none;
    none.setTopicPostList(makePost(0, longTitle));
    EXPECT_NEAR(none.titleF().height(), 2 * line, 0.001);

    TopicCloumnCellFrame single;
    single.setTopicPostList(makePost(1, longTitle));
    // Beside a single picture the title is narrower but may run to three lines, one more than
    // across the full width.
    EXPECT_NEAR(single.titleF().height(), 3 * line, 0.001);
    EXPECT_EQ(single.titleF().minY(), 60);
    // The picture sits at the right: 320 - 16 - 96.67 = 207.33.
    EXPECT_NEAR(single.imageOneF().minX(), 320 - 16 - TopicCloumnCellFrame::thumbnailWidth(320), 0.001);
    EXPECT_EQ(single.imageTwoF().width(), 0);

    TopicCloumnCellFrame many;
    many.setTopicPostList(makePost(3));
    EXPECT_NEAR(many.imageOneF().minX(), 7.5, 0.001);
    EXPECT_NEAR(many.imageTwoF().minX(), many.imageOneF().maxX() + 7.5, 0.001);
    EXPECT_NEAR(many.imageThreeF().minX(), many.imageTwoF().maxX() + 7.5, 0.001);
    EXPECT_NEAR(many.imageOneF().minY(), many.titleF().maxY() + 5, 0.001);

    TopicCloumnCellFrame empty;
    // A null post is allowed and gives a row without height.
    empty.setTopicPostList(nullptr);
    EXPECT_EQ(empty.cellHeight(), 0);
}

TEST(TopicCloumnCellFrameTest, CountsAboveNineThousandNineHundredNinetyNineInTenThousands)
{
    EXPECT_EQ(topicCountText(0), "0");
    EXPECT_EQ(topicCountText(9999), "9999");
    // The switch comes exactly at 10000. One decimal is kept, so 12345 / 10000 = 1.2345 is shown
    // as 1.2.
    EXPECT_EQ(topicCountText(10000), "1.0万");
    EXPECT_EQ(topicCountText(12345), "1.2万");
}

TEST(TopicCloumnCellTest, ShowsPicturesTagAndLikeStateAndForwardsTaps)
{
    platform::UITableView table;
    auto cell = TopicCloumnCell::cellWithTableView(table);
    auto frame = std::make_shared<TopicCloumnCellFrame>();
    // Type 1 shows the button with the circle's name and type 0 hides it. Both uses below set the
    // type before the post, so the frame knows it when it is filled.
    frame->setShowType(1);
    auto post = makePost(2);
    post->liked = true;
    post->likeCount = 12345;
    frame->setTopicPostList(post);
    cell->setTopicCloumnCellFrame(frame);
    EXPECT_FALSE(cell->imageOne()->isHidden());
    EXPECT_FALSE(cell->imageTwo()->isHidden());
    // Two pictures leave the third place empty at its rectangle.
    EXPECT_TRUE(cell->imageThree()->isHidden());
    EXPECT_EQ(cell->titleLabel()->numberOfLines(), 1);
    EXPECT_FALSE(cell->topicCloumnCellHeader()->topicFromBtn()->isHidden());
    EXPECT_EQ(cell->topicClumnCellFooter()->favBtn()->currentTitle(), "1.2万");
    EXPECT_EQ(cell->topicClumnCellFooter()->favBtn()->titleColorForState(platform::UIControlStateNormal),
        platform::UIColor::rgb(248, 102, 66));

    std::vector<std::string> taps;
    // The tag and share callbacks hand on the whole post, like and reply only its id. The shared
    // list also proves that each tap reaches its own callback, once and in order.
    cell->lookTopicCloumnBlock = [&](const std::shared_ptr<TopicPostList>& tapped) { taps.push_back("tag " + tapped->menuName); };
    cell->addLikeTopicCloumnBlock = [&](int64_t id) { taps.push_back("like " + std::to_string(id)); };
    cell->addReplyTopicCloumnBlock = [&](int64_t id) { taps.push_back("reply " + std::to_string(id)); };
    cell->shareTopicCloumnBlock = [&](const std::shared_ptr<TopicPostList>& tapped) { taps.push_back("share " + tapped->title); };
    cell->topicCloumnCellHeader()->topicFromBtnClick();
    cell->topicClumnCellFooter()->addlikeTopicClick();
    cell->topicClumnCellFooter()->commentTopicClick();
    cell->topicClumnCellFooter()->shareBtnTopicClick();
    EXPECT_EQ(taps, (std::vector<std::string> { "tag 育儿交流", "like 7", "reply 7", "share 标题" }));

    // Reused for a post of another circle kind without pictures: no trace
    // of the previous one.
    auto plain = std::make_shared<TopicCloumnCellFrame>();
    plain->setShowType(0);
    plain->setTopicPostList(makePost(0));
    // The same cell gets a second frame, as when a table reuses it. Everything the first post
    // changed has to be set again, the hidden state, line limit and count included, or the old
    // values would stay visible.
    cell->setTopicCloumnCellFrame(plain);
    EXPECT_TRUE(cell->imageOne()->isHidden());
    EXPECT_TRUE(cell->imageTwo()->isHidden());
    EXPECT_TRUE(cell->topicCloumnCellHeader()->topicFromBtn()->isHidden());
    EXPECT_EQ(cell->titleLabel()->numberOfLines(), 2);
    EXPECT_EQ(cell->topicClumnCellFooter()->favBtn()->currentTitle(), "0");
}

}
}
