// Writes the alert sounds as 16-bit mono WAV files, synthesised from sine partials with
// decaying envelopes, so the sounds are part of the source and not a binary download.
//   sound_synth <output folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Turns a table of notes into one WAV file per sound. main holds the table and hands each sound's
// notes to render, which adds them into one buffer of doubles, and writeWav then scales, clips and
// stores that buffer behind a WAV header. The synthesis and the header both take their rate from
// the same constant, so a changed rate keeps the pitches and lengths. The buffer stays unclipped
// until writeWav, so overlapping notes simply add up on the way.
constexpr int sampleRate = 22050;
constexpr double pi = 3.14159265358979323846;

struct Note
{
    double start;    // seconds
    double length;   // seconds
    double pitch;    // Hz
    double decay;    // per second, of the amplitude
    double loudness; // 0 ... 1
    double bright;   // share of the second and third partials
};

std::vector<double> render(const std::vector<Note>& notes, double seconds)
{
    // The length is cut to whole samples, and silence is the starting value, so gaps between notes
    // need no code of their own.
    std::vector<double> mix(std::size_t(seconds * sampleRate), 0.0);
    for (const Note& note : notes) {
        const std::size_t first = std::size_t(note.start * sampleRate);
        const std::size_t count = std::size_t(note.length * sampleRate);
        // The second condition cuts a note that would run past the end of the buffer instead of
        // writing beyond it.
        for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
            const double t = double(i) / sampleRate;
            const double attack = std::min(1.0, t / 0.004); // no click at the onset
            // The last 20 ms fade in a straight line, so a note that has not decayed does not end
            // in a click: 0.01 s before its end the factor is 0.5.
            const double release = std::min(1.0, (note.length - t) / 0.02);
            const double envelope = attack * release * std::exp(-note.decay * t) * note.loudness;
            const double tone = std::sin(2 * pi * note.pitch * t) +
                                note.bright * (0.5 * std::sin(4 * pi * note.pitch * t) +
                                               0.25 * std::sin(6 * pi * note.pitch * t));
            // The partials can add up to 1 + 0.75 * bright, so the division keeps a single note
            // within its loudness: a bright of 0.6 divides by 1.45. Adding to the buffer, not
            // assigning, lets notes sound together.
            mix[first + i] += envelope * tone / (1 + 0.75 * note.bright);
        }
    }
    return mix;
}

void writeLittleEndian(std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(char((value >> (8 * i)) & 0xFF));
}

bool writeWav(const std::string& path, const std::vector<double>& samples)
{
    std::ofstream out(path, std::ios::binary);
    if (!out)
        return false;
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's head make 36. A sound of 1 s has 44100 data bytes, so 44136 is written.
    writeLittleEndian(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    writeLittleEndian(out, 16, 4);
    writeLittleEndian(out, 1, 2); // PCM
    writeLittleEndian(out, 1, 2); // mono
    writeLittleEndian(out, sampleRate, 4);
    // Bytes per second, then bytes per sample frame, then bits per sample; all three follow from
    // 16-bit mono and must change together with it.
    writeLittleEndian(out, sampleRate * 2, 4);
    writeLittleEndian(out, 2, 2);
    writeLittleEndian(out, 16, 2);
    out.write("data", 4);
    writeLittleEndian(out, dataBytes, 4);
    for (double sample : samples) {
        // The factor leaves headroom for overlapping notes, and the clip must come before the
        // conversion, as a larger value would not fit 16 bits: a sum of 1.5 becomes 1.2 and is
        // held at 1.0.
        const double clipped = std::max(-1.0, std::min(1.0, sample * 0.8));
        writeLittleEndian(out, std::uint32_t(std::int16_t(std::lround(clipped * 32767))) & 0xFFFF, 2);
    }
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_synth <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    struct Sound
    {
        const char* name;
        std::vector<Note> notes;
        double seconds;
    };
    // The values of a note stand in the order of Note's fields. The seconds of each sound run a
    // little past the end of its last note, so that no release is cut off: the last beep ends at
    // 0.52 s of 0.55 s.
    const std::vector<Sound> sounds = {
        {"marimba",
         {{0.00, 0.45, 784.0, 9, 0.9, 0.6}, {0.16, 0.45, 988.0, 9, 0.9, 0.6}, {0.32, 0.70, 1175.0, 7, 1.0, 0.6}},
         1.05},
        {"chime", {{0.00, 1.10, 1319.0, 3.5, 0.8, 0.3}, {0.22, 1.10, 1760.0, 3.5, 0.7, 0.3}}, 1.35},
        {"triple_beep",
         {{0.00, 0.12, 1000.0, 0, 0.7, 0.1}, {0.20, 0.12, 1000.0, 0, 0.7, 0.1}, {0.40, 0.12, 1000.0, 0, 0.7, 0.1}},
         0.55},
        {"alert", {{0.00, 0.22, 880.0, 1, 0.9, 0.8}, {0.26, 0.22, 660.0, 1, 0.9, 0.8}}, 0.52},
        {"soft", {{0.00, 0.80, 523.0, 4, 0.6, 0.0}, {0.12, 0.80, 659.0, 4, 0.5, 0.0}}, 0.95},
        {"ring",
         {{0.00, 0.40, 1200.0, 0.5, 0.6, 0.4},
          {0.00, 0.40, 1250.0, 0.5, 0.6, 0.4},
          {0.55, 0.40, 1200.0, 0.5, 0.6, 0.4},
          {0.55, 0.40, 1250.0, 0.5, 0.6, 0.4}},
         1.0},
    };
    for (const Sound& sound : sounds) {
        const std::string path = folder + "/" + sound.name + ".wav";
        if (!writeWav(path, render(sound.notes, sound.seconds))) {
            std::fprintf(stderr, "sound_synth: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
