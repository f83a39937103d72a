// Loads each image file once and hands out the same Texture while anything holds it. The cache
// does not keep textures alive by itself: the last holder frees the image (and the engine's
// reference counts stay honest for leak checks).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture.h"

namespace hd {

class Backend;

class TextureCache {
public:
    static TextureCache& instance();

    // The texture of an asset name (autoreleased when new), or null when the name is refused or
    // the file is missing or undecodable; those log one line naming the file.
    Texture* addImage(const std::string& name);
    // The texture already loaded for a name, or null.
    Texture* find(const std::string& name) const;

    // Decodes every live texture again from its file, keeping the Texture objects (the surface
    // and its textures were re-created).
    void reloadAll();

    // Textures are decoded by this backend from now on; the live ones move to it. Without a
    // backend only the PNG header is read, so sizes are still known.
    void attachBackend(Backend* b);
    // The backend is going away: forget its handles without touching it.
    void forgetBackend(Backend* b);
    Backend* backend() const { return backend_; }

    // Pixels per design unit the surface shows (1 at 960 x 640, 2 from 1440 x 960 up). At 2 a
    // texture is read from its "@2x" file where there is one; changing it reloads the live
    // textures, whose content sizes stay as they are.
    void setContentScale(float scale);
    float contentScale() const { return contentScale_; }
    // The name of the double-density file of an image: "hero.png" -> "hero@2x.png".
    static std::string doubleDensityName(const std::string& name);
    // An image that also has a "@4x" file is one drawn enlarged twice: it is read a density
    // higher than the surface's ("@2x" at 1, "@4x" at 2). "star.png" -> "star@4x.png".
    static std::string quadDensityName(const std::string& name);

    std::size_t size() const { return byName_.size(); }

    // Goes up whenever what a texture handle already drawn shows may have changed (a reload, a
    // freed handle, another filter, another backend): a picture kept from before is stale.
    uint64_t handleChanges() const { return handleChanges_; }

    // Textures whose file is still on its way (AssetCatalogue), and the files they wait for.
    bool hasPending() const;
    std::vector<std::string> pendingFiles() const;
    // Reads the pending textures whose file has come; returns how many are still pending.
    std::size_t loadArrived();

private:
    friend class Texture;
    TextureCache() = default;
    // A file just checked, and the size the check found.
    struct CheckedFile {
        std::string path;
        ImageSize size;
    };
    // Decodes (or, with no backend, checks) the texture's file; false, with the file named in
    // the asset problems, when it fails. A file the caller has just checked is not read again.
    bool load(Texture& t, const CheckedFile* checked = nullptr);
    // Picks the file for the current content scale: its path and its density.
    void choosePath(Texture& t) const;
    // The chosen file's name under the resource root.
    static std::string fileInUse(const Texture& t);
    void removed(Texture* t);

    std::unordered_map<std::string, Texture*> byName_;
    Backend* backend_ = nullptr;
    float contentScale_ = 1;
    uint64_t handleChanges_ = 0;
};

}  // namespace hd
