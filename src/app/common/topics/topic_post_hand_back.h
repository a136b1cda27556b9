#pragma once

#include <cstdint>
#include <functional>

namespace sprout {

inline constexpr const char* kTopicPostClassName = "TopicPostViewController";

// What a list that opens a topic post (made by class name, given "postId")
// hands it, so the list can drop a row the post screen made stale:
// - the delete block runs with the post's id once the person deleted the
//   post there, before the screen closes;
// - the cancel-favourite block runs with the post's id once the person took
//   the post out of the favourites there.
class TopicPostHandBack {
public:
    virtual ~TopicPostHandBack() = default;
    virtual void setDeleteTopicPostBlock(std::function<void(int64_t)> block) = 0;
    virtual void setCancelCollectBock(std::function<void(int64_t)> block) = 0;
};

}
