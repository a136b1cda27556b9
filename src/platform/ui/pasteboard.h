#pragma once

#include "platform/ui/image.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

// The general pasteboard: what was copied last, text or a picture. Any
// thread.
class UIPasteboard {
public:
    static UIPasteboard& generalPasteboard();

    UIPasteboard() = default;
    UIPasteboard(const UIPasteboard&) = delete;
    UIPasteboard& operator=(const UIPasteboard&) = delete;

    // The first text, or null when the pasteboard holds none.
    std::optional<std::string> string() const;
    void setString(std::string text);
    std::vector<std::string> strings() const;
    void setStrings(std::vector<std::string> texts);
    UIImagePtr image() const;
    void setImage(UIImagePtr image);
    // Counts every change, as the platform's change count does.
    long changeCount() const;

private:
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::vector<std::string> m_strings;
    UIImagePtr m_image;
    long m_changeCount { 0 };
};

}
