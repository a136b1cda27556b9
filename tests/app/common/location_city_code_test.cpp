/*
 * Follows an area code from the property list of provinces, through the lookup by names, to the
 * record kept in the user defaults. The areas form a tree of shared nodes with a key, a value and
 * children; the lookup walks it by province, city and district and hands back a model whose code
 * is empty when no area fits. The last test archives such a model under kLocation_CityCode, the
 * key the service layer's reader uses as well, so it clears that key before and after its checks.
 */
#include "app/common/location/area_model.h"
#include "app/common/location/city_code_model.h"

#include "service/cloud_manager_discover.h"

#include "platform/foundation/user_defaults.h"
#include "support/scratch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace sprout {
namespace {

TEST(LocationAreaList, ShippedListHoldsEveryProvinceWithItsCities)
{
    const AreaList& provinces = loadAreaList();
    // Stops the test on a wrong count, because the front() calls below need a list that isn't
    // empty.
    ASSERT_EQ(provinces.size(), 34u);
    for (const auto& province : provinces) {
        // size() counts bytes, which is the number of digits for a code such as "110101".
        EXPECT_EQ(province->key.size(), 6u) << province->value;
        EXPECT_FALSE(province->children.empty()) << province->value;
    }
    // The municipalities hold their districts directly.
    EXPECT_EQ(provinces.front()->value, "北京市");
    // Taking front() also pins the order of the list: this district has to come first among the
    // children.
    EXPECT_EQ(provinces.front()->children.front()->value, "东城区");
    EXPECT_EQ(provinces.front()->children.front()->key, "110101");
}

TEST(LocationAreaList, UnreadableFilesGiveAnEmptyList)
{
    auto folder = testScratchFolder() / "sprout_area_list_test";
    // An ofstream doesn't create missing folders; without this step the files below would silently
    // not be written.
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(readAreaList(folder / "missing.plist").empty());
    // The unnamed stream is destroyed at the end of the statement, so the text is flushed and the
    // file closed before the next line reads it.
    std::ofstream(folder / "garbage.plist") << "not a property list";
    EXPECT_TRUE(readAreaList(folder / "garbage.plist").empty());
    // This one parses as a property list, but its root is a dictionary, not an array of areas.
    std::ofstream(folder / "dict.plist") << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>";
    EXPECT_TRUE(readAreaList(folder / "dict.plist").empty());
    // A node without a name is left out with its children.
    std::ofstream(folder / "nameless.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>"
           "<dict><key>key</key><string>1</string><key>value</key><string></string></dict>"
           "<dict><key>key</key><string>2</string><key>value</key><string>甲省</string></dict>"
           "</array></plist>";
    // Of the two entries the first has an empty value and is dropped; the second stays, so the
    // list has one node with key "2".
    auto list = readAreaList(folder / "nameless.plist");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->key, "2");
    std::filesystem::remove_all(folder);
}

TEST(LocationCityCode, LooksNamesUpInTheShippedList)
{
    struct Case {
        const char* province;
        const char* city;
        const char* district;
        const char* code;
        // The expected placeholder is the first name that isn't empty, tried as district, city,
        // province: with "江苏省", "南京市" and "" it is "南京市".
        const char* placeHolder;
    };
    const Case cases[] = {
        { "江苏省", "南京市", "玄武区", "320102", "玄武区" },
        { "广东省", "深圳市", "南山区", "440305", "南山区" },
        // Wujiang became a district of Suzhou: the geocoder's older name
        // differs only in its last character.
        { "江苏省", "苏州市", "吴江市", "320509", "吴江市" },
        // A municipality: no city name, the district found among the
        // province's own children, exactly.
        { "上海市", "", "徐汇区", "310104", "徐汇区" },
        { "上海市", "", "徐汇市", "", "徐汇市" },
        // A city not in the province gives no code, even though the district
        // exists elsewhere.
        { "江苏省", "深圳市", "南山区", "", "南山区" },
        { "火星省", "南京市", "玄武区", "", "玄武区" },
        // Without a district there is no code; the placeholder falls back.
        { "江苏省", "南京市", "", "", "南京市" },
        { "江苏省", "", "", "", "江苏省" },
    };
    for (const auto& c : cases) {
        // Without a fourth argument the lookup runs on the shipped list; the next test passes its
        // own.
        auto model = CityCodeModel::getLoactionCityCodeByCityProvince(c.province, c.city, c.district);
        EXPECT_EQ(model.cityCode, c.code) << c.province << c.city << c.district;
        EXPECT_EQ(model.placeHolder, c.placeHolder) << c.province << c.city << c.district;
        // The full name is the three inputs joined, even where no code is found, as for
        // "火星省南京市玄武区". The std::string is needed because two C strings can't be added.
        EXPECT_EQ(model.cityName, std::string(c.province) + c.city + c.district);
    }
}

// In UTF-8 each of these characters takes three bytes. 市 and 县 share only the first of them, so a
// rule that dropped a single byte would still see 丁市 and 丁县 as different; dropping the whole
// character leaves 丁 on both sides.
TEST(LocationCityCode, LastCharacterRuleComparesWholeCharacters)
{
    // Builds one node; leaves omit the children and get an empty list.
    auto area = [](std::string key, std::string value, AreaList children = {}) {
        auto node = std::make_shared<AreaModel>();
        node->key = std::move(key);
        node->value = std::move(value);
        node->children = std::move(children);
        return node;
    };
    AreaList list { area("1", "甲省", { area("11", "乙市", { area("111", "丙区"), area("112", "丁县") }) }) };
    // No district is called 丁市, so the match comes from the rule on the last character and gives
    // 112.
    EXPECT_EQ(CityCodeModel::getLoactionCityCodeByCityProvince("甲省", "乙市", "丁市", list).cityCode, "112");
    EXPECT_EQ(CityCodeModel::getLoactionCityCodeByCityProvince("甲省", "乙市", "丙区", list).cityCode, "111");
    // 戊区 shares just its last character with 丙区, which is not enough for a match.
    EXPECT_EQ(CityCodeModel::getLoactionCityCodeByCityProvince("甲省", "乙市", "戊区", list).cityCode, "");
    EXPECT_EQ(CityCodeModel::getLoactionCityCodeByCityProvince("甲省", "乙市", "丙区", {}).cityCode, "");
}

TEST(LocationCityCode, ArchiveRoundTripsAndIsReadByTheServiceToo)
{
    CityCodeModel model { "320102", "江苏省南京市玄武区", "玄武区" };
    auto bytes = model.archivedData();
    // Comparing parsed JSON leaves key order and spacing out of the check. The extra parentheses
    // keep the macro from splitting the braces at their commas.
    EXPECT_EQ(nlohmann::json::parse(std::string(bytes.begin(), bytes.end())),
              (nlohmann::json { { "cityCode", "320102" }, { "cityName", "江苏省南京市玄武区" }, { "placeHolder", "玄武区" } }));
    EXPECT_EQ(CityCodeModel::unarchiveObjectWithData(bytes), model);

    CityCodeModel empty;
    // An empty model has to come back as a present value: a result that holds nothing would not
    // compare equal to it. That separates it from the unreadable inputs below, which give no
    // model.
    EXPECT_EQ(CityCodeModel::unarchiveObjectWithData(empty.archivedData()), empty);

    const std::string garbage = "not an archive";
    EXPECT_FALSE(CityCodeModel::unarchiveObjectWithData({ garbage.begin(), garbage.end() }));
    EXPECT_FALSE(CityCodeModel::unarchiveObjectWithData({}));
    auto truncated = bytes;
    // Half of the bytes end inside the JSON object, so it is never closed.
    truncated.resize(bytes.size() / 2);
    EXPECT_FALSE(CityCodeModel::unarchiveObjectWithData(truncated));

    auto& defaults = platform::UserDefaults::standard();
    // The defaults are shared by the whole process; a record left there would spoil the two checks
    // for a missing one.
    defaults.removeObjectForKey(kLocation_CityCode);
    EXPECT_FALSE(CityCodeModel::unarchiveFromUserDefaults());
    EXPECT_EQ(archivedLocationCityCode(), "");
    model.archiveToUserDefaults();
    EXPECT_EQ(CityCodeModel::unarchiveFromUserDefaults(), model);
    // The discover requests of the service layer read the same record.
    EXPECT_EQ(archivedLocationCityCode(), "320102");
    // A dictionary of the same keys reads too; other values do not.
    defaults.setObject(kLocation_CityCode, { { "cityCode", "310000" }, { "cityName", 5 } });
    // The code is a string and is kept. The name is the number 5 and the placeholder is absent, so
    // both read as empty without rejecting the record.
    EXPECT_EQ(CityCodeModel::unarchiveFromUserDefaults(), (CityCodeModel { "310000", "", "" }));
    // A bare string under the key is no record, even though it looks like a code.
    defaults.setString(kLocation_CityCode, "320102");
    EXPECT_FALSE(CityCodeModel::unarchiveFromUserDefaults());
    defaults.removeObjectForKey(kLocation_CityCode);
}

}
}
