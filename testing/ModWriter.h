// Writes four-channel ProTracker ("M.K.") modules for the tracker decoder's
// tests and fuzz seeds: one looped 8-bit sample and patterns of chosen notes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ModWriter
{
public:
    struct Note
    {
        int row;
        int channel;
        uint16_t period; // Amiga period; 214 is C-2 (0 leaves the cell empty)
        uint8_t sample;  // 1-based; 0 keeps the channel's sample
        uint8_t effect = 0;
        uint8_t parameter = 0;
    };

    std::string title = "qorta test";
    // One cycle of the sample's waveform, repeated to this many bytes; it loops.
    std::vector<int8_t> sampleData;
    uint8_t sampleVolume = 64;
    // Patterns in play order (each 64 rows).
    std::vector<std::vector<Note>> patterns;

    // A square wave sample and one pattern with a note on channel 0, row 0.
    static ModWriter OneNote(int patternCount = 1);

    std::string Build() const;
};
