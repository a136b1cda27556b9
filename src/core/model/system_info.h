#pragma once

#include "core/model/base_model.h"

#include <string>

namespace sprout {

// The running build, one row of the system database.
struct SystemInfo : BaseModel {
    std::string currentVersion;       // the build version, stored at every start
    int64_t lastVersionCheckTime = 0; // time of the last version check
    std::string latestVersion;        // declared column; nothing fills it

    static bool isInSystemDB() { return true; }
};
BOOST_DESCRIBE_STRUCT(SystemInfo, (BaseModel), (currentVersion, lastVersionCheckTime, latestVersion))

// The newest version the server reported, one row of the system database.
struct VersionInfo : BaseModel {
    std::string version;      // display text of the newest version
    std::string minSupport;   // lowest build still supported (an integer in text)
    std::string revision;     // newest build number (an integer in text)
    int64_t buildTime = 0;
    std::string relativePath; // the address opened to update
    std::string releaseNote;

    static bool isInSystemDB() { return true; }
};
BOOST_DESCRIBE_STRUCT(VersionInfo, (BaseModel), (version, minSupport, revision, buildTime, relativePath, releaseNote))

}
