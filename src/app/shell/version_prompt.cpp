/*
 * Turns the outcome of a version check into a stored record and, when due, an update alert.
 * Versions are compared as integers: the installed one by the last part of its text, the server's
 * by its revision and minimum-support texts. The stored latest version is read before it is
 * overwritten, because the old value tells whether a build was already reported.
 */
#include "app/shell/version_prompt.h"

#include "app/shell/shell_support.h"

#include "service/http_result.h"

#include "core/model/system_info.h"
#include "core/store/db_manager.h"

#include "platform/ui/alert.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/localized.h"

#include <nlohmann/json.hpp>

#include <string>

namespace sprout {

namespace {

int64_t versionPromptInteger(const std::string& text) { return integerValue(nlohmann::json(text)); }

constexpr const char* kVersionTooOldWarning
    = "您的版本太旧，可能导致相册、成长记等功能无法正常使用。如您在使用中发现有功能异常 请您升级到最新版本";

}

int64_t buildNumberOfVersion(std::string_view version)
{
    auto dot = version.rfind('.');
    // A text without a dot counts as its own last component, so "17" and "2.4.17" both give 17.
    auto last = dot == std::string_view::npos ? version : version.substr(dot + 1);
    return versionPromptInteger(std::string(last));
}

std::shared_ptr<platform::CustomAlertView> presentVersionCheckOutcome(const std::shared_ptr<VersionInfo>& version,
    const CMErrorPtr& error, const std::shared_ptr<platform::CustomAlertView>& visible)
{
    if (error || !version)
        return nullptr;
    auto& store = DBManager::sharedInstance();
    auto current = store.getCurrentVersion().value_or("");
    if (current == kUnversionedBuild)
        return nullptr;

    int64_t installed = buildNumberOfVersion(current);
    int64_t server = versionPromptInteger(version->revision);
    int64_t minimum = versionPromptInteger(version->minSupport);
    auto latest = store.getLatestVersion();
    int64_t known = latest ? versionPromptInteger(latest->revision) : 0;

    // No alert for an equal or older build, yet the record may still advance: installed 17, server
    // 17, known 15 stores 17.
    if (server <= installed) {
        if (server > known)
            store.saveLatestVersion(*version);
        return nullptr;
    }
    store.saveLatestVersion(*version);
    std::string title = "版本更新：" + version->version;
    if (visible && visible->isVisible())
        return nullptr;

    // With installed 17, server 20 and known 20, a minimum of 18 still prompts, while a minimum of
    // 10 stays quiet.
    bool unsupported = installed < minimum;
    if (!unsupported && server <= known)
        return nullptr;

    std::string address = version->relativePath;
    // The handler can run after this function has returned, so it holds its own copies of the
    // address and the flag.
    auto alert = platform::CustomAlertView::make(title, version->releaseNote, "我知道了", "立即更新", [address, unsupported](bool, long index) {
        if (index == 1) {
            openOutsideAddress(address);
        } else if (unsupported) {
            UIAlertView::make("提示", kVersionTooOldWarning, localizedString("Ok"))->show();
        }
    });
    alert->show();
    return alert;
}

}
