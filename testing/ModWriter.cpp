// ProTracker module writer.
#include "testing/ModWriter.h"

#include <algorithm>

namespace
{
// Serialises a module into one string in file order: title, 31 sample headers, order table and
// tag, pattern cells, then the sample bytes. Build works on copies and leaves the writer
// unchanged, so a test can alter a field and build again. OneNote returns a writer already filled
// with enough for Build.
const int kRows = 64;
const int kChannels = 4;

void PutBig16(std::string& out, uint16_t v)
{
    out.push_back(char(v >> 8));
    out.push_back(char(v & 0xFF));
}
} // namespace

ModWriter ModWriter::OneNote(int patternCount)
{
    ModWriter writer;
    for (int i = 0; i < 64; ++i)
        writer.sampleData.push_back(int8_t(i < 32 ? 96 : -96));
    for (int p = 0; p < patternCount; ++p)
        writer.patterns.push_back({Note{0, 0, 214, 1}});
    return writer;
}

std::string ModWriter::Build() const
{
    std::string out = title.substr(0, 20);
    out.resize(20, '\0');

    // Sample lengths are counted in 16-bit words.
    std::vector<int8_t> data = sampleData;
    // An odd length gains a zero byte so it divides into whole words: 5 bytes become 6, written as
    // 3 words.
    if (data.size() & 1)
        data.push_back(0);
    for (int s = 0; s < 31; ++s)
    {
        std::string name = s == 0 ? "tone" : "";
        name.resize(22, '\0');
        out += name;
        bool used = s == 0 && !data.empty();
        uint16_t words = used ? uint16_t(data.size() / 2) : 0;
        PutBig16(out, words);
        out.push_back(0); // finetune
        out.push_back(char(used ? sampleVolume : 0));
        PutBig16(out, 0);                     // loop start
        PutBig16(out, used ? words : 1);      // loop length (1: no loop)
    }

    out.push_back(char(patterns.size()));
    out.push_back(char(127));
    for (int i = 0; i < 128; ++i)
        out.push_back(char(i < int(patterns.size()) ? i : 0));
    out += "M.K.";

    for (const std::vector<Note>& pattern : patterns)
    {
        std::string cells(kRows * kChannels * 4, '\0');
        for (const Note& note : pattern)
        {
            // Notes outside the grid are dropped, which keeps the index below within cells; a
            // later note on the same cell overwrites the earlier one.
            if (note.row < 0 || note.row >= kRows || note.channel < 0 || note.channel >= kChannels)
                continue;
            size_t at = size_t(note.row * kChannels + note.channel) * 4;
            // The sample number is split around the period: sample 1 with period 214 (0xD6) and no
            // effect gives 00 D6 10 00.
            cells[at + 0] = char((note.sample & 0xF0) | ((note.period >> 8) & 0x0F));
            cells[at + 1] = char(note.period & 0xFF);
            cells[at + 2] = char(((note.sample & 0x0F) << 4) | (note.effect & 0x0F));
            cells[at + 3] = char(note.parameter);
        }
        out += cells;
    }
    out.append(reinterpret_cast<const char*>(data.data()), data.size());
    return out;
}
