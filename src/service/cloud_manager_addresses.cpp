/*
 * Builds the base addresses and a few whole addresses that requests and web pages start from. Two
 * file-local roots supply scheme, host and port, one for the API host and one for the web host,
 * and the builders append fixed paths to them. Addresses that need the signed-in account pass
 * through ServiceAddress and take their key from addressSessionKey(), which the derived facade
 * supplies. The class holds no state of its own, so the builders can be called in any order.
 */
#include "service/cloud_manager_addresses.h"

#include "service/service_address.h"

#include "core/app_config.h"
#include "core/helpers/date_helper.h"

#include "platform/foundation/format.h"
#include "platform/foundation/url.h"


namespace sprout {

namespace {

// Host and port are asked for on each call and no copy is kept here. The temporaries behind
// c_str() live until the formatting call has returned.
std::string apiRoot()
{
    return platform::stringWithFormat("http://%s:%s/api/rest", apiHostName().c_str(), apiPortText().c_str());
}

std::string webRoot()
{
    return platform::stringWithFormat("http://%s:%s", webHostName().c_str(), webPortText().c_str());
}


}

std::string CloudManagerAddresses::usriBaseAPI_URL() const
{
    return apiRoot();
}

std::string CloudManagerAddresses::uriBase() const
{
    return apiRoot() + "/v1";
}

std::string CloudManagerAddresses::uriBaseV2() const
{
    return apiRoot() + "/v2";
}

std::string CloudManagerAddresses::uriBaseV3() const
{
    return apiRoot() + "/v3";
}

std::string CloudManagerAddresses::uriBaseV4() const
{
    return apiRoot() + "/v4";
}

std::string CloudManagerAddresses::uriTopicV40() const
{
    return apiRoot() + "/topic/v40";
}

std::string CloudManagerAddresses::uriBasePay() const
{
    return webRoot() + "/app/pay";
}

std::string CloudManagerAddresses::uriVersion() const
{
    // The time is formatted with %.0f, which prints a double without fraction or exponent. The "&"
    // before t relies on the fixed text already containing a "?".
    double milliseconds = DateHelper::changeTime(DateHelper::currentTime());
    return platform::stringWithFormat("%s/%s&t=%.0f", apiRoot().c_str(), "version?platform=ios&userType=1", milliseconds);
}

std::string CloudManagerAddresses::uriLoadSchoolDetail(int64_t schoolId) const
{
    return ServiceAddress(platform::stringWithFormat("%s/school/query/%ld", uriBaseV2().c_str(), static_cast<long>(schoolId)))
                          .withSessionKey(addressSessionKey());
}

std::string CloudManagerAddresses::uriTeacherConsultingWithNewsId(int64_t newsId) const
{
    return ServiceAddress(platform::stringWithFormat("%s/app/teacher/news/detail_%ld.shtml", webRoot().c_str(),
                                                     static_cast<long>(newsId)))
                          .withSessionKey(addressSessionKey());
}

std::string CloudManagerAddresses::uriGetTeacherTrainDetailUrl(int64_t courseId) const
{
    return ServiceAddress(platform::stringWithFormat("%s/app/traincourse/detail_%ld.shtml", webRoot().c_str(),
                                                     static_cast<long>(courseId)))
                          .withSessionKey(addressSessionKey());
}

std::string CloudManagerAddresses::uriGetTrainCompanyUrl(int64_t companyId) const
{
    return ServiceAddress(platform::stringWithFormat("%s/app/traincourse/channel_%ld.shtml", webRoot().c_str(),
                                                     static_cast<long>(companyId)))
                          .withSessionKey(addressSessionKey());
}

std::string CloudManagerAddresses::uriPayHaveNativeStr(bool haveNative) const
{
    return uriBasePay() + "/child/bookvip.shtml" + (haveNative ? "?with_authenticate=app_native&" : "?");
}

// Each entry of the .def file becomes one member definition here, while the header turns the same
// entry into its declaration. The base column must name a builder, because the macro calls it.
#define SPROUT_URI(builder, base, appended) \
    std::string CloudManagerAddresses::builder() const { return base() + appended; }
#include "service/cloud_manager_uris.def"
#undef SPROUT_URI

}
