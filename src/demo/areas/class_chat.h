#pragma once

// The schools' feature switches the class chat keeps (table
// class_chat_school_switches of resources/demo/class_chat.sql): what the
// synchronisation check and the application's configuration hand out, and
// what a message to a class group is checked against.

#include "demo/demo_support.h"

#include <cstdint>
#include <optional>

namespace sprout {

// Whether a switch of one of the user's schools changed after `since`.
bool demoClassChatSwitchesNewer(sqlite3* db, const DemoUser& user, int64_t since);

// The switches of the user's schools as the configuration's
// "appPermissions"; `newest` is raised to the latest change among them.
nlohmann::json demoClassChatSwitches(sqlite3* db, const DemoUser& user, int64_t& newest);

// The refusal of a message to the receiver when it is a class group its
// school has closed (403, "班级群已经关闭"); nullopt for any other.
std::optional<ScriptedReply> demoClassGroupRefusal(sqlite3* db, int64_t receiverType, int64_t receiverId);

}
