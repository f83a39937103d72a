/*
 * Turns asset names into paths under one resource root, shared by the whole process. isSafeName is
 * the gate that fullPath and exists apply before they join root and name, and readFile goes
 * through both. A refused name is logged by fullPath and comes back as an empty path, while exists
 * just says no.
 */
#include "engine/render/FileUtils.h"

#include <sys/stat.h>

#include "engine/base/Log.h"
#include "engine/base/RegularFile.h"
#include "engine/render/AssetCatalogue.h"

namespace hd {
namespace {
std::string g_root = ".";
}

void FileUtils::setResourceRoot(const std::string& dir) { g_root = dir.empty() ? "." : dir; }
const std::string& FileUtils::resourceRoot() { return g_root; }

bool FileUtils::isSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    if (name.find(':') != std::string::npos) return false;  // "C:..." on a desktop host
    // Each part between slashes of either kind is checked whole, so "a/../b" is refused but "a..b"
    // passes.
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

std::string FileUtils::fullPath(const std::string& name) {
    if (!isSafeName(name)) {
        logAssetProblem(name, "refused asset name (empty, absolute or with \"..\"); use a name under the resource folder");
        return {};
    }
    return g_root + "/" + name;
}

bool FileUtils::exists(const std::string& name) {
    if (!isSafeName(name)) return false;
    struct stat st {};
    if (::stat((g_root + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    return AssetCatalogue::isComing(name);  // a picture still on its way counts as there
}

std::optional<std::string> FileUtils::readFile(const std::string& name) {
    std::string path = fullPath(name);
    // exists is also true for a picture still on its way, which has no file to read yet, so that
    // case is ruled out separately.
    if (path.empty() || !exists(name) || AssetCatalogue::isComing(name)) return std::nullopt;
    return readRegularFile(path, kMostAssetBytes).bytes;
}

std::string FileUtils::directoryOf(const std::string& name) {
    std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// With base "fx/fire.plist", "fire.png" becomes "fx/fire.png" if that exists.
std::string FileUtils::resolveSibling(const std::string& base, const std::string& name) {
    std::string dir = directoryOf(base);
    if (!dir.empty() && exists(dir + name)) return dir + name;
    return name;
}

}  // namespace hd
