// The managed audio classes' calls: each of the ten bound classes and the
// two static ones registers all its calls, and no name twice.
#include "runtime/bindings/InternalCallTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

TEST(AudioBindings, EveryAudioCallIsRegisteredOnce)
{
    const char* const prefixes[] = {
        "QortaEngine.AudioSettings::",      "QortaEngine.AudioClip::",          "QortaEngine.AudioListener::",
        "QortaEngine.AudioSource::",        "QortaEngine.AudioReverbZone::",    "QortaEngine.AudioLowPassFilter::",
        "QortaEngine.AudioHighPassFilter::", "QortaEngine.AudioDistortionFilter::", "QortaEngine.AudioEchoFilter::",
        "QortaEngine.AudioChorusFilter::",  "QortaEngine.AudioReverbFilter::",  "QortaEngine.Microphone::",
    };
    std::set<std::string> names;
    int rows = 0;
    for (const InternalCallRow& row : GeneratedInternalCallRows())
    {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        for (const char* prefix : prefixes)
            rows += std::strncmp(row.name, prefix, std::strlen(prefix)) == 0;
    }
    EXPECT_EQ(rows, 192);
}
