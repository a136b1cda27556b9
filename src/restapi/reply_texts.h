#pragma once

// The texts of a reply, cut where they enter the models the screens are
// given. No label or cell shows more than a few thousand characters, but a
// screen lays out every character it is handed (some 60 bytes each) and
// looks for links in all of it: a show whose text ran to 10 MB took the
// detail screen past a gigabyte.

#include "core/model/json_mapper.h"

#include <boost/describe.hpp>

#include <cstddef>
#include <string>
#include <type_traits>

namespace sprout {

// The longest text, in UTF-16 units, that a reply brings into a model: far
// beyond what any screen shows.
inline constexpr std::size_t kMaxReplyTextLength = 64 * 1024;

// Cuts the text to kMaxReplyTextLength units, never inside a character as
// a person sees it (an emoji sequence stays whole or goes whole),
// into a string of its own size (the long one's memory goes); a shorter
// text stays as it is.
void cutReplyText(std::string& text);

// Cuts every text of the value: a text, the texts of a list, and the
// fields of a model and of the models it holds, at every depth. Values of
// other kinds (numbers, plain JSON) stay as they are.
template<class M>
void cutReplyTexts(M& value)
{
    if constexpr (std::is_same_v<M, std::string>) {
        cutReplyText(value);
    } else if constexpr (codec::IsVector<M>::value) {
        if constexpr (!std::is_same_v<typename M::value_type, bool>)
            for (auto& element : value)
                cutReplyTexts(element);
    } else if constexpr (codec::IsSharedPtr<M>::value || codec::IsOptional<M>::value) {
        if (value)
            cutReplyTexts(*value);
    } else if constexpr (boost::describe::has_describe_members<M>::value) {
        mapper_detail::forEachMember<M>([&value](auto member) { cutReplyTexts(value.*decltype(member)::pointer); });
    }
}

}
