#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPalClock = 3546895.0;

double MidiFrequency(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A fixed noise source: the same sequence on every run.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed) {}
  double Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

// Scales the wave to the 8-bit range, peak at 126, and makes the length even. One-shots begin
// with two silent bytes: a Protracker-style player keeps looping the first word after a one-shot
// has ended.
Instrument Finish(const char* name, std::vector<double> wave, int volume, int loopStart,
                  int loopLength) {
  if (loopLength == 0 && wave.size() >= 2) wave[0] = wave[1] = 0.0;
  if (wave.size() % 2 != 0) wave.push_back(0.0);
  double peak = 0.0;
  for (double v : wave) peak = std::max(peak, std::fabs(v));
  Instrument s;
  s.name = name;
  s.volume = volume;
  s.loopStart = loopStart;
  s.loopLength = loopLength;
  s.data.reserve(wave.size());
  for (double v : wave) {
    long q = peak > 0.0 ? std::lround(v / peak * 126.0) : 0;
    s.data.push_back(static_cast<int8_t>(std::clamp(q, -127L, 127L)));
  }
  return s;
}

// The shortest even sample count that holds a whole number of cycles of a tone of `cycleLength`
// samples per cycle, within 0.02 % of its pitch, using at least `minCycles` cycles.
void FindLoop(double cycleLength, int minCycles, int& cycles, int& length) {
  for (cycles = minCycles;; ++cycles) {
    double exact = cycles * cycleLength;
    length = static_cast<int>(std::lround(exact / 2.0)) * 2;
    if (std::fabs(length - exact) / exact < 0.0002) return;
  }
}

}  // namespace

double RateOfPeriod(int period) {
  return kPalClock / period;
}

Instrument MakeKick() {
  const double rate = RateOfPeriod(PeriodOf(kDrumNote));
  const int n = static_cast<int>(0.34 * rate);
  std::vector<double> w(n);
  double phase = 0.0;
  Noise noise(0x4b1c4u);
  for (int i = 0; i < n; ++i) {
    double t = i / rate;
    double f = 48.0 + 130.0 * std::exp(-t / 0.035);
    phase += 2.0 * kPi * f / rate;
    double body = std::sin(phase) * std::exp(-t / 0.22);
    double click = noise.Next() * std::exp(-t / 0.0025) * 0.5;
    double tail = std::min(1.0, (n - i) / (0.03 * rate));
    w[i] = std::tanh(1.8 * (body + click)) * tail;
  }
  return Finish("kick", w, 64, 0, 0);
}

Instrument MakeSnare() {
  const double rate = RateOfPeriod(PeriodOf(kDrumNote));
  const int n = static_cast<int>(0.24 * rate);
  std::vector<double> w(n);
  Noise noise(0x5a4e3u);
  double phase = 0.0, low = 0.0, prev = 0.0;
  for (int i = 0; i < n; ++i) {
    double t = i / rate;
    double f = 180.0 + 60.0 * std::exp(-t / 0.01);
    phase += 2.0 * kPi * f / rate;
    double tone = std::sin(phase) * std::exp(-t / 0.045);
    // White noise, a little darkened and without its lowest part: the snare wires.
    double white = noise.Next();
    low += 0.55 * (white - low);
    double rattle = (low - prev) * 0.6 + low * 0.5;
    prev = low;
    double tail = std::min(1.0, (n - i) / (0.02 * rate));
    w[i] = std::tanh(1.4 * (0.8 * tone + rattle * std::exp(-t / 0.075))) * tail;
  }
  return Finish("snare", w, 50, 0, 0);
}

namespace {

std::vector<double> HatWave(double seconds, double decay, uint32_t seed) {
  const double rate = RateOfPeriod(PeriodOf(kHatNote));
  const int n = static_cast<int>(seconds * rate);
  std::vector<double> w(n);
  Noise noise(seed);
  double prev = 0.0, prev2 = 0.0;
  // A few detuned square waves give the metallic ring under the noise.
  const double metal[6] = {3120.0, 4270.0, 5410.0, 6630.0, 7290.0, 8410.0};
  for (int i = 0; i < n; ++i) {
    double t = i / rate;
    double white = noise.Next();
    double high = white - 2.0 * prev + prev2;  // second difference: only the top octaves
    prev2 = prev;
    prev = white;
    double ring = 0.0;
    for (double f : metal) ring += std::sin(2.0 * kPi * f * t) > 0.0 ? 0.08 : -0.08;
    double attack = std::min(1.0, t / 0.0008);
    double tail = std::min(1.0, (n - i) / (0.01 * rate));
    w[i] = (0.45 * high + ring) * std::exp(-t / decay) * attack * tail;
  }
  return w;
}

}  // namespace

Instrument MakeClosedHat() {
  return Finish("closed hat", HatWave(0.08, 0.02, 0x6a7u), 28, 0, 0);
}

Instrument MakeOpenHat() {
  return Finish("open hat", HatWave(0.34, 0.11, 0x0e7u), 22, 0, 0);
}

Instrument MakeBass(int pitchAtC2) {
  const double rate = RateOfPeriod(428);
  int cycles, loop;
  FindLoop(rate / MidiFrequency(pitchAtC2), 8, cycles, loop);
  const int attack = 1400;  // the filter closes during the first 0.17 s at period 428
  std::vector<double> w(attack + loop);
  for (int i = 0; i < attack + loop; ++i) {
    double t = std::min(i, attack) / static_cast<double>(attack);  // 0..1, then held
    double cutoff = 3.5 + 16.0 * std::pow(1.0 - t, 2.0);           // in harmonics
    double level = 0.75 + 0.25 * std::pow(1.0 - t, 1.5);
    double x = 0.0;
    for (int h = 1; h <= 40; ++h) {
      double ratio = h / cutoff;
      double gain = 1.0 / (1.0 + ratio * ratio * ratio * ratio);
      double resonance = 0.9 * std::exp(-(h - cutoff) * (h - cutoff) / 2.0);
      double phase = 2.0 * kPi * static_cast<double>(h) * cycles * i / loop;
      x += (gain + resonance) / h * std::sin(phase);
    }
    // A plain sine on the fundamental keeps the weight when the filter has closed.
    double sub = std::sin(2.0 * kPi * cycles * static_cast<double>(i) / loop);
    w[i] = level * (x + 0.35 * sub);
  }
  return Finish("bass", w, 48, attack, loop);
}

Instrument MakeLead(int pitchAtC2) {
  const double rate = RateOfPeriod(428);
  int cycles, loop;
  FindLoop(rate / MidiFrequency(pitchAtC2), 150, cycles, loop);
  const int attack = 300;
  std::vector<double> w(attack + loop);
  for (int i = 0; i < attack + loop; ++i) {
    double t = std::min(i, attack) / static_cast<double>(attack);
    double swell = std::min(1.0, i / 40.0);
    double level = swell * (1.0 + 0.25 * (1.0 - t));
    double x = 0.0;
    // Two voices a few cents apart: a saw and a pulse one cycle ahead over the loop.
    for (int h = 1; h <= 15; ++h) {
      double roll = h <= 6 ? 1.0 : 36.0 / (h * h);
      double saw = roll / h;
      double pulse = roll * std::sin(kPi * h * 0.3) / h;
      x += saw * std::sin(2.0 * kPi * h * static_cast<double>(cycles) * i / loop);
      x += 0.8 * pulse * std::sin(2.0 * kPi * h * static_cast<double>(cycles + 1) * i / loop);
    }
    w[i] = level * x;
  }
  return Finish("lead", w, 42, attack, loop);
}

Instrument MakePluck(int pitchAtC2) {
  const double rate = RateOfPeriod(428);
  const double f = MidiFrequency(pitchAtC2);
  const int n = static_cast<int>(0.32 * rate);
  std::vector<double> w(n);
  for (int i = 0; i < n; ++i) {
    double t = i / rate;
    double x = 0.0;
    int harmonics = static_cast<int>(rate / 2.0 / f) - 1;
    for (int h = 1; h <= harmonics; ++h) {
      double bright = std::exp(-(h - 1) * t / 0.06 / 6.0);  // the top fades first
      x += std::sin(kPi * h * 0.25) / h * bright * std::sin(2.0 * kPi * h * f * t);
    }
    double attack = std::min(1.0, t / 0.002);
    double tail = std::min(1.0, (n - i) / (0.02 * rate));
    w[i] = x * attack * std::exp(-t / 0.11) * tail;
  }
  return Finish("arp pluck", w, 30, 0, 0);
}

Instrument MakePadChord(int pitchAtC2, bool minor) {
  const double rate = RateOfPeriod(428);
  // Just intonation: minor 10:12:15:20, major 4:5:6:8 over a common base tone.
  const int minorParts[4] = {10, 12, 15, 20};
  const int majorParts[4] = {4, 5, 6, 8};
  const int* parts = minor ? minorParts : majorParts;
  const double base = MidiFrequency(pitchAtC2) / parts[0];
  // Every partial and the detuned second voice complete whole cycles when the base tone makes a
  // multiple of 80 cycles; the second voice runs 81 of them, a slow chorus of about 3 Hz.
  int cycles, loop;
  FindLoop(rate / base, 80, cycles, loop);
  while (cycles % 80 != 0) FindLoop(rate / base, cycles + 1, cycles, loop);
  const int detuned = cycles / 80 * 81;
  const int attack = 3000;
  std::vector<double> w(attack + loop);
  const double ceiling = 2600.0;  // a soft pad: no partial above this at period 428
  for (int i = 0; i < attack + loop; ++i) {
    double swell = std::min(1.0, i / static_cast<double>(attack));
    swell = swell * swell * (3.0 - 2.0 * swell);
    double x = 0.0;
    for (int k = 0; k < 4; ++k) {
      for (int h = 1; h * parts[k] * base < ceiling; ++h) {
        double gain = 1.0 / std::pow(h, 1.6);
        double c1 = static_cast<double>(h) * parts[k] * cycles;
        double c2 = static_cast<double>(h) * parts[k] * detuned;
        x += gain *
             (std::sin(2.0 * kPi * c1 * i / loop) + 0.7 * std::sin(2.0 * kPi * c2 * i / loop + h));
      }
    }
    w[i] = swell * x;
  }
  return Finish(minor ? "pad minor" : "pad major", w, 32, attack, loop);
}
