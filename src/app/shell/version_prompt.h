#pragma once

#include "service/cm_error.h"

#include "platform/ui/custom_alert_view.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace sprout {

struct VersionInfo;

// The text that marks a build made without a version; such a build never
// takes part in the version check.
inline constexpr std::string_view kUnversionedBuild = "@BUILD@";

// The build number of a version text: the integer value of its last
// "."-separated component ("2.4.17" is 17).
int64_t buildNumberOfVersion(std::string_view version);

// What both dashboards do with the outcome of a version check: the newest
// version the server reports is stored as the known latest one when it is
// newer than that, and an update alert is shown for a newer build, at every
// check while the installed build is below the supported minimum, else only
// the first time that build is reported. Nothing is shown while `visible`
// (the dashboard's prompt alert) is on screen. Returns the alert shown, to be
// kept as the dashboard's prompt alert, or null. Main thread.
std::shared_ptr<platform::CustomAlertView> presentVersionCheckOutcome(const std::shared_ptr<VersionInfo>& version,
    const CMErrorPtr& error, const std::shared_ptr<platform::CustomAlertView>& visible);

}
