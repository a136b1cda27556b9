/*
 * Checks the mapping between JSON objects and described structs in both directions.
 * objectWithKeyValues builds a record from an object, and keyValues turns a record back into a
 * dictionary under the same key names. The structs at the top are fixtures, and each is paired
 * with a describe macro that lists its bases and fields for reflection. Several tests set a field
 * from JSON and read it back through keyValues, so a failure there can come from either direction.
 * Apart from constant rename tables the tests share no state and can run in any order.
 */
#include "core/model/json_mapper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sprout {
namespace {

using nlohmann::json;

struct Pet : BaseModel {
    std::string petName;
    int legs = 0;
};
// Reflection sees just the bases and members listed here, so a field added to the struct has to be
// added to this list as well.
BOOST_DESCRIBE_STRUCT(Pet, (BaseModel), (petName, legs))

struct Owner : BaseModel {
    int64_t ownerId = 0;
    std::string name;
    std::vector<std::string> tags;
    std::vector<std::shared_ptr<Pet>> pets;
    std::shared_ptr<Pet> favourite;
    std::vector<std::vector<int64_t>> grid;
    json extra;
    std::optional<int64_t> score;

    static const KeyTable& replacedKeyFromPropertyName()
    {
        // Each pair goes from field name to JSON key: ownerId is read from and written to "id",
        // and name uses "nick". Fields without an entry keep their own name as key.
        static const KeyTable table { { "ownerId", "id" }, { "name", "nick" } };
        return table;
    }
};
BOOST_DESCRIBE_STRUCT(Owner, (BaseModel), (ownerId, name, tags, pets, favourite, grid, extra, score))

// A generated-model shape: the base renames sid to "id".
struct GenBase {
    int64_t sid = 0;
    int64_t updateTime = 0;
    static const KeyTable& replacedKeyFromPropertyName()
    {
        static const KeyTable table { { "sid", "id" } };
        return table;
    }
};
BOOST_DESCRIBE_STRUCT(GenBase, (), (sid, updateTime))

struct GenInherits : GenBase {
    std::string title;
};
BOOST_DESCRIBE_STRUCT(GenInherits, (GenBase), (title))

struct GenOwnTable : GenBase {
    std::string title;
    static const KeyTable& replacedKeyFromPropertyName()
    {
        // This function hides the one in GenBase instead of extending it, so sid loses its "id"
        // entry and goes by its own name again.
        static const KeyTable table { { "title", "caption" } };
        return table;
    }
};
BOOST_DESCRIBE_STRUCT(GenOwnTable, (GenBase), (title))

struct Scalars {
    // The numeric defaults are 7 and not 0, so that a refused value, which leaves 7, can be told
    // from one that was converted to zero.
    int small = 7;
    int64_t big = 7;
    uint32_t unsignedSmall = 7;
    double real = 7;
    bool flag = false;
    std::string text = "unset";
};
BOOST_DESCRIBE_STRUCT(Scalars, (), (small, big, unsignedSmall, real, flag, text))

struct Keyed : BaseModel {
    int64_t recordId = 0;
    std::string nick;
    static std::string getPrimaryKey() { return "recordId"; }
    static const KeyTable& replacedKeyFromPropertyName()
    {
        static const KeyTable table { { "nick", "n" } };
        return table;
    }
};
BOOST_DESCRIBE_STRUCT(Keyed, (BaseModel), (recordId, nick))

TEST(JsonMapper, RenamesOfTheMostDerivedDeclaringClassOnly)
{
    // Both candidate keys of sid and of title are present with different values, so the result
    // shows which key was read.
    json reply = { { "id", 5 }, { "sid", 6 }, { "title", "a" }, { "caption", "b" } };

    auto inherits = objectWithKeyValues<GenInherits>(reply);
    ASSERT_TRUE(inherits);
    EXPECT_EQ(inherits->sid, 5); // the base's table applies to the subclass
    EXPECT_EQ(inherits->title, "a");

    auto own = objectWithKeyValues<GenOwnTable>(reply);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->sid, 6); // its own table replaces the base's: sid under "sid"
    EXPECT_EQ(own->title, "b");

    EXPECT_EQ(keyValues(*own), (json { { "sid", 6 }, { "updateTime", 0 }, { "caption", "b" } }));
    EXPECT_EQ(keyValues(*inherits), (json { { "id", 5 }, { "updateTime", 0 }, { "title", "a" } }));
}

TEST(JsonMapper, CoercionsBetweenNumbersTextsAndBooleans)
{
    struct Case {
        const char* field;
        json value;
        json expected; // the field's value afterwards, read back through keyValues
    };
    // Numbers outside the field's range are refused, not wrapped: 18446744073709551615 exceeds
    // int64, 4294967296 exceeds int, and -1 lies below uint32, so all three leave 7. Fractions are
    // cut, 12.9 to 12, also when given as text. Text must be a number as a whole: spaces around it
    // are accepted, but "12abc" leaves 7 instead of giving 12.
    const Case cases[] = {
        { "text", "it's", "it's" },
        { "text", 42, "42" },
        { "text", -1.5, "-1.5" },
        { "text", true, "1" },
        { "text", json::object(), "unset" },
        { "big", "123", 123 },
        { "big", " -9223372036854775808 ", INT64_MIN },
        { "big", 9223372036854775807LL, INT64_MAX },
        { "big", 18446744073709551615ULL, 7 },
        { "big", 12.9, 12 },
        { "big", "12.9", 12 },
        { "big", 1e300, 7 },
        { "big", "12abc", 7 },
        { "big", true, 1 },
        { "big", json::array({ 1 }), 7 },
        { "small", 4294967296LL, 7 },
        { "small", -3, -3 },
        { "unsignedSmall", -1, 7 },
        { "real", "2.25", 2.25 },
        { "real", 3, 3.0 },
        { "real", "nan", 7.0 },
        { "flag", "YES", true },
        { "flag", "True", true },
        { "flag", "no", false },
        { "flag", "0", false },
        { "flag", "2", true },
        { "flag", 1, true },
        { "flag", "maybe", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.value.dump());
        auto record = objectWithKeyValues<Scalars>(json { { c.field, c.value } });
        ASSERT_TRUE(record);
        // nlohmann compares integers and floating-point numbers by value, so the kind of number in
        // the expected column does not matter.
        EXPECT_EQ(keyValues(*record)[c.field], c.expected);
    }
}

TEST(JsonMapper, NestedRecordsArraysAndUntypedValues)
{
    // Several lists hold one element of the wrong shape: an object in tags, 5 in pets and "x" in
    // grid. These elements are dropped and the rest are kept, while the number 2 in tags is
    // convertible and becomes "2".
    json reply = json::parse(R"({
        "id": "77", "nick": "Ann", "tags": ["a", 2, {"x": 1}],
        "pets": [{"petName": "Tom", "legs": "4"}, 5, {"petName": "Rex", "deleted": "true"}],
        "favourite": {"petName": "Tom"},
        "grid": [[1, 2], [3], "x"],
        "extra": {"any": [1, "two"]},
        "score": 9,
        "unknown": 1
    })");
    auto owner = objectWithKeyValues<Owner>(reply);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->ownerId, 77);
    EXPECT_EQ(owner->name, "Ann");
    EXPECT_EQ(owner->tags, (std::vector<std::string> { "a", "2" }));
    // The skipped 5 leaves no gap, so the third element of the JSON list is found at index 1.
    ASSERT_EQ(owner->pets.size(), 2u);
    EXPECT_EQ(owner->pets[0]->petName, "Tom");
    EXPECT_EQ(owner->pets[0]->legs, 4);
    EXPECT_TRUE(owner->pets[1]->deleted);
    ASSERT_TRUE(owner->favourite);
    EXPECT_EQ(owner->favourite->petName, "Tom");
    EXPECT_EQ(owner->grid, (std::vector<std::vector<int64_t>> { { 1, 2 }, { 3 } }));
    EXPECT_EQ(owner->extra, (json { { "any", { 1, "two" } } }));
    EXPECT_EQ(owner->score, 9);

    // Back to the dictionary form and again: the same record.
    json back = keyValues(*owner);
    EXPECT_EQ(back["id"], 77);
    EXPECT_EQ(back["nick"], "Ann");
    // The inherited updateTime and deleted are written for nested records too, even though the
    // JSON for this pet never set them.
    EXPECT_EQ(back["pets"][0], (json { { "petName", "Tom" }, { "legs", 4 }, { "updateTime", 0 }, { "deleted", false } }));
    auto again = objectWithKeyValues<Owner>(back);
    EXPECT_EQ(keyValues(*again), back);
}

TEST(JsonMapper, MissingAndNullKeysLeaveDefaults)
{
    // A null value counts like a missing key, whether the field is a string, a pointer or a list.
    auto owner = objectWithKeyValues<Owner>(json { { "nick", nullptr }, { "favourite", nullptr }, { "pets", nullptr } });
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->name, "");
    EXPECT_FALSE(owner->favourite);
    EXPECT_FALSE(owner->score);
    EXPECT_TRUE(owner->pets.empty());

    json back = keyValues(*owner);
    // An empty pointer or optional is left out of the dictionary, whereas an empty string is still
    // written as "".
    EXPECT_FALSE(back.contains("favourite"));
    EXPECT_FALSE(back.contains("score"));
    EXPECT_EQ(back["nick"], "");
}

TEST(JsonMapper, NonObjectsGiveNullAndArraysSkipNonObjects)
{
    // The last value is a JSON string whose text looks like an object. It is not parsed, so it
    // gives null like the others.
    for (const json& value : { json(nullptr), json::array(), json(3), json("{}") })
        EXPECT_FALSE(objectWithKeyValues<Pet>(value)) << value.dump();
    EXPECT_FALSE(objectWithJSONString<Pet>("not json"));
    EXPECT_EQ(objectWithJSONString<Pet>(R"({"legs": 3})")->legs, 3);

    auto pets = objectArrayWithKeyValuesArray<Pet>(json::parse(R"([{"legs": 1}, [], null, {"legs": 2}])"));
    // The array and the null are dropped instead of becoming null pointers, so {"legs": 2} moves
    // up to index 1.
    ASSERT_EQ(pets.size(), 2u);
    EXPECT_EQ(pets[1]->legs, 2);
    EXPECT_TRUE(objectArrayWithKeyValuesArray<Pet>(json::object()).empty());
}

TEST(JsonMapper, CreateModelFromDicTakesTheKeyFromIdAndIgnoresRenames)
{
    // The value under "id" goes to the field named by getPrimaryKey, here recordId. The other keys
    // are matched with plain field names, so nick takes "a" and the renamed key "n" is not used.
    auto record = BaseModel::createModelFromDic<Keyed>(json { { "id", "12" }, { "nick", "a" }, { "n", "b" }, { "updateTime", 3 } });
    ASSERT_TRUE(record);
    EXPECT_EQ(record->recordId, 12);
    EXPECT_EQ(record->nick, "a");
    EXPECT_EQ(record->updateTime, 3);

    // The primary key is filled from "id" alone: the 4 under the field's own name is passed over
    // and recordId stays 0.
    auto withoutId = BaseModel::createModelFromDic<Keyed>(json { { "recordId", 4 }, { "nick", "c" } });
    EXPECT_EQ(withoutId->recordId, 0);
    EXPECT_EQ(withoutId->nick, "c");

    EXPECT_FALSE(BaseModel::createModelFromDic<Keyed>(json::array({ 1 })));
    EXPECT_FALSE(BaseModel::createModelFromDic<Keyed>(json()));
}

}
}
