#pragma once

namespace sprout {

// Registers the school set-up area's screens: the kindergarten search, its
// keyword results, the class binding and the school news pager by class
// name; the kindergarten-opening wizard and the staff and class manager as
// scenes and segues of "Login".
void registerSchoolSetupScenes();

}
