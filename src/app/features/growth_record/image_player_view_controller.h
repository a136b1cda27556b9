#pragma once

#include "app/common/base_view_controller.h"
#include "app/features/growth_record/background_music_player.h"
#include "app/features/growth_record/ken_burns_view.h"

#include "platform/ui/label.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// A full-screen slideshow of growth-record or album pictures: each picture
// zooms and pans slowly while background music plays, with two caption
// lines per picture. A tap on the pictures shows or hides the top bar
// (title, back) and the bottom bar (music button). It ends by itself after
// the last picture or on "返回". Inputs by key: "titleString",
// "loadingString", "pictures", "text1", "text2". Main thread.
class ImagePlayerViewController : public BaseViewController, public KenBurnsViewDelegate {
public:
    static constexpr double kSecondsPerPicture = 3.0;
    static constexpr const char* kMusicPath = "/music/gita.mp3";

    ~ImagePlayerViewController() override;
    std::string className() const override { return "ImagePlayerViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    bool isPlaying() const { return m_isPlaying; }
    bool barsShown() const { return m_hideBar; }
    const std::shared_ptr<KenBurnsView>& kenView() const { return m_kenView; }
    const std::shared_ptr<platform::UILabel>& text1Label() const { return m_text1Label; }
    const std::shared_ptr<platform::UILabel>& text2Label() const { return m_text2Label; }
    const std::shared_ptr<platform::UIView>& topBarView() const { return m_topBarView; }
    const std::shared_ptr<platform::UIView>& bottomBarView() const { return m_bottomBarView; }
    const std::shared_ptr<AudioPlayer>& audioPlayer() const { return m_audioPlayer; }
    const std::shared_ptr<AudioButton>& audioButton() const { return m_audioButton; }

    void hideBar();
    void back();
    void playMusic();

    void didShowImageAtIndex(std::uint64_t index) override;
    void didFinishAllAnimations() override { back(); }

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void createUI();
    void createTopBar();
    void createBottomBar();

    std::string m_titleString;
    std::optional<std::string> m_loadingString;
    std::vector<std::string> m_pictures;
    std::vector<std::string> m_text1;
    std::vector<std::string> m_text2;
    bool m_isPlaying { false };
    bool m_hideBar { false };
    bool m_ended { false };
    std::shared_ptr<KenBurnsView> m_kenView;
    std::shared_ptr<platform::UILabel> m_text1Label;
    std::shared_ptr<platform::UILabel> m_text2Label;
    std::shared_ptr<AudioPlayer> m_audioPlayer;
    std::shared_ptr<AudioButton> m_audioButton;
    std::shared_ptr<platform::UIView> m_topBarView;
    std::shared_ptr<platform::UIView> m_bottomBarView;
};

}
