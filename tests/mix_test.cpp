// The mix as a player hears it: every sound decoded by SDL_mixer at 44.1 kHz stereo, mixed
// with the gains the game's volumes give each bus (as the recording engine reports them, which
// every backend shares), and measured for clipping and loudness.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Classes/app/GameSound.h"
#include "engine/backend/sdl/SdlMixerAudio.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/MixLimiter.h"
#include "engine/platform/RecordingAudioEngine.h"
#include "engine/platform/SettingsStore.h"
#include "tests/loudness.h"

namespace {

using loudness::Sound;

const char* const kMusic = "home.mp3";
const char* const kEffects[] = {
    "button.mp3", "jump.wav", "fall.wav", "break.mp3", "fail.mp3", "ok.mp3", "clearwave.mp3", "star.mp3",
    "comeon.mp3", "jump.mp3", "stand.mp3", "trexrun.mp3", "trex1.mp3", "trex2.mp3", "trex3.mp3",
};

// Decoded once for the whole suite by the desktop's decoders, at the files' 16 bits: a sample is
// clamped when the mix passes what 16-bit output can hold.
class Mix : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        Mix_Init(MIX_INIT_MP3);
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) return;
        int rate = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        sounds = new std::map<std::string, Sound>();
        std::vector<std::string> names(std::begin(kEffects), std::end(kEffects));
        names.push_back(kMusic);
        for (const std::string& name : names) {
            Mix_Chunk* chunk = Mix_LoadWAV((std::string(HOPDASH_RESOURCES) + "/" + name).c_str());
            if (!chunk) continue;
            Sound s;
            s.rate = rate;
            s.channels = channels;
            const auto* pcm = reinterpret_cast<const Sint16*>(chunk->abuf);
            s.samples.reserve(chunk->alen / 2);
            for (Uint32 i = 0; i < chunk->alen / 2; ++i) s.samples.push_back(pcm[i] / 32768.f);
            (*sounds)[name] = std::move(s);
            Mix_FreeChunk(chunk);
        }
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    static void TearDownTestSuite() {
        delete sounds;
        sounds = nullptr;
    }
    void SetUp() override {
        if (!sounds) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
        for (const char* name : kEffects) ASSERT_TRUE(sounds->count(name)) << name << " did not decode";
        ASSERT_TRUE(sounds->count(kMusic));
    }
    static const Sound& sound(const std::string& name) { return sounds->at(name); }

    // The gains of both buses once the game has set its volumes, read from the engine the tests
    // listen through.
    static std::pair<float, float> gameGains() {
        hd::RecordingAudioEngine audio;
        hd::AudioEngine::setCurrent(&audio);
        hd::SettingsStore::instance().resetInMemory();
        GameSound::purge();
        GameSound::sharedGameSound()->enable();
        std::pair<float, float> gains{audio.musicGain(), audio.effectsGain()};
        GameSound::purge();
        hd::AudioEngine::setCurrent(nullptr);
        return gains;
    }

    static std::map<std::string, Sound>* sounds;
};
std::map<std::string, Sound>* Mix::sounds = nullptr;

// Samples past full scale (which the mixer clamps) when the looped track and the effects, each
// starting at its offset in frames, play together at the given gains.
struct Voice {
    const Sound* sound;
    std::size_t start;
};
int clamped(const Sound& music, float musicGain, const std::vector<Voice>& effects, float effectsGain) {
    std::size_t from = SIZE_MAX, to = 0;
    for (const Voice& v : effects) {
        from = std::min(from, v.start);
        to = std::max(to, v.start + v.sound->frames());
    }
    int over = 0;
    const std::size_t ch = static_cast<std::size_t>(music.channels), musicFrames = music.frames();
    for (std::size_t f = from; f < to; ++f)
        for (std::size_t c = 0; c < ch; ++c) {
            float x = musicGain * music.samples[(f % musicFrames) * ch + c];
            for (const Voice& v : effects)
                if (f >= v.start && f - v.start < v.sound->frames())
                    x += effectsGain * v.sound->samples[(f - v.start) * ch + c];
            if (x > 32767.f / 32768.f || x < -1.f) ++over;
        }
    return over;
}

// Loudness as heard: the file's, moved by the bus's gain.
double heard(const Sound& s, float gain) { return loudness::loudestWindow(s) + loudness::db(gain); }

TEST_F(Mix, TheTrackAndAnyEffectNeverClamp) {
    auto [musicGain, effectsGain] = gameGains();
    const Sound& music = sound(kMusic);
    // The levels as heard, printed for whoever tunes them (docs/mix.md).
    std::printf("bus gains %.3f (music), %.3f (effects)\n%-14s %9s %9s %8s\n", musicGain, effectsGain, "sound",
                "peak dBFS", "LUFS", "clamped");
    std::printf("%-14s %9.1f %9.1f (integrated %.1f)\n", kMusic, loudness::db(loudness::peak(music) * musicGain),
                heard(music, musicGain), loudness::integrated(music) + loudness::db(musicGain));
    // Every effect started every quarter second through the whole loop of the track.
    for (const char* name : kEffects) {
        const Sound& e = sound(name);
        int worst = 0;
        for (std::size_t start = 0; start < music.frames(); start += 11025)
            worst = std::max(worst, clamped(music, musicGain, {{&e, start}}, effectsGain));
        std::printf("%-14s %9.1f %9.1f %8d\n", name, loudness::db(loudness::peak(e) * effectsGain), heard(e, effectsGain),
                    worst);
        EXPECT_EQ(worst, 0) << name << " over the track clamps samples";
    }
}

TEST_F(Mix, TheTrackAndTwoEffectsAtTheirPeaksStayUnderFullScale) {
    // A death plays two effects at once, and a jump may land on them: the bound holds for any
    // alignment, peaks on peaks.
    auto [musicGain, effectsGain] = gameGains();
    std::vector<double> peaks;
    for (const char* name : kEffects) peaks.push_back(loudness::peak(sound(name)));
    std::sort(peaks.rbegin(), peaks.rend());
    const double sum = musicGain * loudness::peak(sound(kMusic)) + effectsGain * (peaks[0] + peaks[1]);
    EXPECT_LT(sum, 1.0) << "the loudest two effects over the track's peak reach " << loudness::db(sum) << " dBFS";
}

TEST_F(Mix, EveryEffectSoundsWithinThreeLuOfTheOthersMiddle) {
    // -17 LUFS as heard at the game's volumes, give or take 3: any two effects within 6 LU.
    auto [musicGain, effectsGain] = gameGains();
    for (const char* name : kEffects) {
        const double l = heard(sound(name), effectsGain);
        EXPECT_NEAR(l, -17.0, 3.0) << name;
    }
}

TEST_F(Mix, TheDeathIsHeardOverTheTrack) {
    // The crunch of every death, against the loudest 400 ms of the track playing under it.
    auto [musicGain, effectsGain] = gameGains();
    const double death = heard(sound("break.mp3"), effectsGain), track = heard(sound(kMusic), musicGain);
    EXPECT_GE(death - track, 4.0) << "break.mp3 " << death << " LUFS, the track " << track;
}

TEST_F(Mix, TheLimiterHoldsTheTrackAndThreeEffectsPeakingTogether) {
    // Rare, but a death's two effects and a landing can meet: the three with the highest peaks,
    // each started so that its highest sample lands on the track's.
    auto [musicGain, effectsGain] = gameGains();
    const Sound& music = sound(kMusic);
    auto highest = [](const Sound& s) {
        return static_cast<std::size_t>(std::max_element(s.samples.begin(), s.samples.end()) - s.samples.begin()) /
               static_cast<std::size_t>(s.channels);
    };
    std::vector<const Sound*> loud;
    for (const char* name : kEffects) loud.push_back(&sound(name));
    std::sort(loud.begin(), loud.end(),
              [](const Sound* a, const Sound* b) { return loudness::peak(*a) > loudness::peak(*b); });
    const std::size_t meet = highest(music) + 44100;  // a second into the mix
    std::vector<float> mix(2 * 88200, 0.f);
    for (std::size_t f = 0; f < 88200; ++f)
        for (std::size_t c = 0; c < 2; ++c) mix[2 * f + c] = musicGain * music.samples[2 * ((f + meet - 44100) % music.frames()) + c];
    for (int i = 0; i < 3; ++i) {
        const Sound& e = *loud[static_cast<std::size_t>(i)];
        const std::size_t start = 44100 - highest(e);
        for (std::size_t f = 0; f < e.frames(); ++f)
            for (std::size_t c = 0; c < 2; ++c) mix[2 * (start + f) + c] += effectsGain * e.samples[2 * f + c];
    }
    float before = 0.f;
    for (float x : mix) before = std::max(before, std::fabs(x));
    ASSERT_GT(before, 1.f) << "the fixture should pass full scale without the limiter";
    hd::MixLimiter limiter(44100);
    for (std::size_t f = 0; f < 88200; f += 1024) limiter.process(mix.data() + 2 * f, std::min<std::size_t>(1024, 88200 - f), 2);
    float after = 0.f;
    for (float x : mix) after = std::max(after, std::fabs(x));
    EXPECT_LE(after, 1.f);
}

// The desktop's mixer holds the same gains as the recording engine reports, from the moment
// it opens (before the game sets a volume) and after each volume the game sets.
TEST(MixerGains, TheDesktopMixerAppliesTheHeadroom) {
    hd::SdlMixerAudio audio(HOPDASH_RESOURCES);
    if (!audio.hasDevice()) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    auto onMixerScale = [](float gain) { return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)); };
    EXPECT_EQ(Mix_VolumeMusic(-1), onMixerScale(hd::AudioEngine::musicGain(1.f))) << "at start";
    EXPECT_EQ(Mix_Volume(0, -1), onMixerScale(hd::AudioEngine::effectsGain(1.f))) << "at start";
    for (float volume : {1.f, 0.5f, 0.f, 2.f}) {
        hd::RecordingAudioEngine model;
        model.setBackgroundMusicVolume(volume);
        model.setEffectsVolume(volume);
        audio.setBackgroundMusicVolume(volume);
        audio.setEffectsVolume(volume);
        EXPECT_EQ(Mix_VolumeMusic(-1), onMixerScale(model.musicGain())) << volume;
        EXPECT_EQ(Mix_Volume(15, -1), onMixerScale(model.effectsGain())) << volume;
        // Whole steps of the mixer's scale, so the model and the mixer agree exactly.
        EXPECT_FLOAT_EQ(onMixerScale(model.musicGain()) / float(MIX_MAX_VOLUME), model.musicGain()) << volume;
    }
}

// A tone of amplitude a for the first `loud` frames, then b, on two channels.
std::vector<float> tone(float a, std::size_t loud, float b, std::size_t frames) {
    std::vector<float> out;
    for (std::size_t f = 0; f < frames; ++f) {
        const float x = (f < loud ? a : b) * std::sin(static_cast<float>(f) * 0.1425f);  // 1 kHz
        out.push_back(x);
        out.push_back(-x);
    }
    return out;
}

TEST(MixLimiter, PassesWhatIsUnderFullScaleAndHoldsWhatIsOver) {
    struct Case {
        const char* what;
        std::vector<float> in;
        bool touched;
    };
    const Case cases[] = {
        {"under full scale all along", tone(0.95f, 0, 0.95f, 88200), false},
        {"over for 200 ms, then under", tone(1.6f, 8820, 0.5f, 88200), true},
        {"a single frame over", tone(1.2f, 12, 0.3f, 88200), true},
    };
    for (const Case& c : cases) {
        std::vector<float> out = c.in;
        hd::MixLimiter limiter(44100);
        limiter.process(out.data(), out.size() / 2, 2);
        float most = 0.f;
        for (float x : out) most = std::max(most, std::fabs(x));
        EXPECT_LE(most, 1.f) << c.what;
        EXPECT_EQ(out != c.in, c.touched) << c.what;
        // Recovered: the last half second is exactly what came in.
        EXPECT_TRUE(std::equal(out.end() - 44100, out.end(), c.in.end() - 44100)) << c.what;
        EXPECT_EQ(limiter.gain(), 1.f) << c.what;
    }
}

TEST(MixLimiter, TheResultDoesNotDependOnHowTheStreamIsCut) {
    const std::vector<float> in = tone(1.6f, 8820, 0.9f, 44100);
    std::vector<float> whole = in;
    hd::MixLimiter one(44100);
    one.process(whole.data(), whole.size() / 2, 2);
    for (std::size_t block : {1u, 777u, 1024u}) {
        std::vector<float> cut = in;
        hd::MixLimiter limiter(44100);
        for (std::size_t f = 0; f < cut.size() / 2; f += block)
            limiter.process(cut.data() + 2 * f, std::min(block, cut.size() / 2 - f), 2);
        EXPECT_EQ(cut, whole) << "blocks of " << block;
    }
}

}  // namespace
