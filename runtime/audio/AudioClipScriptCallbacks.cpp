#include "runtime/audio/AudioClipScriptCallbacks.h"

#include "runtime/audio/AudioClip.h"
#include "runtime/core/threads/Mutex.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingThreadAttach.h"

#include <algorithm>
#include <cstring>

namespace
{
// The one managed float array the reads share. Its visible length is set per
// piece, so a script sees exactly the samples it is to write; the array is
// never made longer than it was allocated.
struct ScriptSampleBuffer
{
    Mutex mutex;
    uint32_t handle = 0;
    MonoArray* array = nullptr;
    size_t lengthWordOffset = 0;
};

ScriptSampleBuffer& SampleBuffer()
{
    static ScriptSampleBuffer buffer;
    return buffer;
}

} // namespace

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
MonoArray* AcquireSampleArray(int visible)
{
    ScriptSampleBuffer& buffer = SampleBuffer();
    if (buffer.array == nullptr)
    {
        MonoClass* floatClass = mono_get_single_class();
        MonoArray* array = ScriptArrayNew(floatClass, 4, kScriptSampleBufferFloats);
        size_t offset = 0;
        if (array == nullptr || !FindScriptArrayLengthWord(array, offset))
            return nullptr;
        buffer.handle = ScriptGCHandleNewPinned(reinterpret_cast<MonoObject*>(array));
        buffer.array = array;
        buffer.lengthWordOffset = offset;
    }
    *reinterpret_cast<uintptr_t*>(reinterpret_cast<uint8_t*>(buffer.array) + buffer.lengthWordOffset) = (uintptr_t)visible;
    return buffer.array;
}

bool InvokeManaged(AudioClip& clip, MonoMethod* method, void** arguments)
{
    ScriptingObject* wrapper = clip.GetManagedWrapper();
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
    ScriptSampleBuffer& buffer = SampleBuffer();
    Mutex::AutoLock lock(buffer.mutex);
    MonoArray* array = AcquireSampleArray(count);
    if (array == nullptr)
        return false;
    // The array is shared by every script clip: what a reader leaves unwritten
    // (or a clip without a reader) must be silence, not another clip's samples.
    float* samples = reinterpret_cast<float*>(mono_array_addr_with_size(array, 4, 0));
    memset(samples, 0, (size_t)count * sizeof(float));
    void* arguments[] = {array};
    bool ok = InvokeManaged(clip, static_cast<MonoMethod*>(clip.GetPCMReaderMethod()), arguments);
    if (ok)
        memcpy(destination, samples, (size_t)count * sizeof(float));
    return ok;
}

bool ManagedSetPosition(AudioClip& clip, int position)
{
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
    gCalls.read = calls.read != nullptr ? calls.read : ManagedRead;
    gCalls.setPosition = calls.setPosition != nullptr ? calls.setPosition : ManagedSetPosition;
}

qaudio::Result AudioClipPCMReadCallback(qaudio::Sound* sound, void* data, unsigned int datalen)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
        return qaudio::OK;
    ScriptingThreadAttachScope scope(static_cast<MonoDomain*>(clip->GetScriptDomain()));
    if (!scope.CanCallScripts())
    {
        memset(data, 0, datalen);
        return qaudio::OK;
    }
    float* out = static_cast<float*>(data);
    int remaining = (int)(datalen / sizeof(float));
    while (remaining > 0)
    {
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
    ScriptingThreadAttachScope scope(static_cast<MonoDomain*>(clip->GetScriptDomain()));
    if (scope.CanCallScripts())
        gCalls.setPosition(*clip, (int)position);
    return qaudio::OK;
}
