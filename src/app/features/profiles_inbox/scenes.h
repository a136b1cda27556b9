#pragma once

namespace sprout {

// Registers the people's pages: the profile card with follows, fans and
// recommended users, and the message inbox with a user's comments,
// favourites and topic posts.
void registerProfilesInboxScenes();

// The two halves it is made of.
void registerProfileCardScenes();
void registerInboxScenes();

}
