// The page a shared link opens: checked wherever it comes from, kept by the publish step beside
// the player's settings, and the default of the desktop's links from then on.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/ReplayLink.h"
#include "desktop_launch.h"

namespace fs = std::filesystem;

// Two judges see the same address: replaylink::checkBase in this process, then publish.py through
// a shell. The script's output must contain the exact text checkBase put in error, so the wording
// of a refusal has to change on both sides together.
TEST(LinkBase, OnlyAWholeHttpAddressInPlainCharactersIsTaken) {
    struct Case {
        std::string base;
        bool taken;
        const char* says;  // part of the refusal
    };
    const Case cases[] = {
        {"https://example.org/", true, ""},
        {"https://friend.github.io/hopdash/", true, ""},
        {"http://192.168.1.20:8080/", true, ""},
        {"https://example.org/play/?from=me", true, ""},
        {"https://example.org", true, ""},
        {"ftp://example.org/", false, "must start with https:// or http://"},
        {"example.org/", false, "must start with https:// or http://"},
        {"javascript:alert(1)//", false, "must start with https:// or http://"},
        {"", false, "must start with https:// or http://"},
        {"https:///path", false, "names no host"},
        {"https://", false, "names no host"},
        {"https://example.org/my page/", false, "may not hold spaces"},
        {"https://example.org/\"onload=\"x", false, "quotes"},
        {"https://example.org/'x'", false, "quotes"},
        {"https://example.org/<script>", false, "angle brackets"},
        {"https://example.org/a\\b", false, "backslashes"},
        {"https://example.org/\n", false, "may not hold spaces"},
        {"https://exämple.org/", false, "printable ASCII"},
        {"https://example.org/" + std::string(3000, 'a'), false, "(3020 characters) is too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base.substr(0, 60));
        std::string error;
        EXPECT_EQ(replaylink::checkBase(c.base, error), c.taken) << error;
        if (!c.taken) {
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            EXPECT_LT(error.size(), 250u) << "one line, not the whole address";
        }
        // The publish step checks the address before it is built into the page: the same verdict.
        std::string quoted = "'";
        // Inside single quotes the shell takes spaces, backslashes, double quotes and newlines as
        // they stand. A single quote would end the string, so it is written as '\'' (close, an
        // escaped quote, open again): 'x' inside the address becomes '\''x'\''.
        for (char ch : c.base) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        quoted += "'";
        const ShellRun checked = runShell("python3 " + std::string(HOPDASH_SOURCE_DIR) +
                                          "/host/web/publish.py --check-base " + quoted + " 2>&1");
        const std::string& said = checked.out;
        EXPECT_EQ(checked.status, c.taken ? 0 : 2) << said;
        if (!c.taken) {
            // error still holds what checkBase wrote above, so that call has to come before this
            // comparison.
            EXPECT_NE(said.find(error), std::string::npos) << said;
        }
    }
}

namespace {

using Launch = DesktopLaunch;

// The launches of one test share dir, so an address kept by one launch is there for the next.
// Another test gets a fresh folder and starts with nothing kept.
class LinkBaseFolder : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/hopdash-link-base-test-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    // The per-user folder of these launches, as SDL finds it from XDG_DATA_HOME.
    fs::path playerFolder() const { return dir / "data/hopdash/hopdash"; }

    Launch desktop(const std::string& args) { return launchDesktop(dir, args); }
    Launch linkOfLevel3(const std::string& more = "") {
        return desktop("--link " + std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level03.replay" + more);
    }
};

}  // namespace

// The launches build on one another: nothing kept, an address kept, one overridden, bad ones
// refused, the kept file spoilt. Moving a step changes what the later ones should print.
TEST_F(LinkBaseFolder, ARememberedAddressIsTheDefaultOfLaterLinksAndABadOneIsRefusedInOneLine) {
    Launch before = linkOfLevel3();
    ASSERT_EQ(before.status, 0) << before.err;
    // rfind with start 0 can match at the very beginning and nowhere else, so a result of 0 means
    // that the output starts with this text.
    EXPECT_EQ(before.out.rfind("http://127.0.0.1:8080/#run=", 0), 0u) << "nothing published yet: " << before.out;

    Launch kept = desktop("--remember-base https://friend.example.net/hopdash/");
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(kept.out.find((playerFolder() / "link-base.txt").string()), std::string::npos) << kept.out;
    Launch after = linkOfLevel3();
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out.rfind("https://friend.example.net/hopdash/#run=", 0), 0u) << after.out;
    Launch given = linkOfLevel3(" --base https://other.example.org/");
    EXPECT_EQ(given.out.rfind("https://other.example.org/#run=", 0), 0u) << "--base still wins: " << given.out;

    // A bad address, to keep or to link with, is refused in one line and changes nothing.
    for (const std::string& args : std::vector<std::string>{"--remember-base 'https://a b/'", "--remember-base ftp://x/",
                                   "--link " + std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level03.replay --base '\"x'"}) {
        SCOPED_TRACE(args);
        Launch bad = desktop(args);
        EXPECT_EQ(bad.status, 2);
        EXPECT_TRUE(bad.out.empty()) << bad.out;
        // The first newline must also be the last character. With empty output both sides would
        // equal npos and agree, so it is the next check that demands some text.
        EXPECT_EQ(bad.err.find('\n'), bad.err.size() - 1) << "one line: " << bad.err;
        EXPECT_NE(bad.err.find("the page address"), std::string::npos) << bad.err;
    }
    EXPECT_EQ(linkOfLevel3().out.rfind("https://friend.example.net/hopdash/#run=", 0), 0u);

    // A kept file spoilt by hand is said and passed over, for the page this machine serves.
    std::ofstream(playerFolder() / "link-base.txt") << "https://evil.example/<script>\n";
    // The unnamed stream above is destroyed at the end of its statement, which writes and closes
    // the file before this launch reads it.
    Launch spoilt = linkOfLevel3();
    ASSERT_EQ(spoilt.status, 0) << spoilt.err;
    EXPECT_EQ(spoilt.out.rfind("http://127.0.0.1:8080/#run=", 0), 0u) << spoilt.out;
    EXPECT_NE(spoilt.err.find("link-base.txt"), std::string::npos) << spoilt.err;
}
