/*
 * Turns a replay into URL-safe text and back. encode writes the replay's numbers as varints,
 * appends a checksum and spells the bytes in base64; link puts the result behind a page address.
 * decode undoes these steps in reverse, checking the checksum, then the format and rules version,
 * and then the ranges of the level, frames and taps. Both sides must agree on the order of the
 * fields. A refusal returns nothing and leaves its reason in error.
 */
#include "common/ReplayLink.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "stages/StageTable.h"

namespace replaylink {
namespace {

// A character's position is its six-bit value. sextet() is the inverse and has to change together
// with this.
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Covers only the first count bytes, so decode can leave out the stored checksum at the end. The
// table is built once, on the first call.
uint32_t crc32(const std::vector<uint8_t>& bytes, std::size_t count) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC 0x02.
// Zero still takes one byte.
void putVarint(std::vector<uint8_t>& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

std::string toBase64(const std::vector<uint8_t>& in) {
    std::string out;
    // Rounds up to the exact unpadded length: 1 byte gives 2 characters, 2 give 3, 3 give 4.
    out.reserve((in.size() * 4 + 2) / 3);
    for (std::size_t i = 0; i < in.size(); i += 3) {
        uint32_t n = static_cast<uint32_t>(in[i]) << 16;
        const std::size_t left = in.size() - i;
        if (left > 1) n |= static_cast<uint32_t>(in[i + 1]) << 8;
        if (left > 2) n |= in[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        // A short last group drops the characters that would carry no input bits, where padded
        // base64 would write "=".
        if (left > 1) out += kAlphabet[(n >> 6) & 63];
        if (left > 2) out += kAlphabet[n & 63];
    }
    return out;
}

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

std::optional<std::vector<uint8_t>> fromBase64(const std::string& in) {
    if (in.size() % 4 == 1) return std::nullopt;  // no whole byte ends there
    std::vector<uint8_t> out;
    out.reserve(in.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        int v = sextet(c);
        if (v < 0) return std::nullopt;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
            // Keeps only the bits not yet written out, so acc cannot overflow and what remains
            // after the loop is the tail to be checked.
            acc &= (1u << bits) - 1;
        }
    }
    if (acc != 0) return std::nullopt;  // stray bits past the last byte: not what we write
    return out;
}

struct Reader {
    const std::vector<uint8_t>& bytes;
    // Reading stops here, short of the checksum, so its bytes are never taken for a number.
    std::size_t end;
    std::size_t at = 0;
    bool varint(uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= end) return false;
            uint8_t b = bytes[at++];
            // Nine bytes have filled 63 bits, so the tenth may add just the top one; anything more
            // would not fit in 64 bits.
            if (shift == 63 && b > 1) return false;
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
};

// The payload of text: after "run=" when there is one, else text itself.
std::string payloadOf(const std::string& text) {
    auto at = text.find(kFragmentKey);
    if (at == std::string::npos) return text;
    std::string p = text.substr(at + std::string(kFragmentKey).size());
    auto stop = p.find_first_of("&#");
    return stop == std::string::npos ? p : p.substr(0, stop);
}

}  // namespace

std::optional<std::string> encode(const Replay& r, std::string& error) {
    std::vector<uint8_t> bytes;
    putVarint(bytes, kFormat);
    putVarint(bytes, static_cast<uint64_t>(r.rules));
    putVarint(bytes, r.seed);
    // Level 0 stands for the survival run, so real levels have to count from 1.
    putVarint(bytes, r.survival ? 0 : static_cast<uint64_t>(r.level));
    putVarint(bytes, static_cast<uint64_t>(r.frames));
    putVarint(bytes, r.taps.size());
    int last = 0;
    for (int t : r.taps) {
        // Taps must be in ascending order and below r.frames, or decode refuses the result. Taps
        // at 10, 10 and 40 are written as 10, 0 and 30; small distances keep the link short.
        putVarint(bytes, static_cast<uint64_t>(t - last));
        last = t;
    }
    const uint32_t check = crc32(bytes, bytes.size());
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(check >> shift));
    std::string text = toBase64(bytes);
    if (text.size() > kMostChars) {
        error = "this run is too long for a link (" + std::to_string(text.size()) + " characters; a link holds " +
                std::to_string(kMostChars) + ")";
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> link(const Replay& replay, const std::string& base, std::string& error) {
    auto payload = encode(replay, error);
    if (!payload) return std::nullopt;
    // Drops a fragment the base already has, since an address holds only one. Without a "#", find
    // gives npos and the whole base is kept.
    std::string b = base.substr(0, base.find('#'));
    return b + "#" + kFragmentKey + *payload;
}

bool checkBase(const std::string& base, std::string& error) {
    // Short enough to show whole in the refusal; no page address comes near it.
    constexpr std::size_t kLongest = 2000;
    auto refuse = [&](const std::string& why) {
        error = base.size() > 80 ? "the page address (" + std::to_string(base.size()) + " characters) " + why
                                 : "the page address \"" + base + "\" " + why;
        return false;
    };
    if (base.size() > kLongest) return refuse("is too long for a page address");
    for (unsigned char c : base)
        if (c <= ' ' || c >= 0x7f || c == '"' || c == '\'' || c == '`' || c == '<' || c == '>' || c == '\\')
            return refuse("may not hold spaces, quotes, angle brackets, backslashes or characters outside "
                          "printable ASCII (write them %-escaped)");
    std::size_t after = 0;
    if (base.rfind("https://", 0) == 0) after = 8;
    else if (base.rfind("http://", 0) == 0) after = 7;
    else return refuse("must start with https:// or http://");
    const std::size_t hostEnd = std::min(base.find_first_of("/?#", after), base.size());
    if (hostEnd == after) return refuse("names no host after its http(s)://");
    return true;
}

bool looksLikeLink(const std::string& text) {
    return text.find(kFragmentKey) != std::string::npos;
}

std::optional<Replay> decode(const std::string& text, std::string& error) {
    const std::string payload = payloadOf(text);
    auto refuse = [&](const std::string& why) {
        error = why;
        return std::nullopt;
    };
    if (payload.empty()) return refuse("this link carries no run");
    if (payload.size() > kMostChars)
        return refuse("this link is too long to be a run of this game (" + std::to_string(payload.size()) +
                      " characters; a link holds " + std::to_string(kMostChars) + ")");
    auto bytes = fromBase64(payload);
    const std::string damaged = "this link is damaged: it was cut short or changed on the way";
    // Four checksum bytes and at least one byte of body; this also keeps the subtraction below
    // from wrapping round.
    if (!bytes || bytes->size() < 5) return refuse(damaged);
    const std::size_t body = bytes->size() - 4;
    uint32_t check = 0;
    for (std::size_t i = body; i < bytes->size(); ++i) check = (check << 8) | (*bytes)[i];
    if (check != crc32(*bytes, body)) return refuse(damaged);

    Reader in{*bytes, body};
    uint64_t format = 0, rules = 0, seed = 0, level = 0, frames = 0, count = 0;
    if (!in.varint(format)) return refuse(damaged);
    // Checked before the other fields are read, because another format may lay them out
    // differently.
    if (format != static_cast<uint64_t>(kFormat))
        return refuse("this link was made by another version of the game (link format " + std::to_string(format) +
                      "); this one reads format " + std::to_string(kFormat));
    if (!in.varint(rules)) return refuse(damaged);
    if (rules != static_cast<uint64_t>(Replay::kRulesVersion))
        return refuse("this run was played by version " + std::to_string(rules) +
                      " of the game's rules; this game plays version " + std::to_string(Replay::kRulesVersion) +
                      ", so it would not play out the same");
    if (!in.varint(seed) || !in.varint(level) || !in.varint(frames) || !in.varint(count)) return refuse(damaged);
    // Bounds count before it sizes the reserve below, and keeps level and frames within what the
    // casts to int can hold.
    if (level > static_cast<uint64_t>(kLevelCount) || frames > static_cast<uint64_t>(Replay::kMostFrames) ||
        count > frames)
        return refuse(damaged);
    Replay r;
    r.rules = static_cast<int>(rules);
    r.seed = seed;
    r.survival = level == 0;
    r.level = r.survival ? 1 : static_cast<int>(level);
    r.frames = static_cast<int>(frames);
    r.taps.reserve(static_cast<std::size_t>(count));
    uint64_t at = 0;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t delta = 0;
        // Testing delta before adding it keeps the sum from wrapping round: at is already below
        // frames, so at + delta stays small.
        if (!in.varint(delta) || delta >= frames) return refuse(damaged);
        at += delta;
        if (at >= frames) return refuse(damaged);
        r.taps.push_back(static_cast<int>(at));
    }
    // Bytes left over after the last tap mean the count does not match the body.
    if (in.at != body) return refuse(damaged);
    // The earlier limit held for any run; this one depends on the kind of run, known only now.
    if (r.frames > Replay::mostFramesOf(r.survival))
        return refuse("this link's run lasts " + std::to_string(r.frames) + " frames, longer than " + (r.survival ? std::string("the survival run") : r.what()) +
                      " can last (at most " + std::to_string(Replay::mostFramesOf(r.survival)) + ")");
    return r;
}

}  // namespace replaylink
