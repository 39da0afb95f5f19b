#include "runtime/audio/AudioCustomFilter.h"

#include "runtime/audio/AudioClipScriptCallbacks.h"

#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioSampleConversion.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRegistrations.h"
#include "runtime/scripting/ScriptingThreadAttach.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace
{
// The filters' one managed array (one kit mixer thread uses it), its visible
// length set per call so the script sees exactly the samples of its piece.
struct FilterBuffer
{
    uint32_t handle = 0;
    MonoArray* array = nullptr;
    size_t lengthWordOffset = 0;
};

FilterBuffer& Buffer()
{
    static FilterBuffer buffer;
    return buffer;
}

MonoArray* FilterArray(int visible)
{
    FilterBuffer& buffer = Buffer();
    if (buffer.array == nullptr)
    {
        MonoArray* array = ScriptArrayNew(mono_get_single_class(), 4, kScriptFilterBufferFloats);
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

// The script works on the filters' managed array itself: the samples go in,
// and the array is what comes out, each sample that is not finite as silence
// (one NaN would otherwise reach every sample of the mix and its spectrum).
const float* ManagedFilterRead(MonoBehaviour& behaviour, const float* samples, int count, int channels)
{
    MonoObject* instance = behaviour.GetInstance();
    MonoMethod* method = behaviour.GetAudioFilterReadMethod();
    if (instance == nullptr || method == nullptr)
        return nullptr;
    MonoArray* array = FilterArray(count);
    if (array == nullptr)
        return nullptr;
    float* elements = reinterpret_cast<float*>(mono_array_addr_with_size(array, 4, 0));
    std::memcpy(elements, samples, sizeof(float) * size_t(count));
    void* arguments[] = {array, &channels};
    MonoObject* exception = nullptr;
    ScriptMethodInvokeArgs(method, instance, arguments, &exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, behaviour.GetInstanceID(), nullptr);
        return nullptr;
    }
    CopyFiniteSamples(elements, size_t(count), elements);
    return elements;
}

AudioCustomFilterCalls gFilterCalls = {ManagedFilterRead};

// Each mixing thread's room for a block of several pieces, grown to the
// longest block it has seen (the mixer's buffer length bounds it); null when
// it cannot grow.
float* GatheringBuffer(size_t values)
{
    thread_local std::unique_ptr<float[]> buffer;
    thread_local size_t capacity = 0;
    if (values > capacity)
    {
        buffer.reset(new (std::nothrow) float[values]);
        capacity = buffer != nullptr ? values : 0;
    }
    return buffer.get();
}
} // namespace

void SetAudioCustomFilterCalls(const AudioCustomFilterCalls& calls)
{
    gFilterCalls.read = calls.read != nullptr ? calls.read : ManagedFilterRead;
}

void FilterBlockInPieces(const float* in, float* out, unsigned int length, int inChannels, int outChannels,
                         FilterPieceCall call, void* context)
{
    // Whole frames per call, never more floats than the array holds.
    if (inChannels < 1 || outChannels < 1 || inChannels > int(kScriptFilterBufferFloats))
        return;
    const unsigned int pieceFrames = unsigned(kScriptFilterBufferFloats) / unsigned(inChannels);
    const int copied = std::min(inChannels, outChannels);
    // A block of several pieces is gathered aside and written whole once its
    // last piece is done: a throw in a later piece leaves the block unwritten,
    // and an output that is the input never overwrites input still to come.
    float* target = out;
    const size_t values = size_t(length) * size_t(outChannels);
    if (length > pieceFrames)
    {
        target = GatheringBuffer(values);
        if (target == nullptr)
            return;
    }
    // Advancing by the piece just done cannot wrap past the block's end.
    for (unsigned int done = 0, frames = 0; done < length; done += frames)
    {
        frames = std::min(pieceFrames, length - done);
        const int count = int(frames) * inChannels;
        // A throw ends the block: one log per block, and the output stays as
        // the kit gave it.
        const float* samples = call(context, in + size_t(done) * inChannels, count, inChannels);
        if (samples == nullptr)
            return;
        float* to = target + size_t(done) * outChannels;
        if (inChannels == outChannels)
        {
            std::memmove(to, samples, sizeof(float) * size_t(count));
            continue;
        }
        for (unsigned int f = 0; f < frames; ++f, to += outChannels, samples += inChannels)
        {
            std::memcpy(to, samples, sizeof(float) * size_t(copied));
            std::fill(to + copied, to + outChannels, 0.0f);
        }
    }
    if (target != out)
        std::memcpy(out, target, sizeof(float) * values);
}

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* behaviour) : m_Behaviour(behaviour)
{
    CreateDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    ReleaseDSP();
}

void AudioCustomFilter::CreateDSP()
{
    AudioManager* manager = AudioManagerPointer();
    if (m_DSP == nullptr && manager != nullptr && manager->GetSystem() != nullptr)
    {
        qaudio::DSPDescription description{};
        description.read = ReadCallback;
        description.userdata = this;
        qaudio::Result result = manager->GetSystem()->createDSP(&description, &m_DSP);
        if (!CheckKitResult(result, ""))
            m_DSP = nullptr;
        else
            m_DSP->setBypass(true);
    }
    m_ScriptDomain = ScriptCurrentDomain();
}

qaudio::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
    {
        CreateDSP();
        if (m_DSP != nullptr && m_Behaviour != nullptr)
            m_DSP->setBypass(!m_Behaviour->GetEnabled());
    }
    return m_DSP;
}

void AudioCustomFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    if (m_PlayingSource != nullptr)
    {
        AudioSource* source = m_PlayingSource;
        m_PlayingSource = nullptr;
        source->Stop(true);
    }
    CheckKitResult(m_DSP->release(), "");
    m_DSP = nullptr;
}

qaudio::Result AudioCustomFilter::ReadCallback(qaudio::DSPState* state, float* in, float* out, unsigned int length,
                                               int inChannels, int outChannels)
{
    void* userData = nullptr;
    if (state == nullptr || state->instance == nullptr || state->instance->getUserData(&userData) != qaudio::OK)
        return qaudio::OK;
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData);
    if (filter == nullptr || filter->m_Behaviour == nullptr || !filter->m_Behaviour->GetEnabled() || inChannels < 1 ||
        outChannels < 1)
        return qaudio::OK;
    ScriptingThreadAttachScope scope(static_cast<MonoDomain*>(filter->m_ScriptDomain));
    if (!scope.CanCallScripts())
        return qaudio::OK;
    FilterBlockInPieces(in, out, length, inChannels, outChannels,
                        [](void* context, const float* samples, int count, int channels) {
                            return gFilterCalls.read(*static_cast<MonoBehaviour*>(context), samples, count, channels);
                        },
                        filter->m_Behaviour);
    return qaudio::OK;
}

// --- the scripting module's slots

AudioCustomFilter* NewAudioCustomFilter(MonoBehaviour* behaviour)
{
    void* memory = LabelAlloc(sizeof(AudioCustomFilter), kMemAudio, 16, __FILE__, __LINE__);
    return memory != nullptr ? new (memory) AudioCustomFilter(behaviour) : nullptr;
}

namespace
{
void* CreateCustomFilter(MonoBehaviour& behaviour) { return NewAudioCustomFilter(&behaviour); }

void SetBypass(void* filter, bool bypass)
{
    if (qaudio::DSP* dsp = static_cast<AudioCustomFilter*>(filter)->GetDSP())
        dsp->setBypass(bypass);
}

void HangCustomFilter(MonoBehaviour& behaviour)
{
    Qorta::GameObject* gameObject = behaviour.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // As when a filter component is added: a source hangs it while it has its groups.
    if (auto* source = static_cast<AudioSource*>(gameObject->FindComponentExactClass(kClassAudioSource)))
        if (source->GetWetGroup() != nullptr)
            source->AttachFiltersToWetGroup();
    if (auto* listener = static_cast<AudioListener*>(gameObject->FindComponentExactClass(kClassAudioListener)))
        listener->AttachListenerFilters();
}

void ReleaseFilter(void* filter)
{
    AudioCustomFilter* custom = static_cast<AudioCustomFilter*>(filter);
    custom->~AudioCustomFilter();
    LabelFree(custom, kMemAudio);
}
} // namespace

void RegisterScriptAudioSlots()
{
    ScriptAudioSlots& slots = Registered<ScriptAudioSlots>();
    slots.createCustomFilter = CreateCustomFilter;
    slots.setBypass = SetBypass;
    slots.releaseFilter = ReleaseFilter;
    slots.hangCustomFilter = HangCustomFilter;
}
