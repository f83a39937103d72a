// Reading a file that another copy of the game creates at that very moment: the reader sees
// it missing or whole, never a fault that would make it give up the file for the whole run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/base/RegularFile.h"

namespace fs = std::filesystem;

TEST(RegularFile, AFileRenamedIntoPlaceWhileItIsOpenedIsMissingOrWholeNeverAFault) {
    char tmpl[] = "/tmp/hopdash-regular-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const fs::path dir = tmpl;
    constexpr int kRounds = 2000;
    std::atomic<int> round{0};
    // Each round, the first save of a copy started beside this one: a file renamed into place
    // where there was none, while this copy keeps opening it.
    std::thread writer([&] {
        for (int i = 0; i < kRounds; ++i) {
            while (round.load() < i) std::this_thread::yield();
            const fs::path temp = dir / ("s" + std::to_string(i) + ".tmp");
            std::ofstream(temp) << "{\"star1\": 5}";
            std::error_code ec;
            fs::rename(temp, dir / ("s" + std::to_string(i)), ec);
        }
    });
    int faults = 0;
    std::string first;
    for (int i = 0; i < kRounds; ++i) {
        round = i;
        const std::string path = (dir / ("s" + std::to_string(i))).string();
        for (;;) {
            hd::FileBytes f = hd::readRegularFile(path, 1024);
            if (f.bytes) break;
            if (!f.missing) {
                if (!faults++) first = f.problem;
                break;
            }
        }
    }
    writer.join();
    fs::remove_all(dir);
    EXPECT_EQ(faults, 0) << "first: " << first;
}
