/*
 * Checks how one shared settings object picks a value from overrides, environment variables, a
 * JSON file and the caller's fallback, and how it names and masks keys. The file tests write
 * settings.json first and then call reset(), because the object keeps both its overrides and the
 * file's contents until told to forget them. Values come back as text whatever their JSON type
 * was.
 */
#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

using namespace sprout::platform;

namespace {

// Replaces the whole file. The temporary stream is closed at the end of its statement, so the text
// is on disk before a caller goes on to reset the settings.
void writeSettingsFile(std::string_view text)
{
    ASSERT_TRUE(ensureDataHome());
    std::ofstream(dataHome() / "settings.json") << text;
}

}

TEST(Settings, OverrideBeatsEnvironmentBeatsFileBeatsFallback)
{
    writeSettingsFile(R"({"apiHost":"file.example","apiPort":8080})");
    Settings& settings = Settings::shared();
    settings.reset();

    EXPECT_EQ(settings.value("webHost", "compiled.example"), "compiled.example");
    // The fallback passed on the line before is not remembered: without one, the same key has no
    // value.
    EXPECT_FALSE(settings.value("webHost"));
    EXPECT_EQ(settings.value("apiHost", "compiled.example"), "file.example");
    EXPECT_EQ(settings.value("apiPort"), "8080");

    ::setenv("SPROUT_API_HOST", "env.example", 1);
    EXPECT_EQ(settings.value("apiHost", "compiled.example"), "env.example");

    settings.set("apiHost", "127.0.0.1");
    EXPECT_EQ(settings.value("apiHost", "compiled.example"), "127.0.0.1");

    // Clearing removes just the override, so the layers below show through again: first the
    // environment, then, once the variable is gone, the file.
    settings.clear("apiHost");
    EXPECT_EQ(settings.value("apiHost"), "env.example");
    ::unsetenv("SPROUT_API_HOST");
    EXPECT_EQ(settings.value("apiHost"), "file.example");
}

TEST(Settings, FileValuesOfEveryAcceptedKindBecomeText)
{
    writeSettingsFile(R"({"port":"80","count":3,"ratio":0.5,"flag":true,"list":[1],"nested":{"a":"b"},"nothing":null})");
    Settings& settings = Settings::shared();
    settings.reset();

    EXPECT_EQ(settings.value("port"), "80");
    EXPECT_EQ(settings.value("count"), "3");
    EXPECT_EQ(settings.value("ratio"), "0.5");
    EXPECT_EQ(settings.value("flag"), "true");
    for (const char* skipped : { "list", "nested", "nothing" })
        EXPECT_FALSE(settings.value(skipped)) << skipped;
}

TEST(Settings, DamagedFileIsIgnoredAndLeftInPlace)
{
    // One text with broken syntax and two that are valid JSON but not an object, an array and a
    // bare string: all three count as damaged.
    for (const char* text : { "{not json", "[\"a\",\"b\"]", "\"apiHost\"" }) {
        writeSettingsFile(text);
        Settings::shared().reset();
        EXPECT_EQ(Settings::shared().value("apiHost", "fallback"), "fallback") << text;
        EXPECT_EQ(readFileContents(dataHome() / "settings.json"), text);
    }
}

TEST(Settings, ResetForgetsOverridesAndRereadsTheFile)
{
    writeSettingsFile(R"({"imageHost":"one"})");
    Settings& settings = Settings::shared();
    settings.reset();
    settings.set("fileHost", "override");
    EXPECT_EQ(settings.value("imageHost"), "one");

    writeSettingsFile(R"({"imageHost":"two"})");
    // The file has changed on disk, but the contents read earlier are used until reset().
    EXPECT_EQ(settings.value("imageHost"), "one");
    settings.reset();
    EXPECT_EQ(settings.value("imageHost"), "two");
    EXPECT_FALSE(settings.value("fileHost"));
}

TEST(Settings, EnvironmentNamesAreUpperSnakeCase)
{
    // A capital after a small letter or digit starts a new word. In a run of capitals the last one
    // starts the next word if a small letter follows, so imageURLHost splits into image, URL and
    // Host. Dots and underscores already separate words and become one underscore.
    const std::pair<const char*, const char*> cases[] = {
        { "apiHost", "SPROUT_API_HOST" },
        { "port", "SPROUT_PORT" },
        { "signSalt", "SPROUT_SIGN_SALT" },
        { "alipayPrivateKey", "SPROUT_ALIPAY_PRIVATE_KEY" },
        { "imageURLHost", "SPROUT_IMAGE_URL_HOST" },
        { "apiURL", "SPROUT_API_URL" },
        { "weibo2AppKey", "SPROUT_WEIBO2_APP_KEY" },
        { "web_host", "SPROUT_WEB_HOST" },
        { "qq.appId", "SPROUT_QQ_APP_ID" },
    };
    for (const auto& [key, name] : cases)
        EXPECT_EQ(Settings::environmentName(key), name) << key;
}

TEST(Settings, SecretKeysAreRecognisedAndMaskedForLogs)
{
    // Case and underscores do not matter to the match, and ending in Key is not enough:
    // weiboAppKey is shown, alipayPrivateKey is not.
    const std::pair<const char*, bool> cases[] = {
        { "signSalt", true },
        { "wechatAppSecret", true },
        { "alipayPrivateKey", true },
        { "alipay_private_key", true },
        { "adminPassword", true },
        { "SECRET", true },
        { "apiHost", false },
        { "weiboAppKey", false },
        { "port", false },
    };
    for (const auto& [key, secret] : cases)
        EXPECT_EQ(Settings::isSecretKey(key), secret) << key;

    Settings& settings = Settings::shared();
    settings.set("signSalt", "0123456789abcd");
    settings.set("apiHost", "h.example");
    EXPECT_EQ(settings.loggableValue("signSalt"), "***");
    EXPECT_EQ(settings.loggableValue("apiHost"), "h.example");
    EXPECT_EQ(settings.loggableValue("missingKey"), "(unset)");
}

TEST(Settings, ConcurrentReadersAndWritersAgree)
{
    writeSettingsFile(R"({"apiHost":"file.example"})");
    Settings& settings = Settings::shared();
    settings.reset();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&settings, t] {
            // Each thread writes a key of its own, so it must read back exactly what it just set,
            // while all of them share the file's apiHost. The clear comes after the check, and the
            // next round sets the key again.
            std::string key = "key" + std::to_string(t);
            for (int i = 0; i < 500; ++i) {
                settings.set(key, std::to_string(i));
                EXPECT_EQ(settings.value(key), std::to_string(i));
                EXPECT_EQ(settings.value("apiHost"), "file.example");
                if (i % 100 == 0)
                    settings.clear(key);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
}
