// A kit with a recording allocator and output stream, one scene without
// gravity, and builders for the actors the tests place.
#pragma once

#include "platform/physics/PhysicsKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Gives tests a fresh SDK and scene whose allocations, errors and messages are recorded in plain
// containers they can read. The recorders are members of KitTest and are handed to the SDK in
// SetUp(), so they outlive it. TearDown() releases the scenes, then the SDK, and last checks
// through the allocator's live count that nothing is still held. BytesStream stands apart: a test
// creates one to carry cooked data from a cook to the kit.
class RecordingAllocator : public qphys::Allocator
{
public:
    void* allocate(size_t size, size_t alignment) override
    {
        // aligned_alloc wants a size that is a multiple of the alignment: 20 bytes at 16 become
        // 32. The books keep the 20 that were asked for, so live counts requested bytes.
        void* memory = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        blocks[memory] = size;
        live += size;
        ++allocations;
        if (reinterpret_cast<uintptr_t>(memory) % 16 != 0)
            ++misaligned;
        return memory;
    }
    void release(void* memory) override
    {
        auto it = blocks.find(memory);
        if (it == blocks.end())
        {
            // A pointer not in the books, such as one already released, is counted here and not
            // passed to free.
            ++foreignFrees;
            return;
        }
        live -= it->second;
        blocks.erase(it);
        std::free(memory);
    }
    std::map<void*, size_t> blocks;
    size_t live = 0, allocations = 0, misaligned = 0, foreignFrees = 0;
};

// Cooked bytes in memory: what one cook writes, the kit reads back.
class BytesStream : public qphys::Stream
{
public:
    bool storeBuffer(const void* data, size_t size) override
    {
        bytes.insert(bytes.end(), (const uint8_t*)data, (const uint8_t*)data + size);
        return true;
    }
    bool readBuffer(void* data, size_t size) override
    {
        // A read past the end fails whole: with 10 bytes stored and at = 8, asking for 4 copies
        // nothing and leaves at where it is.
        if (at + size > bytes.size())
            return false;
        memcpy(data, bytes.data() + at, size);
        at += size;
        return true;
    }
    std::vector<uint8_t> bytes;
    size_t at = 0;
};

class RecordingOutput : public qphys::OutputStream
{
public:
    void reportError(int code, const char* message, const char*, int) override
    {
        codes.push_back(code);
        messages.push_back(message);
        // The error is stored first, so a callback already finds it in the lists. The check is
        // needed because calling an empty std::function throws.
        if (onReport)
            onReport();
    }
    int reportAssertViolation(const char* message, const char*, int) override
    {
        // No code is stored here or in print(), so codes and messages can't be paired by index.
        messages.push_back(message);
        return 0;
    }
    void print(const char* message) override { messages.push_back(message); }
    std::vector<int> codes;
    std::vector<std::string> messages;
    std::function<void()> onReport; // what the engine's log may do: run a script
};

class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = qphys::createSdk(qphys::kInterfaceVersion, allocator, &output);
        ASSERT_NE(sdk, nullptr);
        qphys::SceneDesc desc;
        scene = sdk->createScene(desc);
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        for (qphys::Scene* s : extraScenes)
            sdk->releaseScene(*s);
        if (scene)
            sdk->releaseScene(*scene);
        sdk->release();
        EXPECT_EQ(allocator.live, 0u) << "bytes still held after the SDK went";
    }

    static qphys::Pose at(float x, float y, float z) { return {{}, {x, y, z}}; }

    qphys::Actor* box(const qphys::Pose& pose, qphys::Vec3 half, const qphys::BodyDesc* body = nullptr,
                      uint16_t shapeGroup = 0, uint16_t material = 0)
    {
        qphys::BoxShapeDesc shape;
        shape.dimensions = half;
        shape.group = shapeGroup;
        shape.materialIndex = material;
        qphys::ActorDesc desc;
        desc.globalPose = pose;
        desc.body = body;
        // Holds the address of a local, so the descriptor has to be used before this method
        // returns.
        desc.shapes.push_back(&shape);
        return scene->createActor(desc);
    }
    qphys::Actor* sphere(const qphys::Pose& pose, float radius, const qphys::BodyDesc* body = nullptr,
                         uint16_t material = 0)
    {
        qphys::SphereShapeDesc shape;
        shape.radius = radius;
        shape.materialIndex = material;
        qphys::ActorDesc desc;
        desc.globalPose = pose;
        desc.body = body;
        desc.shapes.push_back(&shape);
        return scene->createActor(desc);
    }
    void step(float dt, int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            scene->simulate(dt);
            scene->fetchResults(true);
        }
    }

    RecordingAllocator allocator;
    RecordingOutput output;
    qphys::Sdk* sdk = nullptr;
    qphys::Scene* scene = nullptr;
    std::vector<qphys::Scene*> extraScenes;
};
