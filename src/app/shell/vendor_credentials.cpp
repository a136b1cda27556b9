/*
 * Looks up each credential in the shared settings under the name of its method and falls back to a
 * built-in value. Nothing is cached here, so every call asks the settings again.
 */
#include "app/shell/vendor_credentials.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"

namespace sprout {

namespace {

std::string credentialSetting(const char* key, const char* fallback) { return platform::Settings::shared().value(key, fallback); }

}

std::string VendorCredentials::wechatAppId() { return credentialSetting("wechatAppId", "wxeb6fc813de91c226"); }
std::string VendorCredentials::weiboAppKey() { return credentialSetting("weiboAppKey", "3018264795"); }
std::string VendorCredentials::qqAppId() { return credentialSetting("qqAppId", "1104857362"); }
std::string VendorCredentials::analyticsAppKey() { return credentialSetting("analyticsAppKey", "SPROUT2K9Q7X"); }
std::string VendorCredentials::crashReportAppId() { return credentialSetting("crashReportAppId", "900012345"); }
std::string VendorCredentials::pushAppId() { return credentialSetting("pushAppId", "SproutPushApp000000001"); }
std::string VendorCredentials::pushAppKey() { return credentialSetting("pushAppKey", "SproutPushKey000000001"); }
std::string VendorCredentials::pushAppSecret() { return credentialSetting("pushAppSecret", ""); }
// The temporary version string lives until the whole call has finished, so the pointer from
// c_str() stays valid while credentialSetting uses it.
std::string VendorCredentials::bundleVersion() { return credentialSetting("bundleVersion", platform::appVersion().c_str()); }

}
