// Makes the demo's audio-book readings: short MP3 tones (32 kbit/s mono,
// 22.05 kHz) encoded with FFmpeg's libavcodec MP3 encoder, one per book.
//
//   g++ -std=c++20 -I tests tools/demo_audio/make_demo_audio.cpp \
//       -lavformat -lavcodec -lavutil -o /tmp/make_demo_audio
//   /tmp/make_demo_audio resources/demo/pictures

#include "support/media_fixtures.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const double seconds[] = { 12, 8, 10 };
    for (int book = 1; book <= 3; ++book) {
        auto mp3 = sprout::fixtures::encodeToneMp3(seconds[book - 1], 22050, 1, 32000);
        if (mp3.empty()) {
            std::fprintf(stderr, "no MP3 encoder\n");
            return 1;
        }
        std::string path = std::string(argv[1]) + "/audio-book-" + std::to_string(book) + ".mp3";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
    }
    return 0;
}
