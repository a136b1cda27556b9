#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <vector>

namespace sprout::platform {

inline constexpr const char* MPMediaItemPropertyTitle = "title";
inline constexpr const char* MPMediaItemPropertyArtist = "artist";
inline constexpr const char* MPMediaItemPropertyPlaybackDuration = "playbackDuration";
inline constexpr const char* MPNowPlayingInfoPropertyElapsedPlaybackTime = "MPNowPlayingInfoPropertyElapsedPlaybackTime";
inline constexpr const char* MPNowPlayingInfoPropertyPlaybackRate = "MPNowPlayingInfoPropertyPlaybackRate";

// What the lock screen shows of the sound playing. Any thread.
class MPNowPlayingInfoCenter {
public:
    static MPNowPlayingInfoCenter& defaultCenter();

    nlohmann::json nowPlayingInfo() const;
    // Null clears it.
    void setNowPlayingInfo(nlohmann::json info);

private:
    mutable std::mutex m_mutex;
    nlohmann::json m_info;  // guarded by m_mutex
};

// Remote-control events (lock screen and headset buttons), by the
// platform's subtype numbers.
enum class UIEventSubtype {
    RemoteControlPlay = 100,
    RemoteControlPause = 101,
    RemoteControlStop = 102,
    RemoteControlTogglePlayPause = 103,
    RemoteControlNextTrack = 104,
    RemoteControlPreviousTrack = 105,
};

// Delivers remote-control events while the application receives them
// (begin/end pairs); tests and the terminal press the buttons with send.
// Main thread.
class RemoteControlEvents {
public:
    static RemoteControlEvents& shared();

    void beginReceivingRemoteControlEvents() { ++m_receivers; }
    void endReceivingRemoteControlEvents()
    {
        if (m_receivers > 0)
            --m_receivers;
    }
    bool isReceiving() const { return m_receivers > 0; }

    // The responder that gets the events (the screen that became first
    // responder for them).
    std::function<void(UIEventSubtype)> onRemoteControlEvent;

    // False when nobody receives: the event goes nowhere.
    bool send(UIEventSubtype subtype);

private:
    int m_receivers { 0 };
};

}
