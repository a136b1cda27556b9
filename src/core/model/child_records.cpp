/*
 * Builds growth-record models from server replies and converts their picture lists between JSON
 * and stored text. Both reply factories go through withPictureList, which fills the plain fields
 * first and then overwrites childRecordPictures with the text from pictureListText;
 * pictureListFromText reads that text back into paths.
 */
#include "core/model/child_records.h"

#include "core/model/json_mapper.h"

#include "platform/foundation/json_util.h"

#include <nlohmann/json.hpp>

namespace sprout {

namespace {

// createModelFromDic leaves a text field untouched by the reply's array of
// picture objects; the list text is made from that array instead.
template <class R>
std::shared_ptr<R> withPictureList(const nlohmann::json& reply)
{
    auto record = BaseModel::createModelFromDic<R>(reply);
    // A reply that is not an object gives a null record, and calling value() on it would throw, so
    // the check guards both. A missing key yields JSON null, which becomes the text of an empty
    // array.
    if (record)
        record->childRecordPictures = pictureListText(reply.value("childRecordPictures", nlohmann::json()));
    return record;
}

}

std::string pictureListText(const nlohmann::json& replyPictures)
{
    nlohmann::json paths = nlohmann::json::array();
    if (replyPictures.is_array()) {
        for (const auto& element : replyPictures) {
            if (!element.is_object())
                continue;
            // Both the key and its type are checked: [{"picture":"a.jpg"},{"picture":5},"x"] keeps
            // just "a.jpg".
            auto picture = element.find("picture");
            if (picture != element.end() && picture->is_string())
                paths.push_back(*picture);
        }
    }
    return platform::prettyJson(paths);
}

std::vector<std::string> pictureListFromText(const std::string& text)
{
    std::vector<std::string> paths;
    // With exceptions turned off, malformed or empty text parses to a discarded value, which is
    // not an array and so ends in the empty result below.
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_array())
        return paths;
    for (const auto& element : parsed) {
        if (element.is_string())
            paths.push_back(element.get<std::string>());
    }
    return paths;
}

std::shared_ptr<ChildRecord> ChildRecord::recordWithReply(const nlohmann::json& reply)
{
    return withPictureList<ChildRecord>(reply);
}

std::string ChildRecord::purviewText() const
{
    switch (purview) {
    case kPurviewPublic:
        return "(公开)";
    case kPurviewPrivate:
        return "(私密)";
    default:
        return {};
    }
}

std::shared_ptr<ChildShow> ChildShow::showWithReply(const nlohmann::json& reply)
{
    return withPictureList<ChildShow>(reply);
}

const KeyTable& ChildRecordReply::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "recordReplyId", "id" } };
    return table;
}

const KeyTable& ChildCheck::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "childCheckId", "id" } };
    return table;
}

std::vector<std::shared_ptr<ChildRank>> ChildRank::rankedArrayWithReply(const nlohmann::json& reply)
{
    auto list = objectArrayWithKeyValuesArray<ChildRank>(reply);
    // Rank comes from position alone, so the first child gets 1 and the third 3, and children with
    // equal totals still get different ranks.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->rank = static_cast<int64_t>(i) + 1;
    return list;
}

}
