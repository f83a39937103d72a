// A replay carried in a link's fragment ("https://host/#run=..."), so that a run can be shared
// and opened on any host. The text after "run=" is URL-safe base64 (A-Z a-z 0-9 - _, no
// padding) of a small binary form:
//   format (1)   rules   seed   level (0: the survival run)   frames   tap count   taps...
// every number an unsigned LEB128 varint, each tap after the first as its distance from the one
// before, and last a CRC-32 of all that (4 bytes, big-endian), so that a link cut short, mistyped
// or changed by hand is refused instead of played as another run. A level run of a dozen taps
// makes a payload of about 32 characters, ten minutes of survival (600 taps) about 850.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "common/Replay.h"

namespace replaylink {

constexpr int kFormat = 1;
// The longest payload read or made: over an hour of survival at a tap a second, and short
// enough for a chat message; a longer one is refused before it is decoded.
constexpr std::size_t kMostChars = 8192;
constexpr const char* kFragmentKey = "run=";

// The payload for a replay (without "#run="), or nothing with the reason when it would be
// longer than kMostChars.
std::optional<std::string> encode(const Replay& replay, std::string& error);
// A whole link: base + "#run=" + payload.
std::optional<std::string> link(const Replay& replay, const std::string& base, std::string& error);

// Whether base may start a link: an http:// or https:// address with a host, in printable ASCII
// with no spaces, quotes, angle brackets or backslashes, since a link is pasted as it is into
// chats, pages and shell lines. A refused one leaves a sentence naming it in error.
bool checkBase(const std::string& base, std::string& error);

// Reads a payload, a "run=" fragment, "#run=..." or a whole link that has one. A refused link
// leaves a sentence for the player in error.
std::optional<Replay> decode(const std::string& text, std::string& error);
// Whether text looks like a link or fragment of ours (not a file name or a kept run's id).
bool looksLikeLink(const std::string& text);

}  // namespace replaylink
