#pragma once

// Plays one video over the whole window. With a content text it first makes
// (or reuses) a local copy in the caches folder "videos", showing a progress
// HUD while it downloads; without one it plays the address directly. The
// movie player does the playing; this screen stays under it and closes
// with it. Opened by class name ("LumoVideoPlayViewController") with the
// values "videoURL" and "content". Main thread.

#include "app/common/base_view_controller.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

class LumoVideoCapturePlayerController;

class LumoVideoPlayViewController : public BaseViewController {
public:
    static constexpr const char* kClassName = "LumoVideoPlayViewController";
    static constexpr int kHudTag = 1000;
    // Longest cache name taken; longer content texts are streamed.
    static constexpr std::size_t kMaxCacheNameBytes = 255;

    std::string className() const override { return kClassName; }

    // Nothing given keeps the old value.
    void setVideoURL(std::optional<std::string> url);
    void setContent(std::optional<std::string> content);
    // "videoURL" and "content" as texts.
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::string& videoURL() const { return m_videoURL; }
    const std::string& content() const { return m_content; }
    const std::string& currentVideoFile() const { return m_currentVideoFile; }
    const std::shared_ptr<LumoVideoCapturePlayerController>& videoController() const { return m_videoController; }

    void checkAndDownLoadVideoWithURL(const std::string& url, const std::string& content);
    void downloadVideo(const std::string& url, const std::string& content, bool isOnlyDown);
    void playVideoWithURL(const std::string& url);

    bool shouldAutorotate() const { return true; }
    bool isPortraitOnly() const { return true; }

    // The caches folder of local copies.
    static std::filesystem::path videosDirectory();
    // The file name of a content text: every "/" made "_", ".mp4" appended
    // unless it ends so already. None for a text that cannot name a file
    // (empty, ".", "..", too long, control characters).
    static std::optional<std::string> cacheFileName(const std::string& content);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::string remoteAddress(const std::string& url) const;
    void close();

    bool m_isStart { false };
    std::string m_videoURL;
    std::string m_content;
    std::shared_ptr<LumoVideoCapturePlayerController> m_videoController;
    std::string m_currentVideoFile;
};

}
