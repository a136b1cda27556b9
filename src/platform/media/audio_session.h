#pragma once

#include "platform/foundation/ns_error.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

inline constexpr const char* AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr const char* AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
inline constexpr const char* AVAudioSessionCategoryMultiRoute = "AVAudioSessionCategoryMultiRoute";

inline constexpr const char* AVAudioSessionModeDefault = "AVAudioSessionModeDefault";
inline constexpr const char* AVAudioSessionModeVoiceChat = "AVAudioSessionModeVoiceChat";

enum AVAudioSessionCategoryOptions : unsigned {
    AVAudioSessionCategoryOptionMixWithOthers = 1,
    AVAudioSessionCategoryOptionDuckOthers = 2,
    AVAudioSessionCategoryOptionAllowBluetooth = 4,
    AVAudioSessionCategoryOptionDefaultToSpeaker = 8,
};

enum class AVAudioSessionPortOverride {
    None = 0,
    Speaker = 1,
};

// Posted on the posting thread with the session as object.
// Interruption: user info "AVAudioSessionInterruptionTypeKey" = 1 began, 0 ended.
inline constexpr const char* AVAudioSessionInterruptionNotification = "AVAudioSessionInterruptionNotification";
inline constexpr const char* AVAudioSessionInterruptionTypeKey = "AVAudioSessionInterruptionTypeKey";
// Route change: "AVAudioSessionRouteChangeReasonKey" with the reason number
// (1 new device, 2 old device unavailable, 3 category change, 4 override).
inline constexpr const char* AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";
inline constexpr const char* AVAudioSessionRouteChangeReasonKey = "AVAudioSessionRouteChangeReasonKey";

enum class AVAudioSessionInterruptionType {
    Ended = 0,
    Began = 1,
};

// The process's audio session. There is no sound card behind it: it keeps
// what it was told, answers as a phone would, and lets tests and the
// terminal raise interruptions and route changes. Every call is logged
// ("setCategory:AVAudioSessionCategoryPlayback:12"). Any thread.
class AVAudioSession {
public:
    static AVAudioSession& sharedInstance();

    AVAudioSession() = default;
    AVAudioSession(const AVAudioSession&) = delete;
    AVAudioSession& operator=(const AVAudioSession&) = delete;

    std::string category() const;
    unsigned categoryOptions() const;
    std::string mode() const;
    bool isActive() const;
    AVAudioSessionPortOverride outputOverride() const;
    double preferredIOBufferDuration() const;
    // Where sound goes: "Speaker" with the loudspeaker override, "Receiver"
    // (the ear piece) for play-and-record without it, else "Speaker".
    std::string currentRoute() const;

    // False with an error for a category this platform does not know.
    bool setCategory(std::string_view category, unsigned options = 0, NSError* error = nullptr);
    bool setMode(std::string_view mode, NSError* error = nullptr);
    // Deactivating while an interruption runs is allowed; activating during
    // one fails, as on a phone during a call.
    bool setActive(bool active, NSError* error = nullptr);
    bool overrideOutputAudioPort(AVAudioSessionPortOverride port, NSError* error = nullptr);
    bool setPreferredIOBufferDuration(double seconds, NSError* error = nullptr);

    // Raises an interruption (a call comes in: began; it ends: ended). A
    // beginning interruption deactivates the session.
    void raiseInterruption(AVAudioSessionInterruptionType type);
    void raiseRouteChange(int reason);

    std::vector<std::string> callLog() const;
    // Back to the first state, for tests.
    void resetForTesting();

private:
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::string m_category { AVAudioSessionCategorySoloAmbient };
    unsigned m_options { 0 };
    std::string m_mode { AVAudioSessionModeDefault };
    bool m_active { false };
    bool m_interrupted { false };
    AVAudioSessionPortOverride m_override { AVAudioSessionPortOverride::None };
    double m_ioBufferDuration { 0.023 };
    std::vector<std::string> m_log;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::AVAudioSession;
}
