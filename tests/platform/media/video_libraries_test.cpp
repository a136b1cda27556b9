/*
 * Checks the loading of the FFmpeg functions: a missing file or function fails with its name in
 * the error, and a successful load gives one shared table on later calls too. The last part needs
 * the FFmpeg libraries installed.
 */
#include "platform/media/video_libraries.h"

#include <gtest/gtest.h>

using namespace sprout::platform;

TEST(VideoLibraries, MissingLibrariesOrFunctionsAreReportedByName)
{
    VideoLibraries functions;
    NSError error;
    EXPECT_FALSE(loadVideoLibraries({ "libsprout-no-such-video.so.1" }, functions, &error));
    EXPECT_NE(error.localizedDescription.find("not installed"), std::string::npos) << error.localizedDescription;
    EXPECT_NE(error.localizedDescription.find("libsprout-no-such-video.so.1"), std::string::npos);
    EXPECT_EQ(functions.avformat_open_input, nullptr) << "a failed load hands out nothing";

    // A library that is there but is not FFmpeg: every function is missing.
    error = {};
    // libz opens without trouble, so this failure comes from looking up the functions.
    EXPECT_FALSE(loadVideoLibraries({ "libz.so.1" }, functions, &error));
    EXPECT_NE(error.localizedDescription.find("missing av_strerror"), std::string::npos) << error.localizedDescription;

    const VideoLibraries* loaded = videoLibraries(&error);
    ASSERT_NE(loaded, nullptr) << error.localizedDescription;
    EXPECT_NE(loaded->sws_scale, nullptr);
    EXPECT_EQ(videoLibraries(nullptr), loaded) << "loaded once";
}
