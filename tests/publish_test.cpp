// Writing the web page into the folder a player uploads: a new, empty or earlier published
// folder takes the site; the player's own files there are never overwritten or removed, and a
// republish leaves no stale files of the last one behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shell_run.h"

namespace fs = std::filesystem;

namespace {

// Defaults to a status of -1, so an Output that was never filled in can't pass for a successful
// exit of 0.
struct Output {
    int status = -1;
    std::string text;  // standard output and error together
};

// The redirection is appended to the end of the command, so in a shell it binds only to the last
// simple command: pass one command, not a chain.
Output run(const std::string& command) {
    const ShellRun r = runShell(command + " 2>&1");
    return {r.status, r.out};
}

// A file that can't be opened gives an empty string, so comparing the result with non-empty text
// also proves that the file exists.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test its own temporary folder holding two ready sites, site1 and site2; tests publish
// into other folders beside them, and TearDown removes the lot.
class Publish : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char tmpl[] = "/tmp/hopdash-publish-test-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        // Two builds of a small site: the second renames its hashed pack, as a new build does.
        site("site1", "1111", "aaaaaaaaaaaa");
        site("site2", "2222", "bbbbbbbbbbbb");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The hash goes only into the pack's name and the page text into all three files, so a test
    // can tell by name or by content which site it finds.
    void site(const std::string& name, const std::string& page, const std::string& hash) {
        fs::create_directories(dir / name / "assets");
        write(dir / name / "index.html", page);
        write(dir / name / "sw.js", "worker " + page);
        write(dir / name / "assets" / ("first." + hash + ".pack"), "pack " + page);
    }
    // Static so that the captureless lambdas of the refusal cases can call it. It replaces
    // existing content, but the parent folder must already exist, as ofstream creates none.
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    Output publish(const std::string& site, const fs::path& to) {
        // The quotes keep paths with spaces whole, which the refusal cases need because their
        // names become folder names.
        return run("python3 " + std::string(HOPDASH_SOURCE_DIR) + "/host/web/publish.py --site '" +
                   (dir / site).string() + "' --to '" + to.string() + "'");
    }
};

}  // namespace

TEST_F(Publish, ANewEmptyOrHiddenOnlyFolderTakesTheSite) {
    const fs::path empty = dir / "empty", pages = dir / "pages-repo";
    fs::create_directories(empty);
    fs::create_directories(pages / ".git");
    write(pages / ".git" / "HEAD", "ref: refs/heads/main\n");
    for (const fs::path& to : {dir / "new" / "folder", empty, pages}) {
        SCOPED_TRACE(to.string());
        Output out = publish("site1", to);
        ASSERT_EQ(out.status, 0) << out.text;
        EXPECT_EQ(slurp(to / "index.html"), "1111");
        EXPECT_EQ(slurp(to / "assets/first.aaaaaaaaaaaa.pack"), "pack 1111");
        // The list holds paths relative to the folder, sorted, one to a line, and doesn't name
        // itself.
        EXPECT_EQ(slurp(to / ".hopdash-site"), "assets/first.aaaaaaaaaaaa.pack\nindex.html\nsw.js\n");
    }
    EXPECT_EQ(slurp(pages / ".git" / "HEAD"), "ref: refs/heads/main\n");
}

TEST_F(Publish, ARepublishDropsItsOldFilesAndKeepsThePlayersOwn) {
    const fs::path to = dir / "out";
    ASSERT_EQ(publish("site1", to).status, 0);
    write(to / "CNAME", "hop.example.org\n");  // the player's, added after the first publish
    // Shares a folder with the pack that must go, so removing the whole assets folder would fail
    // the test.
    write(to / "assets" / "notes.txt", "mine");
    Output out = publish("site2", to);
    ASSERT_EQ(out.status, 0) << out.text;
    EXPECT_EQ(slurp(to / "index.html"), "2222");
    EXPECT_TRUE(fs::exists(to / "assets/first.bbbbbbbbbbbb.pack"));
    EXPECT_FALSE(fs::exists(to / "assets/first.aaaaaaaaaaaa.pack")) << "a stale pack of the last publish";
    EXPECT_EQ(slurp(to / "CNAME"), "hop.example.org\n");
    EXPECT_EQ(slurp(to / "assets" / "notes.txt"), "mine");
}

// Refused in one line, and nothing in the folder (or outside it) changes.
TEST_F(Publish, AFolderOfSomeoneElsesFilesIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& to, const fs::path& outside);
        const char* says;
    };
    const Case cases[] = {
        {"a folder of other files", [](const fs::path& to, const fs::path&) {
             fs::create_directories(to);
             write(to / "holiday.jpg", "photo");
         }, "already holds files (holiday.jpg)"},
        {"another page where ours would go", [](const fs::path& to, const fs::path&) {
             fs::create_directories(to);
             // The list makes the folder look published before, but it names only sw.js, so
             // index.html still counts as someone else's.
             write(to / ".hopdash-site", "sw.js\n");
             write(to / "index.html", "someone's page");
         }, "already holds index.html, which no earlier publish wrote"},
        {"a file, not a folder", [](const fs::path& to, const fs::path&) {
             fs::create_directories(to.parent_path());
             write(to, "text");
         }, "is a file, not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path to = dir / "cases" / c.name;
        c.prepare(to, dir);
        // Snapshot of paths and contents, taken after prepare and over the parent folder, since
        // the target itself may be a plain file.
        std::vector<std::pair<std::string, std::string>> before;
        for (const auto& e : fs::recursive_directory_iterator(dir / "cases"))
            if (e.is_regular_file()) before.emplace_back(e.path().string(), slurp(e.path()));
        Output out = publish("site1", to);
        EXPECT_EQ(out.status, 2) << out.text;
        EXPECT_NE(out.text.find(c.says), std::string::npos) << out.text;
        // The first newline must be the last character: in a 40-character message, at index 39.
        EXPECT_EQ(out.text.find('\n'), out.text.size() - 1) << "one line: " << out.text;
        std::vector<std::pair<std::string, std::string>> after;
        for (const auto& e : fs::recursive_directory_iterator(dir / "cases"))
            if (e.is_regular_file()) after.emplace_back(e.path().string(), slurp(e.path()));
        EXPECT_EQ(after, before);
        fs::remove_all(dir / "cases");
    }

    // A list changed by hand to name a file outside the folder removes nothing there.
    const fs::path to = dir / "out";
    ASSERT_EQ(publish("site1", to).status, 0);
    write(dir / "precious.txt", "keep me");
    // Appending keeps the genuine entries and adds two ways out of the folder: a relative climb
    // and an absolute path.
    std::ofstream(to / ".hopdash-site", std::ios::app) << "../precious.txt\n" << dir.string() << "/precious.txt\n";
    ASSERT_EQ(publish("site2", to).status, 0);
    EXPECT_EQ(slurp(dir / "precious.txt"), "keep me");
}
