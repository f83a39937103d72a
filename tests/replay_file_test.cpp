// The replay file: what a good file reads as, and every way a bad or cut file is refused with
// its line and what is wrong, instead of playing as some other run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "common/Replay.h"

namespace {

// Feeds text to Replay::parse through a string stream, so a case can be written inline without a
// file. An empty result means refused, and error then holds the message that the tests compare.
std::optional<Replay> parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    return Replay::parse(in, error);
}

// Opens in binary mode so the string holds the file's exact bytes, which the cut test uses as
// offsets. A file that can't be opened gives an empty string; parse refuses that, so the ASSERT on
// the full file catches it.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

const std::string kHead = "hopdash-replay 1\nseed 1\n";

TEST(ReplayFile, AGoodFileReadsBackAsWritten) {
    std::string error;
    // Packs the permitted oddities into one file: comments before the header and after the end, a
    // blank line, two taps at one frame, and the largest seed 64 bits can hold. The last tap, 7,
    // is the highest that 8 frames allow, since frames run from 0 to 7.
    auto r = parse("# a comment\nhopdash-replay 1\n\nseed 18446744073709551615\nlevel 50\ntaps 0 0 7\n"
                   "frames 8\nend\n# distance 3 m\n",
                   error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->seed, 18446744073709551615u);
    EXPECT_EQ(r->level, 50);
    EXPECT_EQ(r->taps, (std::vector<int>{0, 0, 7}));
    EXPECT_EQ(r->frames, 8);
    // Compares the second text with the first, not with the input, so the check doesn't depend on
    // how toText lays out comments or blank lines.
    auto again = parse(r->toText(), error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->toText(), r->toText());

    // Three edges at once: a run of exactly the longest survival length, a taps line with no
    // numbers, which reads as an empty list, and an end line without a newline.
    auto run = parse(kHead + "level survival\ntaps\nframes " + std::to_string(Replay::mostFramesOf(true)) + "\nend", error);
    ASSERT_TRUE(run) << error;
    EXPECT_TRUE(run->survival);
    EXPECT_TRUE(run->taps.empty());
}

TEST(ReplayFile, BadFilesAreRefusedWithTheLineAndWhatIsWrong) {
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // the start of the message
    };
    const Case cases[] = {
        {"empty", "", "line 0: not a replay"},
        {"no header", "seed 1\nlevel 1\n", "line 1: not a replay"},
        {"other version", "hopdash-replay 2\n", "line 1: unsupported replay version"},
        {"tap past int", kHead + "level 1\ntaps 2147483647\nframes 10\nend\n", "line 4: tap 1: '2147483647' is out of range (0 to 5183999)"},
        {"tap past 32 bits", kHead + "level 1\ntaps 5 2147483648\nframes 10\nend\n", "line 4: tap 2: '2147483648' is out of range"},
        {"negative tap", kHead + "level 1\ntaps -1\nframes 10\nend\n", "line 4: tap 1: '-1' is out of range (0 to 5183999)"},
        {"tap with letters", kHead + "level 1\ntaps 10abc\nframes 20\nend\n", "line 4: tap 1: '10abc' is not a whole number"},
        {"hex tap", kHead + "level 1\ntaps 0x10\nframes 20\nend\n", "line 4: tap 1: '0x10' is not a whole number"},
        {"taps going back", kHead + "level 1\ntaps 9 3\nframes 20\nend\n", "line 4: tap frames must ascend"},
        {"tap after the run", kHead + "level 1\ntaps 3 20\nframes 20\nend\n", "line 4: tap at frame 20"},
        {"level 0", kHead + "level 0\nframes 1\nend\n", "line 3: level needs 'survival' or a number from 1 to 50"},
        {"level 999", kHead + "level 999\nframes 1\nend\n", "line 3: level needs 'survival' or a number from 1 to 50: '999' is out of range"},
        {"level 3.5", kHead + "level 3.5\nframes 1\nend\n", "line 3: level needs"},
        {"level surv", kHead + "level surv\nframes 1\nend\n", "line 3: level needs"},
        {"no level", kHead + "frames 1\nend\n", "line 4: no 'level' line"},
        {"no frames", kHead + "level 1\nend\n", "line 4: no 'frames' line"},
        {"negative frames", kHead + "level 1\nframes -5\nend\n", "line 4: frames: '-5' is out of range"},
        {"frames 1e9", kHead + "level 1\nframes 1e9\nend\n", "line 4: frames: '1e9' is not a whole number"},
        {"frames past a day", kHead + "level 1\nframes 5184001\nend\n", "line 4: frames: '5184001' is out of range"},
        {"two frame counts", kHead + "level 1\nframes 5 6\nend\n", "line 4: frames needs one whole number"},
        {"seed below zero", "hopdash-replay 1\nseed -1\nlevel 1\nframes 1\nend\n", "line 2: seed: '-1' is out of range"},
        {"seed past 64 bits", "hopdash-replay 1\nseed 18446744073709551616\nlevel 1\nframes 1\nend\n", "line 2: seed: '18446744073709551616' is out of range"},
        {"level twice", kHead + "level 1\nlevel 2\nframes 1\nend\n", "line 4: 'level' given twice"},
        {"unknown item", kHead + "level 1\nlives 9\nframes 1\nend\n", "line 4: unknown item 'lives'"},
        {"cut before the end", kHead + "level 1\ntaps 1 47\nframes 681\n", "line 5: the file ends before its 'end'"},
        {"words after end", kHead + "level 1\nframes 1\nend now\n", "line 5: the end line takes nothing"},
        {"a run after the end", kHead + "level 1\nframes 1\nend\nlevel 2\n", "line 6: 'level' after the end line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(parse(c.text, error));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Cases may therefore give just the beginning of a long message, while the line
        // number in it is still checked.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// A run longer than its level (or the survival run) can last is refused when it is read, so
// that no watch of one keeps its screen for a day; the longest that can be is read.
TEST(ReplayFile, ARunLongerThanItCanLastIsRefused) {
    const int level = Replay::mostFramesOf(false), survival = Replay::mostFramesOf(true);
    // 8 * 6 * 60 is 2880 frames: eight lives of six seconds at 60 frames a second. The hour in the
    // next two checks is 216000 frames.
    EXPECT_GT(level, 8 * 6 * 60) << "shorter than eight quick lives";
    EXPECT_LT(level, 60 * 60 * 60) << "a level should not be allowed an hour";
    EXPECT_GT(survival, 60 * 60 * 60) << "a good survival run may go on for an hour";
    // Must be strictly less, or the 5184000-frame survival case below would be a permitted length.
    // That value passes the plain range check, so the refusal has to come from the survival limit.
    EXPECT_LT(survival, Replay::kMostFrames);
    struct Case {
        std::string text;
        bool read;
        std::string error;
    };
    const Case cases[] = {
        {kHead + "level 3\nframes " + std::to_string(level) + "\nend\n", true, ""},
        {kHead + "level 3\nframes " + std::to_string(level + 1) + "\nend\n", false,
         "line 4: frames: " + std::to_string(level + 1) + " is longer than level 3 can last (at most " +
             std::to_string(level) + " frames)"},
        {kHead + "frames 5184000\nlevel 50\nend\n", false, "line 3: frames: 5184000 is longer than level 50 can last"},
        {kHead + "level survival\nframes " + std::to_string(survival) + "\nend\n", true, ""},
        {kHead + "level survival\nframes 5184000\nend\n", false, "line 4: frames: 5184000 is longer than the survival run can last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_EQ(parse(c.text, error).has_value(), c.read) << error;
        // The message matters just for refused files; for a file that reads, the result alone is
        // checked.
        if (!c.read) {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
    }
}

// Cut anywhere, a stored replay is refused, or (cut inside the comment after its end line)
// still reads as the same run; it never plays as a shorter one.
TEST(ReplayFile, ACutFileNeverReadsAsAnotherRun) {
    // One level and one survival run, so both kinds of file are cut.
    for (const char* name : {"level01.replay", "survival-30min.replay"}) {
        SCOPED_TRACE(name);
        const std::string whole = readFile(std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/" + name);
        std::string error;
        auto full = parse(whole, error);
        ASSERT_TRUE(full) << error;
        int accepted = 0;
        // Tries each proper prefix, from the empty one to the file less its last byte. Every
        // prefix is parsed from its start, so the time grows with the square of the file's size.
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            auto part = parse(whole.substr(0, cut), error);
            // Refusal is the expected outcome for a cut, so it is passed over. What needs checking
            // is a cut that reads.
            if (!part) continue;
            ++accepted;
            EXPECT_EQ(part->toText(), full->toText()) << "cut at byte " << cut;
        }
        // The accepted cuts are those at or after the end line, roughly one for each byte of the
        // comment that follows it. A stored file with a longer closing comment would need a higher
        // bound.
        EXPECT_LT(accepted, 64) << "only cuts after the end line may read";
    }
}

TEST(ReplayFile, AFileThatIsNoReplayIsRefusedWithoutReadingIt) {
    std::string error;
    EXPECT_FALSE(Replay::load("/nonexistent/x.replay", error));
    EXPECT_EQ(error, "/nonexistent/x.replay: cannot read");
    // A FIFO would block and /dev/zero never ends; neither is opened.
    const std::string fifo = testing::TempDir() + "replay-fifo";
    // Clears a FIFO left by a run that was stopped midway; mkfifo fails if the name already
    // exists.
    std::remove(fifo.c_str());
    // The owner may read and write it, so a refusal comes from the kind of file and not from its
    // permissions.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A pipe, a character device and a directory: all three exist, so they must get a different
    // message from the missing path above.
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/tmp")}) {
        EXPECT_FALSE(Replay::load(path, error));
        EXPECT_EQ(error, path + ": not a regular file");
    }
    std::remove(fifo.c_str());
}

}  // namespace
