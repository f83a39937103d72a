// Where asset files are found. Names are plain relative paths under one resource root.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace hd {

class FileUtils {
public:
    // No asset of ours comes near this; a larger file is refused rather than read.
    static constexpr std::size_t kMostAssetBytes = 64u * 1024 * 1024;

    static void setResourceRoot(const std::string& dir);
    static const std::string& resourceRoot();

    // Names may one day come from data files, so they stay inside the root: no "..", no
    // absolute paths, no empty names.
    static bool isSafeName(const std::string& name);
    // Full path of an asset; empty (and one line logged naming it) when the name is refused.
    static std::string fullPath(const std::string& name);
    // True for a file that is there, and for one the AssetCatalogue expects.
    static bool exists(const std::string& name);
    // The whole file, or nothing when it is missing, not a regular file, larger than
    // kMostAssetBytes or the name is refused (the caller logs).
    static std::optional<std::string> readFile(const std::string& name);

    // The folder part of a name ("fx/fire.plist" -> "fx/"), empty for a plain name.
    static std::string directoryOf(const std::string& name);
    // A file named next to `base` (a texture named in a plist): the sibling when it exists,
    // otherwise the name as given.
    static std::string resolveSibling(const std::string& base, const std::string& name);
};

}  // namespace hd
