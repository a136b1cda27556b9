#pragma once

#include "platform/foundation/dispatch.h"

#include <algorithm>
#include <atomic>
#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace sprout::platform {

// One event fanned out to every registered receiver of a protocol (an
// abstract class whose optional events have empty bodies).
//
// Receivers are held weakly. Each delivery is posted to the main queue on
// its own and the sender does not wait. A receiver removed or destroyed
// before its delivery runs gets nothing; a receiver may remove itself (or
// others) while an event is being delivered.
//
// Registration, removal and sending take one recursive lock, which lock()
// also hands out, so a sender may hold it around a send that must not
// interleave with registrations. Any thread may call every method.
template <typename Protocol>
class MulticastDelegate {
public:
    MulticastDelegate() = default;
    MulticastDelegate(const MulticastDelegate&) = delete;
    MulticastDelegate& operator=(const MulticastDelegate&) = delete;

    // Registers the receiver unless it is already registered.
    void addDelegate(const std::shared_ptr<Protocol>& receiver)
    {
        if (!receiver)
            return;
        std::lock_guard guard(m_mutex);
        purgeExpired();
        if (find(receiver.get()) != m_entries.end())
            return;
        m_entries.push_back(std::make_shared<Entry>(receiver.get(), receiver));
    }

    // Unregisters the receiver; takes a plain pointer so that a destructor
    // can unregister its own object.
    void removeDelegate(const Protocol* receiver)
    {
        std::lock_guard guard(m_mutex);
        auto it = find(receiver);
        if (it == m_entries.end())
            return;
        (*it)->active = false;
        m_entries.erase(it);
    }

    bool hasDelegate(const Protocol* receiver) const
    {
        std::lock_guard guard(m_mutex);
        auto it = find(receiver);
        return it != m_entries.end() && !(*it)->receiver.expired();
    }

    // Live receivers now registered.
    std::size_t count() const
    {
        std::lock_guard guard(m_mutex);
        return std::count_if(m_entries.begin(), m_entries.end(),
                             [](const auto& entry) { return !entry->receiver.expired(); });
    }

    [[nodiscard]] std::unique_lock<std::recursive_mutex> lock() const
    {
        return std::unique_lock(m_mutex);
    }

    // Delivers `event(receiver)` to each receiver on the main queue.
    template <typename Event>
        requires std::invocable<Event&, Protocol&>
    void invoke(Event event)
    {
        auto shared = std::make_shared<Event>(std::move(event));
        std::lock_guard guard(m_mutex);
        purgeExpired();
        for (const auto& entry : m_entries) {
            dispatchAsyncMain([entry, shared] {
                if (!entry->active)
                    return;
                if (auto receiver = entry->receiver.lock())
                    std::invoke(*shared, *receiver);
            });
        }
    }

    // Delivers `(receiver.*event)(args...)` to each receiver on the main
    // queue; the arguments are copied once and shared by the deliveries.
    template <typename... Params, typename... Args>
        requires(sizeof...(Params) == sizeof...(Args))
    void invoke(void (Protocol::*event)(Params...), Args&&... args)
    {
        invoke([event, arguments = std::make_tuple(std::decay_t<Args>(std::forward<Args>(args))...)](
                   Protocol& receiver) {
            std::apply([&](const auto&... values) { (receiver.*event)(values...); }, arguments);
        });
    }

private:
    struct Entry {
        Entry(const Protocol* identity, std::weak_ptr<Protocol> receiver)
            : identity(identity)
            , receiver(std::move(receiver))
        {
        }
        const Protocol* const identity;
        const std::weak_ptr<Protocol> receiver;
        std::atomic<bool> active { true };
    };
    using Entries = std::vector<std::shared_ptr<Entry>>;

    typename Entries::const_iterator find(const Protocol* receiver) const
    {
        return std::find_if(m_entries.begin(), m_entries.end(),
                            [&](const auto& entry) { return entry->identity == receiver; });
    }

    void purgeExpired()
    {
        std::erase_if(m_entries, [](const auto& entry) { return entry->receiver.expired(); });
    }

    // guarded by m_mutex
    mutable std::recursive_mutex m_mutex;
    Entries m_entries;
};

}
