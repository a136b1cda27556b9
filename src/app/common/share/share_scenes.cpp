/*
 * Delegates to the forwarding screen, which supplies its own registration.
 */
#include "app/common/share/share_scenes.h"

#include "app/common/share/inside_forward_select_view_controller.h"

namespace sprout {

void registerShareScenes()
{
    InsideForwardSelectViewController::registerScreen();
}

}
