// createSound and createStream, and the Sound handle's operations, over the
// kit's samples and streams.
#include "platform/audio/AudioKitSystem.h"
#include "platform/audio/KitSound.h"

#include <cmath>
#include <new>

namespace qaudio
{
namespace
{
// Every Sound is a SoundCore; most are the kit's own, but tests and
// benchmarks play sounds of their own through the same handle.
detail::SoundCore* Kit(Sound* sound)
{
    return static_cast<detail::SoundCore*>(sound);
}

// Null when the sound is a SoundCore but not a KitSound. The operations below branch on that: lock
// and unlock refuse, while the getters answer from pullFormat or fixed values.
detail::KitSound* Decoded(Sound* sound)
{
    return dynamic_cast<detail::KitSound*>(static_cast<detail::SoundCore*>(sound));
}
} // namespace

Result System::createSound(const char* name_or_data, Mode mode, CreateSoundExInfo* exinfo, Sound** sound)
{
    // The caller's pointer is cleared before any other check and set only at the very end, so
    // after a failure it holds null rather than a half-made sound.
    if (!sound)
        return ERR_INVALID_PARAM;
    *sound = nullptr;
    // Open modes that need the extended information.
    if ((mode & (MODE_OPENMEMORY | MODE_OPENMEMORY_POINT | MODE_OPENUSER | MODE_OPENRAW)) && !exinfo)
        return ERR_INVALID_PARAM;
    // A compressed sample decodes at creation like any sample here.
    detail::KitSound* created = detail::KitNew<detail::KitSound>(MEMORY_NORMAL, this, mode);
    if (!created)
        return ERR_MEMORY;
    // Set before Create, so a callback that is handed this sound during creation would already
    // find its user data.
    if (exinfo)
        created->m_UserData = exinfo->userdata;
    // The decoders' and the system's containers take kit memory too: a
    // callback that gives none throws out of them, and the half-made sound
    // goes back like any failed one.
    Result result;
    try
    {
        // SoundCreated runs only once Create has succeeded, and inside the same try: if it runs
        // out of memory, the sound is destroyed as if Create had failed.
        result = created->Create(name_or_data, exinfo);
        if (result == OK)
            detail::SoundCreated(this, created);
    }
    catch (const std::bad_alloc&)
    {
        result = ERR_MEMORY;
    }
    if (result != OK)
    {
        // Destroyed directly rather than through release, because SoundReleasing is the
        // counterpart of a SoundCreated that completed.
        created->destroy();
        return result;
    }
    *sound = created;
    return OK;
}

Result System::createStream(const char* name_or_data, Mode mode, CreateSoundExInfo* exinfo, Sound** sound)
{
    // A stream differs from a sample only by this mode bit; checks, failure handling and ownership
    // are those of createSound.
    return createSound(name_or_data, mode | MODE_CREATESTREAM, exinfo, sound);
}

Result Sound::release()
{
    detail::SoundCore* sound = Kit(this);
    // The system is told first, while the sound is still whole; after destroy the pointer must not
    // be used.
    detail::SoundReleasing(sound->m_System, sound);
    sound->destroy();
    return OK;
}

Result Sound::getSystemObject(System** system)
{
    if (!system)
        return ERR_INVALID_PARAM;
    *system = Kit(this)->m_System;
    return OK;
}

Result Sound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                   unsigned int* len2)
{
    detail::KitSound* sound = Decoded(this);
    return sound ? sound->Lock(offset, length, ptr1, ptr2, len1, len2) : ERR_BADCOMMAND;
}

Result Sound::unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2)
{
    detail::KitSound* sound = Decoded(this);
    return sound ? sound->Unlock(ptr1, ptr2, len1, len2) : ERR_BADCOMMAND;
}

Result Sound::setDefaults(float frequency, float volume, float pan, int priority)
{
    // NaNs pass every comparison below; the mixer would mix them.
    if (!std::isfinite(frequency) || !std::isfinite(volume) || !std::isfinite(pan))
        return ERR_INVALID_FLOAT;
    // Frequency must be above zero, volume has no upper limit, pan runs from -1 to 1 and priority
    // from 0 to 256, both ends included. Every check comes before the first store, so a rejected
    // call leaves all four defaults as they were.
    if (frequency <= 0.0f || volume < 0.0f || pan < -1.0f || pan > 1.0f || priority < 0 || priority > 256)
        return ERR_INVALID_PARAM;
    detail::SoundCore* sound = Kit(this);
    sound->m_DefaultFrequency = frequency;
    sound->m_DefaultVolume = volume;
    sound->m_DefaultPan = pan;
    sound->m_DefaultPriority = priority;
    return OK;
}

Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    detail::SoundCore* sound = Kit(this);
    // Each output is optional; a null pointer skips that value.
    if (frequency)
        *frequency = sound->m_DefaultFrequency;
    if (volume)
        *volume = sound->m_DefaultVolume;
    if (pan)
        *pan = sound->m_DefaultPan;
    if (priority)
        *priority = sound->m_DefaultPriority;
    return OK;
}

Result Sound::getLength(unsigned int* length, TimeUnit lengthtype)
{
    if (detail::KitSound* sound = Decoded(this))
        return sound->GetLength(length, lengthtype);
    // Another kind of sound: float frames as it pulls them.
    if (!length)
        return ERR_INVALID_PARAM;
    detail::PullFormat format = Kit(this)->pullFormat();
    // 0xFFFFFFFF marks an unknown length. It must not enter the arithmetic below, so milliseconds
    // and bytes pass the marker on instead of a scaled number.
    const bool known = format.lengthFrames != 0xFFFFFFFFu;
    switch (lengthtype)
    {
    // Computed in double, since frames times 1000 would overflow 32 bits after about 4.29 million
    // frames. 22050 frames at 48000 Hz make 459.375, cut to 459. A frequency of zero also answers
    // unknown, which avoids the division.
    case TIMEUNIT_MS:
        *length = known && format.frequency > 0 ? uint32_t(double(format.lengthFrames) * 1000.0 / format.frequency)
                                                : 0xFFFFFFFFu;
        return OK;
    case TIMEUNIT_PCM: *length = format.lengthFrames; return OK;
    // Such a sound has no separate encoded form here, so raw bytes equal PCM bytes: 4 per float
    // sample, so 1000 stereo frames give 8000.
    case TIMEUNIT_PCMBYTES:
    case TIMEUNIT_RAWBYTES:
        *length = known ? format.lengthFrames * uint32_t(format.channels) * 4 : 0xFFFFFFFFu;
        return OK;
    default: return ERR_FORMAT;
    }
}

Result Sound::getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits)
{
    if (detail::KitSound* sound = Decoded(this))
        return sound->GetFormat(type, format, channels, bits);
    // A sound that is not a KitSound is reported as user-made 32-bit float, matching the samples
    // it is pulled as; only the channel count has to be asked for.
    if (type)
        *type = SOUND_TYPE_USER;
    if (format)
        *format = SOUND_FORMAT_PCMFLOAT;
    if (channels)
        *channels = Kit(this)->pullFormat().channels;
    if (bits)
        *bits = 32;
    return OK;
}

Result Sound::getName(char* name, int namelen)
{
    if (detail::KitSound* sound = Decoded(this))
        return sound->GetName(name, namelen);
    if (!name || namelen <= 0)
        return ERR_INVALID_PARAM;
    // There is no name to give, so the answer is an empty string; the check above guarantees room
    // for the terminator.
    name[0] = '\0';
    return OK;
}

Result Sound::setMode(Mode mode)
{
    // Only the loop and 2D/3D bits change after creation; the open bits stay.
    const Mode changeable = MODE_LOOP_OFF | MODE_LOOP_NORMAL | MODE_LOOP_BIDI | MODE_2D | MODE_3D |
                            MODE_3D_HEADRELATIVE | MODE_3D_WORLDRELATIVE | MODE_3D_LOGROLLOFF |
                            MODE_3D_LINEARROLLOFF | MODE_3D_CUSTOMROLLOFF;
    detail::SoundCore* sound = Kit(this);
    Mode next = sound->m_Mode;
    // Each group of exclusive bits is cleared only when the request names one of its members, so a
    // group left out keeps its setting. On a looping 3D sound, MODE_LOOP_OFF alone drops
    // MODE_LOOP_NORMAL and leaves MODE_3D in place.
    if (mode & (MODE_LOOP_OFF | MODE_LOOP_NORMAL | MODE_LOOP_BIDI))
        next &= ~(MODE_LOOP_OFF | MODE_LOOP_NORMAL | MODE_LOOP_BIDI);
    if (mode & (MODE_2D | MODE_3D))
        next &= ~(MODE_2D | MODE_3D);
    if (mode & (MODE_3D_LOGROLLOFF | MODE_3D_LINEARROLLOFF | MODE_3D_CUSTOMROLLOFF))
        next &= ~(MODE_3D_LOGROLLOFF | MODE_3D_LINEARROLLOFF | MODE_3D_CUSTOMROLLOFF);
    if (mode & (MODE_3D_HEADRELATIVE | MODE_3D_WORLDRELATIVE))
        next &= ~(MODE_3D_HEADRELATIVE | MODE_3D_WORLDRELATIVE);
    // The mask drops any other bits from the request, such as MODE_CREATESTREAM, so a caller can't
    // turn a sample into a stream here.
    sound->m_Mode = next | (mode & changeable);
    return OK;
}

Result Sound::getMode(Mode* mode)
{
    if (!mode)
        return ERR_INVALID_PARAM;
    *mode = Kit(this)->m_Mode;
    return OK;
}

Result Sound::setUserData(void* userdata)
{
    // This is the same field that createSound fills from exinfo, so the new pointer replaces that
    // one.
    Kit(this)->m_UserData = userdata;
    return OK;
}

Result Sound::getUserData(void** userdata)
{
    if (!userdata)
        return ERR_INVALID_PARAM;
    *userdata = Kit(this)->m_UserData;
    return OK;
}
} // namespace qaudio
