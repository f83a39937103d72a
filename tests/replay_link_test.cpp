// Links that carry a replay: every stored run survives the trip, and a link that was damaged,
// is too long or comes from other rules is refused with a sentence that says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "common/Replay.h"
#include "common/ReplayLink.h"

namespace fs = std::filesystem;

namespace {

// Uses EXPECT because ASSERT can't be used in a function that returns a value. A failed load is
// recorded and the caller goes on with a default Replay.
Replay storedReplay(const std::string& name) {
    std::string error;
    auto r = Replay::load(std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/" + name, error);
    EXPECT_TRUE(r) << error;
    return r.value_or(Replay{});
}

// Gives the encoded run alone, without address or "#run=", which decode also accepts. A failed
// encoding is recorded and gives an empty string.
std::string linkOf(const Replay& r) {
    std::string error;
    auto text = replaylink::encode(r, error);
    EXPECT_TRUE(text) << error;
    return text.value_or("");
}

TEST(ReplayLink, EveryStoredReplayComesBackWhole) {
    int count = 0;
    for (const auto& e : fs::directory_iterator(std::string(HOPDASH_SOURCE_DIR) + "/tests/replays")) {
        SCOPED_TRACE(e.path().filename().string());
        Replay r = storedReplay(e.path().filename().string());
        std::string error;
        // The address already has a query and a fragment. The query must stay and "#old" must give
        // way to "#run=", or the link would carry two fragments.
        auto link = replaylink::link(r, "https://example.org/hopdash/?seed=3#old", error);
        ASSERT_TRUE(link) << error;
        EXPECT_EQ(link->rfind("https://example.org/hopdash/?seed=3#run=", 0), 0u) << *link;
        // Skips the four characters of "run=" and checks that the rest is letters, digits, '-' and
        // '_', which need no escaping in a URL.
        for (char c : link->substr(link->find("run=") + 4))
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << *link;
        auto back = replaylink::decode(*link, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->toText(), r.toText());
        ++count;
    }
    // Without a minimum, a nearly empty directory would let the loop pass having tested almost
    // nothing.
    EXPECT_GT(count, 40);
}

TEST(ReplayLink, TheLinkOfALevelIsShortAndTenMinutesOfSurvivalFit) {
    EXPECT_LT(linkOf(storedReplay("level07.replay")).size(), 80u);
    Replay tenMinutes = storedReplay("survival-30min.replay");
    tenMinutes.frames = 10 * 60 * 60;
    // Shortening a run means dropping the taps at or after its new end, 36000 frames, because a
    // tap must come before the frame count.
    std::erase_if(tenMinutes.taps, [&](int t) { return t >= tenMinutes.frames; });
    EXPECT_LT(linkOf(tenMinutes).size(), replaylink::kMostChars / 8);

    Replay endless = tenMinutes;
    endless.frames = Replay::kMostFrames;
    endless.taps.clear();
    // A tap each half second for a whole day makes 172800 taps, enough to push the text past what
    // a link may hold.
    for (int f = 0; f < Replay::kMostFrames; f += 30) endless.taps.push_back(f);
    std::string error;
    EXPECT_FALSE(replaylink::encode(endless, error));
    EXPECT_NE(error.find("too long for a link"), std::string::npos) << error;
}

TEST(ReplayLink, DamagedLongAndForeignLinksAreRefusedWithWhatIsWrong) {
    const std::string good = linkOf(storedReplay("level12.replay"));
    Replay otherRules = storedReplay("level12.replay");
    // encode writes the rules number as it finds it, so linkOf succeeds here and the refusal is
    // left to decode. The same goes for the two overlong runs below.
    otherRules.rules = Replay::kRulesVersion + 1;
    Replay aDayLong = storedReplay("level12.replay");  // valid in every other way
    // Adding frames keeps the existing taps within the run, so its length is the one thing wrong.
    aDayLong.frames = 24 * 60 * 60 * 60;
    Replay aDayOfSurvival = aDayLong;
    aDayOfSurvival.survival = true;
    std::string changed = good;
    // Picks 'B' when the middle character is already 'A', so the text surely differs while staying
    // within the alphabet.
    changed[good.size() / 2] = changed[good.size() / 2] == 'A' ? 'B' : 'A';
    struct Case {
        const char* name;
        std::string text;
        std::string says;
    };
    // The first four cases damage a link that is otherwise good: one character swapped, three
    // removed, one added, and one replaced by '+', which is outside the alphabet.
    const Case cases[] = {
        {"one character changed", changed, "damaged"},
        {"cut short", good.substr(0, good.size() - 3), "damaged"},
        {"a character more", good + "A", "damaged"},
        {"not of the alphabet", good.substr(0, 4) + "+" + good.substr(5), "damaged"},
        {"the fragment alone, emptied", "https://example.org/#run=", "carries no run"},
        {"far too long", std::string(replaylink::kMostChars + 4, 'A'), "too long"},
        {"other rules", linkOf(otherRules), "version " + std::to_string(Replay::kRulesVersion + 1) + " of the game's rules"},
        {"a day long", linkOf(aDayLong), "lasts 5184000 frames, longer than level 12 can last"},
        {"a day of survival", linkOf(aDayOfSurvival), "longer than the survival run can last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(replaylink::decode(c.text, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    // The undamaged text still decodes, here with a bare fragment and no address, so the refusals
    // above come from the changes made to it.
    EXPECT_TRUE(replaylink::decode("#run=" + good, error)) << error;
}

// A replay file of other rules is refused too, and one without the rules line (made before it
// existed) is read as of the first rules.
TEST(ReplayLink, ReplayFilesSayWhichRulesTheyWereMadeWith) {
    std::string error;
    std::istringstream older("hopdash-replay 1\nseed 1\nlevel 1\nframes 10\nend\n");
    auto r = Replay::parse(older, error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->rules, 1);
    std::istringstream other("hopdash-replay 1\nseed 1\nlevel 1\nframes 10\nrules 9\nend\n");
    EXPECT_FALSE(Replay::parse(other, error));
    EXPECT_NE(error.find("line 5: made by version 9 of the game's rules"), std::string::npos) << error;
}

}  // namespace
