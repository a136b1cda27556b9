#pragma once

#include <string>

namespace sprout {

// The outside services' credentials: settings of these names over
// compiled-in defaults of the services' forms. The push client's secret has
// no default: without the setting the client starts with an empty secret.
struct VendorCredentials {
    static std::string wechatAppId();      // "wx" + 16 hex digits
    static std::string weiboAppKey();      // 10 digits
    static std::string qqAppId();          // 10 digits
    static std::string analyticsAppKey();  // 12 upper-case letters and digits
    static std::string crashReportAppId(); // 9 digits
    static std::string pushAppId();        // 22 letters and digits
    static std::string pushAppKey();
    static std::string pushAppSecret();
    // The running build's version ("bundleVersion", else the build's own).
    static std::string bundleVersion();
};

}
