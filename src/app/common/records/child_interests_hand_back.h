#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sprout {

// The interests editor is a scene of the "Login" storyboard registered by
// another area; the child information page makes it by these names, gives
// it "detailModel" and "currentInteresting" by key and its block through the
// interface below.
inline constexpr const char* kChildInterestsStoryboard = "Login";
inline constexpr const char* kChildInterestsScene = "BabyInterestVC";

// An interests selection: each chosen interest's key with its name, in key
// order; an absent selection (nullopt) differs from an empty one.
using InterestEntries = std::vector<std::pair<std::string, std::string>>;

// Receives the editor's final selection. Opened for a child's information,
// the editor calls it once, after the server kept the change and before it
// closes; opened from the child form, it calls it when it finishes.
class ChildInterestsHandBack {
public:
    virtual ~ChildInterestsHandBack() = default;
    virtual void setInterestListBlook(std::function<void(const std::optional<InterestEntries>&)> block) = 0;
};

}
