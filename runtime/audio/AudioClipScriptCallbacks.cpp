/*
 * Lets managed script code supply the samples of a user clip. The kit calls the two PCM callbacks
 * with a sound; its user data leads to the clip, the thread is attached to the clip's script
 * domain, and the request goes through gCalls. By default that invokes the methods
 * LookupScriptCallbacks stored in the clip, and SetAudioClipScriptCalls can replace either call.
 */
#include "runtime/audio/AudioClipScriptCallbacks.h"

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSampleConversion.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingThreadAttach.h"

#include <algorithm>
#include <cstring>

// Searches the array's header, the words before its first element, for one equal to the length. A
// match at index 3 with 8-byte words gives offset 24. The length should be distinctive, as the
// first equal word is taken.
bool FindScriptArrayLengthWord(MonoArray* array, size_t& offset)
{
    uintptr_t length = (uintptr_t)mono_array_length(array);
    const uintptr_t* words = reinterpret_cast<const uintptr_t*>(array);
    const uintptr_t* elements = reinterpret_cast<const uintptr_t*>(mono_array_addr_with_size(array, 4, 0));
    for (size_t i = 0; &words[i] < elements; ++i)
        if (words[i] == length)
        {
            offset = i * sizeof(uintptr_t);
            return true;
        }
    return false;
}

namespace
{
bool InvokeManaged(AudioClip& clip, MonoMethod* method, void** arguments)
{
    ScriptingObject* wrapper = clip.GetManagedWrapper();
    // Having nothing to call counts as success, so a read without a script method delivers the new
    // array's silence.
    if (wrapper == nullptr || method == nullptr)
        return true;
    MonoObject* exception = nullptr;
    ScriptMethodInvokeArgs(method, ToMonoObject(wrapper), arguments, &exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, clip.GetInstanceID(), nullptr);
        return false;
    }
    return true;
}

bool ManagedRead(AudioClip& clip, float* destination, int count)
{
    // A fresh array for each read, so no lock is held while the script runs:
    // a reader on the stream thread that waits for a lock the game holds
    // while it makes a clip of its own (whose reader runs on the main thread)
    // would otherwise wait for ever. The runtime's new array is silence.
    MonoArray* array = ScriptArrayNew(mono_get_single_class(), 4, count);
    if (array == nullptr)
        return false;
    // Pinning keeps the collector from moving or freeing the array while the script fills it and
    // the samples are copied out. The handle is freed on success and failure alike.
    const uint32_t handle = ScriptGCHandleNewPinned(reinterpret_cast<MonoObject*>(array));
    void* arguments[] = {array};
    bool ok = InvokeManaged(clip, static_cast<MonoMethod*>(clip.GetPCMReaderMethod()), arguments);
    if (ok)
        CopyFiniteSamples(reinterpret_cast<const float*>(mono_array_addr_with_size(array, 4, 0)), (size_t)count,
                          destination);
    ScriptGCHandleFree(handle);
    return ok;
}

bool ManagedSetPosition(AudioClip& clip, int position)
{
    // The runtime expects a value argument by address, whereas the array in ManagedRead is passed
    // as the object itself.
    void* arguments[] = {&position};
    return InvokeManaged(clip, static_cast<MonoMethod*>(clip.GetPCMSetPositionMethod()), arguments);
}

AudioClipScriptCalls gCalls = {ManagedRead, ManagedSetPosition};

AudioClip* ClipOfSound(qaudio::Sound* sound)
{
    void* userData = nullptr;
    if (sound == nullptr || sound->getUserData(&userData) != qaudio::OK)
        return nullptr;
    return static_cast<AudioClip*>(userData);
}
} // namespace

void SetAudioClipScriptCalls(const AudioClipScriptCalls& calls)
{
    // A null member restores the default, so passing an empty struct undoes an earlier
    // replacement.
    gCalls.read = calls.read != nullptr ? calls.read : ManagedRead;
    gCalls.setPosition = calls.setPosition != nullptr ? calls.setPosition : ManagedSetPosition;
}

qaudio::Result AudioClipPCMReadCallback(qaudio::Sound* sound, void* data, unsigned int datalen)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
        return qaudio::OK;
    // The kit may call from a thread of its own, which has to be attached to the domain before it
    // runs managed code.
    ScriptingThreadAttachScope scope(static_cast<MonoDomain*>(clip->GetScriptDomain()));
    if (!scope.CanCallScripts())
    {
        // Without scripts the buffer is zeroed, so that its old contents are not heard.
        memset(data, 0, datalen);
        return qaudio::OK;
    }
    float* out = static_cast<float*>(data);
    // The kit counts in bytes: 4096 of them are 1024 floats, over all channels together.
    int remaining = (int)(datalen / sizeof(float));
    while (remaining > 0)
    {
        // A large request is split, and the script is called once for each piece.
        int piece = std::min(remaining, (int)kScriptSampleBufferFloats);
        // A throw leaves this piece and the rest as the kit gave them.
        if (!gCalls.read(*clip, out, piece))
            break;
        out += piece;
        remaining -= piece;
    }
    return qaudio::OK;
}

qaudio::Result AudioClipPCMSetPositionCallback(qaudio::Sound* sound, int, unsigned int position, qaudio::TimeUnit)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
        return qaudio::OK;
    // Needs the same attachment as reading. When scripts cannot run, the position change is
    // dropped and still reported as OK.
    ScriptingThreadAttachScope scope(static_cast<MonoDomain*>(clip->GetScriptDomain()));
    if (scope.CanCallScripts())
        gCalls.setPosition(*clip, (int)position);
    return qaudio::OK;
}
