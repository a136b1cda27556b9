#include "app/common/location/city_code_model.h"
#include "app/common/location/plist_node.h"

#include "platform/foundation/user_defaults.h"

#include <array>

namespace sprout {

namespace {

constexpr const char* kCityCodeClassName = "CityCodeModel";
constexpr std::array<const char*, 3> kCityCodeCoderKeys { "cityCode", "cityName", "placeHolder" };

// The text less its last character (a whole UTF-8 sequence).
std::string_view cityNameLessLastCharacter(std::string_view name)
{
    if (name.empty())
        return name;
    std::size_t end = name.size() - 1;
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
            if (cityArea && !district.empty()) {
                const std::string_view stem = cityNameLessLastCharacter(district);
                for (const auto& area : cityArea->children) {
                    if (area && (area->value == district || cityNameLessLastCharacter(area->value) == stem)) {
                        code = area->key;
                        break;
                    }
                }
            }
        } else if (auto districtArea = cityFirstNamed(provinceArea->children, district)) {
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
    PlistNodePtr root(plist_new_dict());
    plist_dict_set_item(root.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(root.get(), "$version", plist_new_uint(100000));
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(1));
    plist_dict_set_item(root.get(), "$top", top);

    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_t object = plist_new_dict();
    plist_array_append_item(objects, object);
    CityCodeModel copy = *this;
    for (std::size_t i = 0; i < kCityCodeCoderKeys.size(); ++i) {
        plist_dict_set_item(object, kCityCodeCoderKeys[i], plist_new_uid(2 + i));
        plist_array_append_item(objects, plist_new_string(cityCodeField(copy, i)->c_str()));
    }
    const uint64_t classIndex = 2 + kCityCodeCoderKeys.size();
    plist_dict_set_item(object, "$class", plist_new_uid(classIndex));
    plist_t classInfo = plist_new_dict();
    plist_dict_set_item(classInfo, "$classname", plist_new_string(kCityCodeClassName));
    plist_t classes = plist_new_array();
    plist_array_append_item(classes, plist_new_string(kCityCodeClassName));
    plist_array_append_item(classes, plist_new_string("NSObject"));
    plist_dict_set_item(classInfo, "$classes", classes);
    plist_array_append_item(objects, classInfo);
    plist_dict_set_item(root.get(), "$objects", objects);

    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    std::vector<std::uint8_t> data(bytes, bytes + length);
    plist_to_bin_free(bytes);
    return data;
}

std::optional<CityCodeModel> CityCodeModel::unarchiveObjectWithData(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty())
        return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &raw);
    PlistNodePtr root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return std::nullopt;
    plist_t objects = plist_dict_get_item(root.get(), "$objects");
    plist_t top = plist_dict_get_item(root.get(), "$top");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || !top || plist_get_node_type(top) != PLIST_DICT)
        return std::nullopt;
    const uint32_t count = plist_array_get_size(objects);
    auto objectAt = [&](plist_t uidNode) -> plist_t {
        if (!uidNode || plist_get_node_type(uidNode) != PLIST_UID)
            return nullptr;
        uint64_t index = 0;
        plist_get_uid_val(uidNode, &index);
        return index < count ? plist_array_get_item(objects, static_cast<uint32_t>(index)) : nullptr;
    };
    plist_t object = objectAt(plist_dict_get_item(top, "root"));
    if (!object || plist_get_node_type(object) != PLIST_DICT)
        return std::nullopt;
    plist_t classInfo = objectAt(plist_dict_get_item(object, "$class"));
    std::string className;
    if (!classInfo || plist_get_node_type(classInfo) != PLIST_DICT
        || !plistNodeText(plist_dict_get_item(classInfo, "$classname"), className) || className != kCityCodeClassName)
        return std::nullopt;
    CityCodeModel model;
    for (std::size_t i = 0; i < kCityCodeCoderKeys.size(); ++i) {
        std::string text;
        if (plistNodeText(objectAt(plist_dict_get_item(object, kCityCodeCoderKeys[i])), text) && text != "$null")
            *cityCodeField(model, i) = std::move(text);
    }
    return model;
}

std::optional<CityCodeModel> CityCodeModel::unarchiveFromUserDefaults()
{
    auto bytes = platform::UserDefaults::standard().dataForKey(kLocation_CityCode);
    return bytes ? unarchiveObjectWithData(*bytes) : std::nullopt;
}

void CityCodeModel::archiveToUserDefaults() const
{
    const auto bytes = archivedData();
    platform::UserDefaults::standard().setData(kLocation_CityCode, bytes);
}

}
