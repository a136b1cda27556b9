/*
 * Turns an address and an optional content text into a playing video. The first appearance
 * resolves the address and either plays it directly or goes through the cache, where a finished or
 * existing copy is played as a file address. The player reports back through two blocks: one
 * deletes the cached copy and downloads it again for the same player, the other drops the player
 * and closes the screen. The path of the current copy is shared by the download and the reload, so
 * it is set before either can need it.
 */
#include "app/features/media/video_play_view_controller.h"

#include "app/features/media/movie_player_controller.h"

#include "app/common/media/audio_book_player.h"

#include "kit/hud_helper.h"

#include "core/helpers/my_helper.h"

#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/media/file_download.h"
#include "platform/ui/application.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"

#include <cmath>
#include <cstdio>
#include <system_error>

namespace sprout {

namespace {

bool videoIsHttpAddress(const std::string& url)
{
    return url.starts_with("http://") || url.starts_with("https://");
}

std::string videoFileAddress(const std::string& path) { return "file://" + path; }

// Takes the download's progress off the screen: hidden (so it is no longer
// shown anywhere) and out of its view.
void endDownloadProgress(const std::shared_ptr<platform::ProgressHUD>& hud)
{
    // The lookup by view in viewWillDisappear may find no HUD, so null is accepted here.
    if (!hud)
        return;
    hud->hide(false);
    hud->removeFromSuperview();
}

}

std::filesystem::path LumoVideoPlayViewController::videosDirectory()
{
    return platform::cachesDirectory() / "videos";
}

std::optional<std::string> LumoVideoPlayViewController::cacheFileName(const std::string& content)
{
    std::string name = content;
    for (char& c : name)
        if (c == '/')
            c = '_';
    // The suffix counts towards the limit: 251 bytes of text plus ".mp4" make 255 and pass, while
    // 252 bytes make 256 and are refused.
    if (!name.ends_with(".mp4"))
        name += ".mp4";
    // The text itself is tested for being empty or dots, because the name already carries its
    // suffix here: an empty text has become ".mp4".
    if (content.empty() || content == "." || content == ".." || name.size() > kMaxCacheNameBytes)
        return std::nullopt;
    // Bytes are read as unsigned, since with a signed char the UTF-8 bytes of Chinese text would
    // be negative and count as control characters.
    for (unsigned char c : content)
        if (c < 0x20 || c == 0x7f)
            return std::nullopt;
    return name;
}

void LumoVideoPlayViewController::setVideoURL(std::optional<std::string> url)
{
    if (url)
        m_videoURL = std::move(*url);
}

void LumoVideoPlayViewController::setContent(std::optional<std::string> content)
{
    if (content)
        m_content = std::move(*content);
}

// A known key with a value that is no text also goes to the base class and leaves the stored text
// alone.
void LumoVideoPlayViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "videoURL" && value.is_string())
        setVideoURL(value.get<std::string>());
    else if (key == "content" && value.is_string())
        setContent(value.get<std::string>());
    else
        BaseViewController::setValue(key, value);
}

void LumoVideoPlayViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    LumoAudioBookListView::pauseCurrentAudio();
}

void LumoVideoPlayViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    platform::UIApplication::sharedApplication().setStatusBarHidden(true);
    // The flag flips with each appearance: the first one starts the video, and the next one closes
    // the screen instead of starting it again.
    if (!m_isStart) {
        m_isStart = true;
        checkAndDownLoadVideoWithURL(m_videoURL, m_content);
    } else {
        m_isStart = false;
        close();
    }
}

void LumoVideoPlayViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    platform::UIApplication::sharedApplication().setStatusBarHidden(false);
    // A download still running keeps going when the screen closes, but its
    // progress is no longer anyone's to see.
    endDownloadProgress(platform::ProgressHUD::HUDForView(view()));
}

void LumoVideoPlayViewController::close() { dismissViewControllerAnimated(false); }

// When no file address can be made, the path comes back unchanged. It then matches neither
// playable form in checkAndDownLoadVideoWithURL, and the screen closes.
std::string LumoVideoPlayViewController::remoteAddress(const std::string& url) const
{
    // A server path goes behind the file host; a full address stays as it is.
    if (url.starts_with("/"))
        return MyHelper::createFileUrl(url).value_or(url);
    return url;
}

void LumoVideoPlayViewController::checkAndDownLoadVideoWithURL(const std::string& url, const std::string& content)
{
    auto address = remoteAddress(url);
    // All three conditions are needed for a cached copy. A content text that cannot name a file
    // falls through to direct play, and so does a file address, whatever its content.
    if (!content.empty() && cacheFileName(content) && videoIsHttpAddress(address)) {
        downloadVideo(address, content, false);
        return;
    }
    if (videoIsHttpAddress(address) || address.starts_with("file://")) {
        playVideoWithURL(address);
        return;
    }
    platform::NSLog("LumoVideoPlayViewController: no playable address");
    close();
}

// With isOnlyDown the finished file goes to the player already on screen; otherwise a new player
// is made for it. An unusable name or address returns before any state is changed.
void LumoVideoPlayViewController::downloadVideo(const std::string& url, const std::string& content, bool isOnlyDown)
{
    auto name = cacheFileName(content);
    if (!name || !videoIsHttpAddress(url))
        return;
    auto directory = videosDirectory();
    m_currentVideoFile = (directory / *name).string();
    std::error_code error;
    // The error_code form does not throw; a failed check reads as "not there" and leads to a
    // download.
    if (std::filesystem::exists(m_currentVideoFile, error)) {
        if (isOnlyDown) {
            if (m_videoController)
                m_videoController->reloadLocalVideo(videoFileAddress(m_currentVideoFile));
        } else {
            playVideoWithURL(videoFileAddress(m_currentVideoFile));
        }
        return;
    }
    // A folder that cannot be made is only logged, and the download is started all the same.
    if (!std::filesystem::exists(directory, error) && !std::filesystem::create_directories(directory, error))
        platform::NSLog("could not create the video cache folder: %s", error.message().c_str());

    auto hud = HudHelper::showMessag("", view());
    hud->setTag(kHudTag);
    hud->setMode(platform::ProgressHUDMode::AnnularDeterminate);
    hud->setLabelFont(platform::UIFont::systemFontOfSize(12));
    hud->setDetailsLabelText("正在下载...");
    hud->setDetailsLabelFont(platform::UIFont::systemFontOfSize(14));

    // The bytes go to a temporary name and are renamed onto the cache name
    // only when the whole video arrived, so a broken download is never
    // taken for the cached copy.
    auto download = platform::FileDownload::make(url, m_currentVideoFile);
    // The block shares ownership of the HUD. Without a known total there is nothing to divide by,
    // so the progress stays as it was; 512 of 2048 bytes give 0.25 and the label "25%".
    download->onProgress = [hud](std::int64_t received, std::int64_t expected) {
        if (expected <= 0)
            return;
        double progress = static_cast<double>(received) / static_cast<double>(expected);
        hud->setProgress(progress);
        char label[16];
        std::snprintf(label, sizeof label, "%0.0f%%", progress * 100);
        hud->setLabelText(label);
    };
    // Held weakly, so a long download does not keep a closed screen alive.
    std::weak_ptr<LumoVideoPlayViewController> weak =
        std::static_pointer_cast<LumoVideoPlayViewController>(shared_from_this());
    std::string path = m_currentVideoFile;
    download->start([weak, hud, path, isOnlyDown](const std::optional<platform::NSError>& failure) {
        auto self = weak.lock();
        if (failure) {
            hud->setLabelText("下载失败");
            endDownloadProgress(hud);
            // A failed first download leaves nothing to play, so the screen closes. After a failed
            // reload it stays, because the player is still over it.
            if (self && !isOnlyDown)
                self->close();
            return;
        }
        // With the screen gone nothing is played, but the file stays in the cache and the next
        // request for the same content finds it.
        if (self) {
            if (!isOnlyDown)
                self->playVideoWithURL(videoFileAddress(path));
            else if (!self->m_currentVideoFile.empty() && self->m_videoController)
                self->m_videoController->reloadLocalVideo(videoFileAddress(self->m_currentVideoFile));
        }
        endDownloadProgress(hud);
    });
}

void LumoVideoPlayViewController::playVideoWithURL(const std::string& url)
{
    auto player = LumoVideoCapturePlayerController::make();
    auto screen = platform::UIScreen::mainScreen().bounds().size;
    player->setFrame(platform::CGRect(0, 0, screen.width, screen.height));
    player->setPlayerContentURL(url);
    std::weak_ptr<LumoVideoPlayViewController> weak =
        std::static_pointer_cast<LumoVideoPlayViewController>(shared_from_this());
    // Weak, because this screen holds the player and the player holds the block.
    player->cleanLocalAndReloadVideo = [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        std::error_code error;
        // The old copy has to go first, or downloadVideo would find it and hand the same file
        // back. The download starts only if a file was really removed; a video played directly has
        // no path here, so nothing happens.
        if (!self->m_currentVideoFile.empty() && std::filesystem::exists(self->m_currentVideoFile, error) &&
            std::filesystem::remove(self->m_currentVideoFile, error))
            self->downloadVideo(self->remoteAddress(self->m_videoURL), self->m_content, true);
    };
    // The close block keeps the screen until it has run.
    auto keep = std::static_pointer_cast<LumoVideoPlayViewController>(shared_from_this());
    // Screen, player and block hold one another until the reset breaks the ring, so the screen
    // lives until the player runs this block. It also resumes the audio paused in viewDidLoad.
    player->dimissCompleteBlock = [keep] {
        keep->m_videoController.reset();
        LumoAudioBookListView::resumeCurrentAudio();
        keep->close();
    };
    player->showInWindow();
    m_videoController = player;
}

}
