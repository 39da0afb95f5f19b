// A recorded run of graphics commands that can be played again with the
// current values of the shader properties it read: the recording's bytes and
// patch tables, plus a small copy of the last fog change so that the client's
// own fog mirror follows each play. Playing writes the values behind the
// command into the worker's queue, or patches the bytes and runs them at once
// when no worker thread reads them.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/GpuProgramPatches.h"
#include "runtime/gfx/ThreadSharedObject.h"

#include <cstdint>
#include <vector>

class GfxDeviceClient;
class StreamQueue;
struct GfxRecordingContext;

class GfxDisplayList : public ThreadSharedObject
{
public:
    using ThreadSharedObject::ThreadSharedObject;
    // Plays the list on the current device, which must be the recording client.
    virtual void Call() = 0;
};

struct DisplayListData
{
    DynamicArray<uint8_t> data{kMemGfxDevice};
    GpuProgramPatchSet patches;
};

class ThreadedDisplayList : public GfxDisplayList
{
public:
    // bytes end with the end-of-list command; the context gives the patches and flags.
    // Takes over the context's references of the lists the recording calls.
    ThreadedDisplayList(const void* bytes, int length, GfxRecordingContext& context);
    ~ThreadedDisplayList() override;

    void Call() override;
    void CallOn(GfxDeviceClient& client);

    // Client side: the current value of every patch, in patch order, into the queue.
    static void WritePatchValues(const DisplayListData& data, StreamQueue& queue);
    // The current value of every patch into the data itself.
    static void ApplyPatches(DisplayListData& data);
    // Worker side: the values WritePatchValues wrote, into the command data.
    void ReadPatchValues(StreamQueue& queue);
    void UpdateClientState(GfxDeviceClient& client);
    // The direct path: the current values straight into the recording.
    void ApplyCommandPatches() { ApplyPatches(m_Commands); }

    const uint8_t* GetCommandData() const { return m_Commands.data.data(); }
    int GetCommandSize() const { return (int)m_Commands.data.size(); }
    const DisplayListData& GetCommands() const { return m_Commands; }
    const DisplayListData& GetClientCopy() const { return m_ClientCopy; }
    int32_t GetFogOffset() const { return m_FogOffset; }

private:
    DisplayListData m_Commands;
    DisplayListData m_ClientCopy;
    uint8_t m_ShadersSet = 0;
    uint8_t m_StageFlags[6] = {};
    int32_t m_FogOffset = -1;
    std::vector<ThreadedDisplayList*> m_CalledLists;
};
