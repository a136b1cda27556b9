/*
 * Plays a captioned slideshow with music. setValue stores the inputs, and viewDidLoad builds the
 * views and then starts the pictures and the music. KenBurnsView reports back through
 * didShowImageAtIndex, which changes the captions, and through didFinishAllAnimations, which
 * closes the screen by way of back(). The title, loading text and picture list are read once at
 * load, so they must be set earlier, while captions are looked up at each report. m_isPlaying ties
 * pictures to music, and m_ended makes closing final.
 */
#include "app/features/growth_record/image_player_view_controller.h"

#include "app/common/app_image.h"
#include "app/common/media/audio_book_pause.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"

namespace sprout {

namespace {

platform::CGSize playerScreenSize() { return platform::UIScreen::mainScreen().bounds().size; }

// An item that is not a string becomes an empty string instead of being skipped, so later items
// keep their index. With ["a", 5, "b"] the result is "a", "", "b", and "b" still belongs to index
// 2.
std::vector<std::string> textList(const nlohmann::json& value)
{
    std::vector<std::string> texts;
    if (!value.is_array())
        return texts;
    for (const auto& item : value)
        texts.push_back(item.is_string() ? item.get<std::string>() : std::string());
    return texts;
}

}

// The Ken Burns view and the music player end their own work when they go.
ImagePlayerViewController::~ImagePlayerViewController() = default;

// A wrong type is handled in two ways: the title and loading text keep their old value, while the
// three lists are emptied, because textList returns nothing for a non-array.
void ImagePlayerViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    BaseViewController::setValue(key, value);
    if (key == "titleString" && value.is_string())
        m_titleString = value.get<std::string>();
    else if (key == "loadingString" && value.is_string())
        m_loadingString = value.get<std::string>();
    else if (key == "pictures")
        m_pictures = textList(value);
    else if (key == "text1")
        m_text1 = textList(value);
    else if (key == "text2")
        m_text2 = textList(value);
}

void ImagePlayerViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setPageName("成长记图片播放");
    createUI();
    // The order matters. animateWithURLs clears the view's pause flag, and playMusic flips
    // m_isPlaying. Starting from false, that first call makes it true and takes the resume branch;
    // starting from true, it would pause the show at once.
    m_isPlaying = false;
    m_kenView->animateWithURLs(m_pictures, kSecondsPerPicture, false, false);
    playMusic();
}

void ImagePlayerViewController::createUI()
{
    const auto size = playerScreenSize();
    platform::UIApplication::sharedApplication().setStatusBarHidden(true);
    auto root = view();
    root->setBackgroundColor(UIColor::blackColor());

    m_kenView = std::make_shared<KenBurnsView>(root->bounds());
    // The delegate interface is a sibling base of the controller type, so the cast has to be
    // dynamic. The view keeps it weakly and does not own the screen.
    m_kenView->delegate = std::dynamic_pointer_cast<KenBurnsViewDelegate>(shared_from_this());
    m_kenView->setUserInteractionEnabled(true);
    std::weak_ptr<ImagePlayerViewController> weak = std::static_pointer_cast<ImagePlayerViewController>(shared_from_this());
    m_kenView->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->hideBar();
    }));
    m_kenView->setAccessibilityIdentifier("slideshow");
    // Added first so that it lies beneath the labels and bars added afterwards.
    root->addSubview(m_kenView);

    m_text1Label = std::make_shared<platform::UILabel>(CGRect { 0, 0.618 * size.height, size.width, 100 });
    m_text1Label->setNumberOfLines(0);
    m_text1Label->setTextColor(UIColor::whiteColor());
    m_text1Label->setTextAlignment(platform::NSTextAlignment::Center);
    // The loading text borrows the upper caption label and stays until the first
    // didShowImageAtIndex replaces it.
    m_text1Label->setText(m_loadingString.value_or(""));
    root->addSubview(m_text1Label);

    m_text2Label = std::make_shared<platform::UILabel>(CGRect { 5, size.height - 110, size.width - 10, 100 });
    m_text2Label->setNumberOfLines(0);
    m_text2Label->setFont(UIFont::systemFontOfSize(15));
    m_text2Label->setTextColor(UIColor::whiteColor());
    root->addSubview(m_text2Label);

    createTopBar();
    createBottomBar();
}

void ImagePlayerViewController::createTopBar()
{
    const auto size = playerScreenSize();
    // The bar starts with an empty frame, and clipping to bounds keeps its children invisible
    // until hideBar gives it a size. Without the clipping, the title and button would show from
    // the start.
    m_topBarView = std::make_shared<platform::UIView>(CGRect {});
    m_topBarView->setBackgroundColor(UIColor::white(0, 0.4));
    m_topBarView->setClipsToBounds(true);
    // Margins of 70 on both sides keep the title centred and clear of the back button, which spans
    // 10 to 70. At width 320 the title is 180 wide.
    auto title = std::make_shared<platform::UILabel>(CGRect { 70, 0, size.width - 140, 44 });
    title->setText(m_titleString);
    title->setTextAlignment(platform::NSTextAlignment::Center);
    title->setFont(UIFont::systemFontOfSize(18));
    title->setTextColor(UIColor::whiteColor());
    m_topBarView->addSubview(title);
    auto back = std::make_shared<platform::UIButton>(CGRect { 10, 0, 60, 44 });
    back->setImage(appImageNamed("leftItem_backicon"), platform::UIControlStateNormal);
    back->setImage(appImageNamed("leftItem_backicon_press"), platform::UIControlStateHighlighted);
    back->setTitle(std::string(" 返回"), platform::UIControlStateNormal);
    back->setTitleColor(UIColor::white(1, 0.4), platform::UIControlStateHighlighted);
    std::weak_ptr<ImagePlayerViewController> weak = std::static_pointer_cast<ImagePlayerViewController>(shared_from_this());
    back->addTarget([weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->back();
    }, platform::UIControlEventTouchUpInside);
    m_topBarView->addSubview(back);
    view()->addSubview(m_topBarView);
}

void ImagePlayerViewController::createBottomBar()
{
    const auto size = playerScreenSize();
    // Collapsed into the bottom right corner, the same frame hideBar returns it to. The button's 5
    // + 50 points leave 5 below it once the bar is 60 high.
    m_bottomBarView = std::make_shared<platform::UIView>(CGRect { size.width, size.height, 0, 0 });
    m_bottomBarView->setBackgroundColor(UIColor::white(0, 0.4));
    m_bottomBarView->setClipsToBounds(true);
    m_audioButton = std::make_shared<AudioButton>(CGRect { (size.width - 50) / 2, 5, 50, 50 });
    m_audioButton->setAccessibilityIdentifier("music");
    std::weak_ptr<ImagePlayerViewController> weak = std::static_pointer_cast<ImagePlayerViewController>(shared_from_this());
    m_audioButton->addTarget([weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->playMusic();
    }, platform::UIControlEventTouchUpInside);
    m_bottomBarView->addSubview(m_audioButton);
    view()->addSubview(m_bottomBarView);
}

// Serves both as the start from viewDidLoad and as the music button's action. The player is
// created on first use, and nothing happens once the screen has ended.
void ImagePlayerViewController::playMusic()
{
    if (m_ended)
        return;
    if (!m_audioPlayer)
        m_audioPlayer = std::make_shared<AudioPlayer>();
    // Binds the player to this screen's button and sets the music address once; later taps skip
    // this, so the address is not set again. If no address can be made, an empty string is stored.
    if (m_audioPlayer->button != m_audioButton) {
        m_audioPlayer->stop();
        m_audioPlayer->button = m_audioButton;
        m_audioPlayer->url = MyHelper::createFileUrl(kMusicPath).value_or("");
    }
    m_audioPlayer->play();
    m_isPlaying = !m_isPlaying;
    // Pictures and music stop and go together.
    if (m_isPlaying)
        m_kenView->resume();
    else
        m_kenView->pause();
}

void ImagePlayerViewController::didShowImageAtIndex(std::uint64_t index)
{
    const auto size = playerScreenSize();
    // The caption lists may be shorter than the picture list. An index past the end gives an empty
    // line, which also clears the caption of an earlier picture.
    const std::string upper = index < m_text1.size() ? m_text1[index] : std::string();
    const std::string lower = index < m_text2.size() ? m_text2[index] : std::string();
    const double height = MyHelper::textFrameWithString(lower, static_cast<float>(size.width), 15).height;
    m_text2Label->setFrame({ 5, size.height - 110, size.width - 10, height });
    m_text1Label->setText(upper);
    m_text2Label->setText(lower);
}

// A toggle in spite of its name: m_hideBar is true while the bars are shown. On the first tap it
// is false, so expand is true, the bars grow to 44 and 60 points, and the flag becomes true. The
// next tap shrinks them again.
void ImagePlayerViewController::hideBar()
{
    const auto size = playerScreenSize();
    m_topBarView->setHidden(false);
    m_bottomBarView->setHidden(false);
    // Taken before the flag flips below, so the animation block works from a fixed value and not
    // from the member.
    const bool expand = !m_hideBar;
    std::weak_ptr<ImagePlayerViewController> weak = std::static_pointer_cast<ImagePlayerViewController>(shared_from_this());
    platform::animateWithDuration(0.5, [weak, expand, size] {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (expand) {
            screen->m_topBarView->setFrame({ 0, 0, size.width, 44 });
            screen->m_bottomBarView->setFrame({ 0, size.height - 60, size.width, 60 });
        } else {
            screen->m_topBarView->setFrame({});
            screen->m_bottomBarView->setFrame({ size.width, size.height, 0, 0 });
        }
    });
    m_hideBar = !m_hideBar;
}

void ImagePlayerViewController::back()
{
    if (m_ended)
        return;
    // Set first, so the back button and the end of the show cannot dismiss the screen twice, and a
    // late music tap cannot restart playback.
    m_ended = true;
    m_kenView->stop();
    if (m_audioPlayer)
        m_audioPlayer->stop();
    dismissViewControllerAnimated(true);
}

// Paired with viewDidDisappear, which resumes the audio paused here. Keep the two calls matched.
void ImagePlayerViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    AudioBookPause::pauseCurrentAudio();
}

void ImagePlayerViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // Undoes the hiding done in createUI, before the screen is gone, so the status bar is back for
    // whatever comes next.
    platform::UIApplication::sharedApplication().setStatusBarHidden(false);
}

void ImagePlayerViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    AudioBookPause::resumeCurrentAudio();
}

}
