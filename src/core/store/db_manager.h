#pragma once

// The process-wide local store on two SQLite files: the system database,
// shared by every account on the device, and the database of the signed-in
// user, one file per user id. Which file a record class lives in, its table
// and its key come from the class's description (model_description.h).
//
// Any thread may call any operation. Each file has one connection, kept open,
// and its own mutex, held while an operation runs its statements on it; no
// operation holds both, or one twice. Statements are prepared once per
// connection and reused. The store is made on first use and never destroyed,
// so background work still running while the process exits finds it whole.
//
// After sign-out (enterLogoffState with no signed-in row) the user file is
// let go: operations on the user's tables fail until the next account's file
// is prepared, so a late write cannot land in the previous account's file.
//
// Values always travel as bound parameters: callers write conditions with `?`
// placeholders (Condition) and identifiers come only from record
// descriptions. Failures are logged and become the results documented below
// (empty lists, null records, 0 counts, false for saves and deletes).

#include "core/model/model_description.h"
#include "core/store/condition.h"
#include "core/store/sqlite_handle.h"
#include "core/store/store_status.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

class AccountInfo;
struct CachedListDataModel;
struct ClassChildModel;
struct LoginInfo;
struct LoginResultInfo;
struct UserLoginResult;
struct UserProfile;
struct VersionInfo;

inline constexpr const char* kSystemDBName = "corvil_system";
inline constexpr const char* kUserDBName = "corvil_user_v5";
inline constexpr const char* kOldUserDBName = "corvil_user_v4";

class DBManager {
public:
    static DBManager& sharedInstance();

    DBManager(const DBManager&) = delete;
    DBManager& operator=(const DBManager&) = delete;

    // --- Records ---------------------------------------------------------

    // Saves one record (replace into its table). True when every statement,
    // COMMIT included, succeeded.
    template <StoredRecord T>
    [[nodiscard]] bool saveData(const T& record) { return saveRecords(describeModel<T>(), { &record }); }

    // Saves many records of one class in one transaction; on any failure the
    // whole batch is rolled back and false returned. An empty list is true.
    template <StoredRecord T>
    [[nodiscard]] bool saveData(const std::vector<std::shared_ptr<T>>& records)
    {
        std::vector<const void*> pointers;
        pointers.reserve(records.size());
        for (const auto& record : records) {
            if (record)
                pointers.push_back(record.get());
        }
        return saveRecords(describeModel<T>(), pointers);
    }

    // Deletes the rows under the clause (every row when empty) and saves the
    // records in one transaction, so a reader, or a crash part-way, sees the
    // old rows or the new ones and never neither. True when COMMIT succeeded;
    // on failure the old rows stay.
    template <StoredRecord T>
    [[nodiscard]] bool replaceData(const Condition& condition, const std::vector<std::shared_ptr<T>>& records)
    {
        std::vector<const void*> pointers;
        pointers.reserve(records.size());
        for (const auto& record : records) {
            if (record)
                pointers.push_back(record.get());
        }
        return replaceRecords(describeModel<T>(), condition, pointers);
    }

    template <StoredRecord T>
    [[nodiscard]] bool replaceData(const Condition& condition, const T& record) { return replaceRecords(describeModel<T>(), condition, { &record }); }

    // Every row in descending key order.
    template <StoredRecord T>
    std::vector<std::shared_ptr<T>> loadTableData()
    {
        const auto& d = describeModel<T>();
        return cast<T>(loadRecords(d, { " order by " + d.primaryKey + " desc", {} }));
    }

    // "select * from T " and the clause (which begins with its keyword).
    // Empty when nothing matches or the statement fails.
    template <StoredRecord T>
    std::vector<std::shared_ptr<T>> loadTableData(const Condition& condition)
    {
        return cast<T>(loadRecords(describeModel<T>(), condition));
    }

    // The first row under the clause (or of the table), or null.
    template <StoredRecord T>
    std::shared_ptr<T> loadTableFirstData(const Condition& condition = {})
    {
        Condition limited { condition.clause + " limit 1", condition.values };
        auto rows = cast<T>(loadRecords(describeModel<T>(), limited));
        return rows.empty() ? nullptr : rows.front();
    }

    // Records with only `column` filled: "select [DISTINCT] column from T
    // where" and the expression. Empty when the column is not one of the
    // class's columns or the statement fails.
    template <StoredRecord T>
    std::vector<std::shared_ptr<T>> loadTableCloumnData(std::string_view column, bool isDistinct, const Condition& condition)
    {
        return cast<T>(loadColumn(describeModel<T>(), column, isDistinct, condition));
    }

    // Rows matching the bare expression (all rows when empty); 0 on failure.
    template <StoredRecord T>
    int64_t getTableDataCount(const Condition& condition = {}) { return count(describeModel<T>(), condition); }

    // "update T set <assignments> [where <expression>]"; both pieces may hold
    // placeholders, bound in that order. True when the statement ran.
    template <StoredRecord T>
    [[nodiscard]] bool updateTableData(const Condition& updateColumns, const Condition& condition = {})
    {
        return update(describeModel<T>(), updateColumns, condition);
    }

    // Deletes the rows under the clause (every row when empty) in a
    // transaction. True when the delete and COMMIT succeeded.
    template <StoredRecord T>
    [[nodiscard]] bool cleanTableData(const Condition& condition = {}) { return clean(describeModel<T>(), condition); }

    template <StoredRecord T>
    [[nodiscard]] bool cleanTableDataPrimaryKey(int64_t key)
    {
        const auto& d = describeModel<T>();
        return clean(d, { " where " + d.primaryKey + "=?", { key } });
    }

    template <StoredRecord T>
    [[nodiscard]] bool cleanTableDataWithStringPrimaryKey(std::string_view key)
    {
        const auto& d = describeModel<T>();
        return clean(d, { " where " + d.primaryKey + "=?", { std::string(key) } });
    }

    // Type-erased forms of the operations above.
    [[nodiscard]] bool saveRecords(const ModelDescription& description, const std::vector<const void*>& records);
    [[nodiscard]] bool replaceRecords(const ModelDescription& description, const Condition& condition, const std::vector<const void*>& records);
    std::vector<std::shared_ptr<void>> loadRecords(const ModelDescription& description, const Condition& condition);
    std::vector<std::shared_ptr<void>> loadColumn(const ModelDescription& description, std::string_view column, bool isDistinct,
                                                  const Condition& condition);
    int64_t count(const ModelDescription& description, const Condition& condition);
    [[nodiscard]] bool update(const ModelDescription& description, const Condition& updateColumns, const Condition& condition);
    [[nodiscard]] bool clean(const ModelDescription& description, const Condition& condition);

    // --- The same, saying what went wrong ---------------------------------

    // The first row under the clause; NotFound when there is none.
    template <StoredRecord T>
    StoreResult<std::shared_ptr<T>> tryLoadTableFirstData(const Condition& condition = {})
    {
        auto rows = tryLoadRecords(describeModel<T>(), { condition.clause + " limit 1", condition.values });
        if (!rows.ok())
            return { rows.status };
        if (rows.value.empty())
            return { StoreStatus(StoreError::NotFound) };
        return { StoreStatus(), std::static_pointer_cast<T>(std::move(rows.value.front())) };
    }

    template <StoredRecord T>
    StoreResult<std::vector<std::shared_ptr<T>>> tryLoadTableData(const Condition& condition)
    {
        auto rows = tryLoadRecords(describeModel<T>(), condition);
        return { rows.status, cast<T>(std::move(rows.value)) };
    }

    template <StoredRecord T>
    [[nodiscard]] StoreStatus trySaveData(const T& record) { return trySaveRecords(describeModel<T>(), { &record }); }

    StoreResult<std::vector<std::shared_ptr<void>>> tryLoadRecords(const ModelDescription& description, const Condition& condition);
    [[nodiscard]] StoreStatus trySaveRecords(const ModelDescription& description, const std::vector<const void*>& records);
    StoreResult<int64_t> tryCount(const ModelDescription& description, const Condition& condition);
    [[nodiscard]] StoreStatus tryUpdate(const ModelDescription& description, const Condition& updateColumns, const Condition& condition);
    [[nodiscard]] StoreStatus tryClean(const ModelDescription& description, const Condition& condition);

    // --- Named items (table Informations) ---------------------------------

    void saveInformationItem(std::string_view itemName, std::string_view value);
    // The item's text, or nullopt when there is no such item.
    std::optional<std::string> getInformationItem(std::string_view itemName);
    std::string getInformationItem(std::string_view itemName, std::string_view defaultValue);
    void saveLongInformationItem(std::string_view itemName, int64_t value);
    // The leading integer of the item's text; 0 when absent.
    int64_t getLongInformationItem(std::string_view itemName);

    // --- List sync times (table CachedListDataModel) ----------------------

    static Condition getConditionWithKey(std::string_view key, int64_t dataId);
    // The stored row, or a new unsaved record with the key, id and time 0.
    std::shared_ptr<CachedListDataModel> loadCacheListWithKey(std::string_view key, int64_t dataId);
    int64_t getCacheListSyncTimeWithKey(std::string_view key, int64_t dataId);
    void saveCachedListWithArray(const std::vector<std::shared_ptr<CachedListDataModel>>& lists);
    void saveCachedListSyncTimeWithKey(std::string_view key, int64_t dataId, int64_t syncTime);
    void cleanCachedListTable();

    // --- Versions (system database) ---------------------------------------

    std::optional<std::string> getCurrentVersion();
    void saveCurrentVersion(std::string_view version);
    std::shared_ptr<VersionInfo> getLatestVersion();
    void saveLatestVersion(const VersionInfo& version);
    int64_t getLastVersionCheckTime();
    void saveLastVersionCheckTime(int64_t time);

    // --- The stored account (the one LoginResultInfo row) -----------------

    std::shared_ptr<LoginResultInfo> loadLoginInfo();
    std::shared_ptr<LoginInfo> loadOldLoginInfo();
    std::shared_ptr<UserProfile> loadCurrentUserProfile();
    // The account rebuilt from the row; with no row, an account whose fields
    // are empty. Rewrites KEY_CURRENT_CHILD_ID through the current child.
    std::shared_ptr<AccountInfo> loadAccountInfo();
    void saveAccountInfo(const AccountInfo& account);
    void saveSyncDataLoginResultInfoWithUserLoginReslut(const std::shared_ptr<UserLoginResult>& result);
    void updateLoginResultInfoWithClassChildModel(const std::shared_ptr<ClassChildModel>& child);
    void deleteBabyUpdateLoginResultInfoWithChildId(int64_t childId);
    void updateLoginResultInfoWithUserProfile(const UserProfile& profile);
    int64_t getCurrentChildId();
    void changeCurrentChild(int64_t childId);

    // --- Files ------------------------------------------------------------

    // Forgets the prepared user file, so the next user-file operation looks
    // up the signed-in user again.
    void enterLogoffState();
    // Closes both files and forgets where they were, with the notices of
    // files set aside that nobody heard yet: the next operation prepares the
    // files afresh under the data home as it then is. For a data home that
    // moved (each test has its own); the observer stays.
    void letGoOfFiles();
    // Removes the user file of that database name and user id; true when a
    // file was removed.
    [[nodiscard]] bool deleteUserDB(std::string_view dbName, int64_t userId);
    [[nodiscard]] bool deleteOldUserDB(int64_t userId);
    // Removes the current account's user file (the account comes from the
    // current-account hook of AccountInfo); true when removed.
    [[nodiscard]] bool deleteCurrentUserDB();

    // A new open connection to the file, preparing it first when needed; an
    // empty connection on failure. The caller owns (and so closes) it.
    Connection getSystemDB();
    Connection getUserDB();

    static std::filesystem::path systemDBPathFor();
    static std::filesystem::path userDBPathFor(std::string_view dbName, int64_t userId);

    // --- Damaged files ------------------------------------------------------

    // A file found damaged (not a database, or its structure broken), when
    // it is opened or by any later statement, is set aside with its log and
    // a fresh one takes its place on the next operation: what it held comes
    // back with the next synchronisation. Nothing more is written into it.
    struct SetAsideFile {
        std::filesystem::path original;
        std::optional<std::filesystem::path> aside; // nullopt when it could not be moved
        bool system { false };
    };
    using SetAsideObserver = std::function<void(const SetAsideFile&)>;
    // Hears of every file set aside from now on, and at once of those set
    // aside before anyone listened (the first ones are opened at start-up,
    // before the log or a window exists). Called on the thread that found
    // the damage, outside the store's locks, so it may use the store.
    void setSetAsideObserver(SetAsideObserver observer);

private:
    DBManager() = default;

    template <class T>
    static std::vector<std::shared_ptr<T>> cast(std::vector<std::shared_ptr<void>> rows)
    {
        std::vector<std::shared_ptr<T>> list;
        list.reserve(rows.size());
        for (auto& row : rows)
            list.push_back(std::static_pointer_cast<T>(std::move(row)));
        return list;
    }

    struct FileAccess;
    // The file of a record class, prepared when needed: its path and mutex;
    // nullopt when no file can be used (no user prepared).
    std::optional<FileAccess> fileFor(bool inSystemDB);
    // Takes the file's mutex into `lock` and opens `connection`; false when
    // no file can be used or it cannot be opened.
    StoreStatus openFor(bool inSystemDB, std::unique_lock<std::mutex>& lock, Connection& connection, StatementCache** statements = nullptr);
    // Opens the file and runs `body(connection, statements)` under its mutex;
    // when the body's status says the file is damaged, sets it aside before
    // the mutex is let go. Returns what the body returned, or the opening's
    // failure.
    template <class Body>
    auto onFile(bool inSystemDB, Body body);
    // Closes the file in use (the caller holds its mutex) and moves it aside.
    std::optional<SetAsideFile> setAsideInUse(bool inSystemDB);
    // Hands the notice to the observer, or keeps it until there is one.
    void tell(const SetAsideFile& notice);
    // Saves the records in one transaction, first deleting the rows under
    // the clause when one is given.
    StoreStatus writeRecords(const ModelDescription& description, const Condition* deleteUnder, const std::vector<const void*>& records);
    StoreResult<std::vector<std::shared_ptr<void>>> query(const ModelDescription& description, const std::string& sql, const Condition& condition);
    // Opens the file under its mutex and brings its tables up to date; a file
    // that is not a readable database is set aside and a fresh one made.
    struct OpenFile;
    bool prepareOrSetAside(const std::filesystem::path& path, std::mutex& mutex, OpenFile& open, bool system,
                           const std::vector<const ModelDescription*>& tables, const std::vector<std::string>& indexes);
    void prepareSystemDB();
    void prepareUserDB();
    // Forgets the user file and closes its connection: no operation on the
    // user's tables runs until a user is prepared again.
    void letGoOfUserFile();
    std::optional<int64_t> signedInUserId();

    // The connection the store's operations share, kept open so a commit
    // does not pay for opening the file and checkpointing its log.
    struct OpenFile {
        std::filesystem::path path;
        Connection connection;
        StatementCache statements; // of `connection`
        // The file was found damaged and moved aside: it is prepared afresh
        // before anything runs on the path again.
        bool setAside { false };

        void reset()
        {
            statements.clear();
            connection.close();
            path.clear();
        }
    };

    std::mutex m_systemDBMutex;
    std::mutex m_userDBMutex;
    OpenFile m_systemOpen; // guarded by m_systemDBMutex
    OpenFile m_userOpen;   // guarded by m_userDBMutex
    std::atomic<bool> m_isSystemDBInitialized { false };
    std::atomic<bool> m_isUserDBInitialized { false };

    // guarded by m_pathMutex (never held together with a file mutex)
    mutable std::mutex m_pathMutex;
    std::filesystem::path m_systemDBPath;
    std::filesystem::path m_userDBPath;

    // guarded by m_noticeMutex (never held while a file mutex is taken)
    std::mutex m_noticeMutex;
    SetAsideObserver m_setAsideObserver;
    std::vector<SetAsideFile> m_untoldSetAside;
};

// Stores the record (BaseModel's `-save`); the outcome is not reported.
template <StoredRecord T>
void save(const T& record)
{
    (void)DBManager::sharedInstance().saveData(record);
}

template <class T>
std::shared_ptr<T> BaseModel::loadDataById(int64_t key)
{
    const auto& d = describeModel<T>();
    return DBManager::sharedInstance().loadTableFirstData<T>({ " where " + d.primaryKey + " = ?", { key } });
}

}
