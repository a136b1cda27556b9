#pragma once

#include <filesystem>

namespace sprout {

// A folder of this test process's own, removed when the process ends. A test
// runs alone and again inside its whole binary at the same time, so a file
// under a fixed name in the shared temporary folder would be written by both.
const std::filesystem::path& testScratchFolder();

}
