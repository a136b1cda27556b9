#pragma once

namespace sprout::platform {

// The kind of device the interface is laid out for. This machine is a
// phone unless a test (or a setting read at start-up) says otherwise.
enum class UIUserInterfaceIdiom { Phone = 0, Pad = 1 };

UIUserInterfaceIdiom currentUserInterfaceIdiom();
void setCurrentUserInterfaceIdiom(UIUserInterfaceIdiom idiom);

}
