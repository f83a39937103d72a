// Reading the settings file one member at a time, so that one bad value costs only its own key.
//
// The outer object is split without building the values; each value is then parsed on its own.
// A value nested deeper than kDeepest, one that is not valid JSON on its own (1e400, a lone
// "\ud800", a byte that is not UTF-8), or one past the budget for values the game does not use,
// is dropped; every other key is read. Only a file whose outer shape is broken (not an object,
// cut short, trailing bytes) is refused as a whole.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/SettingsStore.h"

namespace hd {

struct StoreFileContents {
    SettingsStore::Values values;
    // Values of types the game cannot use, by key, as compact JSON text: written back unchanged.
    std::map<std::string, std::string> kept;
    // Keys whose values could not be kept, each with why (for one summary log line).
    std::vector<std::pair<std::string, std::string>> dropped;
    // Keys kept with a value the game cannot use, with that value's text.
    std::vector<std::pair<std::string, std::string>> unusable;
};

class StoreFileReader {
public:
    // Deeper values are never the game's and would cost the serializer its stack.
    static constexpr int kDeepest = 16;
    // Room for values the game does not use (kept values, and numbers under keys that are not
    // the game's), in bytes of the file: what the game writes always stays far below the read
    // limit, however much a foreign file holds.
    static constexpr std::size_t kForeignBytes = 64 * 1024;

    // False, with problem set ("is not valid JSON", "is not a JSON object"), when the outer
    // shape is broken; else fills out.
    static bool read(std::string_view bytes, StoreFileContents& out, std::string& problem);
};

}  // namespace hd
