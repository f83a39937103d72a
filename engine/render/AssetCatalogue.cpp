/*
 * Keeps one table of awaited files for the whole process; a lookup checks the disk and drops the
 * entry once the file is there.
 */
#include "engine/render/AssetCatalogue.h"

#include <sys/stat.h>

#include "engine/render/FileUtils.h"

namespace hd {

std::unordered_map<std::string, ImageSize>& AssetCatalogue::expected() {
    static std::unordered_map<std::string, ImageSize> names;
    return names;
}

void AssetCatalogue::expect(const std::string& name, ImageSize size) {
    // An unsafe name is silently skipped, so no lookup joins it to the resource root.
    if (FileUtils::isSafeName(name)) expected()[name] = size;
}

void AssetCatalogue::clear() { expected().clear(); }

bool AssetCatalogue::isComing(const std::string& name) { return comingSize(name).has_value(); }

std::optional<ImageSize> AssetCatalogue::comingSize(const std::string& name) {
    auto& names = expected();
    if (names.empty()) return std::nullopt;
    auto it = names.find(name);
    if (it == names.end()) return std::nullopt;
    struct stat st {};
    if (::stat((FileUtils::resourceRoot() + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // Later calls answer nothing without a stat, until expect names the file again.
        names.erase(it);  // it has come
        return std::nullopt;
    }
    return it->second;
}

}  // namespace hd
