#pragma once

// The city record of the last reverse geocode: the area code found in the
// area list, the place name and the name search fields show as their
// placeholder. It is kept in the user defaults under "kLocation_CityCode"
// as its archive: the JSON object of its coder keys, as bytes, the form the
// discover requests of the service layer read too
// (archivedLocationCityCode); screens read it through
// unarchiveFromUserDefaults.

#include "app/common/location/area_model.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

inline constexpr const char* kLocation_Longitude = "kLocation_Longitude";
inline constexpr const char* kLocation_Latitude = "kLocation_Latitude";
inline constexpr const char* kLocation_Address = "kLocation_Address";
inline constexpr const char* kLocation_CityCode = "kLocation_CityCode";

struct CityCodeModel {
    std::string cityCode;    // coder key "cityCode"; empty when none was found
    std::string cityName;    // "cityName": province, city and district joined
    std::string placeHolder; // "placeHolder": the most precise non-empty name

    // Looks the names up in the area list (see the .cpp for the rules).
    static CityCodeModel getLoactionCityCodeByCityProvince(std::string_view province, std::string_view city,
                                                           std::string_view district, const AreaList& areas);
    static CityCodeModel getLoactionCityCodeByCityProvince(std::string_view province, std::string_view city,
                                                           std::string_view district);

    // The archive: {"cityCode", "cityName", "placeHolder"} as UTF-8 JSON.
    std::vector<std::uint8_t> archivedData() const;
    // Nothing when the bytes are not a JSON object; a missing or non-text
    // field reads as empty.
    static std::optional<CityCodeModel> unarchiveObjectWithData(const std::vector<std::uint8_t>& bytes);

    // The record stored under "kLocation_CityCode" (bytes as written here,
    // or a dictionary of the same keys), or nothing.
    static std::optional<CityCodeModel> unarchiveFromUserDefaults();
    void archiveToUserDefaults() const;

    bool operator==(const CityCodeModel&) const = default;
};

}
