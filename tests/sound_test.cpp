// The sound service and the progress store, heard through the recording audio engine and read
// back from the settings file on disk; and the audio engines themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "Classes/app/GameSound.h"
#include "Classes/app/Global.h"
#include "engine/backend/sdl/SdlMixerAudio.h"
#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/RecordingAudioEngine.h"
#include "engine/platform/SettingsStore.h"

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// A fresh install: an empty settings file in a temp folder, a recording engine, no singletons.
class SoundAndProgress : public ::testing::Test {
protected:
    // The store and the engine are in place before any singleton exists, because the sound service
    // reads its switches and reports to the engine as it starts.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "hopdash-sound-XXXXXX").string();
        // mkdtemp writes the folder's real name over the X's in place, so it needs the string's
        // own writable buffer.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        path = dir + "/settings.json";
        hd::SettingsStore::open(path);
        hd::AudioEngine::setCurrent(&audio);
        restartGame();
    }
    // The singletons go first, while the engine and the store they use are still there. The engine
    // is a member of this fixture, so the global pointer to it must be cleared before the fixture
    // dies.
    void TearDown() override {
        GameSound::purge();
        Global::purge();
        hd::AudioEngine::setCurrent(nullptr);
        hd::SettingsStore::instance().resetInMemory();
        std::error_code ec;
        // With an error code, a folder that cannot be removed does not throw out of the clean-up.
        fs::remove_all(dir, ec);
    }
    // What a new process would find: the store re-read from disk, no singletons yet.
    void restartGame() {
        // Only the singletons and the store start over. The recording engine keeps its log and its
        // state, so a test that wants an empty log after a restart has to clear it.
        GameSound::purge();
        Global::purge();
        hd::SettingsStore::open(path);
    }
    // The file as it is on disk right now, independent of the process-wide store.
    hd::SettingsStore onDisk() const {
        // A separate object that reads the file at each call, so it sees what was really written
        // and not what the shared store holds in memory. The result is a snapshot: ask again after
        // a later write.
        hd::SettingsStore s;
        s.openFile(path);
        return s;
    }
    // Looked up at every use, because restartGame() purges the singletons and a pointer kept
    // across it would be stale.
    GameSound* sound() { return GameSound::sharedGameSound(); }
    Global* global() { return Global::sharedGlobal(); }

    std::string dir;
    std::string path;
    hd::RecordingAudioEngine audio;
};

TEST_F(SoundAndProgress, SameTrackAskedTwiceStartsOnce) {
    sound()->setMusicEnable(true);
    sound()->playMusicBackground("home.mp3");
    // The name is put together at run time, so a comparison of addresses would take it for a new
    // track and start the music again.
    sound()->playMusicBackground(std::string("home") + ".mp3");  // equal text, another buffer
    EXPECT_EQ(audio.count("playBackgroundMusic home.mp3 loop"), 1);
    EXPECT_EQ(audio.count("stopBackgroundMusic"), 0);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(sound()->currentMusic(), "home.mp3");
}

TEST_F(SoundAndProgress, MusicOffPlaysNothingAndSwitchingOnLetsTheSameRequestStart) {
    ASSERT_FALSE(sound()->musicOn());
    sound()->playMusicBackground("home.mp3");
    // The refused track must not be remembered, or the same request after switching on would pass
    // for a repeat and be dropped.
    EXPECT_EQ(sound()->currentMusic(), "");
    EXPECT_TRUE(audio.log().empty());

    sound()->setMusicEnable(true);
    EXPECT_TRUE(audio.log().empty()) << "switching on starts no track by itself";
    sound()->playMusicBackground("home.mp3");
    // The whole log is compared, so an extra stop or a second start would fail as well.
    EXPECT_EQ(audio.log(), Lines{"playBackgroundMusic home.mp3 loop"});
    EXPECT_EQ(audio.musicTrack(), "home.mp3");
}

TEST_F(SoundAndProgress, MusicOffStopsAndForgetsSoTheTrackStartsAgainFromTheTop) {
    sound()->setMusicEnable(true);
    sound()->playMusicBackground("home.mp3");
    sound()->setMusicEnable(false);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(sound()->currentMusic(), "");
    sound()->playMusicBackground("home.mp3");
    EXPECT_EQ(audio.count("playBackgroundMusic home.mp3 loop"), 1) << "still off";

    sound()->setMusicEnable(true);
    sound()->playMusicBackground("home.mp3");
    // The request made while music was off leaves no line between the stop and the second start.
    EXPECT_EQ(audio.log(), (Lines{"playBackgroundMusic home.mp3 loop", "stopBackgroundMusic",
                                  "playBackgroundMusic home.mp3 loop"}));
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
}

TEST_F(SoundAndProgress, EffectsOffSilencesPlayingEffectsAndDropsNewOnes) {
    sound()->setEffectEnable(true);
    sound()->playEffectSound("jump.wav");
    sound()->playEffectSound("star.mp3");
    // Taking the effects empties that list, so the later checks see new ones only. The list of
    // sounding effects is separate and still holds both.
    EXPECT_EQ(audio.takeEffects(), (Lines{"jump.wav", "star.mp3"}));
    EXPECT_EQ(audio.soundingEffects().size(), 2u);

    sound()->setEffectEnable(false);
    EXPECT_TRUE(audio.soundingEffects().empty());
    EXPECT_EQ(audio.count("stopAllEffects"), 1);
    sound()->playEffectSound("button.mp3");
    EXPECT_TRUE(audio.takeEffects().empty());

    // The audio engine itself still plays: the HUD's pause click goes around the service.
    hd::AudioEngine::current()->playEffect("button.mp3");
    EXPECT_EQ(audio.takeEffects(), Lines{"button.mp3"});
}

TEST_F(SoundAndProgress, FreshInstallIsSilentUntilTheFirstSetup) {
    sound()->playMusicBackground("home.mp3");
    sound()->playEffectSound("button.mp3");
    EXPECT_TRUE(audio.log().empty());
    // Reading the total does not count a play. It goes from 0 to 1 with the setup below.
    EXPECT_EQ(global()->gameGetPlayTotal(), 0);

    global()->setup();
    // The first setup sets both volumes and turns the switches on, but starts no track: the log
    // holds nothing else.
    EXPECT_EQ(audio.log(), (Lines{"setBackgroundMusicVolume 1", "setEffectsVolume 1"}));
    EXPECT_TRUE(sound()->musicOn());
    EXPECT_TRUE(sound()->effectsOn());
    auto disk = onDisk();
    EXPECT_EQ(disk.getIntegerForKey("keyGamePlayTotal"), 1);
    EXPECT_TRUE(disk.getBoolForKey("keyGameSoundMusic"));
    EXPECT_TRUE(disk.getBoolForKey("keyGameSoundEffect"));

    sound()->playMusicBackground("home.mp3");
    sound()->playEffectSound("button.mp3");
    EXPECT_EQ(audio.count("playBackgroundMusic home.mp3 loop"), 1);
    EXPECT_EQ(audio.takeEffects(), Lines{"button.mp3"});
}

// The engine is told whether any switch is on, at every change and when the service starts,
// so the browser's audio device runs only while the game may sound.
TEST_F(SoundAndProgress, EngineHearsWhetherAnySwitchIsOn) {
    audio.expectSound(true);  // stale from before: the new service must say otherwise
    // SetUp left no service, so this first call to sound() creates it, and that is when the stale
    // hint gets corrected.
    ASSERT_FALSE(sound()->musicOn() || sound()->effectsOn());
    EXPECT_FALSE(audio.soundExpected()) << "a fresh install expects no sound";

    struct Step {
        const char* what;
        std::function<void()> act;
        bool expected;
    };
    // The steps share one service and build on each other, so their order matters. Switching
    // effects off leaves the hint true while music is on, and only the next step, with both off,
    // makes it false.
    const Step steps[] = {
        {"effects on", [&] { sound()->setEffectEnable(true); }, true},
        {"music on too", [&] { sound()->setMusicEnable(true); }, true},
        {"effects off, music still on", [&] { sound()->setEffectEnable(false); }, true},
        {"music off: both off", [&] { sound()->setMusicEnable(false); }, false},
        {"a home menu's unMute", [&] { sound()->unMute(); }, true},
        {"both off again", [&] { sound()->setMusicEnable(false), sound()->setEffectEnable(false); }, false},
        {"the first setup's enable", [&] { sound()->enable(); }, true},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(audio.soundExpected(), s.expected) << s.what;
    }
    EXPECT_TRUE(std::none_of(audio.log().begin(), audio.log().end(),
                             [](const std::string& l) { return l.find("expect") != std::string::npos; }))
        << "the hint is not something heard";

    // The last step left both switches on in the store. With the hint forced to false, just
    // creating the service must turn it true again.
    restartGame();
    audio.expectSound(false);
    sound();
    EXPECT_TRUE(audio.soundExpected()) << "a new process reads the stored switches and says so";
}

TEST_F(SoundAndProgress, LaterSetupOnlyCountsAndLeavesTheSwitchesAsThePlayerSetThem) {
    global()->setup();
    sound()->setMusicEnable(false);  // the player turns music off, then the app is killed
    restartGame();
    // The engine lives through the restart, so the lines of the first setup have to go before the
    // log can show that a later one adds none.
    audio.clearLog();

    ASSERT_FALSE(sound()->musicOn()) << "the switch is read back from the store";
    ASSERT_TRUE(sound()->effectsOn());
    global()->setup();
    EXPECT_TRUE(audio.log().empty());
    EXPECT_FALSE(sound()->musicOn());
    EXPECT_EQ(onDisk().getIntegerForKey("keyGamePlayTotal"), 2);
    // The default is true on purpose: a missing key would read as true and fail, so only a stored
    // false passes.
    EXPECT_FALSE(onDisk().getBoolForKey("keyGameSoundMusic", true));
}

TEST_F(SoundAndProgress, UnlockStoresOneOrZero) {
    struct Case {
        int level, unlocked, stored;
    };
    // Anything but zero is stored as 1, -3 included. Level 7 goes from 1 to 0 and back, so an
    // unlock can also be taken away.
    const Case cases[] = {{7, 5, 1}, {7, 0, 0}, {7, 1, 1}, {7, -3, 1}, {50, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << ", " << c.unlocked);
        global()->userSetUnlockForLevel(c.level, c.unlocked);
        // The default of -1 tells a key that was never written from a stored 0.
        EXPECT_EQ(onDisk().getIntegerForKey("lock" + std::to_string(c.level), -1), c.stored);
        EXPECT_EQ(global()->userGetUnlockForLevel(c.level), c.stored);
    }
}

TEST_F(SoundAndProgress, ProgressDefaultsToZeroAndStarsAreStoredAsGiven) {
    EXPECT_EQ(global()->userGetStarForLevel(3), 0);
    EXPECT_EQ(global()->userGetUnlockForLevel(2), 0);
    EXPECT_EQ(global()->userGetTotalStar(), 0);
    global()->userSetStarForLevel(3, 4);
    EXPECT_EQ(global()->userGetStarForLevel(3), 4);
    EXPECT_EQ(global()->userGetStarForLevel(4), 0);
    // Keeping the best is the result screen's decision; the store writes what it is given.
    global()->userSetStarForLevel(3, 2);
    // 4 is replaced by the lower 2, so a caller that wants to keep the best has to compare before
    // it writes.
    EXPECT_EQ(onDisk().getIntegerForKey("star3"), 2);
    // The level number goes into the key without padding.
    EXPECT_FALSE(onDisk().hasKey("star03"));
}

TEST_F(SoundAndProgress, EveryWriteIsOnDiskWhenItReturns) {
    struct Case {
        const char* what;
        std::function<void()> write;
        std::string key;
        int expected;  // bools as 0 or 1
    };
    // The cases run in order on one store. Music is off when unMute first runs, and the last two
    // cases switch a sound off themselves, so each expected 1 must come from the call being
    // tested.
    const std::vector<Case> cases = {
        {"play total", [&] { global()->gameSetPlayTotal(9); }, "keyGamePlayTotal", 9},
        {"star total", [&] { global()->userSetTotalStar(41); }, "keyGameStarTotal", 41},
        {"stars", [&] { global()->userSetStarForLevel(12, 5); }, "star12", 5},
        {"unlock", [&] { global()->userSetUnlockForLevel(12, 1); }, "lock12", 1},
        {"effects on", [&] { sound()->setEffectEnable(true); }, "keyGameSoundEffect", 1},
        {"effects off", [&] { sound()->setEffectEnable(false); }, "keyGameSoundEffect", 0},
        {"music on", [&] { sound()->setMusicEnable(true); }, "keyGameSoundMusic", 1},
        {"music off", [&] { sound()->setMusicEnable(false); }, "keyGameSoundMusic", 0},
        {"unMute: music", [&] { sound()->unMute(); }, "keyGameSoundMusic", 1},
        {"unMute: effects", [&] { sound()->setEffectEnable(false); sound()->unMute(); }, "keyGameSoundEffect", 1},
        {"enable", [&] { sound()->setMusicEnable(false); sound()->enable(); }, "keyGameSoundMusic", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        // Switches are read as integers here, so one comparison serves both kinds of value. The
        // file is read again after each write, with no restart or explicit flush in between.
        EXPECT_EQ(onDisk().getIntegerForKey(c.key, -1), c.expected);
    }
}

TEST(AudioEngine, SilentUntilOneIsInstalled) {
    // Installing null brings back a built-in silent engine, so callers of current() need no null
    // check.
    hd::AudioEngine::setCurrent(nullptr);
    hd::AudioEngine* silent = hd::AudioEngine::current();
    ASSERT_NE(silent, nullptr);
    // -1 means that no sound was started, the same answer the other engines give for a file they
    // cannot play.
    EXPECT_EQ(silent->playEffect("jump.wav"), -1);
    silent->playBackgroundMusic("home.mp3", true);
    EXPECT_FALSE(silent->isBackgroundMusicPlaying());

    hd::RecordingAudioEngine rec;
    hd::AudioEngine::setCurrent(&rec);
    EXPECT_EQ(hd::AudioEngine::current(), &rec);
    // rec is a local, so it has to be uninstalled before the test returns. The check after it
    // shows that the same silent engine comes back, not a new one.
    hd::AudioEngine::setCurrent(nullptr);
    EXPECT_EQ(hd::AudioEngine::current(), silent);
}

TEST(RecordingAudioEngine, TracksPauseResumeAndUnplayableFiles) {
    hd::RecordingAudioEngine rec;
    rec.playBackgroundMusic("home.mp3", true);
    rec.pauseBackgroundMusic();
    EXPECT_FALSE(rec.isBackgroundMusicPlaying());
    EXPECT_TRUE(rec.musicPaused());
    // A paused track is still the current one, which is why playing and paused are asked
    // separately.
    EXPECT_EQ(rec.musicTrack(), "home.mp3");
    rec.resumeBackgroundMusic();
    EXPECT_TRUE(rec.isBackgroundMusicPlaying());

    rec.markUnplayable("broken.mp3");
    rec.playBackgroundMusic("broken.mp3", true);
    EXPECT_EQ(rec.musicTrack(), "home.mp3") << "a file that cannot play changes nothing";
    EXPECT_TRUE(rec.isBackgroundMusicPlaying());
    // A failed effect returns -1 and is not listed as heard either.
    EXPECT_EQ(rec.playEffect("broken.mp3"), -1);
    EXPECT_TRUE(rec.takeEffects().empty());

    rec.setEffectsVolume(2.f);
    rec.setBackgroundMusicVolume(-1.f);
    // Volumes are clamped to 0 to 1, so 2 becomes 1 and -1 becomes 0, and the log shows the
    // clamped value, not the one asked for.
    EXPECT_EQ(rec.effectsVolume(), 1.f);
    EXPECT_EQ(rec.musicVolume(), 0.f);
    EXPECT_EQ(rec.log().back(), "setBackgroundMusicVolume 0");
}

// A tenth of a second of 16-bit mono silence.
void writeSilentWav(const std::string& path) {
    // 2205 samples at 22050 a second last 0.1 s, and at two bytes each they make 4410 bytes of
    // data.
    const std::uint32_t rate = 22050, samples = 2205, bytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // The bytes go out lowest first, as WAV needs, whatever the byte order of the machine.
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i))); };
    auto u16 = [&](std::uint16_t v) { out.put(static_cast<char>(v)); out.put(static_cast<char>(v >> 8)); };
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36, so 4446 with the samples.
    out.write("RIFF", 4); u32(36 + bytes); out.write("WAVE", 4);
    // After the chunk length of 16 come PCM, one channel, the sample rate, the bytes per second, 2
    // bytes per sample frame and 16 bits per sample.
    out.write("fmt ", 4); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    out.write("data", 4); u32(bytes);
    for (std::uint32_t i = 0; i < bytes; ++i) out.put(0);
}

TEST(SdlMixerAudio, PlaysFromItsRootAndReportsABadFileOnceWithoutStoppingTheMusic) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string tmpl = (fs::temp_directory_path() / "hopdash-mixer-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    writeSilentWav(tmpl + "/beep.wav");
    {
        // The bad files below are expected, so their messages are kept out of the test output.
        // Each way out of this block has to switch logging back on.
        hd::setLogQuiet(true);
        hd::SdlMixerAudio mixer(tmpl);
        if (!mixer.hasDevice()) {
            // GTEST_SKIP returns from the test at once, so the log setting and the folder are put
            // right before it.
            hd::setLogQuiet(false);
            fs::remove_all(tmpl);
            GTEST_SKIP() << "no audio device, not even SDL's dummy one";
        }
        EXPECT_GE(mixer.playEffect("beep.wav"), 0);
        EXPECT_GE(mixer.playEffect("beep.wav"), 0);

        const std::string missing = "sound-test-missing.wav";
        EXPECT_EQ(mixer.playEffect(missing), -1);
        EXPECT_EQ(mixer.playEffect(missing), -1);
        const auto& problems = hd::problemAssets();
        // Two failed plays leave one entry. The list is not local to this mixer, so the odd file
        // name keeps other tests' entries out of the count.
        EXPECT_EQ(std::count(problems.begin(), problems.end(), missing), 1);

        mixer.playBackgroundMusic("beep.wav", true);
        EXPECT_TRUE(mixer.isBackgroundMusicPlaying());
        // A second missing name, this time asked for as music, so the failure is met by the music
        // path while the good track is still looping.
        mixer.playBackgroundMusic("sound-test-missing.mp3", true);
        EXPECT_TRUE(mixer.isBackgroundMusicPlaying()) << "a bad track must not stop the good one";
        mixer.pauseBackgroundMusic();
        EXPECT_FALSE(mixer.isBackgroundMusicPlaying());
        mixer.resumeBackgroundMusic();
        EXPECT_TRUE(mixer.isBackgroundMusicPlaying());
        mixer.stopAllEffects();
        mixer.stopBackgroundMusic();
        EXPECT_FALSE(mixer.isBackgroundMusicPlaying());
        hd::setLogQuiet(false);
    }
    // The block above has ended, so the mixer is destroyed before the folder it plays from is
    // removed.
    fs::remove_all(tmpl);
}

}  // namespace
