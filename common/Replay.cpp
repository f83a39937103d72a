#include "common/Replay.h"

#include <algorithm>
#include <fstream>
#include <sstream>


std::optional<Replay> Replay::parse(std::istream& in, std::string& error) {
    Replay r;
    bool header = false;
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        std::istringstream words(line);
        std::string key;
        if (!(words >> key) || key[0] == '#') continue;
        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        if (key == "hopdash-replay") {
            int version = 0;
            if (!(words >> version) || version != 1) return bad("unsupported replay version");
            header = true;
        } else if (key == "seed") {
            if (!(words >> r.seed)) return bad("seed needs a number");
        } else if (key == "level") {
            std::string what;
            if (!(words >> what)) return bad("level needs a number or 'survival'");
            if (what == "survival") {
                r.survival = true;
            } else {
                std::istringstream number(what);
                if (!(number >> r.level) || !number.eof()) return bad("level needs a number or 'survival'");
                r.survival = false;
            }
        } else if (key == "taps") {
            for (int f; words >> f;) {
                if (f < 0 || (!r.taps.empty() && f < r.taps.back())) return bad("tap frames must ascend");
                r.taps.push_back(f);
            }
            if (!words.eof()) return bad("tap frames must be whole numbers");
        } else if (key == "frames") {
            if (!(words >> r.frames) || r.frames < 0) return bad("frames needs a number");
        } else {
            return bad("unknown item '" + key + "'");
        }
    }
    if (!header) {
        error = "not a replay (no 'hopdash-replay 1' line)";
        return std::nullopt;
    }
    if (!r.taps.empty()) r.frames = std::max(r.frames, r.taps.back() + 1);
    return r;
}

std::optional<Replay> Replay::load(const std::string& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file + ": cannot read";
        return std::nullopt;
    }
    auto r = parse(in, error);
    if (!r) error = file + ": " + error;
    return r;
}

std::string Replay::toText() const {
    std::ostringstream out;
    out << "hopdash-replay 1\nseed " << seed << "\nlevel ";
    if (survival) out << "survival";
    else out << level;
    out << "\ntaps";
    for (int t : taps) out << ' ' << t;
    out << "\nframes " << frames << '\n';
    return out.str();
}
