#include "platform/ui/index_path_update.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace sprout::platform;

namespace {

std::string landing(const std::optional<NSIndexPath>& indexPath)
{
    return indexPath ? indexPath->describe() : "gone";
}

}

TEST(IndexPathUpdate, RowsLandWhereDeletesOfTheOldAndInsertsOfTheNewDataPutThem)
{
    IndexPathUpdate update;
    update.deletedSections = { 1 };
    update.insertedSections = { 0 };
    update.deletedRows = { { 0, 1 }, { 2, 0 } };
    update.insertedRows = { { 1, 0 }, { 1, 3 } };
    update.reloadedRows = { { 0, 4 } };

    struct Case {
        NSIndexPath old;
        const char* lands;
    };
    const Case cases[] = {
        { { 0, 0 }, "1.1" }, // its section moves down past the new one; a row is inserted above
        { { 0, 1 }, "gone" }, // deleted
        { { 0, 2 }, "1.2" }, // one deleted above, one inserted above
        { { 0, 3 }, "1.4" }, // the row inserted at 3 of the new data comes first
        { { 0, 4 }, "gone" }, // reloaded: a fresh cell
        { { 1, 0 }, "gone" }, // its section is deleted
        { { 2, 0 }, "gone" },
        { { 2, 1 }, "2.0" }, // section 2 keeps its place: one deleted before it, one inserted
    };
    for (const auto& c : cases)
        EXPECT_EQ(landing(update.remap(c.old)), c.lands) << c.old.describe();
}

TEST(IndexPathUpdate, CountsMustMatchTheChange)
{
    IndexPathUpdate update;
    update.deletedRows = { { 0, 0 } };
    update.insertedSections = { 1 };
    EXPECT_TRUE(update.matches({ 3, 2 }, { 2, 7, 2 })) << "an inserted section may hold any number";
    EXPECT_FALSE(update.matches({ 3, 2 }, { 3, 7, 2 })) << "the deleted row is still counted";
    EXPECT_FALSE(update.matches({ 3, 2 }, { 2, 2 })) << "the inserted section is missing";
    update.reloadedSections = { 0 };
    EXPECT_TRUE(update.matches({ 3, 2 }, { 9, 0, 2 })) << "a reloaded section may change its count";
}
