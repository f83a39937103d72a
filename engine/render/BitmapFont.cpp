/*
 * Turns the text of a .fnt file into glyph and kerning tables and keeps the outcome under the
 * file's name. load asks the cache first, then reads the file and hands its text to parse, which
 * splits each line into a tag and values, checks the numbers and stores them. Checks that need the
 * whole text, such as whether a glyph's page exists, wait until the last line is read. parse
 * leaves page names as written; load resolves them afterwards. The cache is one map for the whole
 * process without a lock, so load and purgeCache must not run at the same time on different
 * threads.
 */
#include "engine/render/BitmapFont.h"

#include <charconv>
#include <climits>
#include <map>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/render/FileUtils.h"

namespace hd {
namespace {

// Built on first use, so it is ready even for a load made while other statics are being set up. A
// null entry records a file that failed.
std::map<std::string, std::shared_ptr<const BitmapFont>>& fontCache() {
    static std::map<std::string, std::shared_ptr<const BitmapFont>> cache;
    return cache;
}

// One line of the format: a tag followed by key=value pairs, values optionally in quotes.
struct FntLine {
    std::string tag;
    std::map<std::string, std::string> values;
};

// A line such as page id=0 file="a b.png" gives the tag page and the values 0 and a b.png, without
// the quotes. A blank line succeeds with an empty tag, which parse skips. A key without '=' or an
// unclosed quote fails, and a key given twice keeps its last value.
bool splitLine(const std::string& line, FntLine& out) {
    out = {};
    std::size_t i = 0, n = line.size();
    // '\r' counts as space because getline takes off only '\n', so files with Windows line ends
    // parse too.
    auto skipSpace = [&] { while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i; };
    skipSpace();
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') out.tag += line[i++];
    for (;;) {
        skipSpace();
        if (i >= n) return true;
        std::string key;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') key += line[i++];
        if (i >= n || line[i] != '=') return false;
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') value += line[i++];
        }
        out.values[key] = value;
    }
}

// Every number of a font fits an image we would decode, so glyph sums (x + width) cannot overflow.
constexpr int kLargestValue = 65536;

// An absent optional key succeeds and leaves out as it was, so the caller's starting value is the
// default. On an out-of-range failure out has already been written, so callers must drop it.
bool intValue(const FntLine& l, const char* key, int& out, std::string& error, bool required = true,
              int lowest = -kLargestValue, int highest = kLargestValue) {
    auto it = l.values.find(key);
    if (it == l.values.end()) {
        if (required) error = "'" + l.tag + "' line without " + key;
        return !required;
    }
    const std::string& s = it->second;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole value has to be consumed: "12px" stops at the p and is refused, as are an empty
    // value and one too large for an int.
    if (ec != std::errc() || p != s.data() + s.size()) {
        error = "'" + l.tag + "' line with a bad " + key + " value \"" + s + "\"";
        return false;
    }
    if (out < lowest || out > highest) {
        error = "'" + l.tag + "' line with " + key + "=" + s + " out of range (" + std::to_string(lowest) + " to " +
                std::to_string(highest) + ")";
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<BitmapFont> BitmapFont::parse(const std::string& text, std::string& error) {
    auto font = std::make_unique<BitmapFont>();
    bool haveCommon = false;
    int declaredPages = -1;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        FntLine l;
        if (!splitLine(raw, l)) {
            error = "line " + std::to_string(lineNo) + " is not in key=value form";
            return nullptr;
        }
        if (l.tag.empty() || l.tag == "info" || l.tag == "chars" || l.tag == "kernings") continue;
        if (l.tag == "common") {
            if (!intValue(l, "lineHeight", font->lineHeight_, error) || !intValue(l, "base", font->base_, error))
                return nullptr;
            if (!intValue(l, "pages", declaredPages, error, false)) return nullptr;
            if (font->lineHeight_ <= 0) {
                error = "line height must be positive";
                return nullptr;
            }
            haveCommon = true;
        } else if (l.tag == "page") {
            int id = 0;
            // The full int range passes here because ids have their own check, 0 to 255, below.
            if (!intValue(l, "id", id, error, true, INT_MIN, INT_MAX)) return nullptr;
            auto file = l.values.find("file");
            if (file == l.values.end() || file->second.empty() || id < 0 || id > 255) {
                error = "page line without a file or with a bad id";
                return nullptr;
            }
            // Pages may come in any order. Id 2 arriving first makes three slots, two of them
            // empty until their own lines fill them.
            if (font->pageFiles_.size() <= static_cast<std::size_t>(id)) font->pageFiles_.resize(id + 1);
            font->pageFiles_[id] = file->second;
        } else if (l.tag == "char") {
            Glyph g;
            int id = 0;
            // A position on the page cannot be negative, while offsets and the advance may be. A
            // line without page leaves the glyph on page 0.
            if (!intValue(l, "id", id, error, true, INT_MIN, INT_MAX) || !intValue(l, "x", g.x, error, true, 0) ||
                !intValue(l, "y", g.y, error, true, 0) || !intValue(l, "width", g.width, error) ||
                !intValue(l, "height", g.height, error) ||
                !intValue(l, "xoffset", g.xoffset, error) || !intValue(l, "yoffset", g.yoffset, error) ||
                !intValue(l, "xadvance", g.xadvance, error) || !intValue(l, "page", g.page, error, false))
                return nullptr;
            if (id < 0 || g.width < 0 || g.height < 0) {
                error = "char line with a negative id or size";
                return nullptr;
            }
            font->glyphs_[static_cast<uint32_t>(id)] = g;
        } else if (l.tag == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (!intValue(l, "first", first, error, true, INT_MIN, INT_MAX) ||
                !intValue(l, "second", second, error, true, INT_MIN, INT_MAX) ||
                !intValue(l, "amount", amount, error))
                return nullptr;
            // The pair is packed into one key, first in the high half: 65 and 86 give 65 * 2^32 +
            // 86. Going through uint32_t keeps a negative second from spreading its sign bits over
            // first. kerning() must pack the same way.
            font->kernings_[(uint64_t(uint32_t(first)) << 32) | uint32_t(second)] = amount;
        } else {
            error = "unknown line '" + l.tag + "' (is this a text-format BMFont file?)";
            return nullptr;
        }
    }
    if (!haveCommon) {
        error = "no 'common' line";
        return nullptr;
    }
    if (font->pageFiles_.empty()) {
        error = "no 'page' line";
        return nullptr;
    }
    // A slot still empty is an id that was skipped, as 1 is when only 0 and 2 are given.
    for (const auto& f : font->pageFiles_)
        if (f.empty()) {
            error = "page ids are not contiguous";
            return nullptr;
        }
    // Done after the loop because a char line may come before the page it names.
    for (const auto& [id, g] : font->glyphs_)
        if (g.page < 0 || static_cast<std::size_t>(g.page) >= font->pageFiles_.size()) {
            error = "char " + std::to_string(id) + " on page " + std::to_string(g.page) + " that is not declared";
            return nullptr;
        }
    if (font->glyphs_.empty()) {
        error = "no 'char' lines";
        return nullptr;
    }
    (void)declaredPages;
    return font;
}

std::shared_ptr<const BitmapFont> BitmapFont::load(const std::string& fntFile) {
    auto& cache = fontCache();
    // A stored null is returned as well, so a bad file is neither read nor logged again until
    // purgeCache.
    if (auto it = cache.find(fntFile); it != cache.end()) return it->second;
    std::shared_ptr<BitmapFont> font;
    if (auto text = FileUtils::readFile(fntFile)) {
        std::string error;
        std::unique_ptr<BitmapFont> parsed = parse(*text, error);
        if (!parsed) {
            logAssetProblem(fntFile, "malformed bitmap font: " + error);
        } else {
            font = std::move(parsed);
            // Done while the font is still private to this call; once cached it is shared and
            // const.
            for (auto& page : font->pageFiles_) page = FileUtils::resolveSibling(fntFile, page);
        }
    } else if (FileUtils::isSafeName(fntFile)) {
        logAssetProblem(fntFile, "bitmap font file not found under " + FileUtils::resourceRoot());
    } else {
        FileUtils::fullPath(fntFile);  // logs the refused name
    }
    cache[fntFile] = font;
    return font;
}

// Fonts that callers still hold live on through their shared_ptr. The next load of the same name
// parses the file again and gives a different object.
void BitmapFont::purgeCache() { fontCache().clear(); }

// The pointer leads into the font's own table, so it must not outlive the font.
const Glyph* BitmapFont::glyph(uint32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

// Order matters: the pair (A, V) is separate from (V, A). A pair without an entry needs no
// adjustment, hence 0.
int BitmapFont::kerning(uint32_t first, uint32_t second) const {
    auto it = kernings_.find((uint64_t(first) << 32) | second);
    return it == kernings_.end() ? 0 : it->second;
}

}  // namespace hd
