#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sprout::platform {

// The handle of one observation of a property. The observation ends when the
// handle is invalidated or destroyed, when the observer dies or when the
// observed object dies, whichever comes first; it can be suspended around
// changes the observer makes itself, so it does not hear its own echo.
class KeyValueObservation {
public:
    KeyValueObservation() = default;
    KeyValueObservation(const KeyValueObservation&) = delete;
    KeyValueObservation& operator=(const KeyValueObservation&) = delete;
    ~KeyValueObservation() { invalidate(); }

    bool isActive() const { return m_state && m_state->active; }
    bool isSuspended() const { return m_state && m_state->suspended; }
    void suspend()
    {
        if (m_state)
            m_state->suspended = true;
    }
    void resume()
    {
        if (m_state)
            m_state->suspended = false;
    }
    void invalidate()
    {
        if (m_state)
            m_state->active = false;
    }

    struct State {
        bool active { true };
        bool suspended { false };
    };
    explicit KeyValueObservation(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }

private:
    std::shared_ptr<State> m_state;
};

// A value that tells its observers the old and the new value on every change,
// in the order they started observing. An observer may start or end
// observations while being told.
template<typename T>
class ObservableProperty {
public:
    using Handler = std::function<void(const T& oldValue, const T& newValue)>;

    explicit ObservableProperty(T value = {})
        : m_value(std::move(value))
    {
    }
    ObservableProperty(const ObservableProperty&) = delete;
    ObservableProperty& operator=(const ObservableProperty&) = delete;
    ~ObservableProperty()
    {
        for (auto& entry : m_entries)
            entry.state->active = false;
    }

    const T& get() const { return m_value; }

    // Sets the value; tells the observers only when it changed.
    void set(const T& value)
    {
        if (value == m_value)
            return;
        T old = std::exchange(m_value, value);
        std::erase_if(m_entries, [](const Entry& entry) { return !entry.state->active || entry.observer.expired(); });
        auto entries = m_entries;
        for (const auto& entry : entries) {
            auto keep = entry.observer.lock();
            if (keep && entry.state->active && !entry.state->suspended)
                entry.handler(old, m_value);
        }
    }

    // Observes for as long as the observer and the returned handle live.
    std::shared_ptr<KeyValueObservation> observe(std::weak_ptr<const void> observer, Handler handler)
    {
        auto state = std::make_shared<KeyValueObservation::State>();
        m_entries.push_back({ std::move(observer), state, std::move(handler) });
        return std::make_shared<KeyValueObservation>(state);
    }

    size_t observerCount() const
    {
        size_t count = 0;
        for (const auto& entry : m_entries)
            count += entry.state->active && !entry.observer.expired();
        return count;
    }

private:
    struct Entry {
        std::weak_ptr<const void> observer;
        std::shared_ptr<KeyValueObservation::State> state;
        Handler handler;
    };
    T m_value;
    std::vector<Entry> m_entries;
};

}
