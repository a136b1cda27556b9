/*
 * Computes the rectangles of a notice's detail header from top to bottom, each row placed from the
 * bottom edge of what is above it. setClassMomentProfile() lays out the rows above the cover, then
 * goes straight on to loadCoverDownInfo() or first waits for the cover's height.
 * loadCoverDownInfo() places the text, picture slots and footer, then starts one fetch per
 * picture, and each arrival re-stacks the slots. A completed layout ends in finish(), so the
 * reload block can run several times for one profile.
 */
#include "app/common/class_moment/class_notice_detail_header_frame.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/class_moment_records.h"

#include "platform/foundation/dispatch.h"
#include "platform/media/image_loader.h"
#include "platform/ui/screen.h"

#include <algorithm>

namespace sprout {

namespace {

// Has the same value as kHeaderViewScaleRule in the view, so both build a picture's address from
// the same arguments.
constexpr int kHeaderFrameScaleRule = 0;
constexpr double kHeaderPictureGap = 5;

double headerScreenWidth()
{
    return platform::UIScreen::mainScreen().bounds().size.width;
}

double headerTextHeight(const std::string& text, double width, int64_t fontSize)
{
    return MyHelper::textFrameWithString(text, static_cast<float>(width), fontSize).height;
}

double headerTextWidth(const std::string& text, double width, int64_t fontSize)
{
    return MyHelper::textFrameWithString(text, static_cast<float>(width), fontSize).width;
}

// Fetches a picture the way the header's pictures are fetched and hands its
// display height to done on the main queue.
void fetchDisplayHeight(const std::string& path, std::function<void(double)> done)
{
    auto address = MyHelper::createImageUrl(path, kHeaderFrameScaleRule);
    if (!address) {
        // Nothing to fetch is a picture that did not arrive; it still comes
        // back on a later turn, as a download would.
        platform::dispatchAsyncMain([done = std::move(done)] { done(ClassNoticeDetailHeaderFrame::kFailedPictureHeight); });
        return;
    }
    platform::ImageLoader::shared().loadImage(*address, ImageLoaderOptions::RetryFailed | ImageLoaderOptions::LowPriority,
        [done = std::move(done)](const platform::ImagePtr& image) {
            // A failed download arrives as a null image and still yields a height, so callers
            // stack it like any other picture.
            done(image ? ClassNoticeDetailHeaderFrame::displayHeight(image->size().width, image->size().height)
                       : ClassNoticeDetailHeaderFrame::kFailedPictureHeight);
        });
}

}

std::shared_ptr<ClassNoticeDetailHeaderFrame> ClassNoticeDetailHeaderFrame::create()
{
    // std::make_shared cannot reach the private constructor. The object must be owned by a shared
    // pointer, since the fetches call shared_from_this().
    return std::shared_ptr<ClassNoticeDetailHeaderFrame>(new ClassNoticeDetailHeaderFrame());
}

double ClassNoticeDetailHeaderFrame::displayHeight(double imageWidth, double imageHeight)
{
    // Also keeps a zero width out of the division below.
    if (imageWidth <= 0 || imageHeight <= 0)
        return kFailedPictureHeight;
    // On a screen 320 points wide, a 600 x 400 picture gets 400 * 300 / 600 = 200 points.
    return imageHeight * (headerScreenWidth() - 20) / imageWidth;
}

std::string ClassNoticeDetailHeaderFrame::noticeTimeText() const
{
    // The view draws this same text, so the width measured for m_timeF belongs to what is shown.
    return m_profile ? DateHelper::formaterDate(static_cast<double>(m_profile->updateTime), 2) : std::string();
}

void ClassNoticeDetailHeaderFrame::setClassMomentProfile(std::shared_ptr<ClassMomentProfile> profile)
{
    m_profile = std::move(profile);
    // A null profile stops here: the rectangles and height of an earlier layout stay as they were,
    // and the block is not called.
    if (!m_profile)
        return;
    const auto& notice = *m_profile;
    const double W = headerScreenWidth();
    m_titleF = CGRect(8, 10, W - 16, headerTextHeight(notice.title, W - 16, 17) + 2);
    // A schedule item has no kind line; the near-zero height moves the rows below up by about 20
    // points.
    m_typeF = CGRect(8, m_titleF.maxY() + 5, W - 16, notice.isBabySchedule ? 0.0001 : 20);
    const std::string time = noticeTimeText();
    m_timeF = CGRect(8, m_typeF.maxY() + 5, headerTextWidth(time, 200, 12), 15);
    // The name may use what is left beside the time, less 15 points. Its frame is 10 wider than
    // the text, so a name measured within that limit ends at least 5 points before the screen
    // edge.
    const double senderWidth = headerTextWidth(notice.senderName, W - m_timeF.maxX() - 15, 13);
    m_senderF = CGRect(m_timeF.maxX(), m_typeF.maxY() + 5, senderWidth + 10, 15);
    m_coverF = CGRect(8, m_timeF.maxY() + 10, W - 16, 0.00001);

    // Pictures take precedence over a cover, so there is no height to wait for here and the first
    // layout completes within this call.
    if (!notice.momentPictures.empty() || notice.cover.empty()) {
        loadCoverDownInfo();
        return;
    }
    getNoticeCoverFrame(notice.cover);
}

void ClassNoticeDetailHeaderFrame::getNoticeCoverFrame(const std::string& address)
{
    auto self = shared_from_this();
    fetchDisplayHeight(address, [self](double height) {
        // The arrived cover sits right under the time line.
        self->m_coverF = CGRect(8, self->m_timeF.maxY(), headerScreenWidth() - 16, height);
        // Must follow the assignment of m_coverF, as the text and everything below it are placed
        // from its bottom edge.
        self->loadCoverDownInfo();
    });
}

void ClassNoticeDetailHeaderFrame::loadCoverDownInfo()
{
    const auto& notice = *m_profile;
    const double W = headerScreenWidth();
    m_contentF = CGRect(8, m_coverF.maxY() + 5, W - 16, headerTextHeight(notice.content, W - 16, 15) + 2);
    // Slots are appended below, and a slot's index has to equal its picture's index in the
    // profile.
    m_imagesF.clear();
    m_imagesDespF.clear();
    if (notice.momentPictures.empty()) {
        m_footerF = CGRect(0, m_contentF.maxY() + 20, W, 1);
        finish();
        return;
    }
    const double y0 = m_contentF.maxY() + kHeaderPictureGap;
    double offset = 0;
    for (const auto& picture : notice.momentPictures) {
        // A null entry still gets a slot with an empty caption, which keeps the indexes aligned.
        const std::string caption = picture ? picture->picDesc : std::string();
        const double captionHeight = headerTextHeight(caption, W - 16, 15) + 2;
        m_imagesF.emplace_back(8.f, static_cast<float>(y0 + offset), static_cast<float>(W - 16), static_cast<float>(kPicturePlaceholderHeight));
        m_imagesDespF.emplace_back(8.f, static_cast<float>(y0 + offset + kPicturePlaceholderHeight), static_cast<float>(W - 16),
                                   static_cast<float>(captionHeight));
        // With the first slot at 200 and a caption 20 high, the picture spans 200 to 500, the
        // caption 500 to 520, and the next slot starts at 200 + 325 = 525.
        offset += kPicturePlaceholderHeight + captionHeight + kHeaderPictureGap;
    }
    m_footerF = CGRect(0, m_imagesDespF.back().rect().maxY() + 20, W, 1);
    // Reported before any picture is fetched, so the header can appear at once with its
    // placeholder slots.
    finish();

    // Started last because each completion writes into the slot vectors by index.
    for (size_t index = 0; index < notice.momentPictures.size(); ++index) {
        const auto& picture = notice.momentPictures[index];
        getNoticePictureFrame(picture ? picture->picture : std::string(), index);
    }
}

void ClassNoticeDetailHeaderFrame::getNoticePictureFrame(const std::string& address, size_t index)
{
    auto self = shared_from_this();
    fetchDisplayHeight(address, [self, index](double height) { self->pictureArrived(index, height); });
}

void ClassNoticeDetailHeaderFrame::pictureArrived(size_t index, double height)
{
    // The loop below walks both vectors with one index, so their sizes must match.
    if (index >= m_imagesF.size() || m_imagesF.size() != m_imagesDespF.size())
        return;
    m_imagesF[index].setHeight(static_cast<float>(height));
    // Re-stack every slot from the heights known so far, so the order in
    // which pictures arrive does not matter.
    double running = m_imagesF.front().y();
    // Say the first slot is at 200, captions are 20 high, and picture 0 arrives 150 high while
    // picture 1 still has 300. Picture 0 spans 200 to 350 and its caption 355 to 375; picture 1
    // spans 380 to 680 and its caption 685 to 705; the footer lands at 710 + 20 = 730.
    for (size_t k = 0; k < m_imagesF.size(); ++k) {
        m_imagesF[k].setY(static_cast<float>(running));
        m_imagesDespF[k].setY(static_cast<float>(m_imagesF[k].rect().maxY() + kHeaderPictureGap));
        running = m_imagesDespF[k].rect().maxY() + kHeaderPictureGap;
    }
    m_footerF = CGRect(0, running + 20, headerScreenWidth(), 1);
    finish();
}

void ClassNoticeDetailHeaderFrame::finish()
{
    // Set before the block runs, so a callback that reads noticeHeaderHeight() gets the new value.
    m_headerHeight = m_footerF.maxY();
    if (reloadNoticeHeaderFrameBlock)
        reloadNoticeHeaderFrameBlock();
}

}
