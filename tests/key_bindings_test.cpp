// The jump and pause keys, changed and kept (the simulator's `bind` and `press-key`, as the
// desktop's --jump-key and --pause-key do it): the new key works, the old one no longer does,
// and a key that is taken or unknown is refused with a line.
#include <gtest/gtest.h>

#include <string>

#include "sim_fixture.h"

using nlohmann::json;

namespace {

// Each test sends text commands to the simulator, steps frames so that they take effect, then
// reads the game's state or its store. A bind comes before the level is started, and a key press
// is judged only by what the scene or hero does afterwards. Refusals are read from the answer text
// itself, so they go through say, while ok is for commands that must succeed.
class KeyBindings : public SimTest {
protected:
    std::string say(const std::string& command) { return sim->execute(command); }
    // rfind from position 0 can match only at the start, so this is a prefix test. The command
    // runs again for the message only when the check fails, and a failure leaves this helper, not
    // the calling test.
    void ok(const std::string& command) { ASSERT_EQ(say(command).rfind("ok", 0), 0u) << command << ": " << say(command); }
};

TEST_F(KeyBindings, ARemappedJumpKeyJumpsAndTheOldOneNoLongerDoes) {
    ok("bind jump KeyJ");
    ok("scene level 1");
    sim->frames(30);
    ok("press-key Space");
    sim->frames(10);
    EXPECT_EQ(st()["level"]["started"], false) << "Space still starts the run";
    // The first press only starts the run; the second one, below, is the jump.
    ok("press-key KeyJ");
    sim->frames(10);
    EXPECT_EQ(st()["level"]["started"], true);
    ok("press-key KeyJ");
    sim->frames(3);
    EXPECT_EQ(st()["hero"]["jumpState"], 1) << "the new key does not jump";
    // The store keeps a number, 74 for J, not the text KeyJ.
    EXPECT_EQ(sim->store()["keyJump"], 'J') << sim->store().dump();
}

TEST_F(KeyBindings, ARemappedPauseKeyPausesAndEscapeNoLongerDoes) {
    ok("bind pause KeyP");
    ok("scene level 1");
    sim->frames(30);
    // Only the pause key was changed, so Space still starts the run that Escape must then leave
    // alone.
    ok("press-key Space");
    sim->frames(30);
    ok("press-key Escape");
    sim->frames(30);
    EXPECT_EQ(st()["scene"], "GameScene");
    ok("press-key KeyP");
    sim->frames(30);
    EXPECT_EQ(st()["scene"], "PauseMenu");
    ok("press-key KeyP");
    sim->frames(30);
    EXPECT_EQ(st()["scene"], "GameScene") << "the pause key resumes too";
}

TEST_F(KeyBindings, KeysTakenOrUnknownAreRefusedAndChangeNothing) {
    struct Case {
        const char* command;
        const char* said;
    };
    // In order: keys held by the other action, keys with a fixed meaning, unknown codes, and an
    // action that does not exist.
    const Case cases[] = {
        {"bind jump Escape", "Escape is already the pause key"},
        {"bind pause Space", "Space is already the jump key"},
        {"bind jump ArrowDown", "ArrowDown already has a meaning"},
        {"bind pause Enter", "Enter already has a meaning"},
        {"bind jump KeyJJ", "'KeyJJ' is not a key the game takes"},
        {"bind jump F5", "'F5' is not a key the game takes"},
        {"bind run KeyJ", "usage: bind jump|pause CODE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        newGame();
        const std::string answer = say(c.command);
        EXPECT_EQ(answer.rfind("error: ", 0), 0u) << answer;
        EXPECT_NE(answer.find(c.said), std::string::npos) << answer;
        // An absent entry, not a default value, shows that the refused command wrote nothing.
        EXPECT_FALSE(sim->store().contains("keyJump"));
        EXPECT_FALSE(sim->store().contains("keyPause"));
    }
    newGame();
    // Taken keys follow the current binding: KeyJ is refused for pause only because jump has just
    // been given it.
    ok("bind jump KeyJ");
    const std::string taken = say("bind pause KeyJ");
    EXPECT_NE(taken.find("KeyJ is already the jump key"), std::string::npos) << taken;
}

}  // namespace
