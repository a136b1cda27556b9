#pragma once

// The school set-up area's staff part of the demo: opening a kindergarten
// (answered without a session, with the new principal's key), its first
// classes, and a principal's staff and class manager.

#include "demo/demo_support.h"

#include <optional>

namespace sprout {

inline constexpr const char* kSchoolSetupDemoOpenPath = "/api/rest/v3/school/create";
inline constexpr const char* kSchoolSetupDemoClassCountsPath = "/api/rest/v3/school/class/create";
inline constexpr const char* kSchoolSetupDemoMembersPath = "/api/rest/v1/relation/school/members";
inline constexpr const char* kSchoolSetupDemoUnassignedPath = "/api/rest/v1/relation/school/noclass_teachers";
inline constexpr const char* kSchoolSetupDemoSingleClassPath = "/api/rest/school/class/single/create/v410";
inline constexpr const char* kSchoolSetupDemoRemovePath = "/api/rest/school/class/removeteacher/do/v410";
inline constexpr const char* kSchoolSetupDemoCancelMasterPath = "/api/rest/school/class/cancelmaster/do/v410";
inline constexpr const char* kSchoolSetupDemoAdjustPath = "/api/rest/school/class/adjustteacherclass/do/v410";

// The staff routes' handlers, listed in the area's table (school_setup.cpp).
// Opening a kindergarten is answered without a session too.
std::optional<ScriptedReply> schoolSetupDemoStaffOpen(const DemoCall& call);
std::optional<ScriptedReply> schoolSetupDemoStaffClassCounts(const DemoCall& call);
std::optional<ScriptedReply> schoolSetupDemoStaffMembers(const DemoCall& call);
std::optional<ScriptedReply> schoolSetupDemoStaffUnassigned(const DemoCall& call);
std::optional<ScriptedReply> schoolSetupDemoStaffSingleClass(const DemoCall& call);
std::optional<ScriptedReply> schoolSetupDemoStaffRemoveTeacher(const DemoCall& call);
std::optional<ScriptedReply> schoolSetupDemoStaffCancelMaster(const DemoCall& call);
std::optional<ScriptedReply> schoolSetupDemoStaffAdjust(const DemoCall& call);
// "{teacherId}"
std::optional<ScriptedReply> schoolSetupDemoStaffDeleteTeacher(const DemoCall& call);
// "{classId}"
std::optional<ScriptedReply> schoolSetupDemoStaffEditClass(const DemoCall& call);
std::optional<ScriptedReply> schoolSetupDemoStaffDeleteClass(const DemoCall& call);

}
