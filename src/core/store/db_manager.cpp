#include "core/store/db_manager.h"

#include "core/app_config.h"
#include "core/model/account_info.h"
#include "core/model/informations.h"
#include "core/store/table_list.h"

#include "platform/foundation/format.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <set>
#include <system_error>
#include <utility>

namespace sprout {

struct DBManager::FileAccess {
    std::filesystem::path path;
    std::mutex* mutex = nullptr;
    bool system = false;
    OpenFile* open = nullptr; // guarded by *mutex
};

namespace {

bool sameTypeWord(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Binds the values of every piece in order; false when a value cannot be
// bound or the placeholders and values do not pair up.
bool bindAll(Statement& statement, std::initializer_list<const std::vector<SqlValue>*> pieces)
{
    int next = 1;
    for (const auto* values : pieces) {
        next = statement.bind(*values, next);
        if (next == 0)
            return false;
    }
    return next - 1 == sqlite3_bind_parameter_count(statement.get());
}

std::vector<std::shared_ptr<void>> readRows(Statement& statement, const ModelDescription& description, int& rc)
{
    sqlite3_stmt* stmt = statement.get();
    int columns = sqlite3_column_count(stmt);
    std::vector<const PropertyDescription*> properties(columns);
    for (int i = 0; i < columns; ++i)
        properties[i] = description.property(sqlite3_column_name(stmt, i));

    std::vector<std::shared_ptr<void>> rows;
    while ((rc = statement.step()) == SQLITE_ROW) {
        std::shared_ptr<void> record = description.make();
        void* raw = record.get();
        for (int i = 0; i < columns; ++i) {
            const PropertyDescription* p = properties[i];
            if (!p)
                continue;
            // The column's value taken once: each sqlite3_column_ call looks
            // the column up and checks the statement anew, and asking for
            // the type and then the value made a load of 10,000 records
            // take 1.38 times as long as reading them by value alone. The
            // value is unprotected, which is safe: a connection is only
            // ever used under its file's mutex.
            sqlite3_value* value = sqlite3_column_value(stmt, i);
            switch (sqlite3_value_type(value)) {
            case SQLITE_INTEGER:
                p->setInteger(raw, sqlite3_value_int64(value));
                break;
            case SQLITE_FLOAT:
                p->setDouble(raw, sqlite3_value_double(value));
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
                p->setText(raw, std::string_view(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(value))));
                break;
            }
            default: // NULL leaves the field at its default
                break;
            }
        }
        rows.push_back(std::move(record));
    }
    if (rc == SQLITE_DONE)
        rc = SQLITE_OK;
    return rows;
}

// Numbers go to the integer and double columns as numbers: bound as text,
// SQLite would convert each back by the column's affinity, to the same value
// but at a fifth of a batch save's time.
int bindColumnValue(sqlite3_stmt* stmt, int index, const codec::ColumnValue& value)
{
    switch (value.kind) {
    case codec::ColumnValue::Kind::Integer:
        return sqlite3_bind_int64(stmt, index, value.integer);
    case codec::ColumnValue::Kind::Real:
        return sqlite3_bind_double(stmt, index, value.real);
    case codec::ColumnValue::Kind::Text:
        break;
    }
    // Static: the text (the record's own string or the row's buffer) stays
    // put until the insert has stepped and reset.
    std::string_view text = value.textView();
    return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Inserts records on an open connection, preparing each statement shape
// (with and without the key column) once and reusing it.
class RecordInserter {
public:
    RecordInserter(const Connection& connection, const ModelDescription& description, StatementCache* statements = nullptr)
        : m_connection(connection)
        , m_description(description)
        , m_statements(statements)
    {
    }

    int insert(const void* record)
    {
        insertRow(m_description, record, m_row);
        auto& slot = m_prepared[m_row.columns.size() == m_description.properties.size() ? 0 : 1];
        if (!slot) {
            slot = std::make_unique<Statement>(m_statements, m_connection, getInsertDataSQL(m_description, m_row));
            if (!slot->isPrepared()) {
                int rc = slot->prepareCode();
                slot.reset();
                return rc;
            }
        }
        sqlite3_stmt* stmt = slot->get();
        for (size_t i = 0; i < m_row.values.size(); ++i) {
            if (int rc = bindColumnValue(stmt, static_cast<int>(i) + 1, m_row.values[i]); rc != SQLITE_OK) {
                sqlite3_reset(stmt);
                return rc;
            }
        }
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

private:
    const Connection& m_connection;
    const ModelDescription& m_description;
    StatementCache* m_statements;
    InsertRow m_row;
    std::unique_ptr<Statement> m_prepared[2];
};

// "delete from T " and the clause, on an open connection; SQLITE_OK or the
// code of the failing step.
int deleteRows(const Connection& connection, StatementCache* statements, const ModelDescription& description, const Condition& condition)
{
    Statement statement(statements, connection, "delete from " + description.tableName + " " + condition.clause);
    if (!statement.isPrepared())
        return statement.prepareCode();
    if (!bindAll(statement, { &condition.values }))
        return SQLITE_RANGE;
    int step = statement.step();
    return step == SQLITE_DONE ? SQLITE_OK : step;
}

std::string createTimestampText()
{
    using namespace std::chrono;
    double ms = duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
    return platform::stringWithFormat("%f", ms);
}

bool createTable(Connection& connection, const ModelDescription& description)
{
    std::string sql = description.getCreateTableSQL();
    int rc = connection.exec(sql);
    if (rc != SQLITE_OK) {
        NSLog("%s fail, rc = %d, reason = %s , sql = %s", "createTable", rc, connection.errorMessage().c_str(), sql.c_str());
        return false;
    }
    if (&description == &describeModel<Informations>()) {
        // Written on this connection: going through saveData would take the
        // file's mutex, which the preparation already holds.
        Informations item;
        item.itemName = KEY_DB_CREATE_TIMESTAMP;
        item.itemValue = createTimestampText();
        RecordInserter inserter(connection, description);
        rc = inserter.insert(&item);
        if (rc != SQLITE_OK) {
            NSLog("%s fail, rc = %d, reason = %s , sql = %s", "createTable", rc, connection.errorMessage().c_str(), "replace into Informations");
            return false;
        }
    }
    return true;
}

// Moves the table aside, creates it from its full definition (key clause
// included, so replacing by key and row ids keep working), copies the shared
// columns and drops the old table, all in one transaction: a failure leaves
// the table as it was.
bool rebuildTable(Connection& connection, const ModelDescription& description, const std::vector<std::string>& shared)
{
    const std::string& table = description.tableName;
    std::string columns;
    for (const auto& name : shared)
        columns += (columns.empty() ? "" : ",") + name;
    const std::string steps[] = {
        "alter table " + table + " rename to " + table + "_temp",
        description.getCreateTableSQL(),
        "insert into " + table + " (" + columns + ") select " + columns + " from " + table + "_temp",
        "drop table " + table + "_temp",
    };
    if (int rc = connection.exec("BEGIN;"); rc != SQLITE_OK) {
        NSLog("%s fail, rc = %d, reason = %s , sql = %s", "rebuildTable", rc, connection.errorMessage().c_str(), "BEGIN;");
        return false;
    }
    for (const auto& sql : steps) {
        if (int rc = connection.exec(sql); rc != SQLITE_OK) {
            NSLog("%s fail, rc = %d, reason = %s , sql = %s", "rebuildTable", rc, connection.errorMessage().c_str(), sql.c_str());
            connection.exec("ROLLBACK;");
            return false;
        }
    }
    if (int rc = connection.exec("COMMIT;"); rc != SQLITE_OK) {
        NSLog("%s fail, rc = %d, reason = %s , sql = %s", "rebuildTable", rc, connection.errorMessage().c_str(), "COMMIT;");
        connection.exec("ROLLBACK;");
        return false;
    }
    return true;
}

bool updateTable(Connection& connection, const ModelDescription& description)
{
    std::vector<std::pair<std::string, std::string>> present;
    {
        std::string sql = "select * from " + description.tableName;
        Statement statement(connection, sql);
        if (!statement.isPrepared()) {
            NSLog("%s fail, rc = %d, sql = %s", "updateTable", statement.prepareCode(), sql.c_str());
            return false;
        }
        for (int i = 0; i < sqlite3_column_count(statement.get()); ++i) {
            const char* type = sqlite3_column_decltype(statement.get(), i);
            present.emplace_back(sqlite3_column_name(statement.get(), i), type ? type : "");
        }
    }

    std::vector<const PropertyDescription*> added;
    std::vector<std::string> shared;
    bool changedOrRemoved = false;
    for (const auto& p : description.properties) {
        auto it = std::find_if(present.begin(), present.end(), [&](const auto& column) { return column.first == p.name; });
        if (it == present.end())
            added.push_back(&p);
        else if (sameTypeWord(it->second, p.typeWord))
            shared.push_back(p.name);
        else
            changedOrRemoved = true;
    }
    for (const auto& column : present) {
        if (!description.property(column.first))
            changedOrRemoved = true;
    }

    if (!changedOrRemoved) {
        for (const auto* p : added) {
            std::string sql = "alter table " + description.tableName + " add " + p->name + " " + p->typeWord;
            if (connection.exec(sql) != SQLITE_OK)
                NSLog("%s fail, sql=%s, reason=%s", "updateTable", sql.c_str(), connection.errorMessage().c_str());
        }
        return true;
    }
    if (shared.empty())
        return true; // nothing worth carrying over; the table stays as it is
    return rebuildTable(connection, description, shared);
}

bool synchronizeTables(Connection& connection, const std::vector<const ModelDescription*>& tables)
{
    std::set<std::string> existing;
    {
        Statement statement(connection, "SELECT tbl_name FROM sqlite_master WHERE type='table'");
        if (!statement.isPrepared()) {
            NSLog("%s fail, rc = %d", "synchronizeTables", statement.prepareCode());
            return false;
        }
        while (statement.step() == SQLITE_ROW)
            existing.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
    }
    for (const ModelDescription* description : tables) {
        bool ok = existing.count(description->tableName) ? updateTable(connection, *description) : createTable(connection, *description);
        if (!ok)
            return false;
    }
    return true;
}

}

DBManager& DBManager::sharedInstance()
{
    // Never destroyed: pool threads may still be writing while the process
    // exits, and must find the mutexes and connections whole.
    static DBManager* s_instance = new DBManager();
    return *s_instance;
}

std::filesystem::path DBManager::systemDBPathFor()
{
    return platform::documentsDirectory() / platform::stringWithFormat("%s_%s.db", webHostName().c_str(), kSystemDBName);
}

std::filesystem::path DBManager::userDBPathFor(std::string_view dbName, int64_t userId)
{
    return platform::documentsDirectory()
        / platform::stringWithFormat("%s_%s_%ld.db", webHostName().c_str(), std::string(dbName).c_str(), static_cast<long>(userId));
}

namespace {

Connection openFile(const std::filesystem::path& path, bool system)
{
    int rc = SQLITE_OK;
    Connection connection = Connection::open(path, rc);
    if (!connection) {
        if (system)
            NSLog("create system database fail, rc = %d", rc);
        else
            NSLog("create user database fail, rc = %d", rc);
    }
    return connection;
}

enum class PrepareOutcome { Ready, Failed, Damaged };

// True when SQLite's last code on the connection says the file is not a
// database or its structure is broken: no later call could succeed on it.
bool isDamagedFileCode(const Connection& connection)
{
    int code = sqlite3_errcode(connection.get()) & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// Opens the file (the caller holds its mutex) and brings its tables up to
// date; the connection is handed over in `prepared` when it is ready.
PrepareOutcome prepareFile(const std::filesystem::path& path, bool system, const std::vector<const ModelDescription*>& tables,
                           const std::vector<std::string>& indexes, Connection& prepared)
{
    Connection connection = openFile(path, system);
    // A link in the file's place is never opened: it is set aside as a
    // damaged file is, untouched, and a file of our own takes its place.
    std::error_code ec;
    if (!connection)
        return std::filesystem::is_symlink(path, ec) ? PrepareOutcome::Damaged : PrepareOutcome::Failed;
    // Reading the schema touches the header and the first page, which is
    // where a file that is not (or no longer) a database shows it.
    if (connection.exec("select count(*) from sqlite_master") != SQLITE_OK || !synchronizeTables(connection, tables))
        return isDamagedFileCode(connection) ? PrepareOutcome::Damaged : PrepareOutcome::Failed;
    // An index only speeds reads up: a file without one still works.
    for (const std::string& sql : indexes) {
        if (connection.exec(sql) != SQLITE_OK)
            NSLog("%s fail, rc = %d", "createIndex", sqlite3_errcode(connection.get()));
    }
    prepared = std::move(connection);
    return PrepareOutcome::Ready;
}

// Moves a damaged database file and its write-ahead log aside, keeping them
// for whoever wants to rescue rows, so that a fresh file can take its place;
// where it went, or nullopt when it could not be moved.
std::optional<std::filesystem::path> setAsideDamagedDatabase(const std::filesystem::path& path)
{
    std::optional<std::filesystem::path> aside = platform::setAsideDamagedFile(path);
    std::error_code ec;
    if (aside) {
        std::filesystem::rename(path.string() + "-wal", aside->string() + "-wal", ec);
        ec.clear();
    }
    std::filesystem::remove(path.string() + "-wal", ec);
    std::filesystem::remove(path.string() + "-shm", ec);
    NSLog("The database %s could not be read; it was moved to %s and a new one started.", path.filename().c_str(),
          aside ? aside->filename().c_str() : "(nowhere: it could not be moved)");
    return aside;
}

StoreStatus storeStatusOf(const StoreStatus& status) { return status; }

template <class T>
StoreStatus storeStatusOf(const StoreResult<T>& result)
{
    return result.status;
}

}

bool DBManager::prepareOrSetAside(const std::filesystem::path& path, std::mutex& mutex, OpenFile& open, bool system,
                                  const std::vector<const ModelDescription*>& tables, const std::vector<std::string>& indexes)
{
    std::optional<SetAsideFile> notice;
    bool ready = false;
    {
        std::lock_guard lock(mutex);
        Connection prepared;
        PrepareOutcome outcome = prepareFile(path, system, tables, indexes, prepared);
        if (outcome == PrepareOutcome::Damaged) {
            open.reset();
            notice = SetAsideFile { path, setAsideDamagedDatabase(path), system };
            outcome = prepareFile(path, system, tables, indexes, prepared);
        }
        ready = outcome == PrepareOutcome::Ready;
        if (ready) {
            open.setAside = false;
            // The operations go on with the connection that prepared the
            // file: closing it would checkpoint the log and remove it (two
            // waits for the disk) only for the first operation to open the
            // file and make the log again.
            open.reset();
            open.connection = std::move(prepared);
            open.path = path;
        }
    }
    if (notice)
        tell(*notice);
    if (!ready)
        return false;
    // The files are rebuilt from the server by the next sync: backups need
    // not carry them.
    std::string error;
    if (!platform::excludeFromBackup(path, &error))
        NSLog("Error excluding %s from backup %s", path.filename().c_str(), error.c_str());
    return true;
}

template <class Body>
auto DBManager::onFile(bool inSystemDB, Body body)
{
    using Result = decltype(body(std::declval<Connection&>(), std::declval<StatementCache*>()));
    std::unique_lock<std::mutex> lock;
    Connection connection;
    StatementCache* statements = nullptr;
    if (auto opened = openFor(inSystemDB, lock, connection, &statements); !opened.ok())
        return Result { opened };
    // The body's statements are gone when it returns, so the connection and
    // its cache can be closed here.
    Result result = body(connection, statements);
    if (storeStatusOf(result).kind() == StoreError::Damaged) {
        std::optional<SetAsideFile> notice = setAsideInUse(inSystemDB);
        lock.unlock();
        if (notice)
            tell(*notice);
    }
    return result;
}

void DBManager::prepareSystemDB()
{
    (void)platform::ensureDataHome();
    std::filesystem::path path = systemDBPathFor();
    {
        std::lock_guard lock(m_pathMutex);
        m_systemDBPath = path;
    }
    if (prepareOrSetAside(path, m_systemDBMutex, m_systemOpen, true, systemTables(), {}))
        m_isSystemDBInitialized = true;
}

std::optional<int64_t> DBManager::signedInUserId()
{
    auto found = onFile(true, [](const Connection& connection, StatementCache* statements) -> StoreResult<int64_t> {
        Statement statement(statements, connection, "select userId from LoginResultInfo where isLogined = 1");
        if (!statement.isPrepared()) {
            NSLog("get current user error, rc = %d", statement.prepareCode());
            return { StoreStatus::fromSqlite(statement.prepareCode()) };
        }
        int64_t userId = 0;
        int rc = SQLITE_OK;
        while ((rc = statement.step()) == SQLITE_ROW)
            userId = sqlite3_column_int64(statement.get(), 0);
        if (rc != SQLITE_DONE)
            return { StoreStatus::fromSqlite(rc) };
        return { StoreStatus(), userId };
    });
    if (!found.ok())
        return std::nullopt;
    return found.value;
}

void DBManager::prepareUserDB()
{
    std::optional<int64_t> userId = signedInUserId();
    if (!userId || *userId <= 0) {
        letGoOfUserFile();
        return;
    }
    // False only means there was no old file to tidy away.
    (void)deleteOldUserDB(*userId);
    std::filesystem::path path = userDBPathFor(kUserDBName, *userId);
    {
        std::lock_guard lock(m_pathMutex);
        m_userDBPath = path;
    }
    if (!prepareOrSetAside(path, m_userDBMutex, m_userOpen, false, userTables(), userIndexes()))
        return;
    m_isUserDBInitialized = true;
    for (const ModelDescription* description : userTables()) {
        // An old menu title that stays only shows under its old name.
        if (description->tableName == "ClassGroupMenu")
            (void)update(*description, { "title =?", { std::string("绘本阅读") } }, { " menuId = 12 and  title = ?", { std::string("绘本借阅") } });
    }
}

std::optional<DBManager::FileAccess> DBManager::fileFor(bool inSystemDB)
{
    if (inSystemDB) {
        if (!m_isSystemDBInitialized)
            prepareSystemDB();
        std::lock_guard lock(m_pathMutex);
        if (m_systemDBPath.empty())
            return std::nullopt;
        return FileAccess { m_systemDBPath, &m_systemDBMutex, true, &m_systemOpen };
    }
    if (!m_isUserDBInitialized)
        prepareUserDB();
    std::lock_guard lock(m_pathMutex);
    // No user has been prepared in this process: there is no file to use.
    if (m_userDBPath.empty())
        return std::nullopt;
    return FileAccess { m_userDBPath, &m_userDBMutex, false, &m_userOpen };
}

StoreStatus DBManager::openFor(bool inSystemDB, std::unique_lock<std::mutex>& lock, Connection& connection, StatementCache** statements)
{
    // A file set aside while this call waited for the mutex is prepared
    // afresh first: opening its path as it stands would make an empty file
    // without tables. One that cannot be replaced is not used at all.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto file = fileFor(inSystemDB);
        if (!file)
            return StoreStatus(StoreError::NoFile);
        lock = std::unique_lock(*file->mutex);
        OpenFile& open = *file->open;
        if (open.setAside) {
            lock.unlock();
            continue;
        }
        if (!open.connection || open.path != file->path) {
            open.reset();
            open.connection = openFile(file->path, file->system);
            open.path = file->path;
        }
        connection = Connection::borrow(open.connection.get());
        if (statements)
            *statements = &open.statements;
        return connection ? StoreStatus() : StoreStatus(StoreError::Io, SQLITE_CANTOPEN);
    }
    return StoreStatus(StoreError::Damaged);
}

std::optional<DBManager::SetAsideFile> DBManager::setAsideInUse(bool inSystemDB)
{
    OpenFile& open = inSystemDB ? m_systemOpen : m_userOpen;
    const std::filesystem::path path = open.path;
    if (path.empty())
        return std::nullopt;
    open.reset();
    open.setAside = true;
    (inSystemDB ? m_isSystemDBInitialized : m_isUserDBInitialized) = false;
    return SetAsideFile { path, setAsideDamagedDatabase(path), inSystemDB };
}

void DBManager::tell(const SetAsideFile& notice)
{
    SetAsideObserver observer;
    {
        std::lock_guard lock(m_noticeMutex);
        // A file that could not be moved is found again by every later
        // attempt to prepare it: it is told once. (The store is the one
        // instance, so the set is its own.)
        static std::set<std::filesystem::path> toldUnmovable;
        if (!notice.aside && !toldUnmovable.insert(notice.original).second)
            return;
        if (!m_setAsideObserver) {
            m_untoldSetAside.push_back(notice);
            return;
        }
        observer = m_setAsideObserver;
    }
    observer(notice);
}

void DBManager::setSetAsideObserver(SetAsideObserver observer)
{
    std::vector<SetAsideFile> untold;
    {
        std::lock_guard lock(m_noticeMutex);
        m_setAsideObserver = observer;
        if (observer)
            untold.swap(m_untoldSetAside);
    }
    for (const auto& notice : untold)
        observer(notice);
}

// A connection of the caller's own: the shared one is only used under the
// file's mutex.
Connection DBManager::getSystemDB()
{
    auto file = fileFor(true);
    return file ? openFile(file->path, file->system) : Connection();
}

Connection DBManager::getUserDB()
{
    auto file = fileFor(false);
    return file ? openFile(file->path, file->system) : Connection();
}

StoreResult<std::vector<std::shared_ptr<void>>> DBManager::query(const ModelDescription& description, const std::string& sql,
                                                                  const Condition& condition)
{
    using Rows = StoreResult<std::vector<std::shared_ptr<void>>>;
    return onFile(description.inSystemDB, [&](const Connection& connection, StatementCache* statements) -> Rows {
        Statement statement(statements, connection, sql);
        if (!statement.isPrepared() || !bindAll(statement, { &condition.values })) {
            NSLog("loadUsers fail, rc = %d", statement.prepareCode());
            return { statement.isPrepared() ? StoreStatus(StoreError::Failed, SQLITE_RANGE) : StoreStatus::fromSqlite(statement.prepareCode()) };
        }
        int rc = SQLITE_OK;
        auto rows = readRows(statement, description, rc);
        if (rc != SQLITE_OK) {
            NSLog("loadUsers fail, rc = %d", rc);
            return { StoreStatus::fromSqlite(rc) };
        }
        return { StoreStatus(), std::move(rows) };
    });
}

bool DBManager::saveRecords(const ModelDescription& description, const std::vector<const void*>& records)
{
    return writeRecords(description, nullptr, records).ok();
}

bool DBManager::replaceRecords(const ModelDescription& description, const Condition& condition, const std::vector<const void*>& records)
{
    return writeRecords(description, &condition, records).ok();
}

StoreStatus DBManager::trySaveRecords(const ModelDescription& description, const std::vector<const void*>& records)
{
    return writeRecords(description, nullptr, records);
}

StoreStatus DBManager::writeRecords(const ModelDescription& description, const Condition* deleteUnder, const std::vector<const void*>& records)
{
    return onFile(description.inSystemDB, [&](Connection& connection, StatementCache* statements) {
        int rc = connection.exec("BEGIN;");
        if (rc == SQLITE_OK && deleteUnder)
            rc = deleteRows(connection, statements, description, *deleteUnder);
        if (rc == SQLITE_OK) {
            RecordInserter inserter(connection, description, statements);
            for (const void* record : records) {
                rc = inserter.insert(record);
                if (rc != SQLITE_OK)
                    break;
            }
        }
        if (rc == SQLITE_OK)
            rc = connection.exec("COMMIT;");
        if (rc != SQLITE_OK) {
            NSLog("%s fail, rc=%d", "saveData", rc);
            connection.exec("ROLLBACK;");
            return StoreStatus::fromSqlite(rc);
        }
        return StoreStatus();
    });
}

std::vector<std::shared_ptr<void>> DBManager::loadRecords(const ModelDescription& description, const Condition& condition)
{
    return tryLoadRecords(description, condition).value;
}

StoreResult<std::vector<std::shared_ptr<void>>> DBManager::tryLoadRecords(const ModelDescription& description, const Condition& condition)
{
    return query(description, "select * from " + description.tableName + " " + condition.clause, condition);
}

std::vector<std::shared_ptr<void>> DBManager::loadColumn(const ModelDescription& description, std::string_view column, bool isDistinct,
                                                         const Condition& condition)
{
    // Only a column of the class may be named: the name goes into the text.
    if (!description.property(column)) {
        NSLog("loadUsers fail, rc = %d", SQLITE_ERROR);
        return {};
    }
    std::string sql = (isDistinct ? "select DISTINCT " : "select  ") + std::string(column) + " from " + description.tableName
        + (isDistinct ? " where " : " where") + condition.clause;
    return query(description, sql, condition).value;
}

int64_t DBManager::count(const ModelDescription& description, const Condition& condition)
{
    return tryCount(description, condition).value;
}

StoreResult<int64_t> DBManager::tryCount(const ModelDescription& description, const Condition& condition)
{
    std::string sql = "select count(*) from " + description.tableName + " ";
    if (!condition.empty())
        sql += " where " + condition.clause;
    return onFile(description.inSystemDB, [&](const Connection& connection, StatementCache* statements) -> StoreResult<int64_t> {
        Statement statement(statements, connection, sql);
        if (!statement.isPrepared() || !bindAll(statement, { &condition.values })) {
            NSLog("loadUsers fail, rc = %d", statement.prepareCode());
            return { statement.isPrepared() ? StoreStatus(StoreError::Failed, SQLITE_RANGE) : StoreStatus::fromSqlite(statement.prepareCode()) };
        }
        int rc = statement.step();
        if (rc != SQLITE_ROW) {
            NSLog("loadUsers fail, rc = %d", rc);
            return { StoreStatus::fromSqlite(rc == SQLITE_DONE ? SQLITE_ERROR : rc) };
        }
        return { StoreStatus(), sqlite3_column_int64(statement.get(), 0) };
    });
}

bool DBManager::update(const ModelDescription& description, const Condition& updateColumns, const Condition& condition)
{
    return tryUpdate(description, updateColumns, condition).ok();
}

StoreStatus DBManager::tryUpdate(const ModelDescription& description, const Condition& updateColumns, const Condition& condition)
{
    std::string sql = "update " + description.tableName + " set " + updateColumns.clause;
    if (!condition.empty())
        sql += " where " + condition.clause;
    return onFile(description.inSystemDB, [&](const Connection& connection, StatementCache* statements) {
        Statement statement(statements, connection, sql);
        if (!statement.isPrepared() || !bindAll(statement, { &updateColumns.values, &condition.values })) {
            NSLog("updateTableData fail, rc = %d", statement.prepareCode());
            return statement.isPrepared() ? StoreStatus(StoreError::Failed, SQLITE_RANGE) : StoreStatus::fromSqlite(statement.prepareCode());
        }
        int rc = statement.step();
        if (rc != SQLITE_DONE) {
            NSLog("updateTableData fail, rc = %d", rc);
            return StoreStatus::fromSqlite(rc);
        }
        return StoreStatus();
    });
}

bool DBManager::clean(const ModelDescription& description, const Condition& condition)
{
    return tryClean(description, condition).ok();
}

StoreStatus DBManager::tryClean(const ModelDescription& description, const Condition& condition)
{
    return onFile(description.inSystemDB, [&](Connection& connection, StatementCache* statements) {
        int rc = connection.exec("BEGIN;");
        if (rc == SQLITE_OK)
            rc = deleteRows(connection, statements, description, condition);
        if (rc == SQLITE_OK)
            rc = connection.exec("COMMIT;");
        if (rc != SQLITE_OK) {
            NSLog("clean %s fail, rc = %d", description.tableName.c_str(), rc);
            connection.exec("ROLLBACK;");
            return StoreStatus::fromSqlite(rc);
        }
        return StoreStatus();
    });
}

void DBManager::enterLogoffState()
{
    m_isUserDBInitialized = false;
    letGoOfUserFile();
}

void DBManager::letGoOfFiles()
{
    {
        std::lock_guard lock(m_pathMutex);
        m_systemDBPath.clear();
        m_userDBPath.clear();
    }
    m_isSystemDBInitialized = false;
    m_isUserDBInitialized = false;
    // A write under way finishes in its file first.
    for (auto [mutex, open] : { std::pair { &m_systemDBMutex, &m_systemOpen }, std::pair { &m_userDBMutex, &m_userOpen } }) {
        std::lock_guard lock(*mutex);
        open->reset();
        open->setAside = false;
    }
    std::lock_guard lock(m_noticeMutex);
    m_untoldSetAside.clear();
}

void DBManager::letGoOfUserFile()
{
    {
        std::lock_guard lock(m_pathMutex);
        m_userDBPath.clear();
    }
    // A write under way finishes in its file first.
    std::lock_guard lock(m_userDBMutex);
    m_userOpen.reset();
}

bool DBManager::deleteUserDB(std::string_view dbName, int64_t userId)
{
    std::filesystem::path path = userDBPathFor(dbName, userId);
    std::error_code ec;
    bool removed = std::filesystem::remove(path, ec);
    for (const char* companion : { "-journal", "-wal", "-shm" })
        std::filesystem::remove(path.string() + companion, ec);
    return removed;
}

bool DBManager::deleteOldUserDB(int64_t userId) { return deleteUserDB(kOldUserDBName, userId); }

bool DBManager::deleteCurrentUserDB()
{
    auto account = AccountInfo::currentAccount();
    if (!account)
        return false;
    int64_t userId = account->loginInfo ? account->loginInfo->userId : 0;
    if (userId <= 0 && account->userProfile)
        userId = account->userProfile->userId;
    if (userId <= 0)
        return false;
    bool removed = false;
    {
        // No operation may be writing the file while it goes.
        std::lock_guard lock(m_userDBMutex);
        m_userOpen.reset();
        removed = deleteUserDB(kUserDBName, userId);
    }
    if (removed)
        m_isUserDBInitialized = false;
    return removed;
}

}
