/*
 * Runs both registrations, the profile card's before the inbox's.
 */
#include "app/features/profiles_inbox/scenes.h"

namespace sprout {

void registerProfilesInboxScenes()
{
    registerProfileCardScenes();
    registerInboxScenes();
}

}
