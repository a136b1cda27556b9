/*
 * Shows pictures one after another, each drifting and zooming, and reports progress to a delegate.
 * A run is a chain of timers: step shows a picture through animate, fetches one further picture if
 * URLs are used, and nextStep schedules the following step. Downloads run on a background queue
 * and hand results back to the main queue, where the view's state is changed. Each new run raises
 * m_generation, so steps and downloads left from an earlier run notice the mismatch and stop.
 * Timers and tasks hold the view weakly.
 */
#include "app/features/growth_record/ken_burns_view.h"

#include "app/common/app_image.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/media/http_read_stream.h"
#include "platform/media/image_codec.h"
#include "platform/ui/animation.h"

#include <cmath>
#include <optional>

namespace sprout {

namespace {

// The whole body of an http(s) address; null for anything else or a failure.
std::optional<std::vector<std::uint8_t>> kenBurnsFetch(const std::string& url)
{
    // The scheme test is case-sensitive, and an empty string fails it too, so such entries give no
    // picture without opening a stream.
    if (!url.starts_with("http://") && !url.starts_with("https://"))
        return std::nullopt;
    platform::HttpReadStream stream(url);
    if (!stream.open())
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[16384];
    for (;;) {
        // A negative count is a read error and discards what has arrived so far; zero marks the
        // end of the body.
        auto count = stream.read(chunk, sizeof chunk);
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    // Checked after the body is read, so the body of an error page is dropped here and never
    // reaches the decoder.
    int status = stream.responseStatusCode(false);
    if (status < 200 || status > 299)
        return std::nullopt;
    return bytes;
}

// Reads the whole body before returning, so it is called from background tasks. Null covers a
// failed fetch and undecodable data alike.
platform::UIImagePtr kenBurnsImageFromURL(const std::string& url)
{
    auto bytes = kenBurnsFetch(url);
    if (!bytes)
        return nullptr;
    auto decoded = platform::decodeImage(*bytes);
    if (!decoded)
        return nullptr;
    return platform::UIImage::imageWithImage(std::move(decoded).value());
}

}

KenBurnsView::KenBurnsView(const CGRect& frame)
    : UIView(frame)
{
    setClipsToBounds(true);
}

KenBurnsView::~KenBurnsView()
{
    // Cancels pending steps and reports when the view goes.
    for (auto& timer : m_timers)
        timer->invalidate();
}

// Needs the view to be owned by a shared_ptr, so it cannot be used from the constructor.
std::weak_ptr<KenBurnsView> KenBurnsView::weakSelf()
{
    return std::static_pointer_cast<KenBurnsView>(shared_from_this());
}

void KenBurnsView::schedule(double seconds, std::function<void()> task)
{
    // Drops finished timers before adding one. A step adds a timer for its report and usually
    // another for the next step, so the list would otherwise grow for the whole show.
    std::erase_if(m_timers, [](const auto& timer) { return !timer->isValid(); });
    m_timers.push_back(platform::Timer::singleShot(platform::secondsToDuration(seconds), std::move(task)));
}

// Ends the chain at its next step and drops the delegate, so pending reports reach nobody. A later
// run must have its delegate set again.
void KenBurnsView::stop()
{
    m_isStoped = true;
    delegate.reset();
}

void KenBurnsView::animateWithURLs(const std::vector<std::string>& urls, double transitionDuration, bool loop, bool isLandscape)
{
    setClipsToBounds(true);
    m_imagesArray.clear();
    m_urls = urls;
    m_timeTransition = transitionDuration;
    m_isLoop = loop;
    m_isLandscape = isLandscape;
    m_isPaused = false;
    m_isStoped = false;
    m_index = 0;
    m_allCount = static_cast<std::int64_t>(urls.size());
    // Raised for each run and captured by its tasks. If run 1 is still loading when run 2 begins,
    // its result carries 1, meets 2 and is discarded.
    std::uint64_t generation = ++m_generation;
    // Limits the first batch to the list's length, so the iterator range below stays valid for a
    // short or empty list.
    std::size_t first = std::min(kPicturesAhead, urls.size());
    std::vector<std::string> firstUrls(urls.begin(), urls.begin() + static_cast<std::ptrdiff_t>(first));
    auto weak = weakSelf();
    // The first pictures come off the main thread; the view starts when
    // they are in.
    platform::dispatchAsyncGlobal([weak, generation, firstUrls, first] {
        std::vector<platform::UIImagePtr> images;
        for (const auto& url : firstUrls)
            if (auto image = kenBurnsImageFromURL(url))
                images.push_back(std::move(image));
        platform::dispatchAsyncMain([weak, generation, images, first] {
            auto self = weak.lock();
            if (!self || generation != self->m_generation)
                return;
            self->m_imagesArray = images;
            if (images.empty())
                return;
            self->start(generation, first);
        });
    });
}

void KenBurnsView::animateWithImages(const std::vector<platform::UIImagePtr>& images, double transitionDuration, bool loop,
    bool isLandscape)
{
    setClipsToBounds(true);
    m_imagesArray = images;
    // An empty m_urls tells step and nextStep to count m_imagesArray and to download nothing.
    m_urls.clear();
    m_timeTransition = transitionDuration;
    m_isLoop = loop;
    m_isLandscape = isLandscape;
    m_isPaused = false;
    m_isStoped = false;
    m_index = 0;
    m_allCount = static_cast<std::int64_t>(images.size());
    std::uint64_t generation = ++m_generation;
    if (!images.empty())
        start(generation, 0);
}

void KenBurnsView::start(std::uint64_t generation, std::size_t ahead)
{
    m_ahead = ahead;
    step(generation, 0);
}

// One link in the chain. Say there are 5 URLs and 2 were loaded first: step 0 fetches URL 2, step
// 1 URL 3, step 2 URL 4, and from step 3 on nothing is left to fetch.
void KenBurnsView::step(std::uint64_t generation, std::size_t index)
{
    if (generation != m_generation || m_isStoped)
        return;
    auto weak = weakSelf();
    // While paused, the same index is tried again every kPausedStepSeconds, so resuming carries on
    // with the picture that was due.
    if (m_isPaused) {
        schedule(kPausedStepSeconds, [weak, generation, index] {
            if (auto self = weak.lock())
                self->step(generation, index);
        });
        return;
    }
    animate(index);
    std::size_t count = m_urls.empty() ? m_imagesArray.size() : m_urls.size();
    std::size_t ahead = m_ahead + index;
    if (!m_urls.empty() && ahead < count) {
        // The next step is scheduled after this download has finished, so a slow one lengthens the
        // time the current picture stays.
        download(generation, ahead, [weak, generation, index] {
            if (auto self = weak.lock())
                self->nextStep(generation, index);
        });
        return;
    }
    nextStep(generation, index);
}

void KenBurnsView::nextStep(std::uint64_t generation, std::size_t index)
{
    if (generation != m_generation)
        return;
    std::size_t count = m_urls.empty() ? m_imagesArray.size() : m_urls.size();
    std::size_t next = index + 1;
    if (next >= count) {
        if (!m_isLoop)
            return;
        next = 0;
    }
    auto weak = weakSelf();
    // The wait drops any fraction: 2.5 seconds becomes 2, while 3.0 stays 3. The report scheduled
    // in animate uses the full value.
    schedule(std::trunc(m_timeTransition), [weak, generation, next] {
        if (auto self = weak.lock())
            self->step(generation, next);
    });
}

void KenBurnsView::download(std::uint64_t generation, std::size_t index, std::function<void()> then)
{
    auto weak = weakSelf();
    std::string url = m_urls[index];
    platform::dispatchAsyncGlobal([weak, generation, url, then] {
        auto image = kenBurnsImageFromURL(url);
        platform::dispatchAsyncMain([weak, generation, image, then] {
            auto self = weak.lock();
            if (!self || generation != self->m_generation)
                return;
            if (image)
                self->m_imagesArray.push_back(image);
            // Runs whether or not the picture arrived, because the chain would otherwise stop at
            // the first failed download.
            then();
        });
    });
}

KenBurnsView::Movement KenBurnsView::movementFor(CGSize picture, unsigned choice) const
{
    CGSize f = frame().size;
    if (m_isLandscape)
        f = CGSize { f.height, f.width };
    double w = picture.width;
    double h = picture.height;
    double dw = std::abs(w - f.width);
    double dh = std::abs(h - f.height);
    float ratio = 1;
    // When the picture exceeds the frame both ways, the side with the smaller excess is fitted. A
    // 640x640 picture in a 320x480 frame exceeds it by 320 and 160, so the ratio is 480 / 640 =
    // 0.75, giving 480x480 before kEnlargeRatio.
    if (w > f.width && h > f.height)
        ratio = static_cast<float>(dw > dh ? f.height / h : f.width / w);
    else if (w > f.width)
        ratio = static_cast<float>(dw > dh ? f.width / w : bounds().size.height / h);
    else if (h > f.height)
        ratio = static_cast<float>(dw > dh ? h / f.height : f.width / w);
    else
        ratio = static_cast<float>(dw > dh ? f.width / w : f.height / h);
    auto width = static_cast<float>(w * ratio * kEnlargeRatio);
    auto height = static_cast<float>(h * ratio * kEnlargeRatio);
    // The overhang on each axis is the distance the picture can travel. A 400x600 result in a
    // 320x480 frame gives 80 and 120.
    double maxX = width - f.width;
    double maxY = height - f.height;
    Movement movement;
    movement.size = { width, height };
    // The low two bits pick the starting corner, and the move goes towards the opposite one. With
    // overhangs of 80 and 120, case 0 starts at (0, 0) and moves by (-80, -120), while the default
    // case starts at (-80, -120) and moves by (80, 120).
    switch (choice & 3) {
    case 0: movement.start = { 0, 0 }; movement.move = { -maxX, -maxY }; movement.zoom = 1.25; break;
    case 1: movement.start = { 0, f.height - height }; movement.move = { -maxX, maxY }; movement.zoom = 1.1; break;
    case 2: movement.start = { f.width - width, 0 }; movement.move = { maxX, -maxY }; movement.zoom = 1.3; break;
    default: movement.start = { f.width - width, f.height - height }; movement.move = { maxX, maxY }; movement.zoom = 1.2; break;
    }
    return movement;
}

void KenBurnsView::animate(std::size_t index)
{
    auto weak = weakSelf();
    // A picture that failed to download leaves a gap: the step shows
    // nothing new but still counts, so the end is still reported.
    if (index < m_imagesArray.size() && m_imagesArray[index]) {
        auto image = m_imagesArray[index];
        // Unsigned arithmetic wraps by definition, which this generator relies on. The choice is
        // taken from high bits, since the low bits of such a sequence repeat after short periods.
        m_random = m_random * 6364136223846793005ull + 1442695040888963407ull;
        auto movement = movementFor(image->size, static_cast<unsigned>(m_random >> 33));
        auto view = std::make_shared<platform::UIImageView>(
            CGRect(movement.start.x, movement.start.y, movement.size.width, movement.size.height));
        view->setImage(image);
        auto fade = std::make_shared<platform::CATransition>();
        fade->duration = kFadeSeconds;
        // Placed on this view's own layer, so removing the old picture and adding the new one
        // below appear as a single fade.
        layer().addAnimation(fade, "kenBurnsFade");
        if (m_currentImageView) {
            std::size_t replaced = index > 1 ? index - 1 : index;
            if (replaced < m_imagesArray.size())
                m_imagesArray[replaced] = appImageNamed("childshow_placeholder");
            m_currentImageView->removeFromSuperview();
        }
        addSubview(view);
        m_currentImageView = view;
        double zoom = movement.zoom;
        auto move = movement.move;
        platform::UIViewAnimation::animateWithDuration(m_timeTransition + kExtraMoveSeconds, 0,
            platform::UIViewAnimationOptionCurveEaseIn, [view, zoom, move] {
                // The offset is multiplied by the zoom, as if the picture were moved first and
                // scaled afterwards. A move of -80 at zoom 1.25 becomes -100.
                view->setTransform(platform::CGAffineTransform { zoom, 0, 0, zoom, zoom * move.x, zoom * move.y });
            });
    }
    schedule(m_timeTransition, [weak, index] {
        if (auto self = weak.lock())
            self->notifyDelegate(index);
    });
}

void KenBurnsView::notifyDelegate(std::size_t index)
{
    // Counts reports, not pictures loaded. In a run of three without looping, the first two
    // reports call didShowImageAtIndex with 0 and 1, and the third calls didFinishAllAnimations
    // instead.
    ++m_index;
    // The locked pointer keeps the receiver alive during the call, even if it calls stop() and so
    // clears the delegate.
    auto receiver = delegate.lock();
    if (!receiver)
        return;
    if (m_index == m_allCount && !m_isLoop)
        receiver->didFinishAllAnimations();
    else
        receiver->didShowImageAtIndex(index);
}

}
