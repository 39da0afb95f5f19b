// Every byte a sound takes comes through the memory callbacks, by type, and
// goes back when the sound is released.
#include "platform/audio/tests/SoundTestSupport.h"

#include "testing/AudioTestEncoders.h"
#include "testing/ModWriter.h"
#include "tools/writers/WavWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <mutex>

using namespace qaudio;

namespace
{
// The callbacks below write this record, and the tests read it to learn which blocks are still
// held. Each test owns one on its stack.
struct Ledger
{
    std::mutex mutex;
    std::map<void*, std::pair<size_t, MemoryType>> blocks;
    // A running total: freeing takes nothing off, and a reallocation adds its whole new size. A
    // block of 100 bytes grown to 300 leaves 400 here, so the totals can still be checked after
    // the sounds are released.
    size_t bytesByType[16] = {};
    size_t allocations = 0;

    size_t Outstanding()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return blocks.size();
    }
};

// The callbacks get no user pointer, so they reach the running test's ledger through this. It is
// set before they are installed and cleared once they have been replaced.
Ledger* g_Ledger = nullptr;

void* Allocate(unsigned int size, MemoryType type, const char*)
{
    // A request for zero bytes still takes one, because malloc(0) may return null and each block
    // needs its own address as a key. The ledger records the size asked for.
    void* p = malloc(size ? size : 1);
    std::lock_guard<std::mutex> lock(g_Ledger->mutex);
    g_Ledger->blocks[p] = {size, type};
    g_Ledger->bytesByType[type & 0xF] += size;
    ++g_Ledger->allocations;
    return p;
}

void* Reallocate(void* old, unsigned int size, MemoryType type, const char*)
{
    void* p = realloc(old, size ? size : 1);
    std::lock_guard<std::mutex> lock(g_Ledger->mutex);
    // The old entry goes before the new one is written. When realloc grows a block in place both
    // addresses are equal, and erasing last would drop a block that is still held.
    if (old)
        g_Ledger->blocks.erase(old);
    g_Ledger->blocks[p] = {size, type};
    g_Ledger->bytesByType[type & 0xF] += size;
    return p;
}

void Free(void* p, MemoryType, const char*)
{
    if (!p)
        return;
    {
        // The entry is erased before the memory is freed. In the other order another thread could
        // be given the same address and record it, and this erase would then remove that thread's
        // entry.
        std::lock_guard<std::mutex> lock(g_Ledger->mutex);
        EXPECT_EQ(1u, g_Ledger->blocks.erase(p)) << "a block the kit did not allocate";
    }
    free(p);
}
} // namespace

TEST(SoundMemory, NothingLeftAfterRelease)
{
    Ledger ledger;
    g_Ledger = &ledger;
    ASSERT_EQ(OK, Memory_Initialize(nullptr, 0, &Allocate, &Reallocate, &Free, MEMORY_ALL));
    {
        // The inner scope ends the system before the final count, so its own blocks must be back
        // by then too.
        soundtest::OfflineSystem kit;
        const std::string sounds[] = {
            BuildWavFile(MakeSineTone(440, 0.5f, 44100, 2, 20000), 2, 44100, WavSampleFormat::kPcm24),
            EncodeOggVorbis(MakeSineTone(440, 0.5f, 44100, 2, 8000), 2, 44100),
            EncodeMp3(MakeSineTone(440, 0.5f, 44100, 1, 8000), 1, 44100),
            ModWriter::OneNote().Build(),
        };
        // The system's own lists grow with the first sound and keep their room.
        Sound* first = nullptr;
        ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, sounds[0], MODE_CREATESAMPLE, &first));
        first->release();
        const size_t before = ledger.Outstanding();
        for (const std::string& bytes : sounds)
        {
            for (Mode mode : {MODE_CREATESAMPLE, MODE_CREATESTREAM})
            {
                Sound* sound = nullptr;
                ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, bytes, mode, &sound));
                EXPECT_GT(ledger.Outstanding(), before);
                // The limit is tested between blocks of 1024 frames, so a sound that keeps filling
                // them stops after 30 blocks, at 30720 frames.
                soundtest::PullAll(sound, 30000);
                sound->release();
                EXPECT_EQ(before, ledger.Outstanding());
            }
        }
        // A sample keeps its frames as sample data; a stream buffers as
        // stream memory.
        EXPECT_GT(ledger.bytesByType[MEMORY_SAMPLEDATA], 20000u * 2 * 3);
        EXPECT_GT(ledger.bytesByType[MEMORY_STREAM_DECODE], 0u);
        EXPECT_GT(ledger.bytesByType[MEMORY_STREAM_FILE], 0u);

        // A sound the caller never released goes with its system.
        Sound* left = nullptr;
        ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, sounds[0], MODE_CREATESTREAM, &left));
    }
    EXPECT_EQ(0u, ledger.Outstanding());
    // Only after the system is gone, so that blocks taken through the ledger's callbacks also go
    // back through them, and while the ledger still exists.
    EXPECT_EQ(OK, Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, MEMORY_ALL));
    g_Ledger = nullptr;
}

namespace
{
// Fails the allocation (or reallocation) numbered g_FailAt, counting from 1.
int g_FailAt = 0;
// Shared by both failing callbacks, so allocations and reallocations are numbered in one sequence.
// Counting starts at 1, so a g_FailAt of 0 fails nothing.
int g_Calls = 0;

void* FailingAllocate(unsigned int size, MemoryType type, const char* tag)
{
    // Only the call with the matching number fails; later ones succeed, which lets the code's
    // clean-up and any further work allocate normally.
    if (++g_Calls == g_FailAt)
        return nullptr;
    return Allocate(size, type, tag);
}

void* FailingReallocate(void* old, unsigned int size, MemoryType type, const char* tag)
{
    // As with a failed realloc, the old block stays valid and stays in the ledger: the caller
    // still has to free it.
    if (++g_Calls == g_FailAt)
        return nullptr;
    return Reallocate(old, size, type, tag);
}
} // namespace

TEST(SoundMemory, OutOfMemoryAnywhereInACreateLeavesNothing)
{
    Ledger ledger;
    g_Ledger = &ledger;
    ASSERT_EQ(OK, Memory_Initialize(nullptr, 0, &FailingAllocate, &FailingReallocate, &Free, MEMORY_ALL));
    {
        soundtest::OfflineSystem kit;
        const std::string sounds[] = {
            BuildWavFile(MakeSineTone(440, 0.5f, 8000, 2, 3000), 2, 8000, WavSampleFormat::kPcm16),
            EncodeOggVorbis(MakeSineTone(440, 0.5f, 8000, 1, 3000), 1, 8000),
            EncodeMp3(MakeSineTone(440, 0.5f, 8000, 1, 3000), 1, 8000),
            ModWriter::OneNote().Build(),
        };
        Sound* first = nullptr;
        ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, sounds[0], MODE_CREATESAMPLE, &first));
        first->release();
        const size_t before = ledger.Outstanding();
        for (const std::string& bytes : sounds)
        {
            for (Mode mode : {MODE_CREATESAMPLE, MODE_CREATESTREAM})
            {
                SCOPED_TRACE(mode == MODE_CREATESTREAM ? "stream" : "sample");
                // Each allocation of the create in turn fails, until one runs clean.
                bool created = false;
                // If a create makes five allocations and needs them all, rounds one to five fail
                // and the sixth succeeds. The upper bound keeps a create that never succeeds from
                // looping forever.
                for (int failAt = 1; failAt < 10000 && !created; ++failAt)
                {
                    g_Calls = 0;
                    g_FailAt = failAt;
                    Sound* sound = nullptr;
                    Result result = soundtest::CreateFromMemory(kit.system, bytes, mode, &sound);
                    // Disarmed at once, so that pulling and releasing the sound cannot hit the
                    // planned failure.
                    g_FailAt = 0;
                    if (result == OK)
                    {
                        created = true;
                        ASSERT_NE(sound, nullptr);
                        soundtest::PullAll(sound, 30000);
                        sound->release();
                    }
                    else
                    {
                        EXPECT_EQ(sound, nullptr) << "failing allocation " << failAt;
                        EXPECT_EQ(result, ERR_MEMORY) << "failing allocation " << failAt;
                    }
                    // Checked after failures and successes alike against the same baseline. It
                    // stops the test at the first difference, since every later round would report
                    // the same lost block again.
                    ASSERT_EQ(before, ledger.Outstanding()) << "failing allocation " << failAt;
                }
                EXPECT_TRUE(created);
            }
        }
    }
    EXPECT_EQ(0u, ledger.Outstanding());
    EXPECT_EQ(OK, Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, MEMORY_ALL));
    g_Ledger = nullptr;
}

TEST(SoundMemory, OutOfMemoryInGroupAndDSPCreatesLeavesNothing)
{
    Ledger ledger;
    g_Ledger = &ledger;
    ASSERT_EQ(OK, Memory_Initialize(nullptr, 0, &FailingAllocate, &FailingReallocate, &Free, MEMORY_ALL));
    {
        soundtest::OfflineSystem kit;
        DSPDescription description{};
        // Each allocation of the create in turn fails (the lists grow at
        // different counts, so several rounds reach their growth too).
        for (int round = 0; round < 6; ++round)
        {
            // What was created is kept until the round ends, so the system holds more and more
            // objects while the failures are tried.
            std::vector<ChannelGroup*> groups;
            std::vector<DSP*> dsps;
            for (int failAt = 1; failAt < 8; ++failAt)
            {
                g_Calls = 0;
                g_FailAt = failAt;
                ChannelGroup* group = nullptr;
                Result made = kit.system->createChannelGroup("oom", &group);
                // Counting starts again, so the same number fails within the DSP's create, however
                // many allocations the group made.
                g_Calls = 0;
                DSP* dsp = nullptr;
                Result madeDsp = kit.system->createDSP(&description, &dsp);
                g_FailAt = 0;
                // Both results are allowed, because the failure number may lie beyond the
                // allocations this create makes.
                EXPECT_TRUE(made == OK || made == ERR_MEMORY) << made;
                EXPECT_TRUE(madeDsp == OK || madeDsp == ERR_MEMORY) << madeDsp;
                if (made == OK)
                    groups.push_back(group);
                if (madeDsp == OK)
                    dsps.push_back(dsp);
            }
            for (ChannelGroup* group : groups)
                EXPECT_EQ(OK, group->release());
            for (DSP* dsp : dsps)
                EXPECT_EQ(OK, dsp->release());
        }
    }
    // Blocks are counted only here, once the system has gone, so a block lost in any of the rounds
    // shows up in this one total.
    EXPECT_EQ(0u, ledger.Outstanding());
    EXPECT_EQ(OK, Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, MEMORY_ALL));
    g_Ledger = nullptr;
}
