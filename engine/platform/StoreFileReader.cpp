#include "engine/platform/StoreFileReader.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/platform/StoreMerge.h"

namespace hd {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct Member {
    std::string_view key;    // with its quotes
    std::string_view value;  // as written
    int depth = 0;           // deepest nesting of arrays and objects inside value
};

// A cursor over the file that finds where each member's key and value end, without recursion.
class Splitter {
public:
    explicit Splitter(std::string_view s) : s_(s) {}

    void skipSpace() {
        while (i_ < s_.size() && isSpace(s_[i_])) ++i_;
    }
    bool take(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool atEnd() const { return i_ >= s_.size(); }
    char peek() const { return s_[i_]; }

    // A string from its opening quote to its closing one; false when cut short.
    bool skipString() {
        ++i_;  // the opening quote
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == '\\') {
                if (i_ >= s_.size()) return false;
                ++i_;
            } else if (c == '"') {
                return true;
            }
        }
        return false;
    }

    bool scanString(std::string_view& out) {
        std::size_t start = i_;
        if (atEnd() || peek() != '"' || !skipString()) return false;
        out = s_.substr(start, i_ - start);
        return true;
    }

    // One value: a string, an array or object to its matching close, or a bare word.
    bool scanValue(Member& m) {
        std::size_t start = i_;
        if (atEnd()) return false;
        if (peek() == '"') {
            if (!skipString()) return false;
        } else if (peek() == '[' || peek() == '{') {
            int depth = 0;
            while (i_ < s_.size()) {
                char c = s_[i_];
                if (c == '"') {
                    if (!skipString()) return false;
                    continue;
                }
                ++i_;
                if (c == '[' || c == '{') {
                    m.depth = std::max(m.depth, ++depth);
                } else if (c == ']' || c == '}') {
                    if (--depth == 0) break;
                }
            }
            if (depth != 0) return false;
        } else {
            while (i_ < s_.size() && !isSpace(s_[i_]) && s_[i_] != ',' && s_[i_] != '}') ++i_;
        }
        m.value = s_.substr(start, i_ - start);
        return !m.value.empty();
    }

private:
    std::string_view s_;
    std::size_t i_ = 0;
};

bool split(std::string_view bytes, std::vector<Member>& members) {
    Splitter in(bytes);
    in.skipSpace();
    if (!in.take('{')) return false;
    in.skipSpace();
    if (!in.take('}')) {
        for (;;) {
            Member m;
            in.skipSpace();
            if (!in.scanString(m.key)) return false;
            in.skipSpace();
            if (!in.take(':')) return false;
            in.skipSpace();
            if (!in.scanValue(m)) return false;
            members.push_back(m);
            in.skipSpace();
            if (in.take(',')) continue;
            if (in.take('}')) break;
            return false;
        }
    }
    in.skipSpace();
    return in.atEnd();
}

// double -> float without leaving the float range: the shortest form of the largest float,
// 3.4028235e38, is a little above it as a double and must still read back as that float.
std::optional<float> toFloat(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    constexpr double kRoundsToMax = 0x1.ffffffp127;  // halfway to 2^128: past it would round to inf
    if (std::fabs(d) >= kRoundsToMax) return std::nullopt;
    if (std::fabs(d) > std::numeric_limits<float>::max())
        return d > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    return static_cast<float>(d);
}

// One JSON value as a store value, or nothing when the file holds a type the store never writes.
std::optional<SettingsStore::Value> valueFromJson(const nlohmann::json& j) {
    if (j.is_boolean()) return SettingsStore::Value{j.get<bool>()};
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return SettingsStore::Value{static_cast<int>(u)};
    }
    if (j.is_number_integer()) {
        auto i = j.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
        return SettingsStore::Value{static_cast<int>(i)};
    }
    if (j.is_number_float()) {
        auto f = toFloat(j.get<double>());
        if (!f) return std::nullopt;
        return SettingsStore::Value{*f};
    }
    return std::nullopt;
}

}  // namespace

bool StoreFileReader::read(std::string_view bytes, StoreFileContents& out, std::string& problem) {
    std::vector<Member> members;
    if (!split(bytes, members)) {
        // Tell "[1, 2]" (valid, but not ours) from bytes that are not JSON at all.
        problem = nlohmann::json::accept(bytes) ? "is not a JSON object" : "is not valid JSON";
        return false;
    }
    std::size_t foreignBytes = 0;
    for (const Member& m : members) {
        auto keyJson = nlohmann::json::parse(m.key, nullptr, /*allow_exceptions=*/false);
        if (keyJson.is_discarded() || !keyJson.is_string()) {
            out.dropped.emplace_back(std::string(m.key), "its name is not valid JSON text");
            continue;
        }
        std::string key = keyJson.get<std::string>();
        // A later duplicate replaces an earlier one, as a JSON reader does.
        out.values.erase(key);
        out.kept.erase(key);
        if (m.depth > kDeepest) {
            out.dropped.emplace_back(key, "nested deeper than " + std::to_string(kDeepest));
            continue;
        }
        auto value = nlohmann::json::parse(m.value, nullptr, /*allow_exceptions=*/false);
        if (value.is_discarded()) {
            out.dropped.emplace_back(key, "not valid JSON");
            continue;
        }
        auto usable = valueFromJson(value);
        const bool foreign = !usable || StoreMerge::ruleFor(key) == KeyMerge::Foreign;
        std::string text;
        if (!usable) text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (foreign) {
            // Counted as the file will hold it (a number at its longest), so that reading back
            // what was written keeps the very same keys.
            constexpr std::size_t kLongestNumber = 24;
            const std::size_t cost = nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size() +
                                     (usable ? kLongestNumber : text.size()) + 4;
            if (foreignBytes + cost > kForeignBytes) {
                out.dropped.emplace_back(key, "past the " + std::to_string(kForeignBytes / 1024) +
                                                  " KB kept for values the game does not use");
                continue;
            }
            foreignBytes += cost;
        }
        if (usable) {
            out.values[key] = *usable;
        } else {
            out.unusable.emplace_back(key, text);
            out.kept[key] = std::move(text);
        }
    }
    return true;
}

}  // namespace hd
