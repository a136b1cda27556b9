// Resources are found wherever the binary starts: the application's lookup
// serves the platform's own (string tables, named pictures) as well.
#include "app/common/app_resources.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "platform/ui/image.h"
#include "platform/ui/localized.h"
#include "platform/ui/string_table.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sprout {
namespace {

// Runs the test from a folder without resources, as a person starting the
// binary from their home folder would.
class ElsewhereTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = std::filesystem::current_path();
        m_elsewhere = std::filesystem::temp_directory_path() / ("sprout-elsewhere-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_elsewhere);
        std::filesystem::current_path(m_elsewhere);
        platform::Settings::shared().clear("resourcesDirectory");
        // As the application does at start-up.
        platform::setResourceLocator(appResourcePath);
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_elsewhere);
        platform::setStringTable("KebzImagePickerController", std::nullopt);
        platform::setLocalizedStrings({});
        platform::setResourceLocator({});
    }

    std::filesystem::path m_previous;
    std::filesystem::path m_elsewhere;
};

}

TEST_F(ElsewhereTest, StringTablesPicturesAndTheLanguageTableAreFound)
{
    EXPECT_EQ(platform::resourcePath("area.plist"), appResourcePath("area.plist"));
    EXPECT_TRUE(std::filesystem::exists(appResourcePath("area.plist")));

    // The album picker's title and footer.
    platform::setStringTable("KebzImagePickerController", std::nullopt);
    EXPECT_EQ(platform::localizedStringFromTable("title", "KebzImagePickerController", ""), "相册");
    EXPECT_EQ(platform::localizedStringFromTable("format_photos", "KebzImagePickerController", ""), "%ld 张照片");

    EXPECT_TRUE(platform::UIImage::imageNamed("black_page_control_active"));

    ASSERT_TRUE(platform::loadLocalizedStrings("zh-Hans"));
    EXPECT_EQ(platform::localizedString("Cancel"), "取消");
    EXPECT_EQ(platform::localizedString("Call"), "呼叫");
    EXPECT_EQ(platform::localizedString("Done"), "完成");
    EXPECT_EQ(platform::localizedString("Ok"), "确定");
    // A key the table lacks stays itself.
    EXPECT_EQ(platform::localizedString("No such key"), "No such key");
    EXPECT_FALSE(platform::loadLocalizedStrings("xx"));
    EXPECT_EQ(platform::localizedString("Cancel"), "取消");
}

}
