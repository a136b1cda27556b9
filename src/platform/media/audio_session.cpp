/*
 * Holds one audio session's settings in memory and answers queries from them. Each setter locks
 * the mutex, writes a line to the log and only then checks or stores the value, so refused calls
 * are logged too. Getters return copies taken under the same mutex. Raising an interruption
 * changes the state and then posts a notification, while raising a route change only posts. Once
 * an interruption has begun, the session can't be activated until the end is raised or the state
 * is reset.
 */
#include "platform/media/audio_session.h"

#include "platform/foundation/notification_center.h"

#include <array>

namespace sprout::platform {

AVAudioSession& AVAudioSession::sharedInstance()
{
    // Built on the first call; the language makes that initialization happen once even when
    // several threads arrive together.
    static AVAudioSession session;
    return session;
}

std::string AVAudioSession::category() const
{
    std::lock_guard lock(m_mutex);
    return m_category;
}

unsigned AVAudioSession::categoryOptions() const
{
    std::lock_guard lock(m_mutex);
    return m_options;
}

std::string AVAudioSession::mode() const
{
    std::lock_guard lock(m_mutex);
    return m_mode;
}

bool AVAudioSession::isActive() const
{
    std::lock_guard lock(m_mutex);
    return m_active;
}

AVAudioSessionPortOverride AVAudioSession::outputOverride() const
{
    std::lock_guard lock(m_mutex);
    return m_override;
}

double AVAudioSession::preferredIOBufferDuration() const
{
    std::lock_guard lock(m_mutex);
    return m_ioBufferDuration;
}

std::string AVAudioSession::currentRoute() const
{
    std::lock_guard lock(m_mutex);
    // The override is tested first, so it wins over the category: play-and-record gives "Receiver"
    // only while the override is None.
    if (m_override == AVAudioSessionPortOverride::Speaker)
        return "Speaker";
    return m_category == AVAudioSessionCategoryPlayAndRecord ? "Receiver" : "Speaker";
}

bool AVAudioSession::setCategory(std::string_view category, unsigned options, NSError* error)
{
    static constexpr std::array kKnown { AVAudioSessionCategoryAmbient, AVAudioSessionCategorySoloAmbient,
                                         AVAudioSessionCategoryPlayback, AVAudioSessionCategoryRecord,
                                         AVAudioSessionCategoryPlayAndRecord, AVAudioSessionCategoryMultiRoute };
    std::lock_guard lock(m_mutex);
    // Options are logged as a decimal bit mask: AllowBluetooth (4) with DefaultToSpeaker (8) ends
    // the line in ":12".
    m_log.push_back("setCategory:" + std::string(category) + ":" + std::to_string(options));
    for (const char* known : kKnown) {
        // Compares the text, not the pointer. Without a match the old category and options both
        // stay in force.
        if (category == known) {
            m_category = known;
            m_options = options;
            return true;
        }
    }
    if (error)
        *error = { kNSOSStatusErrorDomain, -50, "unknown audio session category " + std::string(category) };
    return false;
}

bool AVAudioSession::setMode(std::string_view mode, NSError*)
{
    std::lock_guard lock(m_mutex);
    m_log.push_back("setMode:" + std::string(mode));
    m_mode = std::string(mode);
    return true;
}

bool AVAudioSession::setActive(bool active, NSError* error)
{
    std::lock_guard lock(m_mutex);
    m_log.push_back(std::string("setActive:") + (active ? "1" : "0"));
    if (active && m_interrupted) {
        if (error)
            *error = { kNSOSStatusErrorDomain, 561017449, "the session is interrupted" };
        return false;
    }
    m_active = active;
    return true;
}

bool AVAudioSession::overrideOutputAudioPort(AVAudioSessionPortOverride port, NSError*)
{
    std::lock_guard lock(m_mutex);
    m_log.push_back("overrideOutputAudioPort:" + std::to_string(static_cast<int>(port)));
    m_override = port;
    return true;
}

bool AVAudioSession::setPreferredIOBufferDuration(double seconds, NSError*)
{
    std::lock_guard lock(m_mutex);
    // std::to_string writes six decimals, so 0.005 is logged as "0.005000".
    m_log.push_back("setPreferredIOBufferDuration:" + std::to_string(seconds));
    m_ioBufferDuration = seconds;
    return true;
}

void AVAudioSession::raiseInterruption(AVAudioSessionInterruptionType type)
{
    {
        std::lock_guard lock(m_mutex);
        // An ended interruption only clears the flag. The session stays inactive until someone
        // calls setActive(true).
        m_interrupted = type == AVAudioSessionInterruptionType::Began;
        if (m_interrupted)
            m_active = false;
    }
    // Posted after the block above has released the lock: m_mutex is not recursive, so an observer
    // that called isActive() or setActive() from its handler would otherwise deadlock.
    NotificationCenter::defaultCenter().postNotificationName(
        AVAudioSessionInterruptionNotification, this,
        { { AVAudioSessionInterruptionTypeKey, static_cast<int>(type) } });
}

void AVAudioSession::raiseRouteChange(int reason)
{
    NotificationCenter::defaultCenter().postNotificationName(AVAudioSessionRouteChangeNotification, this,
                                                             { { AVAudioSessionRouteChangeReasonKey, reason } });
}

std::vector<std::string> AVAudioSession::callLog() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

void AVAudioSession::resetForTesting()
{
    // These values repeat the member initializers in the header, so the two must be changed
    // together.
    std::lock_guard lock(m_mutex);
    m_category = AVAudioSessionCategorySoloAmbient;
    m_options = 0;
    m_mode = AVAudioSessionModeDefault;
    m_active = false;
    m_interrupted = false;
    m_override = AVAudioSessionPortOverride::None;
    m_ioBufferDuration = 0.023;
    m_log.clear();
}

}
