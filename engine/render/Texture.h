// An image loaded from an asset file. Shared by sprites, labels and particle systems; the
// TextureCache hands out one Texture per file while anything still holds it.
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
    Size contentSize() const { return Size(static_cast<float>(size_.width), static_cast<float>(size_.height)); }
    // False for a file that was missing or undecodable: such a texture is 0 x 0 and draws nothing.
    bool isValid() const { return size_.width > 0 && size_.height > 0; }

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
    TextureHandle handle_ = 0;
    bool linear_ = true;
    bool opaque_ = false;
};

}  // namespace hd
