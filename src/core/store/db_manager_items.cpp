// Named items, list sync times and versions.
#include "core/store/db_manager.h"

#include "core/model/cached_list_data_model.h"
#include "core/model/field_codec.h"
#include "core/model/informations.h"
#include "core/model/system_info.h"

namespace sprout {

namespace {

// The name travels as a bound value, so quotes in it need no escaping.
Condition itemCondition(std::string_view itemName)
{
    return { " where itemName = ?", { std::string(itemName) } };
}

}

// Saving is a replace by primary key, so an existing item is loaded and changed rather than built
// anew: it keeps its key and its other fields, and the save overwrites that row.
void DBManager::saveInformationItem(std::string_view itemName, std::string_view value)
{
    auto item = loadTableFirstData<Informations>(itemCondition(itemName));
    if (!item) {
        item = std::make_shared<Informations>();
        item->itemName = std::string(itemName);
    }
    item->itemValue = std::string(value);
    (void)saveData(*item);
}

// A stored empty text comes back as an empty string, distinct from nullopt for an absent item. A
// failed read also looks absent.
std::optional<std::string> DBManager::getInformationItem(std::string_view itemName)
{
    auto item = loadTableFirstData<Informations>(itemCondition(itemName));
    if (!item)
        return std::nullopt;
    return item->itemValue;
}

// The default stands in only for an absent item; a stored empty text is returned as it is.
std::string DBManager::getInformationItem(std::string_view itemName, std::string_view defaultValue)
{
    return getInformationItem(itemName).value_or(std::string(defaultValue));
}

void DBManager::saveLongInformationItem(std::string_view itemName, int64_t value)
{
    saveInformationItem(itemName, std::to_string(value));
}

// Reads back what saveLongInformationItem wrote as decimal text: 1200 is stored as "1200" and
// returned as 1200. A stored 0 and an absent item look the same.
int64_t DBManager::getLongInformationItem(std::string_view itemName)
{
    auto text = getInformationItem(itemName);
    return text ? codec::leadingInteger(*text) : 0;
}

std::optional<std::string> Informations::getValueByName(std::string_view itemName)
{
    return DBManager::sharedInstance().getInformationItem(itemName);
}

// A list is identified by key and id together, so one key may have a row for each id. The values
// must stay in the order of the placeholders.
Condition DBManager::getConditionWithKey(std::string_view key, int64_t dataId)
{
    return { " where type = ? and dataId = ? ", { std::string(key), dataId } };
}

std::shared_ptr<CachedListDataModel> DBManager::loadCacheListWithKey(std::string_view key, int64_t dataId)
{
    if (auto row = loadTableFirstData<CachedListDataModel>(getConditionWithKey(key, dataId)))
        return row;
    // Nothing is written here; the new record reaches the table only if the caller saves it.
    auto list = std::make_shared<CachedListDataModel>();
    list->type = std::string(key);
    list->dataId = dataId;
    return list;
}

// 0 stands for a list with no stored time, including after a failed read.
int64_t DBManager::getCacheListSyncTimeWithKey(std::string_view key, int64_t dataId)
{
    auto row = loadTableFirstData<CachedListDataModel>(getConditionWithKey(key, dataId));
    return row ? row->syncTime : 0;
}

void DBManager::saveCachedListWithArray(const std::vector<std::shared_ptr<CachedListDataModel>>& lists)
{
    // The table is keyed by row id, so one row per list is kept by deleting
    // the list's rows before each save.
    for (const auto& list : lists) {
        // Each list is replaced in its own transaction, so one that fails keeps its old row and
        // does not undo the others.
        if (list)
            (void)replaceData<CachedListDataModel>(getConditionWithKey(list->type, list->dataId), *list);
    }
}

// No load is needed, since the save deletes the list's old row: storing 100 and then 200 for the
// same key and id leaves one row with 200.
void DBManager::saveCachedListSyncTimeWithKey(std::string_view key, int64_t dataId, int64_t syncTime)
{
    auto list = std::make_shared<CachedListDataModel>();
    list->type = std::string(key);
    list->dataId = dataId;
    list->syncTime = syncTime;
    saveCachedListWithArray({ list });
}

// Every list then reports a sync time of 0 until it is saved again.
void DBManager::cleanCachedListTable() { (void)cleanTableData<CachedListDataModel>(); }

std::optional<std::string> DBManager::getCurrentVersion()
{
    auto info = loadTableFirstData<SystemInfo>();
    if (!info)
        return std::nullopt;
    return info->currentVersion;
}

void DBManager::saveCurrentVersion(std::string_view version)
{
    auto info = loadTableFirstData<SystemInfo>();
    // Every start records the version: one that is already there is left
    // alone, so a start writes (and waits for the disk) only after an update.
    if (info && info->currentVersion == version)
        return;
    if (!info)
        info = std::make_shared<SystemInfo>();
    // The loaded record also carries lastVersionCheckTime, which the whole-row replace would
    // otherwise reset.
    info->currentVersion = std::string(version);
    // The table holds one row: a stray second one goes in the same
    // transaction as the write.
    (void)replaceData<SystemInfo>({}, *info);
}

std::shared_ptr<VersionInfo> DBManager::getLatestVersion() { return loadTableFirstData<VersionInfo>(); }

// The empty condition deletes whatever was stored before, so getLatestVersion finds only this
// record.
void DBManager::saveLatestVersion(const VersionInfo& version)
{
    (void)replaceData<VersionInfo>({}, version);
}

int64_t DBManager::getLastVersionCheckTime()
{
    auto info = loadTableFirstData<SystemInfo>();
    return info ? info->lastVersionCheckTime : 0;
}

// Shares its one row with saveCurrentVersion, so the row is loaded first to keep the recorded
// version; a new record is made only when the table has none.
void DBManager::saveLastVersionCheckTime(int64_t time)
{
    auto info = loadTableFirstData<SystemInfo>();
    if (!info)
        info = std::make_shared<SystemInfo>();
    info->lastVersionCheckTime = time;
    (void)replaceData<SystemInfo>({}, *info);
}

}
