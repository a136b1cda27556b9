#pragma once

namespace sprout {

// Registers the screens of sharing that callers open by class name:
// "InsideForwardSelectViewController" (the forwarding screen).
void registerShareScenes();

}
