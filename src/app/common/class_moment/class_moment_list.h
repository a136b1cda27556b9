#pragma once

#include "platform/ui/forward.h"

#include <cstdint>
#include <memory>

namespace sprout {

// Kinds of item as the delete screen numbers them (not as the moment
// requests do: there 1 album, 2 class notice, 3 recipe, 4 school notice).
inline constexpr int64_t kDeleteClassAlbum = 1;
inline constexpr int64_t kDeleteClassNotice = 2;
inline constexpr int64_t kDeleteSchoolNotice = 3;
inline constexpr int64_t kDeleteParentTask = 4;

// What a list of class items (the notice list, the album list, the weekly
// schedule) offers the screens that change or delete one of its items, so
// they can refresh it without including its area: they find it in their
// navigation stack, tell it, and pop back to it.
class ClassMomentList {
public:
    virtual ~ClassMomentList() = default;

    // Whether this screen is the list items of this kind (delete-screen
    // numbering) return to.
    virtual bool listsDeleteKind(int64_t kind) const = 0;
    // Drops the item opened last, without asking the server again.
    virtual void deleteSuccessReloadData() = 0;
    // Loads the list again from its start.
    virtual void editSuccessReloadData() { }
};

// The screen nearest the top of the navigation stack of `from` that lists
// items of the kind, or null (no stack, or no such list in it).
platform::UIViewControllerPtr findClassMomentList(const platform::UIViewController& from, int64_t kind);

}
