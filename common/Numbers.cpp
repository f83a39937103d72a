#include "common/Numbers.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace checked {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits, with one '-' in front and, for a decimal, one '.' among them. A sign where the
// range has no negative numbers is then refused as out of range, which says more.
bool plainForm(std::string_view w, bool point) {
    std::size_t i = 0;
    if (i < w.size() && w[i] == '-') ++i;
    std::size_t digits = 0, points = 0;
    for (; i < w.size(); ++i) {
        if (isDigit(w[i])) ++digits;
        else if (point && w[i] == '.' && points == 0) ++points;
        else return false;
    }
    return digits > 0;
}

template <class T>
std::string text(T v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

std::optional<long long> whole(std::string_view word, long long least, long long most, std::string& problem) {
    const std::string range = " (" + text(least) + " to " + text(most) + ")";
    long long v = 0;
    if (!plainForm(word, false)) {
        problem = quoted(word) + " is not a whole number" + range;
        return std::nullopt;
    }
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || v < least || v > most) {
        problem = quoted(word) + " is out of range" + range;
        return std::nullopt;
    }
    return v;
}

std::optional<uint64_t> unsigned64(std::string_view word, std::string& problem) {
    uint64_t v = 0;
    if (!plainForm(word, false)) {
        problem = quoted(word) + " is not a whole number (0 to 18446744073709551615)";
        return std::nullopt;
    }
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size()) {
        problem = quoted(word) + " is out of range (0 to 18446744073709551615)";
        return std::nullopt;
    }
    return v;
}

std::optional<double> decimal(std::string_view word, double least, double most, std::string& problem) {
    const std::string range = " (" + text(least) + " to " + text(most) + ")";
    double v = 0;
    if (!plainForm(word, true)) {
        problem = quoted(word) + " is not a decimal number" + range;
        return std::nullopt;
    }
    bool whole = false;
#ifdef __EMSCRIPTEN__
    // Emscripten's libc++ reads no floating point with from_chars. The word is plain decimal
    // by now, which strtod reads the same way (the game never changes the C locale).
    const std::string copy(word);
    char* end = nullptr;
    errno = 0;
    v = std::strtod(copy.c_str(), &end);
    whole = errno == 0 && end == copy.c_str() + copy.size();
#else
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v, std::chars_format::fixed);
    whole = ec == std::errc() && end == word.data() + word.size();
#endif
    if (!whole || !std::isfinite(v) || v < least || v > most) {
        problem = quoted(word) + " is out of range" + range;
        return std::nullopt;
    }
    return v;
}

std::string quoted(std::string_view w) {
    // Enough of the word to recognise it; a fuzzed megabyte is no message, and a control byte
    // would garble the terminal or the log.
    constexpr std::size_t kShown = 24;
    static const char* kHex = "0123456789abcdef";
    std::string out = "'";
    for (std::size_t i = 0; i < w.size() && i < kShown; ++i) {
        unsigned char c = static_cast<unsigned char>(w[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '\'') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out + (w.size() > kShown ? "...'" : "'");
}

}  // namespace checked
