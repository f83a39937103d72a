// An image loaded from an asset file. Shared by sprites, labels and particle systems; the
// TextureCache hands out one Texture per file while anything still holds it.
//
// An image may be stored at a higher pixel density than the design screen ("hero@2x.png" beside
// "hero.png"). Its content size is always in design units, so sprites, labels and the game see
// the same sizes at every density; only the pixels drawn differ.
#pragma once

#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/render/Backend.h"

namespace hd {

class Texture : public Ref {
public:
    ~Texture() override;

    // The asset name it was loaded by ("hero.png").
    const std::string& fileName() const { return name_; }
    int pixelWidth() const { return size_.width; }
    int pixelHeight() const { return size_.height; }
    // Pixels per design unit of the file in use: 1, 2 for an "@2x" file, 4 for an "@4x" one.
    float contentScale() const { return scale_; }
    // Size in design units: pixels / content scale.
    Size contentSize() const {
        return Size(static_cast<float>(size_.width) / scale_, static_cast<float>(size_.height) / scale_);
    }
    // False for a file that was missing or undecodable: such a texture is 0 x 0 and draws nothing.
    bool isValid() const { return size_.width > 0 && size_.height > 0; }

    // Its file is still on its way (AssetCatalogue): the size is known, there is nothing to draw yet.
    bool isPending() const { return pending_; }

    // The handle in the backend the cache is attached to (0 when none).
    TextureHandle handle() const { return handle_; }
    void setLinearFilter(bool linear);
    bool isLinearFilter() const { return linear_; }
    // True when the backend found no transparent pixel in the image (it may skip blending).
    bool hasNoTransparentPixel() const { return opaque_; }

private:
    friend class TextureCache;
    Texture() = default;

    std::string name_;
    std::string path_;
    ImageSize size_;
    float scale_ = 1;
    TextureHandle handle_ = 0;
    bool linear_ = true;
    bool opaque_ = false;
    bool pending_ = false;
};

}  // namespace hd
