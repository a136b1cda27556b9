#pragma once

// The platform names the picture-book sources use, declared once for them
// (a using-directive would leak into the other sources of a unity build).

#include "platform/foundation/log.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/index_path.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view.h"
#include "platform/ui/web_engine.h"
#include "platform/ui/web_view.h"

#include <memory>

namespace sprout {

namespace picture_books {

// A weak handle on a screen or view, for callbacks that run later.
template <typename T>
std::weak_ptr<T> weakOf(T* object)
{
    return std::static_pointer_cast<T>(object->shared_from_this());
}

}

}
