// The three replies a sign-in brings to the class-group menu (the chat
// fetch, the inbox's new messages and a class's menu data), answered in
// every order and together on three threads: the menu rows, what the menu
// screen is handed and the tab badge end the same each time.
#include "class_group_test_support.h"

#include "core/model/cached_list_data_model.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr int64_t kTeacher = 600;
constexpr int64_t kOtherClass = 7;

// What screens do with the menu events: the dashboard recomputes the tab
// badge, the menu screen reads its rows again.
class MenuScreens : public ClassGroupEvents {
public:
    void didUpdateClassGroupMenu() override
    {
        ClassGroupEvents::didUpdateClassGroupMenu();
        CloudManager& manager = CloudManager::sharedInstance();
        manager.loadClassGroupTabBadge();
        manager.asyncLoadCurrentClassGroupMenu([shown = m_shown](RecordList<ClassGroupMenu> rows) { *shown = std::move(rows); });
    }
    void didTabBadgeTextUpdate(const std::string& text, const std::string& tab) override
    {
        ClassGroupEvents::didTabBadgeTextUpdate(text, tab);
        if (tab == "TAB_CLASS_GROUP")
            m_badge = text;
    }
    void didUpdateClassGroupMenuNotiCountExceptCurrentClass(int64_t count) override
    {
        ClassGroupEvents::didUpdateClassGroupMenuNotiCountExceptCurrentClass(count);
        m_others = count;
    }

    // Main thread only.
    const RecordList<ClassGroupMenu>& shown() const { return *m_shown; }
    const std::string& badge() const { return m_badge; }
    int64_t others() const { return m_others; }

private:
    // Main thread only; shared with the reads still on their way.
    std::shared_ptr<RecordList<ClassGroupMenu>> m_shown = std::make_shared<RecordList<ClassGroupMenu>>();
    std::string m_badge;
    int64_t m_others { -1 };
};

// (menu, class) and its count.
using Counts = std::map<std::pair<int64_t, int64_t>, int64_t>;

struct Outcome {
    Counts stored;
    Counts shown;
    std::string badge;
    int64_t others { -1 };
    std::string storedBadge;
    std::string storedOthers;
    int64_t chatSyncTime { 0 };
    int64_t inboxSyncTime { 0 };
    int64_t classSyncTime { 0 };

    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out)
{
    auto counts = [out](const char* name, const Counts& counts) {
        *out << name << ":";
        for (const auto& [key, count] : counts)
            *out << " " << key.first << "/" << key.second << "=" << count;
        *out << "\n";
    };
    counts("stored", outcome.stored);
    counts("shown", outcome.shown);
    *out << "badge " << outcome.badge << " (stored " << outcome.storedBadge << "), others " << outcome.others << " (stored "
         << outcome.storedOthers << "), sync times chat " << outcome.chatSyncTime << " inbox " << outcome.inboxSyncTime
         << " class " << outcome.classSyncTime;
}

// The delays of the three replies, in milliseconds.
struct Arrival {
    const char* name;
    int chat, inbox, classData;
};

void PrintTo(const Arrival& arrival, std::ostream* out)
{
    *out << arrival.name;
}

std::string caseName(const ::testing::TestParamInfo<Arrival>& info)
{
    return info.param.name;
}

std::vector<Arrival> arrivals()
{
    std::vector<Arrival> cases;
    // Each order of the three, far enough apart that one reply's work is
    // done before the next arrives.
    std::array<int, 3> slots { 0, 1, 2 };
    static const char* const kNames[] = { "ChatInboxClass", "ChatClassInbox", "InboxChatClass",
                                          "InboxClassChat", "ClassChatInbox", "ClassInboxChat" };
    size_t named = 0;
    do {
        cases.push_back({ kNames[named++], slots[0] * 80, slots[1] * 80, slots[2] * 80 });
    } while (std::next_permutation(slots.begin(), slots.end()));
    // All three at once, as a loaded machine answers them, a few times over.
    static const char* const kTogether[] = { "Together1", "Together2", "Together3", "Together4",
                                             "Together5", "Together6", "Together7", "Together8" };
    for (const char* name : kTogether)
        cases.push_back({ name, 20, 20, 20 });
    return cases;
}

class SignInRepliesTest : public ClassGroupTest, public ::testing::WithParamInterface<Arrival> {
protected:
    void SetUp() override
    {
        ClassGroupTest::SetUp();
        manager.addDelegate(screens);
        (void)manager.createClassGroupMenu(5);
        (void)manager.createClassGroupMenu(kOtherClass);
        settle();
    }

    void TearDown() override
    {
        manager.removeDelegate(screens.get());
        ClassGroupTest::TearDown();
    }

    void scriptReplies(const Arrival& arrival)
    {
        json teacher { { "userId", kTeacher }, { "userName", "王老师" }, { "userType", 2 }, { "updateTime", 5 } };
        json classMessage { { "id", 1 }, { "receiverType", 1 }, { "receiverId", 5 }, { "senderId", kTeacher },
                            { "sendTime", kCreatedAt + 10 }, { "updateTime", kCreatedAt + 10 }, { "contentType", 1 },
                            { "content", "明天穿运动鞋" }, { "sender", teacher } };
        json privateMessage { { "id", 2 }, { "receiverType", 3 }, { "receiverId", kMe }, { "senderId", kTeacher },
                              { "sendTime", kCreatedAt + 11 }, { "updateTime", kCreatedAt + 11 }, { "contentType", 1 },
                              { "content", "您好" }, { "sender", teacher } };
        ScriptedReply chat = ScriptedReply::json({ { "syncTime", 300 }, { "chatMsgs", { classMessage, privateMessage } } });
        chat.delay = std::chrono::milliseconds(arrival.chat);
        backend.on("GET", "/api/rest/v1/chat/fetch/update/*", chat);

        auto book = [](int64_t id, int64_t createTime, const char* content) {
            return json { { "id", id }, { "category", "PICTURE_BOOK" }, { "createTime", createTime }, { "updateTime", createTime },
                          { "content", content }, { "unread", false } };
        };
        ScriptedReply inbox = ScriptedReply::json(
            { { "userMessages", { book(21, kCreatedAt + 5, "借阅快到期了"), book(22, kCreatedAt + 9, "新到绘本") } }, { "syncTime", 77 } });
        inbox.delay = std::chrono::milliseconds(arrival.inbox);
        backend.on("GET", "/api/rest/v4/user/message/list/sync/new/*", inbox);

        json notice { { "classId", 5 }, { "momentType", "CLASS_NOTICE" }, { "count", 1 }, { "updateTime", kCreatedAt + 20 },
                      { "content", "运动会" } };
        ScriptedReply classData = ScriptedReply::json({ { "menuList", { notice } }, { "syncTime", 400 } });
        classData.delay = std::chrono::milliseconds(arrival.classData);
        backend.on("GET", "/api/rest/v1/classgroup/menu/*", classData);
    }

    Outcome outcome()
    {
        Outcome seen;
        for (const auto& row : db.loadTableData<ClassGroupMenu>({ " order by menuId, classId", {} }))
            seen.stored[{ row->menuId, row->classId }] = row->notificationCount;
        for (const auto& row : screens->shown())
            seen.shown[{ row->menuId, row->classId }] = row->notificationCount;
        seen.badge = screens->badge();
        seen.others = screens->others();
        seen.storedBadge = db.getInformationItem(KEY_TAB_CLASS_GROUP_BADGE, "");
        seen.storedOthers = db.getInformationItem(KEY_TAB_CLASS_GROUP_EXCEPT_CURRENT_BADGE, "");
        seen.chatSyncTime = db.getCacheListSyncTimeWithKey(Cached_Type_ChatMessage_SyncTime, 0);
        seen.inboxSyncTime = db.getCacheListSyncTimeWithKey(Cached_Type_UserMessage_ListNew_SyncTime, 0);
        seen.classSyncTime = db.getCacheListSyncTimeWithKey(Cached_Type_ClassesData, 5);
        return seen;
    }

    static Outcome expected()
    {
        Outcome wanted;
        // Every row of both classes, shared ones under class 0; the replies
        // raise the class chat, the private chats, the notices and the
        // picture books of the current class.
        for (int64_t classId : { int64_t { 5 }, kOtherClass })
            for (int64_t menuId : { 1, 2, 3, 4, 5, 6, 9, 10, 12 })
                wanted.stored[{ menuId, classId }] = 0;
        wanted.stored[{ 8, 0 }] = 0;
        wanted.stored[{ 1, 5 }] = 1;
        wanted.stored[{ 8, 0 }] = 1;
        wanted.stored[{ 2, 5 }] = 1;
        wanted.stored[{ 12, 5 }] = 2;
        for (const auto& [key, count] : wanted.stored)
            if (key.second == 5 || key.second == 0)
                wanted.shown[key] = count;
        wanted.badge = "5";
        wanted.others = 0;
        wanted.storedBadge = "5";
        wanted.storedOthers = "0";
        wanted.chatSyncTime = 300;
        wanted.inboxSyncTime = 77;
        wanted.classSyncTime = 400;
        return wanted;
    }

    std::shared_ptr<MenuScreens> screens = std::make_shared<MenuScreens>();
};

TEST_P(SignInRepliesTest, TheMenuAndTheBadgeEndTheSame)
{
    scriptReplies(GetParam());

    // As the check stage starts them: each on a thread of its own.
    manager.asyncRequestGetChatMsg();
    manager.asyncRequestGetNewMessage();
    manager.asyncRequestGetClassMomentMenuDataWithClassId(5);
    settle();

    EXPECT_EQ(outcome(), expected());
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, SignInRepliesTest, ::testing::ValuesIn(arrivals()), caseName);

}
}
