// Metal vertex formats and primitive types, and vertex descriptors made
// through the class slots.
#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/gfx/metal/MetalClasses.h"
#include "runtime/gfx/metal/MetalVertexLayout.h"

#include <gtest/gtest.h>

namespace
{
// Checks the format and topology lookups against fixed tables, then follows one vertex descriptor
// from creation through a class slot to release. The lookups are called with plain integers and
// need no setup. The descriptor test depends on shared state: the loaded classes, the layer's
// error list and the live object count, so it clears or samples these first and unloads the
// classes at the end.
TEST(MetalVertexLayoutTest, ChannelFormatsMapToMetalFormatsOrInvalid)
{
    struct Case
    {
        int format, count;
        uint32_t want;
    };
    // Zero is the invalid result, expected for counts 0 and 5, for unknown formats, and for one
    // channel of formats 1 and 3. Format 2 gives 9 for a count of 1 as well as 4.
    const Case cases[] = {
        {0, 1, 28}, {0, 2, 29}, {0, 3, 30}, {0, 4, 31}, {0, 0, 0}, {0, 5, 0},
        {1, 1, 0},  {1, 2, 25}, {1, 3, 26}, {1, 4, 27}, {2, 1, 9}, {2, 4, 9},
        {3, 1, 0},  {3, 2, 1},  {3, 3, 2},  {3, 4, 3},  {4, 4, 0}, {-1, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MetalVertexFormat(c.format, c.count), c.want) << c.format << " x " << c.count;
}

TEST(MetalVertexLayoutTest, TopologiesGiveTheirPrimitiveTypesAndCounts)
{
    struct Case
    {
        int topology, type, countOf12;
    };
    // From 12 indices, a triangle strip yields 12 - 2 = 10 and a line strip 12 - 1 = 11. Topology
    // 2 also draws as triangles (type 3) but yields 6, not 4, so the type alone can't determine
    // the count.
    const Case cases[] = {{0, 3, 4}, {1, 4, 10}, {2, 3, 6}, {3, 1, 6}, {4, 2, 11}, {5, 0, 12}, {6, -1, 0}, {-1, -1, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(MetalPrimitiveType(c.topology), c.type) << c.topology;
        EXPECT_EQ(MetalPrimitiveCount(c.topology, 12), c.countOf12) << c.topology;
        EXPECT_EQ(MetalPrimitiveCount(c.topology, 0), 0) << c.topology;
    }
    EXPECT_EQ(MetalPrimitiveCount(1, 1), 0); // a strip of one index draws nothing, not -1
}

TEST(MetalVertexLayoutTest, ADescriptorFromTheSlotsKeepsItsAttributesAndFreesThem)
{
    ClearMetalLayerErrors();
    // Sampled before anything is created, so the comparison after release also catches attribute
    // and layout objects that outlive their descriptor.
    const int live = NSObject::LiveObjectCount();
    LoadMetalClasses(MetalLayerFrameworkBundle());
    MTLVertexDescriptor* descriptor = NewMetalObject<MTLVertexDescriptor>(kMetalVertexDescriptor);
    ASSERT_NE(descriptor, nullptr);
    descriptor->attribute(0)->setFormat(MetalVertexFormat(0, 3));
    descriptor->attribute(0)->setBufferIndex(1);
    // Matches attribute 0: three 4-byte floats take 12 bytes, read from the same buffer index, 1.
    descriptor->layout(1)->setStride(12);
    EXPECT_EQ(descriptor->AttributeIfAny(0)->format(), 30u);
    EXPECT_EQ(descriptor->LayoutIfAny(1)->stride(), 12u);
    // The IfAny lookup returns null for an attribute not yet asked for, and logs no error.
    EXPECT_EQ(descriptor->AttributeIfAny(1), nullptr);
    EXPECT_TRUE(MetalLayerErrors().empty());
    // Metal's attribute indices run from 0 to 30, so 31 is the first one out of range; it gives
    // null and exactly one error.
    EXPECT_EQ(descriptor->attribute(31), nullptr);
    EXPECT_EQ(MetalLayerErrors().size(), 1u);
    // A slot of another class is not taken for a vertex descriptor.
    EXPECT_EQ(NewMetalObject<MTLVertexDescriptor>(kMetalTextureDescriptor), nullptr);
    descriptor->release();
    EXPECT_EQ(NSObject::LiveObjectCount(), live);
    // With no bundle the slots can't supply a class, so the creation that worked above now returns
    // null.
    LoadMetalClasses(nullptr);
    EXPECT_EQ(NewMetalObject<MTLVertexDescriptor>(kMetalVertexDescriptor), nullptr);
    ClearMetalLayerErrors();
}
} // namespace
