#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/base/RegularFile.h"
#include "engine/render/AssetCatalogue.h"
#include "engine/render/Backend.h"
#include "engine/render/FileUtils.h"
#include "engine/render/PngCheck.h"

namespace hd {
namespace {

// Checks the file and gives its size, for when no backend decodes images (and before one does,
// so that a damaged file is named once and never reaches a decoder).
bool checkImageFile(const std::string& path, ImageSize& size, std::string& problem) {
    FileBytes file = readRegularFile(path, kMostImageFileBytes);
    if (!file.bytes) {
        problem = file.problem;
        return false;
    }
    return checkPng(*file.bytes, size, problem);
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
    // A plain file still on its way is not waited for when another density is drawn: load
    // checks the file it picks.
    const bool plainComing = AssetCatalogue::isComing(name);
    ImageSize checked;
    std::string problem;
    if (!plainComing && !checkImageFile(path, checked, problem)) {
        logAssetProblem(name, "damaged image, not loaded: " + problem);
        t->release();
        return nullptr;
    }
    const CheckedFile file{path, checked};
    if (!load(*t, plainComing ? nullptr : &file)) {
        t->release();
        return nullptr;
    }
    byName_[name] = t;
    t->autorelease();
    return t;
}

namespace {

std::string densityName(const std::string& name, const char* suffix) {
    std::size_t dot = name.rfind('.');
    std::size_t slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

}  // namespace

std::string TextureCache::doubleDensityName(const std::string& name) { return densityName(name, "@2x"); }

std::string TextureCache::quadDensityName(const std::string& name) { return densityName(name, "@4x"); }

void TextureCache::choosePath(Texture& t) const {
    t.scale_ = 1;
    t.path_ = FileUtils::fullPath(t.name_);
    // A picture that the game only ever shows enlarged twice (the level list's star icon) comes
    // with an "@4x" file too, and is read one density above the surface's, so it stays sharp.
    std::string quad = quadDensityName(t.name_);
    const bool enlarged = FileUtils::exists(quad);
    const float wanted = contentScale_ * (enlarged ? 2.f : 1.f);
    if (wanted >= 4) {
        t.path_ = FileUtils::fullPath(quad);
        t.scale_ = 4;
        return;
    }
    if (wanted < 2) return;
    std::string hd = doubleDensityName(t.name_);
    if (!FileUtils::exists(hd)) return;
    t.path_ = FileUtils::fullPath(hd);
    t.scale_ = 2;
}

void TextureCache::setContentScale(float scale) {
    scale = scale >= 2 ? 2.f : 1.f;
    if (scale == contentScale_) return;
    contentScale_ = scale;
    reloadAll();
}

std::string TextureCache::fileInUse(const Texture& t) {
    const std::size_t root = FileUtils::resourceRoot().size() + 1;
    return t.path_.size() > root ? t.path_.substr(root) : t.name_;
}

bool TextureCache::load(Texture& t, const CheckedFile* file) {
    t.size_ = {};
    t.handle_ = 0;
    choosePath(t);
    t.opaque_ = false;
    t.pending_ = false;
    if (auto coming = AssetCatalogue::comingSize(fileInUse(t))) {
        t.size_ = *coming;
        t.pending_ = true;
        return true;
    }
    std::string problem;
    ImageSize checked;
    // The file picked may be another density than the one addImage checked; the same one is
    // not read and checked twice (the check is most of a short simulator run).
    if (file && file->path == t.path_) {
        checked = file->size;
    } else if (!checkImageFile(t.path_, checked, problem)) {
        problem = "damaged image, not loaded: " + problem;
    }
    if (problem.empty() && backend_) {
        t.handle_ = backend_->loadTexture(t.path_, t.size_);
        if (t.handle_) {
            backend_->setLinearFilter(t.handle_, t.linear_);
            t.opaque_ = backend_->textureIsOpaque(t.handle_);
        } else {
            problem = "image could not be decoded (damaged or changed since it was checked)";
        }
    } else if (problem.empty()) {
        t.size_ = checked;
    }
    if (problem.empty()) return true;
    t.size_ = {};
    // Also when the first decode comes late (a backend attached at the first picture): the
    // file is named like any other bad asset, so the simulator's missing assets show it.
    logAssetProblem(t.name_, problem);
    return false;
}

void TextureCache::reloadAll() {
    ++handleChanges_;
    for (auto& [name, t] : byName_) {
        if (backend_ && t->handle_) {
            choosePath(*t);
            ImageSize checked;
            std::string problem;
            if (checkImageFile(t->path_, checked, problem) &&
                backend_->reloadTexture(t->handle_, t->path_, t->size_)) {
                backend_->setLinearFilter(t->handle_, t->linear_);
                t->opaque_ = backend_->textureIsOpaque(t->handle_);
                continue;
            }
            backend_->freeTexture(t->handle_);
            t->handle_ = 0;
        }
        load(*t);  // names the file when it fails
    }
}

bool TextureCache::hasPending() const {
    for (const auto& [name, t] : byName_)
        if (t->pending_) return true;
    return false;
}

std::vector<std::string> TextureCache::pendingFiles() const {
    std::vector<std::string> files;
    for (const auto& [name, t] : byName_)
        if (t->pending_) files.push_back(fileInUse(*t));
    return files;
}

std::size_t TextureCache::loadArrived() {
    std::size_t still = 0;
    for (auto& [name, t] : byName_) {
        if (!t->pending_) continue;
        if (AssetCatalogue::isComing(fileInUse(*t))) {
            ++still;
            continue;
        }
        load(*t);  // names the file when it fails
    }
    return still;
}

void TextureCache::attachBackend(Backend* b) {
    if (b == backend_) return;
    ++handleChanges_;
    for (auto& [name, t] : byName_) {
        if (backend_ && t->handle_) backend_->freeTexture(t->handle_);
        t->handle_ = 0;
    }
    backend_ = b;
    for (auto& [name, t] : byName_) load(*t);
}

void TextureCache::forgetBackend(Backend* b) {
    if (b != backend_) return;
    ++handleChanges_;
    for (auto& [name, t] : byName_) t->handle_ = 0;
    backend_ = nullptr;
}

void TextureCache::removed(Texture* t) {
    auto it = byName_.find(t->name_);
    if (it != byName_.end() && it->second == t) byName_.erase(it);
    if (backend_ && t->handle_) {
        backend_->freeTexture(t->handle_);
        ++handleChanges_;  // a backend may hand the number out again
    }
    t->handle_ = 0;
}

}  // namespace hd
