/*
 * Opens libraries at run time and checks what the caller gets back when that works and when it
 * does not. The general opener takes file names and function names and fills a list of addresses;
 * the cairo and curl loaders fill a table of function pointers. A failure must name the missing
 * file or function and leave the output alone, while a successful load is kept and handed out
 * again as the same pointer. The tests need libz, libcairo and libcurl installed, as they open
 * them by file name.
 */
#include "platform/media/cairo_library.h"
#include "platform/media/curl_library.h"
#include "platform/media/shared_libraries.h"

#include <gtest/gtest.h>

using namespace sprout::platform;

TEST(SharedLibraries, AFailedOpenNamesWhatIsMissingAndHandsOutNothing)
{
    // The address 1 is only a marker and is not followed; a list still one long after a failure
    // was neither cleared nor added to.
    std::vector<void*> symbols { reinterpret_cast<void*>(1) };
    NSError error;
    // libz opens, but one missing file is enough to fail the whole call.
    EXPECT_FALSE(openSharedLibraries({ "libz.so.1", "libsprout-no-such-library.so.1" }, { "zlibVersion" }, symbols,
        "Test libraries", "TestDomain", 7, &error));
    EXPECT_EQ(error.domain, "TestDomain");
    EXPECT_EQ(error.code, 7);
    // A reverse find limited to position 0 matches only at the start, so this checks the prefix
    // and leaves the system loader's own wording open.
    EXPECT_EQ(error.localizedDescription.rfind("Test libraries: not installed (cannot load libsprout-no-such-library.so.1: ", 0), 0u)
        << error.localizedDescription;
    EXPECT_EQ(symbols.size(), 1u) << "untouched";

    error = {};
    EXPECT_FALSE(openSharedLibraries({ "libz.so.1" }, { "zlibVersion", "sprout_no_such_function", "sprout_nor_this" },
        symbols, "Test libraries", "TestDomain", 7, &error));
    EXPECT_EQ(error.localizedDescription,
        "Test libraries: the installed version is not the one this program needs (missing sprout_no_such_function, sprout_nor_this)");
    EXPECT_EQ(symbols.size(), 1u) << "untouched";

    ASSERT_TRUE(openSharedLibraries({ "libz.so.1" }, { "zlibVersion" }, symbols, "Test libraries", "TestDomain", 7, &error));
    // One address, not two: a success replaces the old marker instead of adding to it.
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_NE(symbols[0], nullptr);
}

TEST(CairoLibrary, AMissingLibraryOrFunctionIsReportedByNameAndTheInstalledOneLoadsOnce)
{
    CairoLibrary functions;
    NSError error;
    EXPECT_FALSE(loadCairoLibrary({ "libsprout-no-such-cairo.so.2" }, functions, &error));
    EXPECT_NE(error.localizedDescription.find("The drawing library: not installed"), std::string::npos)
        << error.localizedDescription;
    EXPECT_NE(error.localizedDescription.find("libsprout-no-such-cairo.so.2"), std::string::npos);
    EXPECT_EQ(functions.cairo_create, nullptr) << "a failed load hands out nothing";

    // A library that is there but is not cairo: every function is missing.
    error = {};
    EXPECT_FALSE(loadCairoLibrary({ "libz.so.1" }, functions, &error));
    EXPECT_NE(error.localizedDescription.find("missing cairo_image_surface_create"), std::string::npos)
        << error.localizedDescription;

    EXPECT_EQ(cairoLibraryFile(), "libcairo.so.2");
    const CairoLibrary* loaded = cairoLibrary(&error);
    ASSERT_NE(loaded, nullptr) << error.localizedDescription;
    EXPECT_NE(loaded->cairo_show_text, nullptr);
    EXPECT_EQ(cairoLibrary(nullptr), loaded) << "loaded once";
}

TEST(CurlLibrary, AMissingLibraryIsReportedByNameAndTheInstalledOneParsesAddresses)
{
    CurlLibrary functions;
    NSError error;
    EXPECT_FALSE(loadCurlLibrary({ "libsprout-no-such-curl.so.4" }, functions, &error));
    EXPECT_NE(error.localizedDescription.find("The transfer library: not installed"), std::string::npos)
        << error.localizedDescription;
    EXPECT_EQ(functions.curl_easy_init, nullptr) << "a failed load hands out nothing";

    EXPECT_EQ(curlLibraryFile(), "libcurl.so.4");
    const CurlLibrary* loaded = curlLibrary(&error);
    ASSERT_NE(loaded, nullptr) << error.localizedDescription;
    EXPECT_EQ(curlLibrary(nullptr), loaded) << "loaded once";

    auto parsed = parseCurlUrl("HTTP://User@Example.COM:8080/a?b", CURLU_NON_SUPPORT_SCHEME);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(curlUrlPart(parsed, CURLUPART_SCHEME), "http");
    EXPECT_EQ(curlUrlPart(parsed, CURLUPART_PORT), "8080");
    EXPECT_EQ(curlUrlPart(parsed, CURLUPART_USER), "User");
    EXPECT_EQ(curlUrlPart(parsed, CURLUPART_FRAGMENT), "") << "a part the address lacks";
    // With no flags the parser neither guesses nor assumes a scheme, so text without one is
    // refused.
    EXPECT_FALSE(parseCurlUrl("not an address", 0));
}
