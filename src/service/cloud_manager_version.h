#pragma once

// The version check and the launch advert of CloudManager.

#include "service/cm_error.h"

#include <memory>

namespace sprout {

class CloudManager;
struct VersionInfo;

class CloudManagerVersion {
public:
    virtual ~CloudManagerVersion() = default;

    // The newest version the service offers; null on failure (the error,
    // when asked for, carries no text).
    std::shared_ptr<VersionInfo> checkNewVersionWithError(CMErrorPtr* error);
    // The check on the global queue, then didCheckNewVersion to every
    // receiver.
    void asyncCheckNewVersion();
    // Fetches the launch advert on the global queue. An advert that is off
    // removes the stored one; an advert that is on replaces the stored one
    // once its picture is stored as "startPage" in the caches, so a failed
    // download keeps the previous advert with its own picture.
    void asyncGetLaunchADImageMsg();

private:
    CloudManager& self();
};

}
