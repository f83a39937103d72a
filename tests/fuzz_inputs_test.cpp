// Every seed and every kept crash input of the fuzz targets, run through the same code as the
// fuzzers in each normal and sanitizer build: a fault a fuzzer once found stays mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzTargets.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzInputs : public ::testing::TestWithParam<hdfuzz::NamedTarget> {};

TEST_P(FuzzInputs, SeedsAndKeptCrashInputsRunClean) {
    const fs::path root = fs::path(HOPDASH_SOURCE_DIR) / "tests" / "fuzz";
    const std::string name = GetParam().name;
    std::vector<fs::path> seeds = filesIn(root / "corpus" / name);
    std::vector<fs::path> crashes = filesIn(root / "crashes" / name);
    EXPECT_FALSE(seeds.empty()) << "no seed corpus for " << name;
    for (const auto* set : {&seeds, &crashes})
        for (const fs::path& f : *set) {
            SCOPED_TRACE(f.string());
            std::ifstream in(f, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), {});
            GetParam().run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());  // aborts on a fault
        }
}

// The script target's process keeps what is costly and the same for every input (decoded
// pictures, parsed particle files, fonts); each input must still start from the same clean game
// and get the same answers, to the byte, whether it comes first or after any others. Each input
// runs once in order, then all again in reverse order, so every one follows a different set.
TEST(FuzzScriptInputs, AnswersAreTheSameFirstAndAfterOtherInputs) {
    const fs::path root = fs::path(HOPDASH_SOURCE_DIR) / "tests" / "fuzz";
    std::vector<std::string> inputs = {
        // dense art for one input, the next back at the design size
        "shot a.png; surface 1920 1080; shot a.png --scale 2; state",
        "scene survival; jump; wait 4; shot a.png; jump; wait 2; state",
        "scene level 7; jump; wait 2; tree; store; shot a.png",
        "scene select; tap 480 320; wait 1; state; back; back; state",
        "escape; background; foreground; scene level 40; wait 3; shot a.png; state",
    };
    for (const fs::path& f : filesIn(root / "corpus" / "script")) {
        std::ifstream in(f, std::ios::binary);
        inputs.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    auto answers = [](const std::string& input) {
        return hdfuzz::simScriptAnswers(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    };
    std::vector<std::string> first;
    for (const std::string& input : inputs) first.push_back(answers(input));
    // The first answer that differs, shortened: a whole tree or state is thousands of characters.
    auto firstDifference = [](const std::string& a, const std::string& b) -> std::string {
        std::istringstream x(a), y(b);
        std::string p, q;
        for (int line = 1;; ++line) {
            const bool more = static_cast<bool>(std::getline(x, p)), moreToo = static_cast<bool>(std::getline(y, q));
            if (!more && !moreToo) return "";
            if (p != q || more != moreToo)
                return "answer " + std::to_string(line) + ": " + p.substr(0, 300) + "\n   then: " + q.substr(0, 300);
        }
    };
    for (std::size_t i = inputs.size(); i-- > 0;)
        EXPECT_EQ(firstDifference(first[i], answers(inputs[i])), "") << "input: " << inputs[i].substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(hdfuzz::allTargets()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
