/*
 * Holds the latest copy as either strings or an image: each setter drops the other kind and raises
 * the change count under one mutex.
 */
#include "platform/ui/pasteboard.h"

namespace sprout::platform {

UIPasteboard& UIPasteboard::generalPasteboard()
{
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race for it.
    static UIPasteboard pasteboard;
    return pasteboard;
}

std::optional<std::string> UIPasteboard::string() const
{
    std::lock_guard lock(m_mutex);
    if (m_strings.empty())
        return std::nullopt;
    return m_strings.front();
}

void UIPasteboard::setString(std::string text)
{
    // Takes no lock here, since setStrings locks the same non-recursive mutex.
    setStrings({ std::move(text) });
}

std::vector<std::string> UIPasteboard::strings() const
{
    std::lock_guard lock(m_mutex);
    return m_strings;
}

void UIPasteboard::setStrings(std::vector<std::string> texts)
{
    std::lock_guard lock(m_mutex);
    // A copy replaces whatever was on the pasteboard before.
    m_strings = std::move(texts);
    m_image.reset();
    ++m_changeCount;
}

UIImagePtr UIPasteboard::image() const
{
    std::lock_guard lock(m_mutex);
    return m_image;
}

void UIPasteboard::setImage(UIImagePtr image)
{
    std::lock_guard lock(m_mutex);
    m_strings.clear();
    m_image = std::move(image);
    // Counted for a null image too, which leaves the pasteboard empty.
    ++m_changeCount;
}

long UIPasteboard::changeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_changeCount;
}

}
