// The particle buffer's optional arrays, copies and script records.
#include "runtime/particles/ParticleBuffer.h"

#include <gtest/gtest.h>

// Growing the particle count and switching optional arrays on are separate steps: axes start at
// (0, 1, 0), accumulators at 0.
TEST(BufferTests, OptionalArrays)
{
    ParticleBuffer buffer;
    buffer.Resize(5);
    buffer.EnableAxisOfRotation();
    for (const Vector3f& axis : buffer.axisOfRotation)
        EXPECT_EQ(axis, Vector3f(0, 1, 0));
    buffer.axisOfRotation[2] = Vector3f(1, 0, 0);
    // Enabling again must leave existing values alone; a refill would turn the (1, 0, 0) back into
    // (0, 1, 0).
    buffer.EnableAxisOfRotation();
    EXPECT_EQ(buffer.axisOfRotation[2], Vector3f(1, 0, 0));

    buffer.SetEmitAccumulatorCount(2);
    buffer.emitAccumulator[1][3] = 0.5f;
    // Lowering the count keeps the second array's five entries, so the old 0.5 would reappear if
    // raising it did not zero them.
    buffer.SetEmitAccumulatorCount(1);
    EXPECT_EQ(buffer.emitAccumulator[1].size(), 5u); // storage kept
    buffer.SetEmitAccumulatorCount(2);
    EXPECT_EQ(buffer.emitAccumulator[1][3], 0.0f); // zeroed when raised again
}

TEST(BufferTests, ScriptRecordsAndAppend)
{
    ParticleBuffer buffer;
    buffer.EnableAxisOfRotation();
    buffer.SetEmitAccumulatorCount(2);
    ScriptParticle record{};
    record.position = Vector3f(1, 2, 3);
    record.lifetime = 4.0f;
    record.color = ColorRGBA32(1, 2, 3, 4);
    record.axisOfRotation = Vector3f(0, 0, 1);
    buffer.AddFromScript(record);
    ScriptParticle out{};
    buffer.CopyToScript(&out, 1);
    EXPECT_EQ(out.position, record.position);
    EXPECT_EQ(out.axisOfRotation, record.axisOfRotation);
    EXPECT_EQ(out.color.GetUInt32(), record.color.GetUInt32());

    ParticleBuffer main;
    main.Resize(1);
    main.Resize(2);
    // The append writes from index 1, so the single source particle lands in the second of main's
    // two entries.
    main.AppendFrom(buffer, 1, false, false);
    EXPECT_EQ(main.position[1], record.position);
    EXPECT_EQ(main.lifetime[1], 4.0f);
    ParticleBuffer empty;
    main.AppendFrom(empty, 0, true, true); // copies nothing
    EXPECT_EQ(main.Count(), 2u);
}
