// A sound: a decoded or compressed sample held in memory, or a stream decoded
// as it plays. Samples keep the format getFormat reports; lock gives their
// bytes in place.
#pragma once

#include "platform/audio/AudioKitTypes.h"

namespace qaudio
{

class Sound
{
public:
    // Stops the channels playing it, then frees it.
    Result release();
    Result getSystemObject(System** system);

    // Samples only. offset and length in bytes of the sample data; a range
    // past the end wraps to the start and comes back in two parts (ptr2,
    // len2); an offset outside the data is ERR_INVALID_PARAM.
    Result lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                unsigned int* len2);
    Result unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);

    Result setDefaults(float frequency, float volume, float pan, int priority);
    Result getDefaults(float* frequency, float* volume, float* pan, int* priority);
    Result getLength(unsigned int* length, TimeUnit lengthtype);
    Result getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits);
    Result getName(char* name, int namelen);
    Result setMode(Mode mode);
    Result getMode(Mode* mode);
    Result setUserData(void* userdata);
    Result getUserData(void** userdata);

protected:
    Sound() = default;
    virtual ~Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
};

} // namespace qaudio
