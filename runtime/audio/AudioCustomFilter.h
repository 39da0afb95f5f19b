// AudioCustomFilter: the native side of a script component with
// OnAudioFilterRead. It owns a kit DSP whose read callback hands each mixer
// block to the script through one preallocated managed float array, in pieces
// of whole frames that fit it; the output gets min(in, out) channels of what
// the script left (extra output channels silent). A throw is logged and ends
// the block: its output from that piece on is left unwritten; a disabled component, a missing
// wrapper or a thread that cannot attach calls no script.
#pragma once

#include "platform/audio/AudioKit.h"

class MonoBehaviour;
class AudioSource;

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* behaviour);
    virtual ~AudioCustomFilter();

    void CreateDSP();
    qaudio::DSP* GetOrCreateDSP();
    qaudio::DSP* GetDSP() const { return m_DSP; }
    void ReleaseDSP();
    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }

    static qaudio::Result ReadCallback(qaudio::DSPState* state, float* in, float* out, unsigned int length,
                                       int inChannels, int outChannels);

private:
    void* m_ScriptDomain = nullptr;
    qaudio::DSP* m_DSP = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    AudioSource* m_PlayingSource = nullptr;
};

// The floats one script call gets at most (the managed array's allocation).
enum { kScriptFilterBufferFloats = 4096 };

// The read callback's block work: `call` gets pieces of whole frames of at
// most kScriptFilterBufferFloats floats and answers where it left them
// processed (its own buffer, valid until its next call), or null for a
// refused piece (a throw), which ends the block, leaving out as it was. Each
// piece goes to out with min(in, out) channels, extra output channels silent;
// a block of several pieces reaches out only once all are done. in and out
// may be one buffer.
typedef const float* (*FilterPieceCall)(void* context, const float* samples, int count, int channels);
void FilterBlockInPieces(const float* in, float* out, unsigned int length, int inChannels, int outChannels,
                         FilterPieceCall call, void* context);

// What the read callback calls: the managed OnAudioFilterRead by default,
// answering the managed array it ran on. Null when the script threw (logged
// with the component's ID).
struct AudioCustomFilterCalls
{
    const float* (*read)(MonoBehaviour& behaviour, const float* samples, int count, int channels);
};
// Tests replace the call; a null member restores the managed one.
void SetAudioCustomFilterCalls(const AudioCustomFilterCalls& calls);

// A new filter for the script component, in the audio memory label (freed by
// the scripting module's release slot), or null when out of memory.
AudioCustomFilter* NewAudioCustomFilter(MonoBehaviour* behaviour);

// Fills the scripting module's audio slots (start-up of the audio module).
void RegisterScriptAudioSlots();
