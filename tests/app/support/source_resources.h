#pragma once

#include "platform/foundation/settings.h"

#include <filesystem>
#include <source_location>

namespace sprout {

// While it lives, pictures are read from the application's own resources in
// the source tree, not stood in for by names the test's data home lacks: a
// test of what a mark looks like draws it from its file. Found from the
// test's own file, which lies two folders under tests/ (tests/app/AREA/).
struct SourceResources {
    explicit SourceResources(std::source_location test = std::source_location::current())
    {
        platform::Settings::shared().set("resourcesDirectory",
            (std::filesystem::path(test.file_name()).parent_path() / "../../../resources").string());
    }
    ~SourceResources() { platform::Settings::shared().clear("resourcesDirectory"); }
    SourceResources(const SourceResources&) = delete;
    SourceResources& operator=(const SourceResources&) = delete;
};

}
