#pragma once

// The schools' feature switches the class chat keeps (table
// class_chat_school_switches of resources/demo/class_chat.sql): what the
// synchronisation check and the application's configuration hand out.

#include "demo/demo_support.h"

#include <cstdint>

namespace sprout {

// Whether a switch of one of the user's schools changed after `since`.
bool demoClassChatSwitchesNewer(sqlite3* db, const DemoUser& user, int64_t since);

// The switches of the user's schools as the configuration's
// "appPermissions"; `newest` is raised to the latest change among them.
nlohmann::json demoClassChatSwitches(sqlite3* db, const DemoUser& user, int64_t& newest);

}
