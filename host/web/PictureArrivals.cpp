/*
 * Links optional hooks on the page's Module object to the engine's asset catalogue and texture
 * cache. readCatalogue fills the catalogue once at start. After that WebHost polls waiting from
 * both its frame loop and its drawing, so the fields remember what the page was last told and
 * repeated calls send nothing new.
 */
#include "host/web/PictureArrivals.h"

#include <emscripten.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/render/AssetCatalogue.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"

namespace {

// {name: [width, height]} of the files still to come; the caller frees it.
EM_JS(char*, hd_page_catalogue, (), {
    var text = Module.hdCatalogue ? Module.hdCatalogue() : "{}";
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

EM_JS(void, hd_page_want, (const char* file), {
    if (Module.hdWant) Module.hdWant(UTF8ToString(file));
});

EM_JS(void, hd_page_waiting, (int on), {
    if (Module.hdWaiting) Module.hdWaiting(!!on);
});

EM_JS(void, hd_page_screen, (const char* name), {
    if (Module.hdScreen) Module.hdScreen(UTF8ToString(name));
});

}  // namespace

void PictureArrivals::readCatalogue() {
    char* text = hd_page_catalogue();
    // With exceptions off, bad text gives a discarded value, which fails the object test below
    // instead of throwing.
    nlohmann::json files = nlohmann::json::parse(text, nullptr, false);
    std::free(text);
    if (!files.is_object()) {
        hd::logLine("web: the page's list of files to come is not readable; every file is taken as there");
        return;
    }
    for (const auto& [name, size] : files.items()) {
        // A malformed size such as [64] leaves this at its default, and the file is still
        // registered as expected.
        hd::ImageSize s;
        if (size.is_array() && size.size() == 2 && size[0].is_number_integer() && size[1].is_number_integer())
            s = {size[0].get<int>(), size[1].get<int>()};
        hd::AssetCatalogue::expect(name, s);
    }
}

bool PictureArrivals::waiting() {
    hd::Scene* scene = hd::Director::instance().runningScene();
    if (scene && scene != screen_) {
        screen_ = scene;
        hd_page_screen(scene->sceneClassName().c_str());
    }
    hd::TextureCache& cache = hd::TextureCache::instance();
    // loadArrived runs only while something is pending, and its result must be above zero for the
    // wait to go on.
    bool still = cache.hasPending() && cache.loadArrived() > 0;
    if (still) {
        for (const std::string& f : cache.pendingFiles())
            if (asked_.insert(f).second) hd_page_want(f.c_str());
    }
    if (still != shown_) {
        shown_ = still;
        hd_page_waiting(still ? 1 : 0);
        // A pack that failed is asked for again the next time a picture of it is waited for.
        if (!still) asked_.clear();
    }
    return still;
}
