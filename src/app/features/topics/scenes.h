#pragma once

namespace sprout {

// Registers the topic circles: the storyboard "Discover" (its initial scene,
// the Discover tab's home, and "DiscoverCloumnVCID", the circle pager) and
// the screens other areas open by class name, "TopicCicleCloumnViewController"
// (a circle column) and "TopicPostViewController" (a topic post).
void registerTopicsScenes();

}
