// The pictures the page fetches after the first frame (the web build's packs): the game is told
// which files are still coming, and while a picture on show has not come the game waits, with
// a small indicator on the page, rather than drawing holes.
#pragma once

#include <set>
#include <string>

class PictureArrivals {
public:
    // Names every file the page has not yet got to the asset catalogue, before the game starts.
    static void readCatalogue();
    // True while a texture in use still waits for its file: the page is asked for it and shows
    // its indicator. Reads the files that have come, and tells the page when another screen
    // shows, so that the pictures of the screens near it come next.
    bool waiting();

private:
    std::set<std::string> asked_;
    bool shown_ = false;
    const void* screen_ = nullptr;  // compared only, never followed
};
