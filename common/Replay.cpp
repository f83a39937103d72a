/*
 * Turns recorded runs into text and back. load looks at the file's kind and size, then hands the
 * stream to parse, which reads it item by item and stops at the first problem. Items may stand in
 * any order between the header and the end line, so checks that need two of them wait until the
 * last line is read. toText writes the same format, and summary words a recorded result for
 * showing.
 */
#include "common/Replay.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "common/Numbers.h"
#include "common/ResultSettle.h"
#include "level/Hero.h"
#include "stages/StageTable.h"

namespace {

const char* endWord(Replay::End e) {
    switch (e) {
        case Replay::End::Passed: return "passed";
        case Replay::End::Lost: return "lost";
        case Replay::End::Left: return "left";
        case Replay::End::Caught: return "caught";
        case Replay::End::Unknown: break;
    }
    return "";
}

// Sets the end and its stars or distance only once the words are accepted. r.survival must already
// be final, since it decides which words are allowed: "left 812" fits a survival run, a bare
// "left" a level. A refusal leaves in problem either the usage line or the range message from
// checked::whole.
bool readResult(Replay& r, const std::vector<std::string>& words, std::string& problem) {
    const std::string usage = r.survival ? "a survival run ends 'caught METRES' or 'left METRES'"
                                         : "a level ends 'passed STARS' (1 to 5), 'lost' or 'left'";
    if (words.empty()) {
        problem = usage;
        return false;
    }
    const std::string& w = words[0];
    if (r.survival && (w == "caught" || w == "left") && words.size() == 2) {
        auto m = checked::whole(words[1], 0, 100000000, problem);
        if (!m) return false;
        r.end = w == "caught" ? Replay::End::Caught : Replay::End::Left;
        r.distance = static_cast<int>(*m);
        return true;
    }
    if (!r.survival && w == "passed" && words.size() == 2) {
        auto s = checked::whole(words[1], 1, 5, problem);
        if (!s) return false;
        r.end = Replay::End::Passed;
        r.stars = static_cast<int>(*s);
        return true;
    }
    if (!r.survival && (w == "lost" || w == "left") && words.size() == 1) {
        r.end = w == "lost" ? Replay::End::Lost : Replay::End::Left;
        return true;
    }
    problem = usage;
    return false;
}

}  // namespace

// From the game's own numbers. A level: each of its lives (kMostLives at most) may wait at the
// tap prompt, which waits for ever; a player does not, so each wait is given five minutes. Then
// the hero runs the course (he never stops: the screen and the finish line's 36 more at his
// speed, and a jump's time over) and dies, his death panel up for 2 s; after the last life the
// result comes 4 s after GAME OVER (2 s after a pass) and plays on its settle time. The survival
// run: the same wait, then a generous three hours ahead of the T-rex, the 3 s from the catch to
// the result panel and its settle time.
int Replay::mostFramesOf(bool survival) {
    constexpr double kWaitAtThePrompt = 5 * 60;
    constexpr double kSeconds = 60;  // frames a second
    // The settle times are counted in frames, so they are divided down to seconds here and the
    // whole sum is multiplied back once. For survival that is (300 + 10800 + 3) * 60 = 666180
    // frames plus its settle frames.
    constexpr double kSettle = ResultSettle::kMostSettleFrames / kSeconds;
    if (survival) {
        constexpr double kRunning = 3 * 60 * 60;
        constexpr double kCatchToResult = 3;
        return static_cast<int>((kWaitAtThePrompt + kRunning + kCatchToResult +
                                 ResultSettle::kSurvivalSettleFrames / kSeconds) * kSeconds);
    }
    constexpr double kCourse = (960 + 36) / Hero::kLevelRunSpeed + 1;
    constexpr double kDeathPanel = 2;
    constexpr double kGameOverToResult = 4;
    return static_cast<int>((kMostLives * (kWaitAtThePrompt + kCourse + kDeathPanel) + kGameOverToResult + kSettle) *
                            kSeconds);
}

std::optional<Replay> Replay::parse(std::istream& in, std::string& error) {
    Replay r;
    bool header = false, ended = false;
    std::set<std::string> seen;
    // The three item line numbers let the checks after the loop name the right line; resultLine
    // also serves as a flag, 0 meaning that no result was given.
    int lineNo = 0, tapsLine = 0, framesLine = 0, resultLine = 0;
    std::vector<std::string> resultWords;
    std::string problem;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        std::istringstream split(line);
        std::vector<std::string> words;
        for (std::string w; split >> w;) words.push_back(w);
        // Blank lines and comments are skipped before the header and end checks, so they may stand
        // ahead of the header or after the end line. They still count in lineNo.
        if (words.empty() || words[0][0] == '#') continue;
        const std::string& key = words[0];
        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        if (!header) {
            if (key != "hopdash-replay") return bad("not a replay (the first line must be 'hopdash-replay 1')");
            if (words.size() != 2 || words[1] != "1") return bad("unsupported replay version (this game reads 1)");
            header = true;
            continue;
        }
        if (ended) return bad("'" + key + "' after the end line");
        // A second "end" never gets this far, as the check above refuses it, so "end" is left out
        // of the set. The set is also what tells, after the loop, whether level and frames were
        // given.
        if (key != "end" && !seen.insert(key).second) return bad("'" + key + "' given twice");
        auto oneWord = [&]() { return words.size() == 2; };
        if (key == "end") {
            if (words.size() != 1) return bad("the end line takes nothing after 'end'");
            ended = true;
        } else if (key == "seed") {
            if (!oneWord()) return bad("seed needs one whole number (0 to 18446744073709551615)");
            auto seed = checked::unsigned64(words[1], problem);
            if (!seed) return bad("seed: " + problem);
            r.seed = *seed;
        } else if (key == "level") {
            const std::string rangeNote = "level needs 'survival' or a number from 1 to " + std::to_string(kLevelCount);
            if (!oneWord()) return bad(rangeNote);
            if (words[1] == "survival") {
                r.survival = true;
            } else if (auto n = checked::whole(words[1], 1, kLevelCount, problem)) {
                r.level = static_cast<int>(*n);
            } else {
                return bad(rangeNote + ": " + problem);
            }
        } else if (key == "taps") {
            tapsLine = lineNo;
            for (std::size_t i = 1; i < words.size(); ++i) {
                // The run's length may not be known yet, so a tap is held only to the overall
                // limit here; the check against frames follows after the loop. A bare "taps" line
                // is accepted and means no taps.
                auto tap = checked::whole(words[i], 0, kMostFrames - 1, problem);
                if (!tap) return bad("tap " + std::to_string(i) + ": " + problem);
                const int f = static_cast<int>(*tap);
                // Only a step backwards is refused: "12 12 70" passes, "70 12" does not. The order
                // also makes the last tap the largest, which the check against frames relies on.
                if (!r.taps.empty() && f < r.taps.back())
                    return bad("tap frames must ascend (" + words[i] + " after " + std::to_string(r.taps.back()) + ")");
                r.taps.push_back(f);
            }
        } else if (key == "frames") {
            framesLine = lineNo;
            if (!oneWord()) return bad("frames needs one whole number (0 to " + std::to_string(kMostFrames) + ")");
            auto n = checked::whole(words[1], 0, kMostFrames, problem);
            if (!n) return bad("frames: " + problem);
            r.frames = static_cast<int>(*n);
        } else if (key == "rules") {
            if (!oneWord()) return bad("rules needs one whole number");
            auto n = checked::whole(words[1], 1, 1000000, problem);
            if (!n) return bad("rules: " + problem);
            // The range check comes first, so a word that is no number gets its own message and
            // only a real version number is reported as another version.
            if (*n != kRulesVersion)
                return bad("made by version " + words[1] + " of the game's rules; this game plays version " +
                           std::to_string(kRulesVersion) + ", so the run would not play out the same");
            r.rules = static_cast<int>(*n);
        } else if (key == "result") {
            resultLine = lineNo;
            // A bare "result" line gives an empty list, which readResult refuses with its usage
            // line.
            resultWords.assign(words.begin() + 1, words.end());
        } else {
            return bad("unknown item '" + key + "'");
        }
    }
    // lineNo is captured by reference: as it stands, the message names the last line read, and a
    // check that concerns an earlier line sets lineNo to that line first.
    auto missing = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    if (!header) return missing("not a replay (no 'hopdash-replay 1' line)");
    if (!ended) return missing(
        "the file ends before its 'end' line: it was cut short, or written before replays ended with one "
        "(a whole file of that kind plays again once 'end' is added as its last line)");
    for (const char* needed : {"level", "frames"})
        if (!seen.count(needed)) return missing("no '" + std::string(needed) + "' line");
    // Needs both level and frames, so it can't be done on the frames line, where only the day-long
    // kMostFrames applies. From here on framesLine is known to be set, because a file without
    // frames was refused just above.
    if (r.frames > mostFramesOf(r.survival)) {
        lineNo = framesLine;
        return missing("frames: " + std::to_string(r.frames) + " is longer than " + (r.survival ? std::string("the survival run") : r.what()) + " can last (at most " +
                       std::to_string(mostFramesOf(r.survival)) + " frames)");
    }
    // Frames count from 0, so a run of 900 frames takes taps up to 899, and a run of 0 frames
    // takes none.
    if (!r.taps.empty() && r.taps.back() >= r.frames) {
        lineNo = tapsLine;
        return missing("tap at frame " + std::to_string(r.taps.back()) + " is not within the run's " +
                       std::to_string(r.frames) + " frames");
    }
    if (resultLine) {
        // Read last: what it may say depends on the level line, wherever that stands.
        lineNo = resultLine;
        if (!readResult(r, resultWords, problem)) return missing("result: " + problem);
    }
    return r;
}

std::optional<Replay> Replay::load(const std::string& file, std::string& error) {
    // Only a regular file of a size a replay can have: a FIFO would block the start and a
    // link to /dev/zero would be read without end.
    std::error_code ec;
    // status follows links, so a link is judged by what it points to. For a file that isn't there
    // both checks are passed over, and the failed open below reports it.
    const auto status = std::filesystem::status(file, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error = file + ": not a regular file";
        return std::nullopt;
    }
    // The second look at ec must come after the file_size call: when that fails it returns the
    // largest possible value, which would otherwise be reported as a file too large.
    if (!ec && std::filesystem::is_regular_file(status) && std::filesystem::file_size(file, ec) > kMostBytes && !ec) {
        error = file + ": larger than a replay can be (" + std::to_string(kMostBytes) + " bytes)";
        return std::nullopt;
    }
    std::ifstream in(file);
    if (!in) {
        error = file + ": cannot read";
        return std::nullopt;
    }
    auto r = parse(in, error);
    if (!r) error = file + ": " + error;
    return r;
}

// Writes every item but the result even when it has its default value, with the header first and
// "end" last as parse demands.
std::string Replay::toText() const {
    std::ostringstream out;
    out << "hopdash-replay 1\nseed " << seed << "\nlevel ";
    if (survival) out << "survival";
    else out << level;
    out << "\ntaps";
    for (int t : taps) out << ' ' << t;
    out << "\nframes " << frames << "\nrules " << rules << '\n';
    // An unknown end gets no result line at all, since parse would refuse one without a word after
    // it.
    if (end != End::Unknown) {
        out << "result " << endWord(end);
        if (end == End::Passed) out << ' ' << stars;
        // Survival runs carry their metres after either word, as in "result caught 812"; for a
        // level, "lost" and "left" stand alone.
        if (survival) out << ' ' << distance;
        out << '\n';
    }
    out << "end\n";
    return out.str();
}

std::string Replay::what() const { return survival ? "survival run" : "level " + std::to_string(level); }

// Left is the one end that parse gives to both kinds of run, so it alone asks which kind this is.
// A run without a recorded end falls through to the bare what().
std::string Replay::summary() const {
    switch (end) {
        case End::Passed: return what() + ", passed with " + std::to_string(stars) + (stars == 1 ? " star" : " stars");
        case End::Lost: return what() + ", lost";
        case End::Left: return what() + (survival ? ", left at " + std::to_string(distance) + " m" : ", left");
        case End::Caught: return what() + ", " + std::to_string(distance) + " m";
        case End::Unknown: break;
    }
    return what();
}
