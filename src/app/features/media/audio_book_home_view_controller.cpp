/*
 * Lays out a column of three buttons, each calling one static function of the audio-book player
 * view; the screen keeps no state of its own.
 */
#include "app/features/media/audio_book_home_view_controller.h"

#include "app/common/media/audio_book_player.h"

#include "platform/ui/control.h"

namespace sprout {

void AudioBookHomeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle("有声绘本");
    struct Entry {
        const char* title;
        void (*action)();
    };
    double top = 80;
    for (auto entry : { Entry { "打开播放列表", &LumoAudioBookListView::showAudioBookListViewWithAudioListViewTypeTogether },
             Entry { "显示播放条", &LumoAudioBookListView::showAudioBookListView },
             Entry { "隐藏播放器", &LumoAudioBookListView::dismissAudioBookListView } }) {
        auto button = platform::UIButton::buttonWithType(platform::UIButtonType::System);
        button->setTitle(entry.title, platform::UIControlStateNormal);
        button->setFrame(platform::CGRect(20, top, 200, 44));
        // Copied out so that the closure holds the function pointer itself; the loop variable is
        // gone by the time of a tap.
        auto action = entry.action;
        button->addTarget([action](platform::UIControl&) { action(); }, platform::UIControlEventTouchUpInside);
        view()->addSubview(button);
        // A height of 44 and a gap of 10, which puts the buttons at 80, 134 and 188.
        top += 54;
    }
}

}
