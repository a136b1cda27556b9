#include "app/features/class_chat/voice/fall_animation.h"

#include "app/common/app_image.h"

#include "platform/foundation/log.h"
#include "platform/foundation/random.h"
#include "platform/ui/animation.h"
#include "platform/ui/screen.h"

#include <charconv>
#include <chrono>

namespace sprout {

namespace {

int64_t& fallAnimationCounter()
{
    static int64_t counter = 0;
    return counter;
}

}

int64_t FallAnimation::sharedCounter()
{
    return fallAnimationCounter();
}

void FallAnimation::resetSharedCounterForTesting()
{
    fallAnimationCounter() = 0;
}

void FallAnimation::placeRandomly(platform::UIImageView& imageView) const
{
    const auto width = static_cast<uint32_t>(platform::UIScreen::mainScreen().bounds().size.width);
    const double x = width > 0 ? platform::randomUInt32() % width : 0;
    const double side = platform::randomUInt32() % 40 + 20;
    imageView.setFrame(platform::CGRect(x, -50, side, side));
}

void FallAnimation::beginAnimationOnView(const std::shared_ptr<platform::UIView>& view)
{
    m_imagesArray.clear();
    m_view = view;
    if (!m_view)
        return;
    for (int i = 0; i < kPoolSize; ++i) {
        auto imageView = std::make_shared<platform::UIImageView>();
        imageView->setImage(appImageNamed("teachers_day"));
        placeRandomly(*imageView);
        m_view->addSubview(imageView);
        m_imagesArray.push_back(imageView);
    }
    // The timer keeps the animation alive while it runs, as its target.
    auto self = shared_from_this();
    m_timer = platform::Timer::repeating(std::chrono::milliseconds(300), [self] { self->makeSnow(); });
}

void FallAnimation::makeSnow()
{
    fallAnimationCounter() += kTagStep;
    if (m_imagesArray.empty())
        return;
    auto imageView = m_imagesArray.front();
    imageView->setTag(fallAnimationCounter());
    m_imagesArray.erase(m_imagesArray.begin());
    snowFall(imageView);
}

void FallAnimation::snowFall(const std::shared_ptr<platform::UIImageView>& imageView)
{
    const std::string name = std::to_string(imageView->tag());
    const double screenHeight = platform::UIScreen::mainScreen().bounds().size.height;
    std::weak_ptr<FallAnimation> weak = shared_from_this();
    platform::UIViewAnimation::animateWithDuration(6, 0, 0,
        [&imageView, screenHeight] {
            auto frame = imageView->frame();
            frame.origin.y = screenHeight;
            imageView->setFrame(frame);
        },
        [weak, name](bool finished) {
            if (auto animation = weak.lock())
                animation->animationDidStop(name, finished);
        });
    platform::NSLog("%s", imageView->describe().c_str());
}

void FallAnimation::animationDidStop(const std::string& animationName, bool)
{
    int64_t tag = 0;
    auto [end, error] = std::from_chars(animationName.data(), animationName.data() + animationName.size(), tag);
    if (error != std::errc() || !m_view)
        return;
    for (const auto& subview : m_view->subviews()) {
        auto imageView = std::dynamic_pointer_cast<platform::UIImageView>(subview);
        if (imageView && imageView->tag() == tag) {
            placeRandomly(*imageView);
            m_imagesArray.push_back(imageView);
            return;
        }
    }
}

void FallAnimation::stopAnimation()
{
    if (!m_timer || !m_timer->isValid())
        return;
    m_timer->invalidate();
    m_timer.reset();
    for (const auto& imageView : m_imagesArray)
        imageView->removeFromSuperview();
    m_imagesArray.clear();
}

}
