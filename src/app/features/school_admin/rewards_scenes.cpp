#include "app/features/school_admin/scenes.h"

namespace sprout {

void registerRewardsScenes() { }

}
