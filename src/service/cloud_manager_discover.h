#pragma once

// The discover home page of the user's city, kept in the one row of the
// DiscoverCache table with a flag that says whether the user has opened the
// Discover tab since a newer page arrived; and the two kindergarten searches
// (by keyword within a city, and around a position). CloudManager inherits
// these; call them on CloudManager::sharedInstance().
//
// The synchronous requests block their thread for one request; the cache
// reads run on the caller's thread and only read the store.

#include "service/cloud_manager_delegate.h"
#include "service/completions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace sprout {

class CloudManager;
struct DiscoverCache;
struct DiscoverData;
struct SchoolSearchData;

// The city code of the record the location manager archives under
// "kLocation_CityCode" (the JSON of its fields, as bytes or as a
// dictionary); empty when there is none.
std::string archivedLocationCityCode();

class CloudManagerDiscover : public ServiceCompletions {
public:
    using DiscoverCompletion = std::function<void(std::shared_ptr<DiscoverData>)>;

    CloudManagerDiscover(const CloudManagerDiscover&) = delete;
    CloudManagerDiscover& operator=(const CloudManagerDiscover&) = delete;

    // --- Discover page --------------------------------------------------------

    // Fetches the page for the position and city code. On success the page
    // replaces the cached one; the cache turns unread when the page is newer
    // (a later updateTime) than the cached one and otherwise keeps its flag.
    // lastReaded is the row the caller loaded; the stored row wins when there
    // is one, so the table always keeps one row. Null (cache untouched) when
    // the request failed or the reply was no page (not a dictionary, or an
    // empty one).
    std::shared_ptr<DiscoverData> requestGetDiscoverDataWithCoordinate(double latitude, double longitude,
                                                                       const std::string& andCityCode,
                                                                       const std::shared_ptr<DiscoverCache>& lastReaded);
    // The fetch on the global queue; then, posted to the main queue, the
    // completion with the page (null on failure) or, without a completion,
    // didSyncDiscoverData when the page is newer than the cached one.
    void asyncRequestDiscoverDataWithCompletion(DiscoverCompletion completion, double latitude, double longitude,
                                                std::string andCityCode);
    // As above at the device's last known position and city
    // ("kLocation_Latitude", "kLocation_Longitude", "kLocation_CityCode";
    // 0 and an empty city code when unknown).
    void asyncRequestDiscoverDataWithCompletion(DiscoverCompletion completion);
    // The cached page; null without a row or a readable page.
    std::shared_ptr<DiscoverData> loadDiscoverCache();
    // Marks the cache read, on the global queue; returns at once.
    void resetDiscoverCache();
    // Whether the cached page was seen; false without a row.
    [[nodiscard]] bool checkDiscoverReaded();

    // --- Kindergarten searches ----------------------------------------------

    // Kindergartens of the city whose names match the keyword (spaces and
    // tabs around it are dropped), after the first `offset` already shown.
    // Null when the request failed or the reply was no list.
    OptionalRecordList<SchoolSearchData> requestGetKindergartenWithCityAndKeyWord(const std::string& city,
                                                                                  const std::string& keyword,
                                                                                  int64_t offset,
                                                                                  CMErrorPtr* error = nullptr);
    void asyncRequestGetKindergartenWithCityAndKeyWord(std::string city, std::string keyword, int64_t offset,
                                                       ListCompletion<SchoolSearchData> completion);
    // Kindergartens around the position.
    OptionalRecordList<SchoolSearchData> requestGetKindergartenWithCityAndLocation(const std::string& city,
                                                                                   double latitude, double longitude,
                                                                                   CMErrorPtr* error = nullptr);
    void asyncRequestGetKindergartenWithCityAndLocation(std::string city, double latitude, double longitude,
                                                        ListCompletion<SchoolSearchData> completion);

protected:
    CloudManagerDiscover() = default;
    ~CloudManagerDiscover() = default;

private:
    CloudManager& self();

    // Held while the cache row is read, changed and saved, so a fetch and a
    // mark-read never write over each other and the table keeps one row.
    std::mutex m_cacheMutex;
};

}
