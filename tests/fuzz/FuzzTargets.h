// What each fuzz target does with one input, shared by the libFuzzer programs (fuzz_*.cpp) and
// by the test that replays the seed corpora and every kept crash input in each normal and
// sanitizer build. Each function feeds the bytes to the real loader the game uses and then uses
// what it gave the way the game would; it returns only if nothing went wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hdfuzz {

using Target = void (*)(const uint8_t* data, std::size_t size);

void bitmapFont(const uint8_t* data, std::size_t size);   // a ".fnt" file laid out by a label
void particles(const uint8_t* data, std::size_t size);    // a ".plist" emitter run for a second
void spriteSheet(const uint8_t* data, std::size_t size);  // a ".pshs" document, its first animation played
void image(const uint8_t* data, std::size_t size);        // a ".png" checked and decoded
void settings(const uint8_t* data, std::size_t size);     // the settings file opened, saved, read back
void replay(const uint8_t* data, std::size_t size);       // a ".replay" read, written back, a short one played
void simScript(const uint8_t* data, std::size_t size);    // a simulator script run on a fresh game
void replayLink(const uint8_t* data, std::size_t size);   // a shared link read, made again, a short one played
// What simScript does, giving every answer (one a line) and the final state: an input must get
// the same whether it is the first of a process or comes after any others.
std::string simScriptAnswers(const uint8_t* data, std::size_t size);

struct NamedTarget {
    const char* name;  // also the folder of its corpus and its crash inputs
    Target run;
};
const std::vector<NamedTarget>& allTargets();

}  // namespace hdfuzz
