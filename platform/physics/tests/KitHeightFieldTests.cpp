// Height fields in the kit: refused descriptors, the material table beside
// the heights, rectangle replacement bounds, and shapes only on static actors.
#include "platform/physics/tests/KitFixture.h"

#include <vector>

namespace
{
// Builds height fields from packed 32-bit samples and checks what the kit accepts, reads back and
// keeps alive. Sample() puts the height in the low 16 bits, cast to uint16_t so that a negative
// one doesn't spread upward, and the two material indices from bits 16 and 24, with bit 23 set;
// Sample(-5, 3, 4) is 0x0483FFFB. Indices have to stay under 128, or the first would run into bit
// 23. The tests then query the fields directly or by raycast through a shape.
uint32_t Sample(int16_t height, uint32_t first, uint32_t second)
{
    return (uint16_t)height | (first << 16) | (1u << 23) | (second << 24);
}
} // namespace

using KitHeightFieldTest = KitTest;

TEST_F(KitHeightFieldTest, DescriptorsSamplesAndShapes)
{
    std::vector<uint32_t> samples(3 * 4);
    for (uint32_t k = 0; k < samples.size(); ++k)
        samples[k] = Sample((int16_t)(100 * k), k % 128, (k + 1) % 128);
    qphys::HeightFieldDesc desc;
    desc.nbRows = 3;
    desc.nbColumns = 4;
    desc.samples = samples.data();
    struct Bad
    {
        const char* what;
        qphys::HeightFieldDesc desc;
    };
    // Each copy spoils one field of a descriptor that is accepted unchanged below, so a refusal
    // can be laid to that field.
    qphys::HeightFieldDesc oneRow = desc, format = desc, stride = desc, none = desc;
    oneRow.nbRows = 1;
    format.format = 2;
    stride.sampleStride = 2;
    none.samples = nullptr;
    for (const Bad& bad : { Bad{ "one row", oneRow }, Bad{ "format", format }, Bad{ "stride", stride },
                            Bad{ "no samples", none } })
        EXPECT_EQ(sdk->createHeightField(bad.desc), nullptr) << bad.what;

    qphys::HeightField* field = sdk->createHeightField(desc);
    ASSERT_NE(field, nullptr);
    // Samples run row by row: row 2, column 1 is 2 * 4 + 1 = 9, with height 900 and materials 9
    // and 10.
    EXPECT_EQ(field->getHeight(2, 1), 900);
    EXPECT_EQ(field->getMaterial(2, 1, 0), 9);
    EXPECT_EQ(field->getMaterial(2, 1, 1), 10);
    EXPECT_EQ(field->getMaxHeight(), 1100);

    const uint32_t patch[2] = { Sample(-5, 3, 4), Sample(7, 0, 0) };
    // Two samples from column 3 would need column 4, and the last is 3. A row of two takes 8
    // bytes, so the next call's stride of 4 is refused too.
    EXPECT_FALSE(field->replaceSamples(2, 3, 1, 2, 8, patch)) << "past the last column";
    EXPECT_FALSE(field->replaceSamples(0, 0, 1, 2, 4, patch)) << "a stride shorter than a row";
    EXPECT_TRUE(field->replaceSamples(1, 2, 1, 2, 8, patch));
    EXPECT_EQ(field->getHeight(1, 2), -5);
    EXPECT_EQ(field->getHeight(1, 3), 7);
    EXPECT_EQ(field->getMinHeight(), -5);

    qphys::HeightFieldShapeDesc shape;
    shape.heightField = field;
    qphys::ActorDesc actor;
    actor.shapes.push_back(&shape);
    qphys::HeightFieldShapeDesc highBits = shape, flat = shape, hole = shape;
    highBits.materialIndexHighBits = 0x81;
    flat.heightScale = 0.0f;
    hole.holeMaterial = 128;
    for (const qphys::HeightFieldShapeDesc* invalid : { &highBits, &flat, &hole })
        EXPECT_FALSE(invalid->valid());
    EXPECT_NE(scene->createActor(actor), nullptr);
    qphys::BodyDesc body;
    body.mass = 1.0f;
    actor.body = &body;
    EXPECT_EQ(scene->createActor(actor), nullptr) << "height fields are static";
    qphys::HeightField* spare = sdk->createHeightField(desc);
    // Two also shows that the refused descriptors left no field in the count.
    EXPECT_EQ(sdk->getNbHeightFields(), 2u);
    spare->release();
    EXPECT_EQ(sdk->getNbHeightFields(), 1u);
}

// Bullet reads the kit's heights in place: a reload that changes the grid
// remakes the shapes over it, and a field released while a shape uses it
// stays until that shape goes.
TEST_F(KitHeightFieldTest, ShapesOutliveReloadsAndReleaseOfTheirField)
{
    auto flat = [](uint32_t side, int16_t height) {
        std::vector<uint32_t> samples(side * side, Sample(height, 0, 0));
        return samples;
    };
    std::vector<uint32_t> small = flat(3, 1000);
    qphys::HeightFieldDesc desc;
    desc.nbRows = desc.nbColumns = 3;
    desc.samples = small.data();
    qphys::HeightField* field = sdk->createHeightField(desc);
    ASSERT_NE(field, nullptr);
    qphys::HeightFieldShapeDesc shapeDesc;
    shapeDesc.heightField = field;
    shapeDesc.heightScale = 0.01f;
    qphys::ActorDesc actorDesc;
    actorDesc.shapes.push_back(&shapeDesc);
    qphys::Actor* actor = scene->createActor(actorDesc);
    ASSERT_NE(actor, nullptr);
    qphys::Shape& shape = *actor->getShapes()[0];
    auto heightAt = [&](float x, float z) {
        qphys::RaycastHit hit;
        // A miss gives -1, which matches none of the heights expected below.
        return shape.raycast(qphys::Ray{ { x, 1000.0f, z }, { 0.0f, -1.0f, 0.0f } }, 2000.0f, hit)
                   ? hit.worldImpact.y
                   : -1.0f;
    };
    EXPECT_NEAR(heightAt(1.0f, 1.0f), 10.0f, 1e-3f);

    std::vector<uint32_t> large = flat(9, 2000);
    desc.nbRows = desc.nbColumns = 9;
    desc.samples = large.data();
    ASSERT_TRUE(field->reload(desc));
    // shape was taken before the reload and is still the one queried. At one unit per cell the old
    // grid ended at 2, so a hit at 7.5 needs the new one; 2000 * 0.01 is 20.
    EXPECT_NEAR(heightAt(7.5f, 7.5f), 20.0f, 1e-3f);

    field->release();
    EXPECT_EQ(sdk->getNbHeightFields(), 0u);
    EXPECT_NEAR(heightAt(7.5f, 7.5f), 20.0f, 1e-3f);
    // The pointer can still be used here because the actor's shape holds the field, so this has to
    // come before releaseActor().
    shapeDesc.heightField = field;
    EXPECT_EQ(scene->createActor(actorDesc), nullptr) << "a released field takes no new shapes";
    scene->releaseActor(*actor);
}
