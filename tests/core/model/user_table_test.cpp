// The user database's tables as the record classes define them.
#include "core/model/chat_records.h"
#include "core/model/child_records.h"
#include "core/model/discover_records.h"
#include "core/model/member_records.h"
#include "core/model/sync_records.h"
#include "core/model/topic_records.h"
#include "core/store/db_manager.h"
#include "core/store/table_list.h"

#include "../store/store_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sprout {
namespace {

// Pins down the tables of the user database. Each case pairs a record class's generator of its
// create statement with the exact SQL expected from it. One test compares the two directly,
// another fixes the names and order of userTables(), and the last signs in, lets the store create
// a real file and reads its schema back to compare it with both. The cases spell out ten of the
// seventeen listed tables; the rest are checked by name and order only.
struct TableCase {
    // Also the table's name in the file: the last test looks the stored definition up by it.
    const char* name;
    // Holding the template instance as a function lets classes of different types share one list;
    // the SQL is only built when a test calls it.
    std::function<std::string()> createSQL;
    // The full statement with its "IF NOT EXISTS", which the last test cuts off again.
    std::string expected;
};

const std::vector<TableCase>& tableCases()
{
    // Built on the first call and kept, so the returned reference stays valid for both tests. Two
    // shapes occur: a class with its own key marks that column, as ChatMsg does with msgId, while
    // one without, such as ClassGroupMenu, ends in an added rowid key. In both, updateTime and
    // deleted follow the class's own columns.
    static const std::vector<TableCase> cases {
        { "ChatMsg", getCreateTableSQL<ChatMsg>,
          "CREATE TABLE IF NOT EXISTS ChatMsg(msgId integer PRIMARY KEY,receiverType integer,receiverId integer,contentType "
          "integer,content text,contentDuration integer,senderId integer,sendTime integer,messageRevoked integer,audioIsRead "
          "integer,updateTime integer,deleted integer)" },
        { "ClassGroupMenu", getCreateTableSQL<ClassGroupMenu>,
          "CREATE TABLE IF NOT EXISTS ClassGroupMenu(menuId integer,title text,content text,time integer,notificationCount "
          "integer,classId integer,updateTime integer,deleted integer,rowid integer PRIMARY KEY)" },
        { "PeerChatMenu", getCreateTableSQL<PeerChatMenu>,
          "CREATE TABLE IF NOT EXISTS PeerChatMenu(chatId integer PRIMARY KEY,content text,time integer,notificationCount "
          "integer,updateTime integer,deleted integer)" },
        { "UserMessage", getCreateTableSQL<UserMessage>,
          "CREATE TABLE IF NOT EXISTS UserMessage(userMessageId integer PRIMARY KEY,senderName text,senderPicture text,senderId "
          "integer,createTime integer,content text,picture text,dataId integer,dataContent text,dataPicture text,type text,unread "
          "integer,dataUrl text,category text,replyable integer,hasReplyed integer,addition text,updateTime integer,deleted "
          "integer)" },
        { "ChildShow", getCreateTableSQL<ChildShow>,
          "CREATE TABLE IF NOT EXISTS ChildShow(childId integer,flowers integer,recordId integer PRIMARY KEY,recordTime "
          "integer,childName text,childPicture text,content text,picture text,childRecordPictures text,label text,recorderName "
          "text,recorderId integer,updateTime integer,deleted integer)" },
        { "DiscoverCache", getCreateTableSQL<DiscoverCache>,
          "CREATE TABLE IF NOT EXISTS DiscoverCache(cacheId integer PRIMARY KEY,dictCache text,readed integer,updateTime "
          "integer,deleted integer)" },
        { "SchoolActivity", getCreateTableSQL<SchoolActivity>,
          "CREATE TABLE IF NOT EXISTS SchoolActivity(location text,picture text,title text,schoolId integer,updateTime "
          "integer,deleted integer,rowid integer PRIMARY KEY)" },
        { "SimpleUserModel", getCreateTableSQL<SimpleUserModel>,
          "CREATE TABLE IF NOT EXISTS SimpleUserModel(userId integer,userType integer,userName text,userPicture text,userPhone "
          "text,gender integer,updateTime integer,deleted integer,rowid integer PRIMARY KEY)" },
        { "ChatContactsUserModel", getCreateTableSQL<ChatContactsUserModel>,
          "CREATE TABLE IF NOT EXISTS ChatContactsUserModel(userId integer,userType integer,userName text,userPicture text,desp "
          "text,groupName text,updateTime integer,deleted integer,rowid integer PRIMARY KEY)" },
        { "ShareContactsModel", getCreateTableSQL<ShareContactsModel>,
          "CREATE TABLE IF NOT EXISTS ShareContactsModel(dataId integer,dataType integer,title text,picture text,desp text,groupName "
          "text,updateTime integer,deleted integer,rowid integer PRIMARY KEY)" },
    };
    return cases;
}

TEST(UserTables, RecordClassesDefineTheirTablesExactly)
{
    for (const auto& c : tableCases()) {
        SCOPED_TRACE(c.name);
        // The text is compared whole, so a renamed, retyped or merely reordered column fails here.
        // Existing files would not follow such a change by themselves, because "IF NOT EXISTS"
        // leaves a table that is already there as it is.
        EXPECT_EQ(c.createSQL(), c.expected);
    }
}

TEST(UserTables, ListKeepsTheTableOrderOfTheUserFile)
{
    std::vector<std::string> names;
    for (const ModelDescription* description : userTables()) {
        names.push_back(description->tableName);
        // A description marked for the system database would belong in the other file, not in this
        // list.
        EXPECT_FALSE(description->inSystemDB) << description->tableName;
    }
    // The order counts as well as the names: the next test expects a new file to be created in
    // this same order.
    EXPECT_EQ(names, (std::vector<std::string> { "ClassGroupMenu", "ChatMsg", "PeerChatMenu", "VipPermission", "SchoolActivity",
                                                 "UserDataSum", "CachedListDataModel", "LaunchAdResponse", "Informations", "ChildShow",
                                                 "MuteNotification", "UserMessage", "DiscoverCache", "ChatContactsUserModel",
                                                 "ShareContactsModel", "SimpleUserModel", "ChildRecordPicture" }));
}

TEST(UserTables, AFreshUserFileHoldsEveryTableInListOrder)
{
    // The user file is chosen by user id, so the 42 here and the one in the path below must agree.
    testing::signIn(42);
    auto& db = DBManager::sharedInstance();
    // Going through the store first makes sure the file and its tables exist before the raw
    // queries read them; 0 shows that the new table starts empty.
    EXPECT_EQ(db.getTableDataCount<ChatMsg>(), 0);

    auto path = DBManager::userDBPathFor(kUserDBName, 42);
    std::vector<std::string> created;
    // In a fresh file the rowid order of sqlite_master is the order of creation. The type filter
    // keeps indexes out of the list.
    for (const auto& row : testing::queryRaw(path, "select name from sqlite_master where type='table' order by rowid"))
        created.push_back(row[0]);
    std::vector<std::string> listed;
    for (const ModelDescription* description : userTables())
        listed.push_back(description->tableName);
    // Equality works both ways: a listed table that was not created fails, and so does a created
    // one that is not listed.
    EXPECT_EQ(created, listed);

    // SQLite keeps the definition without "IF NOT EXISTS".
    for (const auto& c : tableCases()) {
        SCOPED_TRACE(c.name);
        // The prefix is cut off by length and replaced by the shorter one, so "CREATE TABLE IF NOT
        // EXISTS ChatMsg(" becomes "CREATE TABLE ChatMsg(". Each expected text must therefore
        // begin with exactly that prefix.
        EXPECT_EQ(testing::tableSQL(path, c.name), "CREATE TABLE " + c.expected.substr(std::string("CREATE TABLE IF NOT EXISTS ").size()));
    }
}

}
}
