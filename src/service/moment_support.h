#pragma once

// What the class-moment, album, task and publishing requests share beyond
// service/request_helpers.h (included by their source files only): the id
// a reply names, the encoding of one picture for sending and the composer
// item sequence.
//
// An upload sequence creates (or changes) a post, then sends its pictures
// one request each to addresses built from the post's id, each picture
// tried at most kPictureUploadAttempts times (uploadPictureWithRetries).

#include "service/cloud_manager_moments.h"
#include "service/cm_error.h"
#include "service/http_util.h"
#include "service/request_helpers.h"

#include "platform/ui/forward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace sprout {

struct PublicPublishModel;

// Kept in a namespace of their own: other areas have helpers of the same
// names.
namespace moments {

// The reply's text when it is an id (isDecimalId); nullopt otherwise.
std::optional<std::string> idFromReply(const std::optional<std::string>& reply);

// The picture scaled so its longer side stays within the limit and encoded
// for upload (JPEG 0.75, PNG when JPEG fails); nullopt when there is no
// picture to encode. A limit of 0 encodes the picture as it is.
std::optional<std::string> encodedPicture(const platform::UIImagePtr& image, int32_t limit);

// Where one composer item goes: its address, the verb, and whether its
// picture is sent (a picture already on the server sends only caption and
// position).
struct ComposerItemTarget {
    std::string url;
    bool post { false }; // multipart POST; else multipart PUT
    bool withPicture { true };
};

// The part of a composer sequence after the post was created or changed:
// with an empty id, reports (false, 0, ""); else sends every item (parts
// "description", "pictureIndex" and, when the target says so, "picture"
// scaled to the limit), each tried kPictureUploadAttempts times with
// (true, i, id) before every attempt; then runs close (when given) and
// reports (true, n, id). An item refused every time, or whose picture cannot
// be encoded, ends the sequence with (false, 0, id).
void finishComposerSequence(const std::string& momentId, const std::vector<std::shared_ptr<PublicPublishModel>>& items,
                            int32_t limit, const std::function<ComposerItemTarget(const PublicPublishModel&)>& target,
                            const std::function<void()>& close, const UploadIdProgress& completion);

}

}
