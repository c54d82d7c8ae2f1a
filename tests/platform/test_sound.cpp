#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/errors.h"
#include "platform/mml.h"
#include "platform/sound.h"

namespace plat {
namespace {

// A tone of `seconds` at `frequency`, split into its sounding part and the articulation rest.
std::vector<MmlTone> note(double frequency, double seconds, double sounding = 7.0 / 8.0) {
  std::vector<MmlTone> tones{{frequency, seconds * sounding}};
  if (sounding < 1) tones.push_back({0.0, seconds * (1 - sounding)});
  return tones;
}

std::vector<MmlTone> join(std::initializer_list<std::vector<MmlTone>> parts) {
  std::vector<MmlTone> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void expectTones(const std::vector<MmlTone>& actual, const std::vector<MmlTone>& expected,
                 const std::string& music) {
  ASSERT_EQ(actual.size(), expected.size()) << music;
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].frequency, expected[i].frequency, 1e-6) << music << " tone " << i;
    EXPECT_NEAR(actual[i].seconds, expected[i].seconds, 1e-9) << music << " tone " << i;
  }
}

TEST(Mml, NoteFrequenciesPutA440InOctaveTwo) {
  EXPECT_DOUBLE_EQ(noteFrequency(2, 9), 440.0);
  EXPECT_DOUBLE_EQ(noteFrequency(4, 9), 1760.0);
  EXPECT_NEAR(noteFrequency(4, 0), 1046.502, 1e-3);
  EXPECT_NEAR(noteFrequency(0, 0), 65.406, 1e-3);
  EXPECT_NEAR(noteFrequency(3, 12), noteFrequency(4, 0), 1e-9);
}

TEST(Mml, StringsGiveTonesAndRests) {
  const double c4 = noteFrequency(4, 0), e4 = noteFrequency(4, 4), g4 = noteFrequency(4, 7);
  const double eighth255 = 240.0 / (255 * 8);
  struct Case {
    const char* music;
    std::vector<MmlTone> tones;
    bool background;
  };
  const std::vector<Case> cases = {
      {"mbo4l32ceg", join({note(c4, 0.0625), note(e4, 0.0625), note(g4, 0.0625)}), true},
      {"T255 L8 O3 C#. D- P4 >A <<B",
       join({note(noteFrequency(3, 1), eighth255 * 1.5),
             note(noteFrequency(3, 1), eighth255),
             {{0.0, 240.0 / (255 * 4)}},
             note(1760.0, eighth255),
             note(noteFrequency(2, 11), eighth255)}),
       false},
      // A number after a note sets only that note's length; two dots add 1/2 and 1/4.
      {"c8 c c2..", join({note(c4, 0.25), note(c4, 0.5), note(c4, 1.75)}), false},
      {"ML C MS D MN E",
       join({note(c4, 0.5, 1.0), note(noteFrequency(4, 2), 0.5, 0.75), note(e4, 0.5)}), false},
      {"n1 n0 n84 n49 p2.",
       join({note(noteFrequency(0, 0), 0.5),
             {{0.0, 0.5}},
             note(noteFrequency(6, 11), 0.5),
             note(c4, 0.5),
             {{0.0, 1.5}}}),
       false},
      // Octave steps stop at 0 and 6; B sharp in octave 6 is one step above its B.
      {"o6 > b+ o0 << c- mb mf",
       join({note(noteFrequency(6, 12), 0.5), note(noteFrequency(0, -1), 0.5)}), false},
  };
  for (const Case& c : cases) {
    MmlState state;
    expectTones(parseMml(c.music, state), c.tones, c.music);
    EXPECT_EQ(state.background, c.background) << c.music;
  }
}

TEST(Mml, StatePersistsBetweenStrings) {
  MmlState state;
  EXPECT_TRUE(parseMml("o2 l8 t60 ms mb", state).empty());
  expectTones(parseMml("c", state), note(noteFrequency(2, 0), 0.5, 0.75), "c");
  EXPECT_TRUE(state.background);
}

TEST(Mml, MalformedStringsAreIllegalFunctionCalls) {
  for (const char* music : {"x", "h", "cx", "o7", "o", "l0", "l65", "t31", "t256", "n85", "n", "p0",
                            "p", "c0", "c65", "mx", "m", "l99999999999"}) {
    MmlState state;
    try {
      parseMml(music, state);
      ADD_FAILURE() << music << " was accepted";
    } catch (const ServiceError& e) {
      EXPECT_EQ(e.service(), "speaker tune") << music;
      EXPECT_EQ(e.reason(), "illegal function call") << music;
    }
  }
}

// Lengths of the runs of equal non-zero sign, up to the first zero sample.
std::vector<int> halfWaves(const std::vector<float>& samples) {
  std::vector<int> runs;
  for (size_t i = 0; i < samples.size() && samples[i] != 0; ++i) {
    if (i == 0 || (samples[i] > 0) != (samples[i - 1] > 0)) runs.push_back(0);
    ++runs.back();
  }
  return runs;
}

TEST(Speaker, SquareWaveHasItsPeriodAndLengthAcrossSegments) {
  Speaker speaker;
  speaker.enqueue(441.0, 0.2);  // two segments of one pitch make one unbroken wave
  speaker.enqueue(441.0, 0.3);
  speaker.enqueue(0.0, 0.1);
  speaker.enqueue(882.0, 0.1);
  std::vector<float> out(audioRate, 0.0f);
  speaker.render(out.data(), 10000, audioRate);  // in two calls, as the audio device asks
  speaker.render(out.data() + 10000, out.size() - 10000, audioRate);

  std::vector<int> first = halfWaves(out);
  ASSERT_NEAR(first.size(), 441, 1);
  int total = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    total += first[i];
    if (i + 1 < first.size()) {
      EXPECT_NEAR(first[i], 50, 1) << "half wave " << i;
    }
  }
  EXPECT_NEAR(total, audioRate / 2, 1);
  EXPECT_FLOAT_EQ(*std::max_element(out.begin(), out.end()), 0.25f);

  // The rest is silent; the next tone starts on a fresh wave and ends on time.
  for (int i = total; i < audioRate * 6 / 10 - 1; ++i) ASSERT_EQ(out[i], 0.0f) << i;
  std::vector<float> second(out.begin() + audioRate * 6 / 10, out.end());
  std::vector<int> runs = halfWaves(second);
  EXPECT_NEAR(runs.size(), 176, 1);
  EXPECT_GT(second[0], 0.0f);
  for (size_t i = 0; i + 1 < runs.size(); ++i) EXPECT_NEAR(runs[i], 25, 1);
  EXPECT_NEAR(std::count_if(second.begin(), second.end(), [](float s) { return s != 0; }),
              audioRate / 10, 1);
}

class ConstantSource : public AudioSource {
 public:
  explicit ConstantSource(float level) : level_(level) {}
  void render(float* out, size_t frames, int) override {
    for (size_t i = 0; i < frames; ++i) out[i] += level_;
  }

 private:
  float level_;
};

TEST(Mixer, SumsClipsAndCaptures) {
  Mixer mixer;
  ConstantSource half(0.5f), more(0.75f), down(-3.0f);
  mixer.addSource(&half);
  std::vector<int16_t> out(4);
  mixer.render(out.data(), 2);  // not captured
  EXPECT_EQ(out[0], 16384);
  mixer.startCapture();
  mixer.addSource(&more);
  mixer.render(out.data(), 2);
  EXPECT_EQ(out[1], 32767);
  mixer.removeSource(&half);
  mixer.removeSource(&more);
  mixer.addSource(&down);
  mixer.render(out.data(), 1);
  EXPECT_EQ(mixer.captured(), (std::vector<int16_t>{32767, 32767, -32768}));
}

TEST(Mixer, WritesMonoWav) {
  const std::string path = ::testing::TempDir() + "kret_test_sound.wav";
  writeWav(path, {1, -2, 0x1234});
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  ASSERT_EQ(bytes.size(), 44u + 6u);
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(4), 42u);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(20), 1u | 1u << 16);  // PCM, one channel
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u32(28), 88200u);
  EXPECT_EQ(u32(32), 2u | 16u << 16);
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(u32(40), 6u);
  EXPECT_EQ(bytes.substr(44), std::string("\x01\x00\xfe\xff\x34\x12", 6));
  EXPECT_THROW(writeWav("/nonexistent-dir/x.wav", {}), ServiceError);
}

// Program time that passes only while the program waits: 1 ms a pump.
class SoundTest : public ::testing::Test {
 protected:
  SoundTest() {
    clock.elapsed = [this] { return now; };
    clock.pump = [this](bool) { now += 0.001; };
  }
  double now = 0;
  Clock clock;
  Mixer mixer;
  Sound sound{clock, mixer};
};

TEST_F(SoundTest, ForegroundToneWaitsUntilPlayed) {
  sound.speakerTone(1000, 18.2);
  EXPECT_GE(now, 1.0);
  EXPECT_LT(now, 1.002);
  EXPECT_EQ(sound.queuedSeconds(), 0);
  std::vector<int16_t> out(audioRate / 2);
  mixer.render(out.data(), out.size());
  EXPECT_EQ(std::count(out.begin(), out.end(), 0), 0);  // the tone is in the speaker's queue
}

TEST_F(SoundTest, BackgroundTonesQueueAndToneZeroStopsThem) {
  sound.speakerTune("mb");
  EXPECT_TRUE(sound.background());
  sound.speakerTone(1000, 9.1);
  sound.speakerTone(500, 9.1);
  EXPECT_EQ(now, 0);
  EXPECT_NEAR(sound.queuedSeconds(), 1.0, 1e-9);

  sound.speakerTone(1000, 0);
  EXPECT_EQ(sound.queuedSeconds(), 0);
  std::vector<int16_t> out(1000, 1);
  mixer.render(out.data(), out.size());
  EXPECT_EQ(std::count(out.begin(), out.end(), 0), 1000);
}

TEST_F(SoundTest, ForegroundTuneWaitsForEverythingQueued) {
  sound.speakerTune("mb c");  // 0.5 s in the background
  EXPECT_EQ(now, 0);
  sound.speakerTune("l8 mf c");  // the mode holds for the whole string: wait for both notes
  EXPECT_NEAR(now, 0.75, 0.002);
  EXPECT_FALSE(sound.background());
}

TEST_F(SoundTest, RefusedArgumentsChangeNothing) {
  for (auto [frequency, ticks] :
       {std::pair{36.0, 1.0}, {32768.0, 1.0}, {1000.0, -1.0}, {1000.0, 65536.0}}) {
    try {
      sound.speakerTone(frequency, ticks);
      ADD_FAILURE() << frequency << " Hz, " << ticks << " ticks was accepted";
    } catch (const ServiceError& e) {
      EXPECT_EQ(e.service(), "speaker tone");
      EXPECT_EQ(e.reason(), "illegal function call");
    }
  }
  EXPECT_THROW(sound.speakerTune("mb c x"), ServiceError);
  EXPECT_FALSE(sound.background());
  EXPECT_EQ(sound.queuedSeconds(), 0);
  EXPECT_EQ(now, 0);
}

TEST_F(SoundTest, BeepGoesToTheConsoleOrTheSpeaker) {
  int consoleBeeps = 0;
  bool console = true;
  sound.consoleBeep = [&] {
    ++consoleBeeps;
    return console;
  };
  sound.beep();
  EXPECT_EQ(consoleBeeps, 1);
  EXPECT_EQ(now, 0);
  console = false;
  sound.beep();
  EXPECT_NEAR(now, 0.25, 0.002);
}

}  // namespace
}  // namespace plat
