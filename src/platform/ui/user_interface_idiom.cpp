/*
 * Keeps one idiom for the whole process, Phone until set, in an atomic so that threads may read
 * and set it concurrently.
 */
#include "platform/ui/user_interface_idiom.h"

#include <atomic>

namespace sprout::platform {

namespace {

std::atomic<UIUserInterfaceIdiom>& idiomSlot()
{
    static std::atomic<UIUserInterfaceIdiom> idiom { UIUserInterfaceIdiom::Phone };
    return idiom;
}

}

UIUserInterfaceIdiom currentUserInterfaceIdiom()
{
    return idiomSlot().load();
}

void setCurrentUserInterfaceIdiom(UIUserInterfaceIdiom idiom)
{
    idiomSlot().store(idiom);
}

}
