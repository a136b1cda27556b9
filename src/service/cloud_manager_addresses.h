#pragma once

#include <cstdint>
#include <string>

namespace sprout {

// The address builders of the service facade: each returns the base address
// of one endpoint family on the configured hosts ("http://host:port" and the
// path, never a trailing "/"); a request appends its own path and query
// through ServiceAddress, which encodes what it appends. Builders escape
// nothing themselves.
// A fresh text on every call; any thread.
class CloudManagerAddresses {
public:
    virtual ~CloudManagerAddresses() = default;

    // Roots on the API host.
    std::string usriBaseAPI_URL() const;  // /api/rest
    std::string uriBase() const;          // /api/rest/v1
    std::string uriBaseV2() const;
    std::string uriBaseV3() const;
    std::string uriBaseV4() const;
    std::string uriTopicV40() const;      // /api/rest/topic/v40
    // The payment pages on the web host: /app/pay.
    std::string uriBasePay() const;

    // The version check, with the current time in milliseconds as "t" so
    // every call differs.
    std::string uriVersion() const;
    // Whole addresses that carry the cached account's session key.
    std::string uriLoadSchoolDetail(int64_t schoolId) const;
    std::string uriTeacherConsultingWithNewsId(int64_t newsId) const;
    std::string uriGetTeacherTrainDetailUrl(int64_t courseId) const;
    std::string uriGetTrainCompanyUrl(int64_t companyId) const;
    // The membership page, ending in "?" or, for native payment,
    // "?with_authenticate=app_native&", ready for the caller's parameters.
    std::string uriPayHaveNativeStr(bool haveNative) const;

#define SPROUT_URI(builder, base, appended) std::string builder() const;
#include "service/cloud_manager_uris.def"
#undef SPROUT_URI

protected:
    // The session key the addresses above carry: the cached account's,
    // whatever its sign-in state; empty when no account is cached.
    virtual std::string addressSessionKey() const = 0;
};

}
