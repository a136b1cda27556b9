// Linked into every test binary that reaches the store. The store is one
// object for the whole process and keeps its files open: each test starts
// with it closed and unheard, so it prepares its files in that test's own
// data home instead of writing on into an earlier test's.
#include "core/store/db_manager.h"

#include <gtest/gtest.h>

namespace {

class StoreReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        auto& store = sprout::DBManager::sharedInstance();
        store.letGoOfFiles();
        // A start-up an earlier test ran left its listener: a file found
        // damaged would be told at once, before this test's start-up opened
        // its log.
        store.setSetAsideObserver(nullptr);
    }
};

const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StoreReset);
    return true;
}();

}
