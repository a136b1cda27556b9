#pragma once

namespace sprout {

// Registers the school's own pages: the kindergarten page with its archive,
// description pages and material, and the recommendation rewards with
// settlement, bank cards, the recruitment class and class creation.
void registerSchoolAdminScenes();

// The two halves it is made of.
void registerKindergartenScenes();
void registerRewardsScenes();

}
