/*
 * Turns a machine identifier into a model name and builds one cached line of text about the
 * device, the system, the app and the push id. The id comes from a callable set from outside,
 * which is asked only while the text is being made. The callable and the text are process-wide,
 * each with its own mutex. A source set after the text exists changes nothing until
 * resetForTesting clears it.
 */
#include "kit/device_info.h"

#include "platform/foundation/device.h"
#include "platform/foundation/format.h"
#include "platform/foundation/open_hooks.h"
#include "platform/foundation/paths.h"

#include <mutex>
#include <string_view>
#include <utility>

namespace sprout {

using namespace platform;

namespace {

// Model names by machine identifier.
constexpr std::pair<std::string_view, std::string_view> kModelNames[] = {
    { "i386", "iPhone" }, { "x86_64", "iPhone" },
    { "iPhone1,1", "iPhone 2G" },
    { "iPhone1,2", "iPhone 3G" },
    { "iPhone2,1", "iPhone 3GS" },
    { "iPhone3,1", "iPhone 4" }, { "iPhone3,2", "iPhone 4" }, { "iPhone3,3", "iPhone 4" },
    { "iPhone4,1", "iPhone 4S" },
    { "iPhone5,1", "iPhone 5" }, { "iPhone5,2", "iPhone 5" },
    { "iPhone5,3", "iPhone 5c" }, { "iPhone5,4", "iPhone 5c" },
    { "iPhone6,1", "iPhone 5s" }, { "iPhone6,2", "iPhone 5s" },
    { "iPhone7,1", "iPhone 6 Plus" },
    { "iPhone7,2", "iPhone 6" },
    { "iPod1,1", "iPod Touch 1G" },
    { "iPod2,1", "iPod Touch 2G" },
    { "iPod3,1", "iPod Touch 3G" },
    { "iPod4,1", "iPod Touch 4G" },
    { "iPod5,1", "iPod Touch 5G" },
    { "iPad1,1", "iPad" },
    { "iPad2,1", "iPad 2" }, { "iPad2,2", "iPad 2" }, { "iPad2,3", "iPad 2" }, { "iPad2,4", "iPad 2" },
    { "iPad3,1", "iPad 3" }, { "iPad3,2", "iPad 3" }, { "iPad3,3", "iPad 3" },
    { "iPad3,4", "iPad 4" }, { "iPad3,5", "iPad 4" }, { "iPad3,6", "iPad 4" },
    { "iPad4,1", "iPad Air" }, { "iPad4,2", "iPad Air" }, { "iPad4,3", "iPad Air" },
    { "iPad2,5", "iPad mini" }, { "iPad2,6", "iPad mini" }, { "iPad2,7", "iPad mini" },
    { "iPad4,4", "iPad mini 2G" }, { "iPad4,5", "iPad mini 2G" }, { "iPad4,6", "iPad mini 2G" },
};

struct PushIdSource {
    std::mutex mutex;
    // guarded by mutex
    std::function<std::optional<std::string>()> source;
};

// A function-local static is built on first use, so the holder is ready even for calls made during
// static initialization.
PushIdSource& pushIdSource()
{
    static PushIdSource instance;
    return instance;
}

std::optional<std::string> currentPushClientId()
{
    std::function<std::optional<std::string>()> source;
    {
        auto& holder = pushIdSource();
        std::lock_guard lock(holder.mutex);
        // Copied under the lock but called after it is released: a source that itself calls
        // setPushClientIdSource or hasPushClientIdSource would otherwise lock the same mutex
        // twice.
        source = holder.source;
    }
    return source ? source() : std::nullopt;
}

}

std::string UIDeviceInfo::modelNameForMachine(std::string_view machine)
{
    // The whole identifier must match: "iPhone7,2" gives "iPhone 6", while "iPhone7" falls through
    // to the empty string.
    for (const auto& [identifier, name] : kModelNames)
        if (identifier == machine)
            return std::string(name);
    return {};
}

std::string UIDeviceInfo::deviceName()
{
    return modelNameForMachine(Device::current().modelIdentifier());
}

bool UIDeviceInfo::hasPushClientIdSource()
{
    auto& holder = pushIdSource();
    std::lock_guard lock(holder.mutex);
    return static_cast<bool>(holder.source);
}

namespace {

// This constant exists for its initializer, which registers the hook at start-up. The lambda looks
// the source up when it is called, so one set later still counts.
[[maybe_unused]] const bool kPushClientIdSourceDeclared
    = platform::OpenHooks::shared().declare("device.pushClientIdSource", [] { return UIDeviceInfo::hasPushClientIdSource(); });

}

void UIDeviceInfo::setPushClientIdSource(std::function<std::optional<std::string>()> source)
{
    auto& holder = pushIdSource();
    std::lock_guard lock(holder.mutex);
    holder.source = std::move(source);
}

namespace {

struct MadeText {
    std::mutex mutex;
    // guarded by mutex
    std::optional<std::string> text;
};

MadeText& madeText()
{
    static MadeText instance;
    return instance;
}

}

std::string UIDeviceInfo::deviceInfo()
{
    // Made under the lock, so first calls from several threads at the same
    // time wait for one text and ask for the push id once.
    auto& made = madeText();
    // Held while the push id source runs, so that source must not call deviceInfo or
    // resetForTesting.
    std::lock_guard lock(made.mutex);
    if (!made.text) {
        // A missing id reads as the formatter renders a missing object.
        std::string pushId = currentPushClientId().value_or("(null)");
        // The temporaries behind these c_str() pointers live until the full expression ends. An
        // unknown model leaves its field empty.
        made.text = stringWithFormat("平台:IOS, 设备:%s, 版本:%s, App版本:%s, CID: %s", deviceName().c_str(),
            Device::current().systemVersion().c_str(), appVersion().c_str(), pushId.c_str());
    }
    return *made.text;
}

void UIDeviceInfo::resetForTesting()
{
    auto& made = madeText();
    std::lock_guard lock(made.mutex);
    made.text.reset();
}

}
