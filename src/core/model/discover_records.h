#pragma once

// The discover page and its local cache. DiscoverCache is a table of the
// user database.

#include "core/model/base_model.h"
#include "core/model/child_records.h"
#include "core/model/topic_records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// One function button of the discover page. `location` is a web address or
// a native-call link ("corvil_native_call:" and a JSON object).
struct DiscoverGird {
    std::string icon;
    std::string location;
    std::string tags;
    std::string title;
    std::string desc; // JSON key "description"

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(DiscoverGird, (), (icon, location, tags, title, desc))

// One list block of the discover page.
struct DiscoverList {
    std::vector<std::shared_ptr<DiscoverGird>> functionItems;
    std::string icon;
    std::string location;
    std::string title;
};
BOOST_DESCRIBE_STRUCT(DiscoverList, (), (functionItems, icon, location, title))

// One banner picture of a page with rotating banners.
struct DiscoverLoopPic {
    std::string imageUrl;
    std::string location;
};
BOOST_DESCRIBE_STRUCT(DiscoverLoopPic, (), (imageUrl, location))

// The discover page; its updateTime tells whether a fetched page is newer
// than the cached one.
struct DiscoverData : BaseModel {
    std::vector<std::shared_ptr<ChildRecordPicture>> childRecordPictures;
    std::vector<std::shared_ptr<DiscoverGird>> gridFunctions;
    std::vector<std::shared_ptr<DiscoverList>> listFunctions;
    std::vector<std::shared_ptr<DiscoverLoopPic>> loopPictures;
    std::vector<std::shared_ptr<TopicPost>> topicPosts;
};
BOOST_DESCRIBE_STRUCT(DiscoverData, (BaseModel), (childRecordPictures, gridFunctions, listFunctions, loopPictures, topicPosts))

// The last discover page (one row).
struct DiscoverCache : BaseModel {
    int64_t cacheId = 0;   // 0 for a new row: the store assigns the key
    std::string dictCache; // pretty-printed JSON of the page's dictionary
    bool readed = false;   // the user has seen the cached page

    static std::string getPrimaryKey() { return "cacheId"; }
};
BOOST_DESCRIBE_STRUCT(DiscoverCache, (BaseModel), (cacheId, dictCache, readed))

}
