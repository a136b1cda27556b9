/*
 * Holds the now-playing information behind a lock, handing out copies, and passes remote-control
 * events to a single handler while at least one receiver is registered.
 */
#include "platform/media/now_playing.h"

namespace sprout::platform {

MPNowPlayingInfoCenter& MPNowPlayingInfoCenter::defaultCenter()
{
    static MPNowPlayingInfoCenter center;
    return center;
}

nlohmann::json MPNowPlayingInfoCenter::nowPlayingInfo() const
{
    std::lock_guard lock(m_mutex);
    return m_info;
}

void MPNowPlayingInfoCenter::setNowPlayingInfo(nlohmann::json info)
{
    std::lock_guard lock(m_mutex);
    m_info = std::move(info);
}

RemoteControlEvents& RemoteControlEvents::shared()
{
    static RemoteControlEvents events;
    return events;
}

bool RemoteControlEvents::send(UIEventSubtype subtype)
{
    // With no handler set, the event also counts as undelivered.
    if (!isReceiving() || !onRemoteControlEvent)
        return false;
    onRemoteControlEvent(subtype);
    return true;
}

}
