/*
 * Parses tables of quoted key and text pairs and looks texts up in table files found through a
 * setting. The parser is tested on strings alone, with its error messages. The look-up keeps each
 * table it has read for the rest of the process, so that test must set the folder before the first
 * look-up and forget its tables afterwards.
 */
#include "platform/ui/string_table.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sprout::platform;

TEST(StringTable, ParsesQuotedPairsWithCommentsAndEscapes)
{
    // In a raw string the backslashes reach the parser as written, so it is the parser that turns
    // \" and \n into a quote and a line break.
    auto table = parseStringsFile(R"(/* the picker */
"title" = "相册";   // the list
"quote" = "a \"b\" \\ c\nd";
"empty"="";
)");
    ASSERT_TRUE(table);
    EXPECT_EQ(*table, (StringTable { { "title", "相册" }, { "quote", "a \"b\" \\ c\nd" }, { "empty", "" } }));
}

TEST(StringTable, MalformedTextIsRefusedWithItsLine)
{
    // One bad pair refuses the whole text, even after a good one, as in the second case. A text
    // left open is reported at the line where it starts, although the input runs on to the next.
    const std::pair<const char*, const char*> cases[] = {
        { "\"a\" = \"b\"", "line 1: expected ';' after the text" },
        { "\"a\" = \"b\";\n\"c\" \"d\";", "line 2: expected '=' after the key" },
        { "\"a\" = \"b;\n", "line 1: expected a quoted text" },
        { "/* open", "line 1: unclosed comment" },
        { "a = \"b\";", "line 1: expected a quoted key" },
    };
    for (const auto& [text, reason] : cases) {
        std::string error;
        EXPECT_FALSE(parseStringsFile(text, &error)) << text;
        EXPECT_EQ(error, reason) << text;
    }
}

namespace {

// Tables are read once per process: the test forgets the ones it reads, and
// the folder it points at, before and after, so no other test sees them.
struct ForgottenStringTables {
    ForgottenStringTables() { forget(); }
    // Clearing up in the destructor also covers an ASSERT that leaves the test early.
    ~ForgottenStringTables() { forget(); }
    ForgottenStringTables(const ForgottenStringTables&) = delete;
    ForgottenStringTables& operator=(const ForgottenStringTables&) = delete;

    static void forget()
    {
        // Setting no table drops the kept one, so the next look-up reads the file again. A table
        // newly read by the test belongs in this list.
        for (const char* table : { "Picker", "Broken", "Absent" })
            setStringTable(table, std::nullopt);
        Settings::shared().clear("resourcesDirectory");
    }
};

}

TEST(StringTable, LooksUpTheFileOnceAndFallsBackToTheDefault)
{
    ForgottenStringTables forgotten;
    auto folder = std::filesystem::path(documentsDirectory()) / "strings";
    std::filesystem::create_directories(folder);
    Settings::shared().set("resourcesDirectory", folder.string());
    ASSERT_TRUE(writeFileAtomically(folder / "Picker.strings", "\"title\" = \"相册\";"));
    // The file breaks off after the equals sign, so it does not parse and the look-up gives the
    // default.
    ASSERT_TRUE(writeFileAtomically(folder / "Broken.strings", "\"title\" = "));

    EXPECT_EQ(localizedStringFromTable("title", "Picker", ""), "相册");
    EXPECT_EQ(localizedStringFromTable("missing", "Picker", "默认"), "默认");
    EXPECT_EQ(localizedStringFromTable("title", "Broken", "x"), "x") << "a malformed file is an empty table";
    EXPECT_EQ(localizedStringFromTable("title", "Absent", ""), "");

    ASSERT_TRUE(writeFileAtomically(folder / "Picker.strings", "\"title\" = \"changed\";"));
    EXPECT_EQ(localizedStringFromTable("title", "Picker", ""), "相册") << "read once";
    setStringTable("Picker", std::nullopt);
    EXPECT_EQ(localizedStringFromTable("title", "Picker", ""), "changed");
    // A table set from code is used in place of the file, which still says "changed".
    setStringTable("Picker", StringTable { { "title", "set" } });
    EXPECT_EQ(localizedStringFromTable("title", "Picker", ""), "set");
}
