#pragma once

// The shapes in which every CloudManager facade hands back the result of an
// asynchronous request.

#include "service/cm_error.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sprout {

template <typename T>
using RecordList = std::vector<std::shared_ptr<T>>;
// A list that is absent (nullopt) when its request failed.
template <typename T>
using OptionalRecordList = std::optional<RecordList<T>>;

// The facades derive from this for their completion shapes. The shapes are
// members rather than names of the namespace because the generated REST
// client already has a ListCompletion of another shape there.
struct ServiceCompletions {
    // Whether the request did what it asked; when not, the error (null when
    // no reply said why).
    using FlagCompletion = std::function<void(bool, CMErrorPtr)>;
    // The records; nullopt and the error when the request failed.
    template <typename T>
    using ListCompletion = std::function<void(OptionalRecordList<T>, CMErrorPtr)>;
};

}
