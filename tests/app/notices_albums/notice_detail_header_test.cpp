/*
 * Checks how a notice header is measured and then drawn: a frame object turns a notice into
 * rectangles, and a view takes those rectangles and reports taps through callbacks. Assigning the
 * notice starts the layout, which finishes within the assignment unless a cover has to be fetched
 * first; pictures correct their slots later, as they arrive. The tests therefore compare the state
 * before and after settle(), which lets pending fetches finish. Picture sizes come from the WxH
 * part of the address, so expected heights can be worked out by hand.
 */
#include "notices_albums_test_support.h"

#include "app/common/class_moment/class_notice_detail_header_frame.h"
#include "app/common/class_moment/class_notice_detail_header_view.h"
#include "app/common/web/web_link.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "platform/ui/control.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

namespace sprout {

namespace {

// Text is laid out at W - 16 = 304 points, while picture heights are scaled for W - 20 = 300.
constexpr double W = 320;

// Uses the shared text measuring helper, so expected heights follow the platform's font metrics
// instead of fixed numbers.
double measured(const std::string& text, double width, int64_t size)
{
    return MyHelper::textFrameWithString(text, static_cast<float>(width), size).height;
}

// Goes through the JSON mapper, like a notice from the server. A classId of 0 makes a school
// notice. The picture list is written even when empty, so the model gets an empty array and not a
// missing key.
std::shared_ptr<ClassMomentProfile> notice(const std::string& cover, std::vector<std::pair<std::string, std::string>> pictures,
    int64_t classId = kNoticesClass)
{
    auto json = noticeJson(1, 1'700'000'000'000, "标题", "正文内容", cover, classId);
    json["momentPictures"] = nlohmann::json::array();
    for (const auto& [picture, caption] : pictures)
        json["momentPictures"].push_back({ { "picture", picture }, { "description", caption } });
    return BaseModel::createModelFromDic<ClassMomentProfile>(json);
}

class NoticeHeaderTest : public NoticesScreenTest {
protected:
    // The callback is set before the notice because a layout with nothing to wait for reports from
    // inside setClassMomentProfile; set afterwards, it would miss that report and reloads would
    // stay 0.
    std::shared_ptr<ClassNoticeDetailHeaderFrame> layout(const std::shared_ptr<ClassMomentProfile>& profile)
    {
        auto frame = ClassNoticeDetailHeaderFrame::create();
        frame->reloadNoticeHeaderFrameBlock = [this] { ++reloads; };
        frame->setClassMomentProfile(profile);
        return frame;
    }

    // Adds up the reports of all frames made through layout() in one test; gtest builds a new
    // fixture for each test, so it starts at 0.
    int reloads { 0 };
};

TEST_F(NoticeHeaderTest, WithoutPicturesOrCoverTheLayoutIsCompleteAtOnce)
{
    auto frame = layout(notice("", {}));
    EXPECT_EQ(reloads, 1) << "complete when the assignment returns";
    // The title gets 2 points more than its measured height at size 17.
    const double title = measured("标题", W - 16, 17) + 2;
    EXPECT_EQ(frame->noticeTitleF(), platform::CGRect(8, 10, W - 16, title));
    EXPECT_DOUBLE_EQ(frame->noticeTypeF().height(), 20);
    EXPECT_DOUBLE_EQ(frame->noticeTimeF().minY(), frame->noticeTypeF().maxY() + 5);
    EXPECT_DOUBLE_EQ(frame->noticeSenderF().minX(), frame->noticeTimeF().maxX()) << "time and sender share one line";
    EXPECT_NEAR(frame->noticecontentF().minY(), frame->noticeTimeF().maxY() + 15, 0.001);
    EXPECT_DOUBLE_EQ(frame->noticeFooterF().minY(), frame->noticecontentF().maxY() + 20);
    EXPECT_DOUBLE_EQ(frame->noticeHeaderHeight(), frame->noticeFooterF().maxY());
    EXPECT_EQ(frame->noticeTimeText(), DateHelper::formaterDate(1'700'000'000'000, 2));
}

TEST_F(NoticeHeaderTest, ACoverIsAwaitedThenSitsUnderTheTimeScaledForTheNarrowerWidth)
{
    auto frame = layout(notice("http://pictures.test/400x300/cover.png", {}));
    // The height stays 0 while the cover is being fetched, because its size decides where
    // everything below it goes.
    EXPECT_DOUBLE_EQ(frame->noticeHeaderHeight(), 0);
    settle();
    EXPECT_EQ(reloads, 1);
    // The height is scaled for 300 points although the rectangle is 304 wide: 300 * 300 / 400 =
    // 225.
    EXPECT_EQ(frame->noticeCoverF(), platform::CGRect(8, frame->noticeTimeF().maxY(), W - 16, 300.0 * (W - 20) / 400));
    EXPECT_DOUBLE_EQ(frame->noticecontentF().minY(), frame->noticeCoverF().maxY() + 5);
    EXPECT_GT(frame->noticeHeaderHeight(), 0);
}

TEST_F(NoticeHeaderTest, PicturesIgnoreTheCoverAndRestackInAnyOrderOfArrival)
{
    // Three cases in one list: a picture that arrives, one whose address cannot be fetched, and
    // one with an empty caption.
    auto frame = layout(notice("http://pictures.test/400x300/cover.png",
        { { "http://pictures.test/200x100/a.png", "一" }, { "http://nowhere.test/b.png", "二" }, { "http://pictures.test/100x100/c.png", "" } }));
    ASSERT_EQ(frame->noticeImagesF().size(), 3u);
    EXPECT_EQ(reloads, 1) << "the first layout has 300-point slots";
    const double y0 = frame->noticecontentF().maxY() + 5;
    EXPECT_DOUBLE_EQ(frame->noticeImagesF()[0].height(), 300);
    // In the first layout a caption touches its 300-point slot; the 5-point gap appears only once
    // pictures have arrived.
    EXPECT_DOUBLE_EQ(frame->noticeImagesDespF()[0].y(), static_cast<float>(y0 + 300));
    EXPECT_DOUBLE_EQ(frame->noticeFooterF().minY(), frame->noticeImagesDespF()[2].rect().maxY() + 20);
    // The cover collapses to a sliver, and the layout has not waited for it.
    EXPECT_DOUBLE_EQ(frame->noticeCoverF().height(), 0.00001);

    // Three results, the failed fetch included, each trigger a layout: 1 + 3 = 4 reports.
    settle();
    EXPECT_EQ(reloads, 4) << "one more layout per picture";
    const auto& images = frame->noticeImagesF();
    const auto& captions = frame->noticeImagesDespF();
    EXPECT_FLOAT_EQ(images[0].y(), static_cast<float>(y0));
    // 200x100 scaled to 300 wide gives 150; the square picture below gives 300.
    EXPECT_FLOAT_EQ(images[0].height(), static_cast<float>(100 * (W - 20) / 200));
    EXPECT_FLOAT_EQ(images[1].height(), static_cast<float>(ClassNoticeDetailHeaderFrame::kFailedPictureHeight));
    EXPECT_FLOAT_EQ(images[2].height(), static_cast<float>(W - 20));
    // Slots shrink by different amounts, so each caption and each following picture must move up
    // with those above it.
    for (size_t k = 0; k < images.size(); ++k) {
        EXPECT_NEAR(captions[k].y(), images[k].rect().maxY() + 5, 0.01);
        if (k > 0) {
            EXPECT_NEAR(images[k].y(), captions[k - 1].rect().maxY() + 5, 0.01);
        }
    }
    EXPECT_NEAR(frame->noticeFooterF().minY(), captions[2].rect().maxY() + 25, 0.01) << "25 below the last caption after an arrival";
}

TEST_F(NoticeHeaderTest, TaskHeaderHidesTheKindLineAndSchoolNoticesNameTheirKind)
{
    auto task = notice("", {});
    // Must be set before layout(), since the rectangles are computed when the notice is assigned.
    task->isBabySchedule = true;
    auto frame = layout(task);
    EXPECT_DOUBLE_EQ(frame->noticeTypeF().height(), 0.0001);
    auto view = ClassNoticeDetailHeaderView::initWithFrame(platform::CGRect(0, 0, W, 10), 0);
    view->setClassNoticeDetailHeaderFrame(frame);
    EXPECT_EQ(view->fromLabel()->text(), "班级公告") << "a task leaves the label as built";
    EXPECT_EQ(view->fromLabel()->frame(), platform::CGRect());

    // Class 9 is not the signed-in account's class 5, yet it still reads as a class notice: only
    // id 0 selects the school wording.
    for (auto [classId, kind] : { std::pair<int64_t, const char*> { 0, "园区公告" }, { 9, "班级公告" } }) {
        auto shown = ClassNoticeDetailHeaderView::initWithFrame(platform::CGRect(0, 0, W, 10), 0);
        shown->setClassNoticeDetailHeaderFrame(layout(notice("", {}, classId)));
        EXPECT_EQ(shown->fromLabel()->text(), kind);
    }
}

TEST_F(NoticeHeaderTest, ViewAppliesTheLayoutAndReportsTaps)
{
    auto profile = notice("", { { "http://pictures.test/10x10/a.png", "看 http://example.com/x" } });
    // Cleared before the layout, so that the sender's width is computed from the empty name.
    profile->senderName.clear();
    auto frame = layout(profile);
    auto view = ClassNoticeDetailHeaderView::initWithFrame(platform::CGRect(0, 0, W, frame->noticeHeaderHeight()), 1);
    // No settle() has run, so the view receives the first layout, the one with a 300-point slot.
    view->setClassNoticeDetailHeaderFrame(frame);
    EXPECT_DOUBLE_EQ(view->frame().height(), frame->noticeHeaderHeight());
    EXPECT_DOUBLE_EQ(view->senderBtn()->frame().width(), 10) << "an empty sender name leaves a 10-point button";
    ASSERT_EQ(view->imageArray().size(), 1u);
    EXPECT_EQ(view->imageArray()[0]->frame(), frame->noticeImagesF()[0].rect());

    std::vector<int64_t> pictures;
    std::vector<int64_t> senders;
    std::vector<std::string> links;
    view->lookBigNoticePictreBlock = [&](int64_t index) { pictures.push_back(index); };
    view->clickSenderNameBlock = [&](int64_t id) { senders.push_back(id); };
    view->openContentWebUrlBlock = [&](const std::string& link) { links.push_back(link); };
    window->addSubview(view);
    EXPECT_TRUE(view->imageArray()[0]->tap());
    // The cover reports through the same callback as the pictures, told apart by its tag in place
    // of an index.
    view->showPicture(ClassNoticeDetailHeaderView::kCoverTag);
    // The id 700 comes from noticeJson and is reported even though the name is empty.
    view->senderNameClick();
    view->autoLinkLabelDidSelectLink(*view->imageDespArray()[0], "http://example.com/x", AutoLinkTypeURL);
    view->autoLinkLabelDidSelectLink(*view->contentLabel(), "someone@example.com", AutoLinkTypeEmail);
    EXPECT_EQ(pictures, (std::vector<int64_t> { 0, ClassNoticeDetailHeaderView::kCoverTag }));
    EXPECT_EQ(senders, (std::vector<int64_t> { 700 }));
    EXPECT_EQ(links, (std::vector<std::string> { "http://example.com/x" }));
    EXPECT_FALSE(topAlert()) << "an e-mail address opens nothing";
}

TEST_F(NoticeHeaderTest, PhoneLinksAskBeforeDiallingTheCleanedNumber)
{
    auto view = ClassNoticeDetailHeaderView::initWithFrame(platform::CGRect(0, 0, W, 10), 0);
    // The alert shows the number as written; only the dialled address drops the hyphen and the
    // space.
    view->autoLinkLabelDidSelectLink(*view->contentLabel(), "138-0000 0001", AutoLinkTypePhoneNumber);
    auto alert = std::dynamic_pointer_cast<platform::CustomAlertView>(topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "138-0000 0001");
    // Button 1 confirms; the URL is looked up only after this answer.
    EXPECT_TRUE(platform::AlertCenter::shared().answer(1));
    ASSERT_FALSE(platform::UIApplication::sharedApplication().openedURLs().empty());
    EXPECT_EQ(platform::UIApplication::sharedApplication().openedURLs().back(), "tel://13800000001");
}

}

}
