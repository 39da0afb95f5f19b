// The kit-thread callbacks of script-generated clips: the kit's sample reads
// are served from the clip's managed reader callback in pieces of at most
// kScriptSampleBufferFloats floats (each piece in a managed array of its own,
// with no lock held while the script runs; a sample that is not finite reads
// as silence), and position changes go to its set-position callback. A thread
// that cannot be attached to the scripting runtime reads silence and calls
// no script.
#pragma once

#include "platform/audio/AudioKit.h"

#include <cstddef>

#include <mono/metadata/object.h>

class AudioClip;

enum { kScriptSampleBufferFloats = 4096 };

qaudio::Result AudioClipPCMReadCallback(qaudio::Sound* sound, void* data, unsigned int datalen);
qaudio::Result AudioClipPCMSetPositionCallback(qaudio::Sound* sound, int subsound, unsigned int position,
                                               qaudio::TimeUnit postype);

// What the callbacks call into: the managed invocations by default. Each
// answers false when the script threw (logged with the clip's instance ID).
struct AudioClipScriptCalls
{
    bool (*read)(AudioClip& clip, float* destination, int count);
    bool (*setPosition)(AudioClip& clip, int position);
};
// Tests replace the calls; null members restore the managed ones.
void SetAudioClipScriptCalls(const AudioClipScriptCalls& calls);

// The runtime keeps an array's length in a pointer-sized word of its header;
// its place is found on a fresh array by the length the runtime reports, so
// a preallocated array can show a script fewer elements without a new one.
bool FindScriptArrayLengthWord(MonoArray* array, size_t& offset);
