#pragma once

// The school set-up area's staff part of the demo: opening a kindergarten
// (answered without a session, with the new principal's key), its first
// classes, and a principal's staff and class manager.

#include "demo/demo_support.h"

#include <optional>

namespace sprout {

bool schoolSetupDemoStaffClaims(const RecordedRequest& request);
std::optional<ScriptedReply> schoolSetupDemoStaffServe(sqlite3* db, const RecordedRequest& request, const DemoUser& user);
std::optional<ScriptedReply> schoolSetupDemoStaffServeWithoutSession(sqlite3* db, const RecordedRequest& request);

}
