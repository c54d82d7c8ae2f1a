// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/headless/headless_backend.h"
#include "platform/pc/audio.h"
#include "platform/pc/errors.h"
#include "platform/pc/machine.h"
#include "platform/pc/mml.h"
#include "platform/pc/sound.h"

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
      // A number after a note sets only that note's length, 0 keeps the current one; each dot
      // makes it 3/2 as long; P0 pauses not at all.
      {"c8 c c2.. l8 c0 p0 p8..",
       join({note(c4, 0.25), note(c4, 0.5), note(c4, 2.25), note(c4, 0.25), {{0.0, 0.5625}}}),
       false},
      {"ML C MS D MN E",
       join({note(c4, 0.5, 1.0), note(noteFrequency(4, 2), 0.5, 0.75), note(e4, 0.5)}), false},
      {"n1 n0 n84 n49 p2.",
       join({note(noteFrequency(0, 0), 0.5),
             {{0.0, 0.5}},
             note(noteFrequency(6, 11), 0.5),
             note(c4, 0.5),
             {{0.0, 1.5}}}),
       false},
      // Octave steps stop at 0 and 6: the notes at the ends of the 84.
      {"o6 > b o0 << c a- g# mb mf",
       join({note(noteFrequency(6, 11), 0.5), note(noteFrequency(0, 0), 0.5),
             note(noteFrequency(0, 8), 0.5), note(noteFrequency(0, 8), 0.5)}),
       false},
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
  // A sharp or flat without a black key (B#, E+, C-, F-) is refused, and with it the notes beyond
  // the 84 (O6 B#, O0 C-).
  for (const char* music : {"x",    "h",  "cx", "o7",  "o",   "l0",   "l65", "t31",          "t256",
                            "n85",  "n",  "p",  "p65", "c65", "mx",   "m",   "l99999999999", "o6b#",
                            "o0c-", "e#", "b+", "c-",  "f-",  "o3 e+"}) {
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

// The speaker's output for `seconds`, rendered in blocks of varying size as devices ask.
std::vector<float> renderSpeaker(Speaker& speaker, double seconds) {
  std::vector<float> out(size_t(seconds * audioRate), 0.0f);
  for (size_t done = 0, block = 37; done < out.size(); done += block, block = block * 7 % 1999) {
    block = std::min(block + 1, out.size() - done);
    speaker.render(out.data() + done, block, audioRate);
  }
  return out;
}

// Samples between two times (seconds) that cross zero upwards.
int upwardCrossings(const std::vector<float>& s, double from, double to) {
  int n = 0;
  for (size_t i = size_t(from * audioRate) + 1; i < size_t(to * audioRate); ++i)
    n += s[i - 1] <= 0 && s[i] > 0;
  return n;
}

// Amplitude of the component at `frequency` in samples [from, from + count).
double amplitudeAt(const std::vector<float>& s, size_t from, size_t count, double frequency) {
  double re = 0, im = 0;
  for (size_t i = 0; i < count; ++i) {
    const double a = 2 * M_PI * frequency * double(i) / audioRate;
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(count));  // Hann
    re += s[from + i] * w * std::cos(a);
    im += s[from + i] * w * std::sin(a);
  }
  return 4 * std::hypot(re, im) / double(count);
}

double peak(const std::vector<float>& s, size_t from, size_t to) {
  double p = 0;
  for (size_t i = from; i < to; ++i) p = std::max(p, double(std::abs(s[i])));
  return p;
}

TEST(Speaker, SquareWaveHasItsPitchLengthAndQuietRests) {
  Speaker speaker;
  speaker.play(441.0, 0.0, 0.2);  // two tones that join make one unbroken wave
  speaker.play(441.0, 0.2, 0.3);
  speaker.play(882.0, 0.6, 0.1);  // after a rest of 0.1 s
  const std::vector<float> out = renderSpeaker(speaker, 1.0);

  EXPECT_NEAR(upwardCrossings(out, 0.01, 0.49), 0.48 * Speaker::timerFrequency(441), 1);
  EXPECT_NEAR(upwardCrossings(out, 0.61, 0.69), 0.08 * Speaker::timerFrequency(882), 1);
  EXPECT_NEAR(Speaker::timerFrequency(441), 1193182.0 / 2706, 1e-9);
  // The level of the wave, with a little overshoot at the edges.
  EXPECT_NEAR(peak(out, 0, size_t(0.5 * audioRate)), 0.27, 0.03);
  // Quiet in the rest and after the end but for the few samples the edges reach into them.
  EXPECT_LT(peak(out, size_t(0.501 * audioRate), size_t(0.599 * audioRate)), 1e-6);
  EXPECT_LT(peak(out, size_t(0.701 * audioRate), out.size()), 1e-6);
  // The tone after the rest starts on a fresh wave: upwards, at 0.6 s (and the filter's delay).
  const size_t start = size_t(0.6 * audioRate);
  size_t first = start;
  while (std::abs(out[first]) < 0.1) ++first;
  EXPECT_NEAR(double(first), double(start) + 16, 2);
  EXPECT_GT(out[first], 0.0f);
}

TEST(Speaker, JoinedTonesMakeTheSameWaveAsOneLongTone) {
  Speaker joined, single;
  const double tick = 1 / ticksPerSecond, tone = 0.1 * tick;
  for (int i = 0; i < 91; ++i) joined.play(1000, i * tone, tone);
  single.play(1000, 0, 91 * tone);
  const std::vector<float> a = renderSpeaker(joined, 0.6), b = renderSpeaker(single, 0.6);
  double worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, double(std::abs(a[i] - b[i])));
  EXPECT_LT(worst, 1e-4);
}

// Band-limited: what lies above half the sampling rate does not fold back into the audible
// range. A naive square wave of 5 kHz has an alias of its ninth harmonic (45 kHz) at 900 Hz,
// at a ninth of its fundamental; the 33 kHz that SOUND 32767 gives folds back to 11 kHz.
TEST(Speaker, HighNotesDoNotFoldBack) {
  Speaker speaker;
  speaker.play(5000, 0, 0.5);
  speaker.play(32767, 0.6, 0.3);
  const std::vector<float> out = renderSpeaker(speaker, 1.0);
  const size_t from = size_t(0.05 * audioRate), count = 16384;
  const double f = Speaker::timerFrequency(5000);
  const double fundamental = amplitudeAt(out, from, count, f);
  EXPECT_NEAR(fundamental, 0.25 * 4 / M_PI, 0.02);
  EXPECT_NEAR(amplitudeAt(out, from, count, 3 * f), fundamental / 3, 0.01);
  for (int harmonic : {9, 11, 13, 15, 17}) {
    const double alias = std::abs(std::remainder(harmonic * f, double(audioRate)));
    EXPECT_LT(amplitudeAt(out, from, count, alias), fundamental * 1e-3) << harmonic;
  }
  const double high = Speaker::timerFrequency(32767);
  const size_t highFrom = size_t(0.65 * audioRate);
  EXPECT_LT(amplitudeAt(out, highFrom, 8192, audioRate - high), 1e-4);
  EXPECT_LT(peak(out, highFrom, highFrom + 8192), 0.01);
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
  // The tone is in the speaker's queue: it sounds from the filter's delay on.
  EXPECT_GT(*std::max_element(out.begin() + 20, out.end()), 8000);
  EXPECT_LT(*std::min_element(out.begin() + 20, out.end()), -8000);
}

// Each foreground tone waits until it has played; the next starts on the sample where it ended,
// so ten tones of 0.1 tick sound as one tone of a tick, and so do tunes after them.
TEST(SoundCapture, ForegroundTonesBackToBackLeaveNoSilence) {
  auto capture = [](int pieces) {
    Machine m(makeHeadlessBackend());
    m.clock.waitUntilElapsed(3600.0 + 1.0 / 3);
    m.mixer.startCapture();
    for (int i = 0; i < pieces; ++i) m.sound.speakerTone(1000, 1.0 / pieces);
    m.sound.speakerTune("mb ml l16 a");
    m.clock.waitUntilElapsed(m.clock.elapsed() + 0.25);
    return m.mixer.captured();
  };
  const std::vector<int16_t> split = capture(10), whole = capture(1);
  ASSERT_EQ(split.size(), whole.size());
  int worst = 0;
  for (size_t i = 0; i < split.size(); ++i) worst = std::max(worst, std::abs(split[i] - whole[i]));
  EXPECT_LE(worst, 2);
  // Sound from the first sample to the end of the tune, without a quiet pair of samples.
  const size_t end = size_t((1 / ticksPerSecond + 0.125) * audioRate);
  for (size_t i = 20; i + 1 < end; ++i)
    ASSERT_FALSE(std::abs(split[i]) < 2000 && std::abs(split[i + 1]) < 2000) << i;
  EXPECT_EQ(*std::max_element(split.begin() + ptrdiff_t(end) + 40, split.end()), 0);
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
