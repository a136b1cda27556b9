#pragma once

#include "platform/media/image.h"

#include <filesystem>
#include <string_view>

namespace sprout::platform {

// The folder of the pictures bundled with the application: the setting
// "resourceDirectory", else "resources" in the current directory.
std::filesystem::path resourceDirectory();

// A bundled picture by name, found the way the phone finds one: the name
// with "@2x.png", "@3x.png" or ".png" added (the screen's scale first), or the
// name as given when it has an extension. The scale comes from an "@2x" or
// "@3x" in the file name. Null when there is no such picture or it cannot be
// decoded. Pictures are decoded once and shared. Any thread.
ImagePtr imageNamed(std::string_view name);

// Forgets the decoded pictures (memory warnings, tests that swap resources).
void clearNamedImages();

}
