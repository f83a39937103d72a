// How long a recorded run may last is reckoned from the game's numbers; the lives are the one a
// level could change, so every level must stay within what the reckoning allows.
#include <gtest/gtest.h>

#include "common/Replay.h"
#include "sim_fixture.h"
#include "stages/StageTable.h"

namespace {

class RunLength : public SimTest {};

TEST_F(RunLength, NoLevelHasMoreLivesThanARunIsReckonedWith) {
    for (int n = 1; n <= kLevelCount; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        sim->startLevel(n);
        const int lives = st()["level"]["lifeCount"];
        EXPECT_GE(lives, 1);
        EXPECT_LE(lives, kMostLives) << "its runs could outlast Replay::mostFramesOf and be refused";
    }
}

}  // namespace
