/*
 * Finds bundled pictures by name and keeps the decoded ones in a process-wide map keyed by full
 * path. imageNamed tries the candidate paths in order, takes the first regular file, and decodes
 * it unless the map already holds it. Because the path is the key, a changed resource folder leads
 * to different entries.
 */
#include "platform/media/image_resources.h"

#include "platform/media/image_codec.h"

#include "platform/foundation/settings.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sprout::platform {

namespace {

// The default screen is drawn at scale 2, so its pictures come first.
constexpr std::string_view kSuffixes[] = { "@2x.png", "@3x.png", ".png" };

struct NamedCache {
    std::mutex mutex;
    // guarded by mutex
    std::map<std::filesystem::path, ImagePtr> images;
};

NamedCache& cache()
{
    static NamedCache instance;
    return instance;
}

double scaleInFileName(const std::filesystem::path& file)
{
    const std::string stem = file.stem().string();
    if (stem.ends_with("@3x"))
        return 3.0;
    if (stem.ends_with("@2x"))
        return 2.0;
    return 1.0;
}

std::vector<std::filesystem::path> candidates(std::string_view name)
{
    const std::filesystem::path folder = resourceDirectory();
    std::vector<std::filesystem::path> paths;
    if (std::filesystem::path(name).has_extension())
        paths.push_back(folder / std::string(name));
    for (std::string_view suffix : kSuffixes)
        paths.push_back(folder / (std::string(name) + std::string(suffix)));
    return paths;
}

}

std::filesystem::path resourceDirectory()
{
    if (auto configured = Settings::shared().value("resourceDirectory"); configured && !configured->empty())
        return *configured;
    std::error_code ec;
    return std::filesystem::current_path(ec) / "resources";
}

ImagePtr imageNamed(std::string_view name)
{
    // A name that climbs out of the folder is not a resource.
    if (name.empty() || name.find("..") != std::string_view::npos || name.front() == '/')
        return nullptr;
    for (const auto& path : candidates(name)) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            continue;
        {
            // Held for the lookup only, so a slow decode does not block other callers.
            std::lock_guard lock(cache().mutex);
            if (auto found = cache().images.find(path); found != cache().images.end())
                return found->second;
        }
        auto decoded = decodeImageFromFile(path);
        // A file that exists but does not decode ends the search; later candidates are not tried.
        if (!decoded)
            return nullptr;
        auto image = std::make_shared<const Image>(
            decoded.value().withScale(scaleInFileName(path), decoded.value().orientation()));
        std::lock_guard lock(cache().mutex);
        // If two threads decoded the same file, emplace keeps the first entry and both callers
        // share it.
        return cache().images.emplace(path, std::move(image)).first->second;
    }
    return nullptr;
}

void clearNamedImages()
{
    std::lock_guard lock(cache().mutex);
    cache().images.clear();
}

}
