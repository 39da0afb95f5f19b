// Blend trees: the motion of one state for one motion set. Inner nodes
// spread their weight over their children by one or two float parameters;
// leaves are clips. Evaluating a tree lists its weighted leaves with their
// direction, mirror flag and cycle offset, and the tree's duration (the
// weighted length of its clips). The constant is read in place; the
// workspace is made once per state machine and reused every update.
#pragma once

#include "runtime/animation/tavrine/Blob.h"
#include "runtime/animation/tavrine/ValueArray.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstdint>

namespace tavrine
{
struct AnimationSet;

enum BlendTreeType : uint32_t
{
    kBlendSimple1D = 0,
    kBlendSimpleDirectional2D = 1,
    kBlendFreeformDirectional2D = 2,
    kBlendFreeformCartesian2D = 3,
};

const uint32_t kNoBlendEvent = 0xFFFFFFFFu;
const uint32_t kNoClipID = 0xFFFFFFFFu;
// Stored trees nest at most this deep below their root (deeper ones are
// refused, so the walks over them stay within a small stack).
const uint32_t kMaxBlendTreeDepth = 64;

// The one-dimensional data shares its stored type name with the 2D data.
struct Blend1dDataConstant
{
    OffsetArray<float> m_ChildThresholdArray;

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ChildThresholdArray, "m_ChildThresholdArray");
    }
};

struct MotionNeighborList
{
    OffsetArray<uint32_t> m_NeighborArray;

    static const char* GetTypeString() { return "MotionNeighborList"; }
    static constexpr size_t kMinStoredSize = 4;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NeighborArray, "m_NeighborArray");
    }
};

// Pair tables hold child count² entries; pair (i, j) sits at i + j × count.
struct Blend2dDataConstant
{
    OffsetArray<Vector2f> m_ChildPositionArray;
    OffsetArray<float> m_ChildMagnitudeArray;
    OffsetArray<Vector2f> m_ChildPairVectorArray;
    OffsetArray<float> m_ChildPairAvgMagInvArray;
    OffsetArray<MotionNeighborList> m_ChildNeighborListArray;

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ChildPositionArray, "m_ChildPositionArray");
        transfer.Transfer(m_ChildMagnitudeArray, "m_ChildMagnitudeArray");
        transfer.Transfer(m_ChildPairVectorArray, "m_ChildPairVectorArray");
        transfer.Transfer(m_ChildPairAvgMagInvArray, "m_ChildPairAvgMagInvArray");
        transfer.Transfer(m_ChildNeighborListArray, "m_ChildNeighborListArray");
    }
};

// A node whose clip id is not kNoClipID is a leaf.
struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = kBlendSimple1D;
    uint32_t m_BlendEventID = kNoBlendEvent;
    uint32_t m_BlendEventYID = kNoBlendEvent;
    OffsetArray<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    uint32_t m_ClipID = kNoClipID;
    uint32_t m_ClipIndex = kNoClipID;
    float m_Duration = 0.0f;
    float m_CycleOffset = 0.0f;
    bool m_Mirror = false;

    bool IsLeaf() const { return m_ClipID != kNoClipID; }

    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_BlendType, "m_BlendType");
        transfer.Transfer(m_BlendEventID, "m_BlendEventID");
        transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
        transfer.Transfer(m_ChildIndices, "m_ChildIndices");
        transfer.Transfer(m_Blend1dData, "m_Blend1dData");
        transfer.Transfer(m_Blend2dData, "m_Blend2dData");
        transfer.Transfer(m_ClipID, "m_ClipID");
        transfer.Transfer(m_ClipIndex, "m_ClipIndex");
        transfer.Transfer(m_Duration, "m_Duration");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.AlignTo4();
    }
};

// Every node comes after its parent; node 0 is the root.
struct BlendTreeConstant
{
    OffsetArray<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;

    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NodeArray, "m_NodeArray");
    }
};

// ---- run-time records ---------------------------------------------------------

struct BlendTreeInput
{
    const ValueArrayConstant* m_ValuesConstant = nullptr;
    const ValueArray* m_Values = nullptr;
};

// Clip id −1 marks the end of the used entries.
struct BlendTreeLeafOutput
{
    float m_Weight = 0.0f;
    int32_t m_ClipID = -1;
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0.0f;
};

struct BlendTreeOutput
{
    BlendTreeLeafOutput* m_Leaves = nullptr;
    uint32_t m_Capacity = 0;
    float m_Duration = 0.0f;
};

// Sized by the largest node count of the state machine that owns it.
struct BlendTreeScratch
{
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    int32_t* m_NeighborIndex = nullptr;
    float* m_PairTerms = nullptr; // two per child: angle or x offset, magnitude difference or y offset
    uint32_t m_NodeCapacity = 0;
};

// What the output was last evaluated from: the tree, the clip context and
// leaf offset, the parameter values every inner node read and every leaf's
// clip and length. An update that finds all of them unchanged keeps the
// output. Trees reading more parameters or holding more leaves than it has
// room for are evaluated every time.
struct BlendTreeOutputKey
{
    static const uint32_t kParameters = 8;
    static const uint32_t kLeaves = 16;
    const BlendTreeConstant* m_Tree = nullptr; // null: nothing kept
    const AnimationSet* m_ClipContext = nullptr;
    const ValueArrayConstant* m_ValuesConstant = nullptr;
    const ValueArray* m_Values = nullptr;
    uint32_t m_LeafIndexOffset = 0;
    uint32_t m_ParameterCount = 0;
    uint32_t m_LeafCount = 0;
    int32_t m_Slots[kParameters] = {}; // −1: the parameter was not found or could not be read
    uint32_t m_ValueBits[kParameters] = {};
    const void* m_Clips[kLeaves] = {};
    uint32_t m_LengthBits[kLeaves] = {};
};

struct BlendTreeWorkspace
{
    BlendTreeInput m_Input;
    BlendTreeOutput m_Output;
    BlendTreeScratch m_Scratch;
    BlendTreeOutputKey m_Key;
    // Counts the walks into m_Output (from a start of each workspace's own), so
    // a list made from it can tell it is unchanged.
    uint64_t m_OutputGeneration = 0;
};

// ---- creation -------------------------------------------------------------------

// A default node: 1D, no events, no children, not a leaf, duration 0.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(memory::Allocator& allocator);
// A tree of one leaf node of that clip, duration 1.
BlendTreeConstant* CreateSingleClipBlendTree(uint32_t clipID, memory::Allocator& allocator);
// A tree over the given nodes (referenced, not copied).
BlendTreeConstant* CreateBlendTreeConstant(BlendTreeNodeConstant* const* nodes, uint32_t count,
                                           memory::Allocator& allocator);
// Children and their data for an inner node: thresholds for 1D, or positions
// (and, for the freeform types, the magnitudes, pair tables and neighbour
// lists derived from them) for 2D.
bool SetBlendTreeChildren1D(BlendTreeNodeConstant& node, const uint32_t* children, const float* thresholds,
                            uint32_t count, uint32_t eventID, memory::Allocator& allocator);
bool SetBlendTreeChildren2D(BlendTreeNodeConstant& node, uint32_t blendType, const uint32_t* children,
                            const Vector2f* positions, uint32_t count, uint32_t eventX, uint32_t eventY,
                            memory::Allocator& allocator);

// An array of one workspace per motion set; null when any part cannot be had.
BlendTreeWorkspace* CreateBlendTreeWorkspaces(uint32_t motionSetCount, uint32_t largestNodeCount,
                                              uint32_t leafCapacity, memory::Allocator& allocator);
void DestroyBlendTreeWorkspaces(BlendTreeWorkspace* workspaces, uint32_t motionSetCount,
                                memory::Allocator& allocator);

// ---- evaluation -------------------------------------------------------------------

uint32_t CountBlendTreeLeaves(const BlendTreeConstant& tree);
// Writes the leaves' clip ids in node order; returns how many.
uint32_t CollectBlendTreeLeafIDs(const BlendTreeConstant& tree, uint32_t* ids, uint32_t capacity);
// The largest number of leaves that can weigh at once.
uint32_t CountMaxActiveLeaves(const BlendTreeConstant& tree);
uint32_t BlendTreeNodeCount(const BlendTreeConstant& tree);

// The child weights of one inner node at (x, y). Always sums to 1 over the
// children (or gives all 0 for a simple directional tree with two centres).
void ComputeBlendChildWeights(const BlendTreeNodeConstant& node, BlendTreeScratch& scratch, float* childWeights,
                              float x, float y);

// The clip context gives the length of the clip at controller clip index
// (leafIndexOffset + leaf number); a missing entry counts length 0. A node
// whose parameters are missing gives its first child the whole weight.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeScratch& scratch, const AnimationSet* clipContext, uint32_t leafIndexOffset);

// EvaluateBlendTree into the workspace's output, unless the output came from
// the same inputs (see BlendTreeOutputKey): trees whose parameters did not
// move are not walked again.
void EvaluateBlendTreeInWorkspace(const BlendTreeConstant& tree, BlendTreeWorkspace& workspace,
                                  const AnimationSet* clipContext, uint32_t leafIndexOffset);

// Stored trees come from outside: every child index must name a later node,
// per-child data must have one entry per child, pair tables count² entries
// and neighbours name children; no node may have two parents nor lie more
// than kMaxBlendTreeDepth below the root. False names the fault.
bool ValidateBlendTreeConstant(const BlendTreeConstant& tree, const char** fault);
} // namespace tavrine
