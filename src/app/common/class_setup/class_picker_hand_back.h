#pragma once

#include <cstdint>
#include <functional>

namespace sprout {

// The class editor's grade and state pickers are scenes of the "Login"
// storyboard registered by another area; the editor makes them by these
// names and hands them its block through the interfaces below. Each picker
// calls its block once with the chosen number and then pops itself.
inline constexpr const char* kClassPickerStoryboard = "Login";
inline constexpr const char* kClassValueScene = "ClassValueVC";
inline constexpr const char* kClassStateScene = "ClassStatesID";

// The grade picker: 1 to 4, or 6 for "其他".
class ClassValueHandBack {
public:
    virtual ~ClassValueHandBack() = default;
    virtual void setClassValueBlook(std::function<void(int64_t type)> block) = 0;
};

// The graduation-state picker: 1 "未毕业", 2 "毕业".
class ClassStateHandBack {
public:
    virtual ~ClassStateHandBack() = default;
    virtual void setClassStateBlook(std::function<void(int64_t state)> block) = 0;
};

}
