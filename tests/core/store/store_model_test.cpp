// Random operations on the store checked against an in-memory reference.
#include "core/store/db_manager.h"

#include "core/model/informations.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <thread>

namespace sprout {
namespace {

TEST(StoreModel, RandomOperationsMatchAReferenceMap)
{
    // Informations is kept in the user's own file, so a login row has to exist before the first
    // call on it.
    testing::signIn(1);
    auto& db = DBManager::sharedInstance();
    std::map<std::string, std::string> reference;
    // Rows the table already holds go into the map too, or the final comparison would count them
    // as differences.
    for (const auto& item : db.loadTableData<Informations>())
        reference[item->itemName] = item->itemValue;

    // Keys with quotes, a statement separator or a placeholder only survive if they are handled as
    // data, not as SQL. The multi-byte key also tests the order checked at the end.
    const std::vector<std::string> names { "a", "b", "it's", "\"q\"", "; drop table Informations; --", "名字", "%", "?" };
    const std::vector<std::string> values { "", "0", "x'y", "12.5", "长文本", "NULL", "a?b" };
    // The seed is fixed and no draw depends on what the store returns, so the step number in the
    // trace is enough to find a failing operation again.
    std::mt19937 random(20261214);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };

    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        switch (random() % 6) {
        case 0: {
            std::string name = pick(names), value = pick(values);
            db.saveInformationItem(name, value);
            reference[name] = value;
            break;
        }
        case 1: {
            std::vector<std::shared_ptr<Informations>> batch;
            // A batch has 0 to 4 items. An empty one must still succeed, and when a name is drawn
            // twice the later value wins, as it does in the map.
            for (size_t i = random() % 5; i > 0; --i) {
                auto item = std::make_shared<Informations>();
                item->itemName = pick(names);
                item->itemValue = pick(values);
                reference[item->itemName] = item->itemValue;
                batch.push_back(item);
            }
            ASSERT_TRUE(db.saveData(batch));
            break;
        }
        case 2: {
            std::string name = pick(names);
            // The name may be absent; deleting nothing counts as success.
            ASSERT_TRUE(db.cleanTableDataWithStringPrimaryKey<Informations>(name));
            reference.erase(name);
            break;
        }
        case 3: {
            std::string value = pick(values);
            // This filter brings its own where, while the count below passes the bare condition.
            ASSERT_TRUE(db.cleanTableData<Informations>({ " where itemValue = ?", { value } }));
            std::erase_if(reference, [&](const auto& entry) { return entry.second == value; });
            break;
        }
        case 4: {
            std::string name = pick(names);
            auto found = db.getInformationItem(name);
            auto it = reference.find(name);
            ASSERT_EQ(found.has_value(), it != reference.end()) << name;
            if (found) {
                ASSERT_EQ(*found, it->second);
            }
            break;
        }
        default: {
            std::string value = pick(values);
            auto expected = std::count_if(reference.begin(), reference.end(), [&](const auto& e) { return e.second == value; });
            ASSERT_EQ(db.getTableDataCount<Informations>({ "itemValue = ?", { value } }), expected);
            break;
        }
        }
    }

    // The whole table, in descending key order (SQLite's binary collation).
    auto all = db.loadTableData<Informations>();
    ASSERT_EQ(all.size(), reference.size());
    // std::string compares bytes as unsigned values, as SQLite's binary collation does, so both
    // orders agree for the Chinese key too. The size check above keeps the iterator within the
    // map.
    auto it = reference.rbegin();
    for (const auto& item : all) {
        EXPECT_EQ(item->itemName, it->first);
        EXPECT_EQ(item->itemValue, it->second);
        ++it;
    }
}

}
}

namespace sprout {
namespace {

TEST(StoreModel, ConcurrentCallersOnBothFilesAllLand)
{
    testing::signIn(1);
    auto& db = DBManager::sharedInstance();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&db, t] {
            for (int i = 0; i < 20; ++i) {
                // Thread 0 writes item0 to item19 and thread 3 item300 to item319. The ranges
                // never overlap, so 4 * 20 = 80 distinct rows must remain.
                db.saveInformationItem("item" + std::to_string(t * 100 + i), std::to_string(i));
                (void)db.getCurrentVersion(); // the system file, in between
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(db.getTableDataCount<Informations>({ "itemName like ?", { std::string("item%") } }), 80);
}

}
}
