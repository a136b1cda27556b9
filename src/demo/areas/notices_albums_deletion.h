#pragma once

// A class moment (a notice, an album, a parent-child task) deleted for a
// reason. The reason is kept and passed on to the teacher who published the
// moment, as a service message in her inbox that her bell counts: she
// learns what went and why. The notices area keeps the reasons; the
// schedule area deletes its tasks with the same request.

#include "demo/demo_support.h"

#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// The reason a deletion request carries; nullopt when it has none or only
// white space, which the request is refused for before anything goes.
std::optional<std::string> noticesAlbumsDemoDeletionReason(const RecordedRequest& request);

// Keeps the reason and tells the moment's publisher, unless she deleted it
// herself: `label` names the kind ("【亲子任务】"), `subject` the moment
// (its title, an album's text). Called before the moment's rows go.
void noticesAlbumsDemoPassOnDeletion(sqlite3* db, const DemoUser& by, int64_t momentId, std::string_view label,
    std::string_view subject, const std::string& reason);

}
