/*
 * Synthesises the game's sounds from oscillators and noise and encodes them as WAV, Ogg or MP3. An
 * effect layers tones, noise and bells into a buffer by addition; music does the same bar by bar
 * from a table of chords and melodies. jobs ties a file name to each recipe. writeAll gives each
 * job a thread, which builds the buffer, matches its loudness, writes a WAV and, unless WAV is the
 * target format, hands it to an external encoder. Random generators have fixed seeds, so the
 * samples repeat from run to run.
 */
#include "sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

namespace sound {

namespace {

constexpr int RATE = 44100;
constexpr double EFFECT_RMS = 0.2, MUSIC_RMS = 0.14, PEAK_CEILING = 0.8;
using Buffer = std::vector<float>;

enum class Wave { SINE, SQUARE, TRIANGLE, SAW, PULSE };

double oscillator(Wave wave, double phase) {
    // Phase counts in cycles and only its fraction matters: 2.25 and 0.25 give the same value.
    // Square and pulse stay at 0.8, while the other waves reach 1.
    double p = phase - std::floor(phase);
    switch (wave) {
        case Wave::SINE: return std::sin(2 * M_PI * p);
        case Wave::SQUARE: return p < 0.5 ? 0.8 : -0.8;
        case Wave::PULSE: return p < 0.25 ? 0.8 : -0.8;
        case Wave::TRIANGLE: return 4 * std::abs(p - 0.5) - 1;
        case Wave::SAW: return 2 * p - 1;
    }
    return 0;
}

int samples(double seconds) { return static_cast<int>(seconds * RATE); }

// Only grows the buffer, filling with silence, so layers can be added in any order and a short one
// does not cut off a longer one.
void ensure(Buffer& b, size_t n) {
    if (b.size() < n) b.resize(n, 0.0f);
}

// A note with a frequency glide, a short attack and an exponential decay.
void tone(Buffer& b, double at, double dur, double f0, double f1, Wave wave, double amp, double decay = 6,
          double attack = 0.004) {
    int start = samples(at), n = samples(dur);
    ensure(b, start + n);
    // The phase is summed sample by sample, because multiplying a gliding frequency by the time
    // would give the wrong pitch.
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        double t = double(i) / RATE, k = double(i) / n;
        // Glides by equal ratios: 450 to 1500 Hz passes about 822 Hz halfway, not 975. Both
        // frequencies must be above zero.
        double f = f0 * std::pow(f1 / f0, k);
        phase += f / RATE;
        // A ramp up, the decay, and a straight fade over the last 5 ms; without the two ramps a
        // note could start or stop with a click.
        double env = std::min(1.0, t / attack) * std::exp(-decay * t) * std::min(1.0, (n - i) / (0.005 * RATE));
        b[start + i] += static_cast<float>(amp * env * oscillator(wave, phase));
    }
}

// Filtered noise; the one-pole low-pass cutoff glides from c0 to c1 (0..1).
void noise(Buffer& b, double at, double dur, double c0, double c1, double amp, double decay, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    int start = samples(at), n = samples(dur);
    ensure(b, start + n);
    double y = 0;
    for (int i = 0; i < n; ++i) {
        double t = double(i) / RATE, k = double(i) / n;
        double c = c0 + (c1 - c0) * k;
        // With c at 1 the noise passes unchanged; the nearer c comes to 0, the duller and quieter
        // it gets.
        y += c * (u(rng) - y);
        double env = std::min(1.0, t / 0.003) * std::exp(-decay * t) * std::min(1.0, (n - i) / (0.01 * RATE));
        b[start + i] += static_cast<float>(amp * env * y);
    }
}

// A bell: a few inharmonic partials.
void bell(Buffer& b, double at, double f, double amp, double dur = 0.6) {
    // The higher partials are weaker, shorter and die faster, so the strike is bright and the tail
    // pure: a bell of 0.6 s has partials of 0.6, 0.42 and 0.3 s.
    tone(b, at, dur, f, f, Wave::SINE, amp, 5);
    tone(b, at, dur * 0.7, f * 2.76, f * 2.76, Wave::SINE, amp * 0.35, 9);
    tone(b, at, dur * 0.5, f * 5.4, f * 5.4, Wave::SINE, amp * 0.15, 14);
}

// Equal temperament: 12 gives 880 Hz, 3 gives about 523 Hz and -9 about 262 Hz.
double note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

double rms(const Buffer& b) {
    double sum = 0;
    for (float s : b) sum += double(s) * s;
    return b.empty() ? 0 : std::sqrt(sum / b.size());
}

// A soft limiter: transparent for quiet samples, bending loud ones under
// `ceiling` so no sample reaches it.
float limited(double s, double ceiling) { return static_cast<float>(ceiling * std::tanh(s / ceiling)); }

// Brings a sound to `targetRms`, its peaks held under `ceiling`. The limiter
// lowers the loudness of spiky sounds, so the gain is found by bisection on
// the limited result. Effects of every shape thus play equally loud.
void matchLoudness(Buffer& b, double targetRms, double ceiling) {
    double level = rms(b);
    // No gain brings silence to the target, and the division below would be by zero.
    if (level <= 0) return;
    auto loudnessAt = [&](double gain) {
        double sum = 0;
        for (float s : b) {
            double v = limited(s * gain, ceiling);
            sum += v * v;
        }
        return std::sqrt(sum / b.size());
    };
    // A level of 0.1 with a target of 0.2 needs a gain of 2 without the limiter, so the search
    // runs from 0 to 16. Halving works because loudness grows with gain. If even the top gain
    // falls short, the search ends next to it and the sound stays quieter than the target.
    double low = 0, high = 8 * targetRms / level;
    for (int step = 0; step < 40; ++step) {
        double mid = (low + high) / 2;
        (loudnessAt(mid) < targetRms ? low : high) = mid;
    }
    for (float& s : b) s = limited(s * low, ceiling);
}

// In this and the following effects the amplitudes only set the balance between layers, as
// matchLoudness scales the whole afterwards.
Buffer shoot() {
    Buffer b;
    tone(b, 0, 0.18, 980, 260, Wave::SQUARE, 0.5, 14);
    noise(b, 0, 0.16, 0.5, 0.05, 0.35, 18, 1);
    return b;
}
Buffer bubbleHit() {
    Buffer b;
    tone(b, 0, 0.14, 240, 150, Wave::SINE, 0.9, 22);
    tone(b, 0, 0.08, 700, 600, Wave::TRIANGLE, 0.25, 40);
    return b;
}
Buffer pop() {
    Buffer b;
    tone(b, 0, 0.09, 450, 1500, Wave::SINE, 0.8, 28);
    noise(b, 0, 0.03, 0.9, 0.4, 0.4, 80, 2);
    return b;
}
Buffer bomb() {
    Buffer b;
    noise(b, 0, 1.3, 0.35, 0.02, 1.0, 3.2, 3);
    tone(b, 0, 0.6, 90, 38, Wave::SINE, 0.9, 5);
    noise(b, 0.05, 0.4, 0.8, 0.1, 0.4, 9, 4);
    return b;
}
Buffer candy() {
    Buffer b;
    int steps[4] = {3, 7, 10, 15};
    for (int i = 0; i < 4; ++i) bell(b, i * 0.06, note(steps[i] + 12), 0.4, 0.35);
    bell(b, 0.26, note(27), 0.3, 0.5);
    return b;
}
Buffer changeBubble() {
    Buffer b;
    noise(b, 0, 0.22, 0.05, 0.5, 0.6, 6, 5);
    tone(b, 0, 0.2, 320, 700, Wave::SINE, 0.35, 8);
    return b;
}
Buffer clickless() {
    Buffer b;
    tone(b, 0, 0.09, 190, 170, Wave::SQUARE, 0.4, 10);
    tone(b, 0.12, 0.14, 160, 140, Wave::SQUARE, 0.4, 10);
    return b;
}
Buffer combo() {
    Buffer b;
    int steps[4] = {-2, 3, 7, 10};
    for (int i = 0; i < 4; ++i) tone(b, i * 0.07, 0.12, note(steps[i] + 12), note(steps[i] + 12), Wave::PULSE, 0.35, 8);
    for (int s : {3, 7, 10, 15}) tone(b, 0.3, 0.45, note(s + 12), note(s + 12), Wave::SQUARE, 0.18, 4);
    return b;
}
Buffer failed() {
    Buffer b;
    int steps[4] = {-2, -3, -4, -5};
    for (int i = 0; i < 4; ++i) {
        double len = i == 3 ? 0.9 : 0.3;
        // The last note is held for 0.9 s and slides to 0.94 of its pitch, about a semitone down.
        tone(b, i * 0.32, len, note(steps[i]), note(steps[i]) * (i == 3 ? 0.94 : 1.0), Wave::TRIANGLE, 0.5, 2.5);
        tone(b, i * 0.32, len, note(steps[i] - 12), note(steps[i] - 12), Wave::SQUARE, 0.12, 3);
    }
    return b;
}
Buffer fire() {
    Buffer b;
    noise(b, 0, 0.9, 0.03, 0.35, 1.0, 2.5, 6);
    tone(b, 0, 0.7, 80, 160, Wave::SAW, 0.25, 3);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 0.8);
    // Twelve crackles at random times. Each has its own seed, or all would be the same snippet of
    // noise.
    for (int i = 0; i < 12; ++i) noise(b, u(rng), 0.02, 0.9, 0.9, 0.4, 60, 10 + i);
    return b;
}
Buffer getCoin() {
    Buffer b;
    tone(b, 0, 0.08, note(14), note(14), Wave::SQUARE, 0.35, 4);
    tone(b, 0.08, 0.35, note(19), note(19), Wave::SQUARE, 0.35, 7);
    return b;
}
Buffer lightning() {
    Buffer b;
    tone(b, 0, 0.35, 2200, 90, Wave::SAW, 0.45, 6);
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> u(0, 0.55);
    for (int i = 0; i < 18; ++i) noise(b, u(rng), 0.03, 0.95, 0.6, 0.55, 40, 30 + i);
    noise(b, 0.05, 0.6, 0.2, 0.02, 0.5, 4, 9);
    return b;
}
Buffer menuClick() {
    Buffer b;
    tone(b, 0, 0.05, 1400, 900, Wave::SINE, 0.7, 70);
    noise(b, 0, 0.01, 0.9, 0.9, 0.25, 200, 11);
    return b;
}
Buffer outCoin() {
    Buffer b;
    noise(b, 0, 0.05, 0.9, 0.5, 0.3, 50, 12);
    bell(b, 0.03, 1318.5, 0.35, 0.45);
    bell(b, 0.12, 1760, 0.35, 0.5);
    return b;
}
Buffer props() {
    Buffer b;
    for (int i = 0; i < 8; ++i) bell(b, i * 0.045, note(3 + i * 2 + 12), 0.22, 0.3);
    tone(b, 0, 0.45, 600, 1300, Wave::SINE, 0.15, 4);
    return b;
}
// n must be 1 to 3, since it indexes steps; a larger n gives a higher note.
Buffer star(int n) {
    Buffer b;
    int steps[3] = {15, 19, 22};
    bell(b, 0, note(steps[n - 1]), 0.5, 0.7);
    bell(b, 0.05, note(steps[n - 1] + 12), 0.2, 0.5);
    return b;
}
Buffer win() {
    Buffer b;
    int melody[7] = {3, 7, 10, 15, 10, 15, 19};
    double at[7] = {0, 0.14, 0.28, 0.42, 0.7, 0.84, 1.0};
    for (int i = 0; i < 7; ++i) {
        double len = i == 6 ? 1.0 : 0.16;
        tone(b, at[i], len, note(melody[i]), note(melody[i]), Wave::PULSE, 0.35, i == 6 ? 2 : 6);
    }
    for (int s : {-9, -5, -2}) tone(b, 1.0, 1.0, note(s), note(s), Wave::TRIANGLE, 0.25, 2);
    return b;
}

// The background loop: 48 bars at 120 bpm (96 s), six sections of eight bars
// so the player hears a tune go somewhere before it comes round again.
struct Chord {
    int root;      // semitones from A4
    int tones[3];  // the triad, semitones from A4
};
// root repeats tones[0] in each chord, so the bass and the octave in leadNote agree; keep to that
// in a new chord.
const Chord C_MAJOR{-9, {-9, -5, -2}}, G_MAJOR{-2, {-2, 2, 5}}, A_MINOR{0, {0, 3, 7}}, F_MAJOR{-4, {-4, 0, 3}},
    E_MINOR{-5, {-5, -2, 2}}, D_MINOR{-7, {-7, -4, 0}};

struct Section {
    Chord chords[8];
    int melody[8];   // the lead's chord-tone indices (0..2, 3 = the octave) per eighth
    int lift;        // semitones added to the lead
    bool drums, arpeggio;
};

const Section SECTIONS[6] = {
    {{C_MAJOR, G_MAJOR, A_MINOR, F_MAJOR, C_MAJOR, G_MAJOR, A_MINOR, F_MAJOR}, {2, 1, 0, 1, 2, 2, 1, 0}, 0, true, true},
    {{A_MINOR, F_MAJOR, C_MAJOR, G_MAJOR, A_MINOR, F_MAJOR, C_MAJOR, G_MAJOR}, {0, 1, 2, 3, 2, 1, 2, 0}, 0, true, true},
    {{F_MAJOR, G_MAJOR, E_MINOR, A_MINOR, D_MINOR, G_MAJOR, C_MAJOR, C_MAJOR}, {3, 2, 1, 2, 0, 1, 2, 1}, 12, false, true},
    {{C_MAJOR, G_MAJOR, A_MINOR, F_MAJOR, C_MAJOR, G_MAJOR, A_MINOR, F_MAJOR}, {0, 2, 1, 2, 3, 2, 1, 2}, 0, true, false},
    {{A_MINOR, F_MAJOR, C_MAJOR, G_MAJOR, D_MINOR, F_MAJOR, G_MAJOR, G_MAJOR}, {2, 3, 2, 1, 0, 1, 2, 3}, 0, true, true},
    {{F_MAJOR, G_MAJOR, C_MAJOR, A_MINOR, F_MAJOR, D_MINOR, G_MAJOR, G_MAJOR}, {1, 2, 3, 2, 1, 0, 1, 2}, 0, true, true},
};

int leadNote(const Chord& chord, int index) { return index == 3 ? chord.tones[0] + 12 : chord.tones[index]; }

// Adds one bar of four beats, 2 s long, at t0. barInSection picks the chord and shifts the
// patterns; barInLoop only varies the hat noise.
void musicBar(Buffer& b, double t0, const Section& section, int barInSection, int barInLoop) {
    const double beat = 0.5;
    const Chord& chord = section.chords[barInSection];
    for (int e = 0; e < 8; ++e) {  // bass in eighths
        // Alternates between two octaves and one octave below the root: C_MAJOR gives -33 and -21.
        int n = chord.root - 24 + (e % 2 ? 12 : 0);
        tone(b, t0 + e * beat / 2, beat / 2 - 0.01, note(n), note(n), Wave::TRIANGLE, 0.35, 3);
    }
    if (section.arpeggio)
        for (int s = 0; s < 16; ++s) {  // arpeggio in sixteenths
            int n = chord.tones[(s + barInSection) % 3] + 12;
            tone(b, t0 + s * beat / 4, beat / 4 - 0.01, note(n), note(n), Wave::PULSE, 0.07, 14);
        }
    else
        for (int h = 0; h < 2; ++h)  // held chords in half notes
            for (int n : chord.tones) tone(b, t0 + h * 2 * beat, 2 * beat - 0.02, note(n), note(n), Wave::TRIANGLE, 0.08, 1.2, 0.03);
    for (int e = 0; e < 8; ++e) {  // lead
        if (barInSection % 2 == 1 && e >= 6) continue;  // a breath every other bar
        // The melody row is rotated by one step a bar: bar 0 starts at melody[0], bar 1 at
        // melody[1]. leadNote turns the entry into a tone of the current chord, so one row fits
        // all eight chords.
        int n = leadNote(chord, section.melody[(e + barInSection) % 8]) + 12 + section.lift;
        // Notes on eighths 3 and 7 last about a beat and overlap what follows: eighth 7, where it
        // is played, starts 1.75 s into the bar and rings 0.23 s into the next.
        double len = (e == 7 || e == 3) ? beat : beat / 2;
        tone(b, t0 + e * beat / 2, len - 0.02, note(n), note(n), section.lift ? Wave::TRIANGLE : Wave::SQUARE,
             section.lift ? 0.22 : 0.16, 2.5, 0.01);
    }
    for (int e = 0; e < 8; ++e) {  // hats and kick
        double hat = section.drums ? (e % 2 ? 0.08 : 0.05) : 0.03;
        // A hat falls halfway between eighths. The seeds run from 100 to 483 over the loop, one
        // for each hat, so no two share a seed.
        noise(b, t0 + e * beat / 2 + beat / 4, 0.04, 0.95, 0.9, hat, 60, 100 + barInLoop * 8 + e);
        if (section.drums ? e % 2 == 0 : e % 4 == 0) tone(b, t0 + e * beat / 2, 0.12, 130, 45, Wave::SINE, 0.45, 20);
    }
}

Buffer music() {
    const double barLength = 2.0;
    const int barsPerSection = 8, sections = 6;
    const size_t loop = samples(sections * barsPerSection * barLength);
    Buffer b(loop, 0.0f);
    for (int s = 0; s < sections; ++s)
        for (int bar = 0; bar < barsPerSection; ++bar)
            musicBar(b, (s * barsPerSection + bar) * barLength, SECTIONS[s], bar, s * barsPerSection + bar);
    // Notes ringing past the end continue at the start, as they would when
    // the loop comes round, so the join has no seam.
    for (size_t i = loop; i < b.size(); ++i) b[i - loop] += b[i];
    // Has to follow the fold above, which still reads the tail; it brings the length back to a
    // whole number of bars.
    b.resize(loop);
    return b;
}

struct Job {
    std::string name;
    std::function<Buffer()> make;
};

// The names are paths under the resource directory, and their extension chooses the format in
// writeAll. writeAll also compares names as text to pick out the background music, so renaming
// that file means changing it there too.
std::vector<Job> jobs() {
    return {{"audio/shoot.ogg", shoot},
            {"audio/bubblehit_music.ogg", bubbleHit},
            {"audio/disapperr.ogg", pop},
            {"audio/bomb.ogg", bomb},
            {"audio/candy.mp3", candy},
            {"audio/changebubble.mp3", changeBubble},
            {"audio/clickless.mp3", clickless},
            {"audio/combo.mp3", combo},
            {"audio/failed_music.mp3", failed},
            {"audio/fire.mp3", fire},
            {"audio/getcoin.mp3", getCoin},
            {"audio/lightning.mp3", lightning},
            {"audio/menu_click.wav", menuClick},
            {"audio/outcoin.mp3", outCoin},
            {"audio/props.mp3", props},
            {"audio/star_1.mp3", [] { return star(1); }},
            {"audio/star_2.mp3", [] { return star(2); }},
            {"audio/star_3.mp3", [] { return star(3); }},
            {"audio/win_music.mp3", win},
            {"audio/background_music.mp3", music}};
}

// Low byte first, as WAV requires, whatever the byte order of the machine.
void put16(std::ofstream& out, uint16_t v) { out.put(char(v & 0xff)).put(char(v >> 8)); }
void put32(std::ofstream& out, uint32_t v) {
    put16(out, uint16_t(v & 0xffff));
    put16(out, uint16_t(v >> 16));
}

bool writeWav(const std::string& path, const Buffer& b) {
    std::ofstream out(path, std::ios::binary);
    uint32_t bytes = static_cast<uint32_t>(b.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: one second of sound is 88200 bytes
    // of samples and gives 88236.
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, RATE);
    put32(out, RATE * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    // Clamping comes before the conversion because a value beyond full scale would not fit in 16
    // bits; -1 and 1 become -32767 and 32767.
    for (float s : b) put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))));
    return static_cast<bool>(out);
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const Job& j : jobs()) out.push_back(j.name);
    return out;
}

bool writeAll(const std::string& resDir, const std::string& lame, const std::string& oggenc, std::string& error) {
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(resDir) / "audio");
    std::vector<Job> all = jobs();
    // One slot per job, made before the threads start, so each thread writes only its own string
    // and no lock is needed.
    std::vector<std::string> failures(all.size());
    std::vector<std::thread> workers;
    for (size_t i = 0; i < all.size(); ++i) {
        // i is captured by value, as the loop changes it while threads run; what is captured by
        // reference stays alive until the join below.
        workers.emplace_back([&, i] {
            const Job& job = all[i];
            Buffer b = job.make();
            bool isMusic = job.name == "audio/background_music.mp3";
            // The encoders overshoot peaks slightly, hence the ceiling's margin below full scale.
            matchLoudness(b, isMusic ? MUSIC_RMS : EFFECT_RMS, PEAK_CEILING);
            fs::path target = fs::path(resDir) / job.name;
            if (endsWith(job.name, ".wav")) {
                if (!writeWav(target.string(), b)) failures[i] = "cannot write " + target.string();
                return;
            }
            fs::path wav = target.string() + ".tmp.wav";
            if (!writeWav(wav.string(), b)) {
                failures[i] = "cannot write " + wav.string();
                return;
            }
            std::string command =
                endsWith(job.name, ".ogg")
                    ? quoted(oggenc) + " -Q -q 4 -o " + quoted(target.string()) + " " + quoted(wav.string())
                    : quoted(lame) + " --quiet -m m -b " + (job.name == "audio/background_music.mp3" ? "128" : "96") +
                          " " + quoted(wav.string()) + " " + quoted(target.string());
            if (std::system(command.c_str()) != 0) failures[i] = "encoder failed: " + command;
            fs::remove(wav);
        });
    }
    // All jobs run to their end before failures is read; of several failures, the first in job
    // order is reported.
    for (std::thread& w : workers) w.join();
    for (const std::string& f : failures)
        if (!f.empty()) {
            error = f;
            return false;
        }
    return true;
}

}  // namespace sound
