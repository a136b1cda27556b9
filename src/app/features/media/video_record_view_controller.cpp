/*
 * Shows the shared short-video recorder and passes its result to the opener. The first appearance
 * presents the recorder; when it finishes, the delegate call dismisses it and hands over the file
 * addresses. The next appearance resumes the audio and pops this screen. The recorder's music
 * choices come from a JSON file in the app's resources.
 */
#include "app/features/media/video_record_view_controller.h"

#include "app/common/media/audio_book_player.h"

#include "platform/foundation/log.h"
#include "app/common/app_resources.h"

#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace sprout {

std::filesystem::path LumoRecordVideoViewController::resourcesFolder()
{
    return appResourcePath("");
}

void LumoRecordVideoViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (!m_isStart) {
        platform::UIApplication::sharedApplication().setStatusBarHidden(true);
        if (auto navigation = navigationController())
            navigation->setNavigationBarHidden(true, false);
        startRecorder();
        return;
    }
    // The recorder has gone: back to the opener.
    LumoAudioBookListView::resumeCurrentAudio();
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
        navigation->popViewControllerAnimated(false);
    }
}

void LumoRecordVideoViewController::startRecorder()
{
    // Set before presenting, so the appearance after the recorder closes takes the way back in
    // viewWillAppear instead of recording again.
    m_isStart = true;
    // One shared object, so what is set here stays on it after this screen has gone. The delegate
    // pointer below shares the screen's ownership count but points at its delegate part.
    auto& recorder = platform::ShortVideoRecorder::sharedRecorderService();
    // The recorder holds this screen weakly, as its delegate.
    recorder.delegate = std::shared_ptr<platform::ShortVideoRecorderDelegate>(shared_from_this(), this);
    recorder.enableImportFromLibrary = true;
    recorder.enableMoreMusic = false;
    recorder.enableBeauty = true;
    recorder.enableVideoEffect = true;
    recorder.enableWatermark = false;
    recorder.tintColor = platform::UIColor { 0, 0.8, 0.667, 1 };
    recorder.thumbnailCompressionQuality = 0.8;
    recorder.watermarkPosition = 0;
    recorder.cameraPosition = 0;
    auto screen = recorder.createRecordViewControllerWithMinDuration(kMinDuration, kMaxDuration, kBitRate);
    auto navigation = platform::UINavigationController::make(screen);
    navigation->setNavigationBarHidden(true, false);
    presentViewController(navigation, false);
}

void LumoRecordVideoViewController::recorderDidFinish(platform::ShortVideoRecorder&,
    const std::optional<std::string>& videoPath, const std::optional<std::string>& thumbnailPath)
{
    // Dismissal and status bar come before the paths are checked, so a recording that ends without
    // a result closes the recorder too.
    dismissViewControllerAnimated(false);
    platform::UIApplication::sharedApplication().setStatusBarHidden(false);
    // Both files are required: a video without its thumbnail is not handed back.
    if (!videoPath || !thumbnailPath || videoPath->empty() || thumbnailPath->empty())
        return;
    // Paths are absolute, so "file://" and the path make the address.
    auto address = [](const std::string& path) { return "file://" + (path.starts_with("/") ? path : "/" + path); };
    if (lumoRecordVideoCompateBlock)
        lumoRecordVideoCompateBlock(address(*videoPath), address(*thumbnailPath));
}

std::vector<platform::ShortVideoMusic> LumoRecordVideoViewController::recorderMusicList(platform::ShortVideoRecorder&)
{
    auto folder = resourcesFolder();
    return musicListFromFile(folder / "media" / "recorder_music.json", folder);
}

std::vector<platform::ShortVideoMusic> LumoRecordVideoViewController::musicListFromFile(const std::filesystem::path& file,
    const std::filesystem::path& bundle)
{
    std::vector<platform::ShortVideoMusic> list;
    std::ifstream in(file);
    if (!in) {
        platform::NSLog("the recorder's music list is missing: %s", file.string().c_str());
        return list;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, broken text gives a discarded value, which is no object and so ends in
    // an empty list.
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object() || !json.contains("music") || !json["music"].is_array())
        return list;
    for (const auto& entry : json["music"]) {
        if (!entry.is_object())
            continue;
        platform::ShortVideoMusic music;
        // The type is checked first because reading a number as text would throw; a missing name
        // or one such as 7 becomes empty.
        music.name = entry.value("name", nlohmann::json("")).is_string() ? entry.value("name", std::string()) : std::string();
        // A missing id becomes null and matches neither branch, so musicId keeps its initial
        // value. The number 12 and the text "12" both give 12, and a text without leading digits
        // gives 0.
        const auto& id = entry.contains("id") ? entry["id"] : nlohmann::json();
        if (id.is_number())
            music.musicId = id.get<std::int64_t>();
        else if (id.is_string())
            music.musicId = std::strtoll(id.get<std::string>().c_str(), nullptr, 10);
        std::string folder = entry.contains("resourceUrl") && entry["resourceUrl"].is_string()
            ? entry["resourceUrl"].get<std::string>()
            : std::string();
        // A resourceUrl of "song1" gives "song1/audio.mp3" under the bundle; without one the files
        // are looked for in the bundle itself. Whether they exist is not checked here.
        music.audioPath = (bundle / folder / "audio.mp3").string();
        music.iconPath = (bundle / folder / "icon_without_name.png").string();
        list.push_back(std::move(music));
    }
    return list;
}

}
