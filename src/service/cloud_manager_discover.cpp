/*
 * Fetches the discover page for a place, keeps the latest one in the database, and searches
 * kindergartens by keyword or by position. The cached page is JSON text in a single row, beside a
 * flag telling whether it was read. A fetch runs in the background, rewrites that row and then
 * reports on the main queue, while the cache readers work from the row alone and send no request.
 * The fetch and the marking as read both load, change and save the row, so each does so under
 * m_cacheMutex. Search results are handed straight back and not stored.
 */
#include "service/cloud_manager_discover.h"
#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_helpers.h"
#include "service/request_pattern.h"

#include "core/model/discover_records.h"
#include "core/model/json_mapper.h"
#include "core/model/school_records.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json_util.h"
#include "platform/foundation/url.h"
#include "platform/foundation/user_defaults.h"

#include <utility>

namespace sprout {
namespace {

// The cache is the table's first row; callers must expect null while nothing has been saved yet.
std::shared_ptr<DiscoverCache> storedCache()
{
    return db().loadTableFirstData<DiscoverCache>();
}

// The page a cache row holds; null when it holds none.
std::shared_ptr<DiscoverData> cachedPage(const DiscoverCache& row)
{
    if (row.dictCache.empty())
        return nullptr;
    return objectWithJSONString<DiscoverData>(row.dictCache);
}

// Gives 0 for a missing row, an empty one or text that yields no page, so a page with any positive
// updateTime counts as newer than no cache.
int64_t cachedPageTime(const std::shared_ptr<DiscoverCache>& row)
{
    auto page = row ? cachedPage(*row) : nullptr;
    return page ? page->updateTime : 0;
}

std::string trimmedSpacesAndTabs(const std::string& text)
{
    // Only spaces and tabs at the ends go; inner ones stay. For two spaces, "ab c" and a tab,
    // first is 2 and the last kept index is 5, so 5 - 2 + 1 = 4 characters remain. A text of
    // blanks alone must return early, because substr would throw on npos.
    const char* blanks = " \t";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

OptionalRecordList<SchoolSearchData> schoolsAt(const std::string& url, CMErrorPtr* error)
{
    return listRequest<SchoolSearchData>("GET", url, error);
}

}

// The city code of the record the location manager archives: the JSON of
// its fields, as bytes or as a dictionary. Empty when there is none.
std::string archivedLocationCityCode()
{
    auto stored = platform::UserDefaults::standard().objectForKey("kLocation_CityCode");
    if (!stored)
        return {};
    nlohmann::json record = *stored;
    // Bytes are parsed as JSON text first. Text that cannot be parsed becomes a null value, which
    // the object check below turns into an empty code.
    if (stored->is_binary()) {
        const auto& bytes = stored->get_binary();
        record = platform::parseJsonContainer(std::string(bytes.begin(), bytes.end())).value_or(nlohmann::json());
    }
    if (!record.is_object())
        return {};
    auto code = record.find("cityCode");
    // The type is checked before the read because get<std::string> throws on a number or null.
    return code != record.end() && code->is_string() ? code->get<std::string>() : std::string();
}

CloudManager& CloudManagerDiscover::self()
{
    // The downcast is valid only because this object is the base part of a CloudManager; an
    // instance on its own must not call it.
    return static_cast<CloudManager&>(*this);
}

// --- Discover page ------------------------------------------------------------

std::shared_ptr<DiscoverData> CloudManagerDiscover::requestGetDiscoverDataWithCoordinate(
    double latitude, double longitude, const std::string& andCityCode, const std::shared_ptr<DiscoverCache>& lastReaded)
{
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(ServiceAddress(self().uriBaseV4())
                                             .path("/discover/city/index")
                                             .query("cityCode", andCityCode)
                                             .query("lat", platform::stringWithFormat("%f", latitude))
                                             .query("lng", platform::stringWithFormat("%f", longitude))
                                             .withSessionKey()
                                             .str(),
                                         {}, nullptr, &status);
    // Every early return from here on comes before the save, so a failed fetch leaves the cached
    // page and its flag as they were.
    if (!CloudManager::requestSucceeded(status, reply, nullptr))
        return nullptr;
    // A reply that is no page (text, or nothing at all) must not replace the
    // cached one.
    if (!reply.isDictionary() || reply.json().empty() || reply.responseString())
        return nullptr;
    auto page = recordFromReply<DiscoverData>(reply);
    if (!page)
        return nullptr;

    std::lock_guard lock(m_cacheMutex);
    // The stored row is the caller's row as it is now; a caller's row is
    // only taken while the table has none.
    std::shared_ptr<DiscoverCache> row = storedCache();
    // The caller's row is copied, so the changes below do not reach the object it still holds.
    if (!row)
        row = lastReaded ? std::make_shared<DiscoverCache>(*lastReaded) : std::make_shared<DiscoverCache>();
    // Must run before dictCache is overwritten, or the page would be compared with itself. With a
    // stored time of 100, a reply of 120 makes the page unread again, while another reply of 100
    // keeps the flag.
    if (cachedPageTime(row) < page->updateTime)
        row->readed = false;
    row->dictCache = platform::prettyJson(keyValues(*page));
    (void)db().saveData(*row);
    return page;
}

void CloudManagerDiscover::asyncRequestDiscoverDataWithCompletion(DiscoverCompletion completion, double latitude,
                                                                  double longitude, std::string andCityCode)
{
    platform::dispatchAsyncGlobal([this, completion = std::move(completion), latitude, longitude,
                                   cityCode = std::move(andCityCode)] {
        auto row = storedCache();
        // Taken before the request, which overwrites the row; read afterwards, the time would
        // match the new page and no fetch would look newer.
        const int64_t knownTime = cachedPageTime(row);
        auto page = requestGetDiscoverDataWithCoordinate(latitude, longitude, cityCode, row);
        const bool newer = page && page->updateTime > knownTime;
        // A completion gets the page whether or not it is newer, or null on failure, and then no
        // event is sent. Without one, the delegates hear of the fetch only when it brought a newer
        // page.
        platform::dispatchAsyncMain([this, completion, page, newer] {
            if (completion)
                completion(page);
            else if (newer)
                self().getDelegate().invoke(&CloudManagerDelegate::didSyncDiscoverData);
        });
    });
}

void CloudManagerDiscover::asyncRequestDiscoverDataWithCompletion(DiscoverCompletion completion)
{
    // The stored position and city code are read on the calling thread, before the task is queued,
    // so a later change of place does not affect this request.
    auto& defaults = platform::UserDefaults::standard();
    asyncRequestDiscoverDataWithCompletion(std::move(completion), defaults.floatForKey("kLocation_Latitude"),
                                           defaults.floatForKey("kLocation_Longitude"), archivedLocationCityCode());
}

std::shared_ptr<DiscoverData> CloudManagerDiscover::loadDiscoverCache()
{
    auto row = storedCache();
    return row ? cachedPage(*row) : nullptr;
}

void CloudManagerDiscover::resetDiscoverCache()
{
    platform::dispatchAsyncGlobal([this] {
        // The lock spans load and save. Otherwise a fetch could store a new page in between, and
        // saving the row loaded earlier would bring back the old page.
        std::lock_guard lock(m_cacheMutex);
        auto row = storedCache();
        // With no row there is nothing to mark, and a row already read is not written again.
        if (!row || row->readed)
            return;
        row->readed = true;
        (void)db().saveData(*row);
    });
}

bool CloudManagerDiscover::checkDiscoverReaded()
{
    // False also when no page was ever stored, so a missing cache counts as unread.
    auto row = storedCache();
    return row && row->readed;
}

// --- Kindergarten searches ----------------------------------------------------

OptionalRecordList<SchoolSearchData> CloudManagerDiscover::requestGetKindergartenWithCityAndKeyWord(
    const std::string& city, const std::string& keyword, int64_t offset, CMErrorPtr* error)
{
    // The keyword loses its outer blanks before it is sent; the city and offset go as given.
    return schoolsAt(ServiceAddress(self().uriSearchCircumKindergarten())
            .path("/keyword")
            .query("city", city)
            .query("keyword", trimmedSpacesAndTabs(keyword))
            .query("offset", offset)
            .withSessionKey(),
        error);
}

void CloudManagerDiscover::asyncRequestGetKindergartenWithCityAndKeyWord(std::string city, std::string keyword,
                                                                         int64_t offset, ListCompletion<SchoolSearchData> completion)
{
    // The strings are moved into the lambda, since it runs after this call's own parameters are
    // gone.
    runTwinWithError(
        HandBack::Wait,
        [this, city = std::move(city), keyword = std::move(keyword), offset](CMErrorPtr* error) {
            return requestGetKindergartenWithCityAndKeyWord(city, keyword, offset, error);
        },
        std::move(completion));
}

OptionalRecordList<SchoolSearchData> CloudManagerDiscover::requestGetKindergartenWithCityAndLocation(
    const std::string& city, double latitude, double longitude, CMErrorPtr* error)
{
    // Coordinates go out with six decimals, so 31.2304 is sent as 31.230400.
    return schoolsAt(ServiceAddress(self().uriSearchCircumKindergarten())
                         .path("/position")
                         .query("latitude", platform::stringWithFormat("%f", latitude))
                         .query("longitude", platform::stringWithFormat("%f", longitude))
                         .query("city", city)
                         .withSessionKey(),
        error);
}

void CloudManagerDiscover::asyncRequestGetKindergartenWithCityAndLocation(std::string city, double latitude,
                                                                          double longitude,
                                                                          ListCompletion<SchoolSearchData> completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, city = std::move(city), latitude, longitude](CMErrorPtr* error) {
            return requestGetKindergartenWithCityAndLocation(city, latitude, longitude, error);
        },
        std::move(completion));
}

}
