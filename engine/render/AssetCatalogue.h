// Asset files that belong to the game but are not on the file system yet. A browser fetches its
// pictures in the background while the game already runs: a texture of such a file is made at
// the size given here, so every sprite is laid out as it will be, and is filled once the file
// has come. Empty on the desktop, the phone and in the simulator, where every file is there.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "engine/render/Backend.h"

namespace hd {

class AssetCatalogue {
public:
    // name (as under the resource root) is on its way; a picture gives its size in pixels, any
    // other file {0, 0}.
    static void expect(const std::string& name, ImageSize size);
    static void clear();
    // Whether the file is expected and not there yet.
    static bool isComing(const std::string& name);
    // The size of a picture expected and not there yet.
    static std::optional<ImageSize> comingSize(const std::string& name);

private:
    static std::unordered_map<std::string, ImageSize>& expected();
};

}  // namespace hd
