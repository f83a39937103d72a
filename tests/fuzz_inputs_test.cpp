// Every seed and every kept crash input of the fuzz targets, run through the same code as the
// fuzzers in each normal and sanitizer build: a fault a fuzzer once found stays mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(hdfuzz::allTargets()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
