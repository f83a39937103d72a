#include "engine/render/TextureCache.h"

#include <fstream>

#include "engine/base/Log.h"
#include "engine/render/Backend.h"
#include "engine/render/FileUtils.h"

namespace hd {
namespace {

// Width and height from a PNG's IHDR chunk, for when no backend decodes images.
bool readPngHeader(const std::string& path, ImageSize& size) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (int i = 0; i < 8; ++i)
        if (h[i] != kSig[i]) return false;
    if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return false;
    auto be32 = [&](int at) {
        return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) | h[at + 3];
    };
    uint32_t w = be32(16), hgt = be32(20);
    if (w == 0 || hgt == 0 || w > 1u << 24 || hgt > 1u << 24) return false;
    size.width = static_cast<int>(w);
    size.height = static_cast<int>(hgt);
    return true;
}

}  // namespace

TextureCache& TextureCache::instance() {
    // Never destroyed: textures held by singletons may be released during static destruction.
    static TextureCache* cache = new TextureCache();
    return *cache;
}

Texture* TextureCache::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

Texture* TextureCache::addImage(const std::string& name) {
    if (Texture* t = find(name)) return t;
    std::string path = FileUtils::fullPath(name);  // logs a refused name
    if (path.empty()) return nullptr;
    if (!FileUtils::exists(name)) {
        logAssetProblem(name, "image file not found under " + FileUtils::resourceRoot());
        return nullptr;
    }
    auto* t = new Texture();
    t->name_ = name;
    t->path_ = path;
    load(*t);
    if (!t->isValid()) {
        logAssetProblem(name, "not a readable PNG image (truncated or not an image)");
        t->release();
        return nullptr;
    }
    byName_[name] = t;
    t->autorelease();
    return t;
}

void TextureCache::load(Texture& t) {
    t.size_ = {};
    if (backend_) {
        t.handle_ = backend_->loadTexture(t.path_, t.size_);
        if (!t.handle_) t.size_ = {};
        else backend_->setLinearFilter(t.handle_, t.linear_);
    } else {
        t.handle_ = 0;
        if (!readPngHeader(t.path_, t.size_)) t.size_ = {};
    }
}

void TextureCache::reloadAll() {
    for (auto& [name, t] : byName_) {
        if (backend_ && t->handle_) {
            if (backend_->reloadTexture(t->handle_, t->path_, t->size_)) {
                backend_->setLinearFilter(t->handle_, t->linear_);
                continue;
            }
            backend_->freeTexture(t->handle_);
            t->handle_ = 0;
        }
        load(*t);
        if (!t->isValid()) logAssetProblem(name, "could not be reloaded");
    }
}

void TextureCache::attachBackend(Backend* b) {
    if (b == backend_) return;
    for (auto& [name, t] : byName_) {
        if (backend_ && t->handle_) backend_->freeTexture(t->handle_);
        t->handle_ = 0;
    }
    backend_ = b;
    for (auto& [name, t] : byName_) load(*t);
}

void TextureCache::forgetBackend(Backend* b) {
    if (b != backend_) return;
    for (auto& [name, t] : byName_) t->handle_ = 0;
    backend_ = nullptr;
}

void TextureCache::removed(Texture* t) {
    auto it = byName_.find(t->name_);
    if (it != byName_.end() && it->second == t) byName_.erase(it);
    if (backend_ && t->handle_) backend_->freeTexture(t->handle_);
    t->handle_ = 0;
}

}  // namespace hd
