/*
 * Finds the area code for a province, city and district, and stores the result in the user
 * defaults. The lookup descends the area tree by name and yields a record even when no code is
 * found. Saving turns the record into JSON bytes; loading takes those bytes or a ready dictionary,
 * and both end in cityCodeFromRecord. Both directions go through the same key array and
 * cityCodeField, which keeps them in step.
 */
#include "app/common/location/city_code_model.h"

#include "platform/foundation/json_util.h"
#include "platform/foundation/user_defaults.h"

#include <nlohmann/json.hpp>

#include <array>

namespace sprout {

namespace {

// cityCodeField maps a position in this array to a field, so the order here must match its cases.
// A fourth key without a case of its own would land in placeHolder.
constexpr std::array<const char*, 3> kCityCodeCoderKeys { "cityCode", "cityName", "placeHolder" };

// The text less its last character (a whole UTF-8 sequence).
std::string_view cityNameLessLastCharacter(std::string_view name)
{
    // On an empty name size() - 1 would wrap around to a huge index.
    if (name.empty())
        return name;
    std::size_t end = name.size() - 1;
    // UTF-8 continuation bytes have the form 10xxxxxx, so this backs up to the last character's
    // lead byte: "朝阳区" is 9 bytes, end goes 8, 7, 6 and "朝阳" remains.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

std::shared_ptr<AreaModel> cityFirstNamed(const AreaList& areas, std::string_view name)
{
    for (const auto& area : areas)
        if (area && area->value == name)
            return area;
    return nullptr;
}

std::string* cityCodeField(CityCodeModel& model, std::size_t index)
{
    switch (index) {
    case 0:
        return &model.cityCode;
    case 1:
        return &model.cityName;
    default:
        return &model.placeHolder;
    }
}

// The record's texts; a missing or non-text field reads as empty.
std::optional<CityCodeModel> cityCodeFromRecord(const nlohmann::json& record)
{
    if (!record.is_object())
        return std::nullopt;
    CityCodeModel model;
    for (std::size_t i = 0; i < kCityCodeCoderKeys.size(); ++i) {
        auto it = record.find(kCityCodeCoderKeys[i]);
        if (it != record.end() && it->is_string())
            *cityCodeField(model, i) = it->get<std::string>();
    }
    return model;
}

}

CityCodeModel CityCodeModel::getLoactionCityCodeByCityProvince(std::string_view province, std::string_view city,
                                                               std::string_view district, const AreaList& areas)
{
    std::string code;
    if (auto provinceArea = cityFirstNamed(areas, province)) {
        if (!city.empty()) {
            // Two names that differ only in their last character match ("区"
            // and "市" swap when a county becomes a city district).
            auto cityArea = cityFirstNamed(provinceArea->children, city);
            // A city that is not found, or one given without a district, leaves the code empty.
            if (cityArea && !district.empty()) {
                const std::string_view stem = cityNameLessLastCharacter(district);
                for (const auto& area : cityArea->children) {
                    // The first child that passes either test wins, in list order. For the
                    // district "通州市", a child "通州区" is not equal, but both shorten to "通州", so its
                    // key is taken.
                    if (area && (area->value == district || cityNameLessLastCharacter(area->value) == stem)) {
                        code = area->key;
                        break;
                    }
                }
            }
        } else if (auto districtArea = cityFirstNamed(provinceArea->children, district)) {
            // With no city given, the district is sought directly among the province's children,
            // and only by its exact name.
            code = districtArea->key;
        }
    }
    CityCodeModel model;
    model.cityCode = code;
    model.placeHolder = std::string(!district.empty() ? district : !city.empty() ? city : province);
    model.cityName = std::string(province) + std::string(city) + std::string(district);
    return model;
}

CityCodeModel CityCodeModel::getLoactionCityCodeByCityProvince(std::string_view province, std::string_view city,
                                                               std::string_view district)
{
    return getLoactionCityCodeByCityProvince(province, city, district, loadAreaList());
}

std::vector<std::uint8_t> CityCodeModel::archivedData() const
{
    // cityCodeField takes a non-const reference, so this const method works on a copy.
    CityCodeModel copy = *this;
    nlohmann::json record = nlohmann::json::object();
    for (std::size_t i = 0; i < kCityCodeCoderKeys.size(); ++i)
        record[kCityCodeCoderKeys[i]] = *cityCodeField(copy, i);
    // The texts must be valid UTF-8, as dump throws on other bytes.
    const std::string text = record.dump();
    return { text.begin(), text.end() };
}

std::optional<CityCodeModel> CityCodeModel::unarchiveObjectWithData(const std::vector<std::uint8_t>& bytes)
{
    auto record = platform::parseJsonContainer(std::string(bytes.begin(), bytes.end()));
    return record ? cityCodeFromRecord(*record) : std::nullopt;
}

std::optional<CityCodeModel> CityCodeModel::unarchiveFromUserDefaults()
{
    auto stored = platform::UserDefaults::standard().objectForKey(kLocation_CityCode);
    if (!stored)
        return std::nullopt;
    // Bytes, the form archiveToUserDefaults writes, need parsing first; another value goes
    // straight to cityCodeFromRecord, which gives nothing unless it is an object.
    if (stored->is_binary()) {
        const auto& bytes = stored->get_binary();
        return unarchiveObjectWithData({ bytes.begin(), bytes.end() });
    }
    return cityCodeFromRecord(*stored);
}

void CityCodeModel::archiveToUserDefaults() const
{
    const auto bytes = archivedData();
    platform::UserDefaults::standard().setData(kLocation_CityCode, bytes);
}

}
