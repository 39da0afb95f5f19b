// Blend tree creation, child weights of the four blend types, tree walks and
// the check of stored trees.
#include "runtime/animation/tavrine/BlendTree.h"

#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/animation/tavrine/AnimationSet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace tavrine
{
namespace
{
const float kPi = 3.14159265358979f;

// Returns null for a count of zero without touching the allocator, so a null result means failure
// only when count is not zero. CreateBlendTreeWorkspaces makes that distinction for each array.
template<class T>
T* AllocatePlain(memory::Allocator& allocator, uint32_t count)
{
    return count == 0 ? nullptr : CreateRecords<T>(allocator, count);
}

// The comparison is exact: a child a tiny distance from the origin still counts as having a
// direction.
bool IsCentre(const Vector2f& p) { return p.x == 0.0f && p.y == 0.0f; }

// The signed angle that turns a onto b.
float SignedAngle(const Vector2f& a, const Vector2f& b)
{
    const float lengths = Magnitude(a) * Magnitude(b);
    // A zero vector has no direction; returning 0 avoids dividing by zero.
    if (lengths == 0.0f)
        return 0.0f;
    // Rounding can push the cosine of two parallel vectors slightly past 1, where acos would give
    // NaN.
    const float angle = std::acos(std::clamp(Dot(a, b) / lengths, -1.0f, 1.0f));
    // The sign of the cross product gives the side: from (1, 0) to (0, 1) the angle is +pi/2, to
    // (0, -1) it is -pi/2.
    return a.x * b.y - a.y * b.x < 0.0f ? -angle : angle;
}

// Null stands both for an index past the array and for an empty entry, so the tree walks handle
// the two cases with one test.
const BlendTreeNodeConstant* NodeAt(const BlendTreeConstant& tree, uint32_t index)
{
    if (index >= tree.m_NodeArray.size() || tree.m_NodeArray[index].IsNull())
        return nullptr;
    return tree.m_NodeArray[index].Get();
}

// The fallback when blend data or parameters cannot be used: the weights still sum to 1 and one
// motion still plays.
void FirstChildOnly(float* weights, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = i == 0 ? 1.0f : 0.0f;
}

// The child at x takes the whole weight (the first one of equal thresholds,
// as the weight flowed into it from below); between two thresholds the two
// neighbours share it linearly, so the weights always sum to 1.
void Weights1D(const float* t, uint32_t m, float x, float* weights)
{
    // Thresholds must be in ascending order and m at least 1. Clamping gives a point outside the
    // range, even an infinite one, to the end child, and it guarantees that the search below stops
    // at a threshold not below x. NaN passes through the clamp unchanged.
    x = std::clamp(x, t[0], t[m - 1]);
    for (uint32_t i = 0; i < m; ++i)
        weights[i] = 0.0f;
    if (std::isnan(x))
    {
        weights[0] = 1.0f;
        return;
    }
    uint32_t i = 0;
    while (i < m - 1 && t[i] < x)
        ++i;
    // An exact hit also takes the first of several equal thresholds: for 0, 1, 1 and x = 1 the
    // search stops at index 1. The other two tests protect the read of t[i - 1] and the division
    // by the gap.
    if (t[i] == x || i == 0 || t[i] - t[i - 1] == 0.0f)
    {
        weights[i] = 1.0f;
        return;
    }
    // For thresholds 0, 1, 3 and x = 1.5 the search stops at i = 2, so child 2 gets (1.5 - 1) / (3
    // - 1) = 0.25 and child 1 gets 0.75.
    const float b = t[i - 1];
    weights[i] = (x - b) / (t[i] - b);
    weights[i - 1] = 1.0f - weights[i];
}

// Picks the child nearest in angle on each side of the input direction, writes the input as a
// weighted sum of those two positions, and gives what is left of 1 to the centre child, or to all
// children equally when there is none.
void WeightsSimpleDirectional(const Vector2f* p, uint32_t count, float x, float y, float* weights)
{
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = 0.0f;
    if (count == 1)
    {
        weights[0] = 1.0f;
        return;
    }
    // The origin has no direction to choose sides by: a centre child takes everything, otherwise
    // all children share equally.
    if (x == 0.0f && y == 0.0f)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (IsCentre(p[i]))
            {
                weights[i] = 1.0f;
                return;
            }
        for (uint32_t i = 0; i < count; ++i)
            weights[i] = 1.0f / (float)count;
        return;
    }
    int32_t centre = -1, sideA = -1, sideB = -1;
    float bestA = -100000.0f, bestB = -100000.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (IsCentre(p[i]))
        {
            // No weight has been written yet at this point, so every child keeps zero and nothing
            // below this node plays.
            if (centre >= 0)
                return; // two centre children: no meaningful blend
            centre = (int32_t)i;
            continue;
        }
        const float length = Magnitude(p[i]);
        const Vector2f n(p[i].x / length, p[i].y / length);
        // The cross product tells on which side of the child's direction the input lies; an input
        // exactly in line with the child falls into side B. The child is scaled to unit length, so
        // the larger dot product always means the smaller angle, however far out the child sits.
        const float cross = n.x * y - n.y * x;
        const float dot = n.x * x + n.y * y;
        if (cross > 0.0f)
        {
            if (dot > bestA)
            {
                bestA = dot;
                sideA = (int32_t)i;
            }
        }
        else if (dot > bestB)
        {
            bestB = dot;
            sideB = (int32_t)i;
        }
    }
    // With children on only one side there is no pair to solve, so c stays 1 and the whole weight
    // goes to the centre child or is shared equally.
    float c = 1.0f;
    if (sideA >= 0 && sideB >= 0)
    {
        const Vector2f& a = p[sideA];
        const Vector2f& b = p[sideB];
        // Cramer's rule for wa * a + wb * b = (x, y). With a = (1, 0), b = (0, 1) and input (0.25,
        // 0.5), det is 1, wa is 0.25, wb is 0.5 and c is 0.25.
        const float det = a.x * b.y - a.y * b.x;
        float wa = (b.y * x - b.x * y) / det;
        float wb = (a.x * y - a.y * x) / det;
        c = 1.0f - wa - wb;
        // The input lies beyond the line through the two children, so they are scaled back to a
        // sum of 1 and the centre gets nothing: input (1, 1) in the example above gives wa = wb =
        // 1, which becomes 0.5 each.
        if (c < 0.0f)
        {
            const float sum = wa + wb;
            wa /= sum;
            wb /= sum;
            c = 0.0f;
        }
        else if (c > 1.0f)
        {
            wa = wb = 0.0f;
            c = 1.0f;
        }
        weights[sideA] = wa;
        weights[sideB] = wb;
    }
    // The leftover is added rather than assigned, because the two side children already hold
    // weights that must be kept.
    if (centre >= 0)
        weights[centre] = c;
    else
        for (uint32_t i = 0; i < count; ++i)
            weights[i] += c / (float)count;
}

// Scales the weights to a sum of 1. A sum of zero or NaN fails the comparison and gives equal
// shares, so count must not be zero.
void Normalize(float* weights, uint32_t count)
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        sum += weights[i];
    if (sum > 0.0f)
        for (uint32_t i = 0; i < count; ++i)
            weights[i] /= sum;
    else
        for (uint32_t i = 0; i < count; ++i)
            weights[i] = 1.0f / (float)count;
}

// Gradient band weights in polar terms: each child's influence is 1 at its own position and falls
// to 0 at each neighbour's, measured by angle and by distance from the origin. The smallest value
// over its neighbours counts, and the results are then normalised.
void WeightsFreeformDirectional(const Blend2dDataConstant& data, uint32_t count, BlendTreeScratch& scratch, float x,
                                float y, float* weights)
{
    const Vector2f v(x, y);
    const bool atCentre = IsCentre(v);
    const float vLength = Magnitude(v);
    const Vector2f* p = data.m_ChildPositionArray.begin();
    const float* m = data.m_ChildMagnitudeArray.begin();
    // Two floats per child: the angle from the child to the input, and the input's distance from
    // the origin minus the child's. All are filled before the second loop, which also reads the
    // neighbours' entries, so the scratch must hold 2 * count floats.
    float* terms = scratch.m_PairTerms;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The angle is set to 0 whenever the input or the child sits at the origin, since neither
        // then has a direction.
        if (atCentre)
        {
            terms[2 * i] = 0.0f;
            terms[2 * i + 1] = -m[i];
        }
        else if (IsCentre(p[i]))
        {
            terms[2 * i] = 0.0f;
            terms[2 * i + 1] = vLength - m[i];
        }
        else
        {
            terms[2 * i] = SignedAngle(p[i], v);
            terms[2 * i + 1] = vLength - m[i];
        }
    }
    const Vector2f* pairs = data.m_ChildPairVectorArray.begin();
    const float* inverse = data.m_ChildPairAvgMagInvArray.begin();
    for (uint32_t i = 0; i < count; ++i)
    {
        const float theta = terms[2 * i];
        const float magnitude = terms[2 * i + 1];
        float h = 1.0f - std::fabs(std::trunc(theta)) / kPi;
        const MotionNeighborList& neighbours = data.m_ChildNeighborListArray[i];
        for (uint32_t n = 0; n < neighbours.m_NeighborArray.size(); ++n)
        {
            const uint32_t j = neighbours.m_NeighborArray[n];
            // Pair tables are indexed by child plus neighbour times count, the layout
            // SetBlendTreeChildren2D writes. The two orders are not interchangeable, as swapping i
            // and j flips the sign of the vector.
            const uint32_t pair = i + j * count;
            float a = pairs[pair].x;
            const float b = pairs[pair].y;
            float angle = theta;
            // The stored angle means nothing when one end of the pair is the origin, so one
            // measured against the input replaces it. If child i is the centre, its own theta is 0
            // and only distance limits it; if the neighbour is the centre, the child's angle to
            // the input is used on both sides of the product.
            if (IsCentre(p[i]))
                a = terms[2 * j];
            else if (IsCentre(p[j]))
                a = theta;
            else if (a == 0.0f || atCentre)
                angle = a;
            const float denominator = a * a + b * b;
            // A pair with no spread (a child listed as its own neighbour)
            // cannot limit the influence.
            if (denominator == 0.0f)
                continue;
            // One minus the input's projection onto the line from child i to neighbour j. For i at
            // (1, 0), j at the centre and input (0.5, 0), b is -2, the inverse is 2 and the
            // magnitude term is -0.5, so hij = 1 - 2 / 4 = 0.5.
            const float hij = 1.0f - (a * angle + b * inverse[pair] * magnitude) / denominator;
            // Influence cannot fall below zero, so the remaining neighbours need no look once one
            // of them cuts the child off.
            if (hij <= 0.0f)
            {
                h = 0.0f;
                break;
            }
            h = std::min(h, hij);
        }
        weights[i] = h;
    }
    Normalize(weights, count);
}

// Gradient bands on plain positions: each child's influence is one minus the input's projection
// onto the way to a neighbour, the smallest over all neighbours, then normalised. Direction from
// the origin plays no part here.
void WeightsFreeformCartesian(const Blend2dDataConstant& data, uint32_t count, BlendTreeScratch& scratch, float x,
                              float y, float* weights)
{
    const Vector2f* p = data.m_ChildPositionArray.begin();
    float* terms = scratch.m_PairTerms;
    for (uint32_t i = 0; i < count; ++i)
    {
        terms[2 * i] = x - p[i].x;
        terms[2 * i + 1] = y - p[i].y;
    }
    const Vector2f* pairs = data.m_ChildPairVectorArray.begin();
    const float* inverse = data.m_ChildPairAvgMagInvArray.begin();
    for (uint32_t i = 0; i < count; ++i)
    {
        float h = 1.0f;
        const MotionNeighborList& neighbours = data.m_ChildNeighborListArray[i];
        for (uint32_t n = 0; n < neighbours.m_NeighborArray.size(); ++n)
        {
            const uint32_t j = neighbours.m_NeighborArray[n];
            if (j == i)
                continue;
            const uint32_t pair = i + j * count;
            // The table holds 1 over the squared distance. For children at (0, 0) and (2, 0) and
            // input (0.5, 0) it is 0.25, giving 1 - 0.25 * 1 = 0.75 for the first and 1 - 0.25 * 3
            // = 0.25 for the second. Children at the same place have 0 stored, so hij is 1 and
            // they do not limit each other.
            const float hij = 1.0f - inverse[pair] * (terms[2 * i] * pairs[pair].x + terms[2 * i + 1] * pairs[pair].y);
            if (hij < 0.0f)
            {
                h = 0.0f;
                break;
            }
            h = std::min(h, hij);
        }
        weights[i] = h;
    }
    Normalize(weights, count);
}

// Checks that the tables have the sizes the weight functions index into. The values inside the
// neighbour lists are not looked at here; ValidateBlendTreeConstant checks those once for a stored
// tree.
bool Has2dData(const BlendTreeNodeConstant& node, uint32_t count, bool freeform)
{
    if (node.m_Blend2dData.IsNull())
        return false;
    const Blend2dDataConstant& data = *node.m_Blend2dData;
    if (data.m_ChildPositionArray.size() != count)
        return false;
    if (!freeform)
        return true;
    // The product is taken in 64 bits so that a large child count cannot wrap round to a matching
    // size.
    return data.m_ChildMagnitudeArray.size() == count && data.m_ChildNeighborListArray.size() == count &&
           data.m_ChildPairVectorArray.size() == (uint64_t)count * count &&
           data.m_ChildPairAvgMagInvArray.size() == (uint64_t)count * count;
}

// True while the walk from the root meets no node twice (a node with two
// parents would make the walks over the tree grow exponentially) and stays
// within the depth limit.
bool WalkIsTree(const BlendTreeConstant& tree, uint32_t index, uint32_t depth, uint32_t& visits)
{
    const BlendTreeNodeConstant* node = NodeAt(tree, index);
    // The visit counter is shared by the whole recursion, so the walk stops after at most one
    // visit more than there are nodes, whatever the links look like.
    if (node == nullptr || ++visits > tree.m_NodeArray.size() || depth > kMaxBlendTreeDepth)
        return false;
    for (uint32_t l = 0; l < node->m_ChildIndices.size(); ++l)
        if (!WalkIsTree(tree, node->m_ChildIndices[l], depth + 1, visits))
            return false;
    return true;
}

// An upper bound on the leaves that can have weight at the same time, found from the shape of the
// tree alone, without parameter values.
uint32_t MaxActiveLeaves(const BlendTreeConstant& tree, uint32_t index, uint32_t depth)
{
    const BlendTreeNodeConstant* node = NodeAt(tree, index);
    if (node == nullptr || depth > kMaxBlendTreeDepth)
        return 0;
    uint32_t count = node->IsLeaf() ? 1 : 0;
    const uint32_t children = node->m_ChildIndices.size();
    if (node->m_BlendType == kBlendSimple1D)
    {
        // A 1D blend gives weight to at most two neighbouring children, so the largest sum of two
        // adjacent children is enough. Children with 1, 3 and 2 active leaves give max(1, 4, 5) =
        // 5, where a 2D node would count all 6.
        uint32_t previous = 0;
        for (uint32_t l = 0; l < children; ++l)
        {
            const uint32_t child = MaxActiveLeaves(tree, node->m_ChildIndices[l], depth + 1);
            count = std::max(count, child + previous);
            previous = child;
        }
    }
    else
        for (uint32_t l = 0; l < children; ++l)
            count += MaxActiveLeaves(tree, node->m_ChildIndices[l], depth + 1);
    return count;
}
} // namespace

BlendTreeNodeConstant* CreateBlendTreeNodeConstant(memory::Allocator& allocator)
{
    return CreateRecords<BlendTreeNodeConstant>(allocator, 1);
}

// The order of nodes becomes their index. The root must come first and every child after its
// parent, because EvaluateBlendTree starts at index 0 and passes weights forward only.
BlendTreeConstant* CreateBlendTreeConstant(BlendTreeNodeConstant* const* nodes, uint32_t count,
                                           memory::Allocator& allocator)
{
    BlendTreeConstant* tree = CreateRecords<BlendTreeConstant>(allocator, 1);
    if (tree == nullptr || !CreateBlobArray(tree->m_NodeArray, count, allocator))
        return nullptr;
    for (uint32_t i = 0; i < count; ++i)
        tree->m_NodeArray[i].Set(nodes[i]);
    return tree;
}

BlendTreeConstant* CreateSingleClipBlendTree(uint32_t clipID, memory::Allocator& allocator)
{
    BlendTreeNodeConstant* node = CreateBlendTreeNodeConstant(allocator);
    if (node == nullptr)
        return nullptr;
    node->m_ClipID = clipID;
    // The duration is a factor on the clip's length, so 1 keeps the length as it is and plays
    // forward.
    node->m_Duration = 1.0f;
    return CreateBlendTreeConstant(&node, 1, allocator);
}

// Thresholds must be given in ascending order, as Weights1D searches them from the front. On
// failure the node already has its new type and event but not the new blend data, so the caller
// should not use it.
bool SetBlendTreeChildren1D(BlendTreeNodeConstant& node, const uint32_t* children, const float* thresholds,
                            uint32_t count, uint32_t eventID, memory::Allocator& allocator)
{
    node.m_BlendType = kBlendSimple1D;
    node.m_BlendEventID = eventID;
    Blend1dDataConstant* data = CreateRecords<Blend1dDataConstant>(allocator, 1);
    if (data == nullptr || !CreateBlobArray(node.m_ChildIndices, count, allocator) ||
        !CreateBlobArray(data->m_ChildThresholdArray, count, allocator))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        node.m_ChildIndices[i] = children[i];
        data->m_ChildThresholdArray[i] = thresholds[i];
    }
    node.m_Blend1dData.Set(data);
    return true;
}

bool SetBlendTreeChildren2D(BlendTreeNodeConstant& node, uint32_t blendType, const uint32_t* children,
                            const Vector2f* positions, uint32_t count, uint32_t eventX, uint32_t eventY,
                            memory::Allocator& allocator)
{
    node.m_BlendType = blendType;
    node.m_BlendEventID = eventX;
    node.m_BlendEventYID = eventY;
    Blend2dDataConstant* data = CreateRecords<Blend2dDataConstant>(allocator, 1);
    if (data == nullptr || !CreateBlobArray(node.m_ChildIndices, count, allocator) ||
        !CreateBlobArray(data->m_ChildPositionArray, count, allocator))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        node.m_ChildIndices[i] = children[i];
        data->m_ChildPositionArray[i] = positions[i];
    }
    node.m_Blend2dData.Set(data);
    // Simple directional blending needs only the positions; the magnitude, pair and neighbour
    // tables are for the two freeform types.
    if (blendType != kBlendFreeformDirectional2D && blendType != kBlendFreeformCartesian2D)
        return true;
    if (!CreateBlobArray(data->m_ChildMagnitudeArray, count, allocator) ||
        !CreateBlobArray(data->m_ChildPairVectorArray, count * count, allocator) ||
        !CreateBlobArray(data->m_ChildPairAvgMagInvArray, count * count, allocator) ||
        !CreateBlobArray(data->m_ChildNeighborListArray, count, allocator))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        data->m_ChildMagnitudeArray[i] = Magnitude(positions[i]);
        // Every other child is a neighbour.
        OffsetArray<uint32_t>& neighbours = data->m_ChildNeighborListArray[i].m_NeighborArray;
        if (!CreateBlobArray(neighbours, count - 1, allocator))
            return false;
        uint32_t n = 0;
        for (uint32_t j = 0; j < count; ++j)
            if (j != i)
                neighbours[n++] = j;
    }
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t j = 0; j < count; ++j)
        {
            // Both orders of each pair are stored, each seen from its first child. The diagonal
            // entries are filled too, though the neighbour lists built above never refer to them.
            const uint32_t pair = i + j * count;
            if (blendType == kBlendFreeformCartesian2D)
            {
                const Vector2f d = positions[j] - positions[i];
                const float squared = SqrMagnitude(d);
                data->m_ChildPairVectorArray[pair] = d;
                // Zero for children at the same position avoids a division by zero and makes the
                // pair have no effect in WeightsFreeformCartesian.
                data->m_ChildPairAvgMagInvArray[pair] = squared > 0.0f ? 1.0f / squared : 0.0f;
            }
            else
            {
                const float mi = data->m_ChildMagnitudeArray[i];
                const float mj = data->m_ChildMagnitudeArray[j];
                // The inverse of the pair's average magnitude, which makes distance comparable at
                // any scale: magnitudes 1 and 3 give 2 / 4 = 0.5 and a stored difference of (3 -
                // 1) * 0.5 = 1. Evaluation must scale its magnitude term by the same inverse. Two
                // centre children give 0.
                const float inverse = mi + mj > 0.0f ? 2.0f / (mi + mj) : 0.0f;
                data->m_ChildPairVectorArray[pair] = Vector2f(SignedAngle(positions[i], positions[j]), (mj - mi) * inverse);
                data->m_ChildPairAvgMagInvArray[pair] = inverse;
            }
        }
    return true;
}

// Null is returned both for zero motion sets and for a failed allocation, so the caller has to
// look at motionSetCount to tell them apart. largestNodeCount must cover the largest tree to be
// evaluated, as EvaluateBlendTree gives no leaves for a bigger one.
BlendTreeWorkspace* CreateBlendTreeWorkspaces(uint32_t motionSetCount, uint32_t largestNodeCount,
                                              uint32_t leafCapacity, memory::Allocator& allocator)
{
    if (motionSetCount == 0)
        return nullptr;
    BlendTreeWorkspace* workspaces = CreateRecords<BlendTreeWorkspace>(allocator, motionSetCount);
    if (workspaces == nullptr)
        return nullptr;
    // Each workspace counts its walks from a start of its own, so a leaf list
    // kept from a dropped workspace never matches one made later at its address.
    static std::atomic<uint64_t> s_GenerationStarts{ 0 };
    for (uint32_t i = 0; i < motionSetCount; ++i)
    {
        BlendTreeWorkspace& w = workspaces[i];
        // The first workspace starts at 1 << 32, the next at 2 << 32, so each has 2^32 evaluations
        // before it reaches the next one's range. Only uniqueness matters across threads, hence
        // the relaxed order.
        w.m_OutputGeneration = (s_GenerationStarts.fetch_add(1, std::memory_order_relaxed) + 1) << 32;
        w.m_Output.m_Capacity = leafCapacity;
        w.m_Output.m_Leaves = AllocatePlain<BlendTreeLeafOutput>(allocator, leafCapacity);
        w.m_Scratch.m_NodeCapacity = largestNodeCount;
        w.m_Scratch.m_NodeWeights = AllocatePlain<float>(allocator, largestNodeCount);
        w.m_Scratch.m_ChildWeights = AllocatePlain<float>(allocator, largestNodeCount);
        w.m_Scratch.m_NeighborIndex = AllocatePlain<int32_t>(allocator, largestNodeCount);
        w.m_Scratch.m_PairTerms = AllocatePlain<float>(allocator, 2 * largestNodeCount);
        // A null array counts as missing only when its size is not zero, since AllocatePlain
        // returns null for empty ones.
        const bool missing = (leafCapacity != 0 && w.m_Output.m_Leaves == nullptr) ||
                             (largestNodeCount != 0 && (w.m_Scratch.m_NodeWeights == nullptr ||
                                                        w.m_Scratch.m_ChildWeights == nullptr ||
                                                        w.m_Scratch.m_NeighborIndex == nullptr ||
                                                        w.m_Scratch.m_PairTerms == nullptr));
        if (missing)
        {
            // This also visits the workspaces the loop has not reached, so it relies on
            // CreateRecords having left their pointers in a state Deallocate accepts.
            DestroyBlendTreeWorkspaces(workspaces, motionSetCount, allocator);
            return nullptr;
        }
    }
    return workspaces;
}

// motionSetCount must be the count used at creation. The arrays go before the block of workspaces
// that holds their pointers.
void DestroyBlendTreeWorkspaces(BlendTreeWorkspace* workspaces, uint32_t motionSetCount,
                                memory::Allocator& allocator)
{
    if (workspaces == nullptr)
        return;
    for (uint32_t i = 0; i < motionSetCount; ++i)
    {
        BlendTreeWorkspace& w = workspaces[i];
        allocator.Deallocate(w.m_Output.m_Leaves);
        allocator.Deallocate(w.m_Scratch.m_NodeWeights);
        allocator.Deallocate(w.m_Scratch.m_ChildWeights);
        allocator.Deallocate(w.m_Scratch.m_NeighborIndex);
        allocator.Deallocate(w.m_Scratch.m_PairTerms);
    }
    allocator.Deallocate(workspaces);
}

uint32_t BlendTreeNodeCount(const BlendTreeConstant& tree) { return tree.m_NodeArray.size(); }

// Counts over the node array, not by walking from the root, so leaves that no node refers to are
// included. The evaluation and RecordKey number leaves in the same way, which keeps clip indices
// in step.
uint32_t CountBlendTreeLeaves(const BlendTreeConstant& tree)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < tree.m_NodeArray.size(); ++i)
        if (const BlendTreeNodeConstant* node = NodeAt(tree, i); node != nullptr && node->IsLeaf())
            ++count;
    return count;
}

// Writes the IDs in node order, so entry n belongs to the leaf numbered n in EvaluateBlendTree. It
// stops at capacity and returns how many were written; repeated clips are kept.
uint32_t CollectBlendTreeLeafIDs(const BlendTreeConstant& tree, uint32_t* ids, uint32_t capacity)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < tree.m_NodeArray.size() && count < capacity; ++i)
        if (const BlendTreeNodeConstant* node = NodeAt(tree, i); node != nullptr && node->IsLeaf())
            ids[count++] = node->m_ClipID;
    return count;
}

uint32_t CountMaxActiveLeaves(const BlendTreeConstant& tree) { return MaxActiveLeaves(tree, 0, 0); }

// childWeights must hold one float per child, and the scratch two per child for the freeform
// types. An unknown type or tables of the wrong size end in the fallback below the switch; a node
// without children leaves the weights untouched.
void ComputeBlendChildWeights(const BlendTreeNodeConstant& node, BlendTreeScratch& scratch, float* childWeights,
                              float x, float y)
{
    const uint32_t count = node.m_ChildIndices.size();
    if (count == 0)
        return;
    switch (node.m_BlendType)
    {
        case kBlendSimple1D:
            if (!node.m_Blend1dData.IsNull() && node.m_Blend1dData->m_ChildThresholdArray.size() == count)
                return Weights1D(node.m_Blend1dData->m_ChildThresholdArray.begin(), count, x, childWeights);
            break;
        case kBlendSimpleDirectional2D:
            if (Has2dData(node, count, false))
                return WeightsSimpleDirectional(node.m_Blend2dData->m_ChildPositionArray.begin(), count, x, y,
                                                childWeights);
            break;
        case kBlendFreeformDirectional2D:
            if (Has2dData(node, count, true))
                return WeightsFreeformDirectional(*node.m_Blend2dData, count, scratch, x, y, childWeights);
            break;
        case kBlendFreeformCartesian2D:
            if (Has2dData(node, count, true))
                return WeightsFreeformCartesian(*node.m_Blend2dData, count, scratch, x, y, childWeights);
            break;
        default: break;
    }
    FirstChildOnly(childWeights, count);
}

// One forward pass over the node array replaces recursion: since children come after their
// parents, a node's weight is final when the loop reaches it. A child with 0.5 under a parent with
// 0.5 ends up with 0.25. Output entries past the last written leaf keep clip ID -1.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeScratch& scratch, const AnimationSet* clipContext, uint32_t leafIndexOffset)
{
    for (uint32_t e = 0; e < output.m_Capacity; ++e)
        output.m_Leaves[e].m_ClipID = -1;
    output.m_Duration = 0.0f;
    const uint32_t nodeCount = tree.m_NodeArray.size();
    uint32_t written = 0;
    // A tree larger than the scratch arrays is not evaluated at all and leaves an empty list.
    if (nodeCount != 0 && nodeCount <= scratch.m_NodeCapacity)
    {
        float* nodeWeights = scratch.m_NodeWeights;
        for (uint32_t k = 0; k < nodeCount; ++k)
            nodeWeights[k] = 0.0f;
        nodeWeights[0] = 1.0f;
        uint32_t leaf = 0;
        for (uint32_t k = 0; k < nodeCount; ++k)
        {
            const BlendTreeNodeConstant* node = NodeAt(tree, k);
            if (node == nullptr)
                continue;
            if (node->IsLeaf())
            {
                const float w = nodeWeights[k];
                // Leaves without weight take no output entry, so the list stays dense and its
                // capacity need only cover the leaves active at once, which CountMaxActiveLeaves
                // bounds.
                if (w > 0.0f && written < output.m_Capacity)
                {
                    const ClipMuscleConstant* clip =
                        clipContext != nullptr ? clipContext->ClipAt(leafIndexOffset + leaf) : nullptr;
                    const float length = clip != nullptr ? clip->m_StopTime - clip->m_StartTime : 0.0f;
                    // The sign of the factor sets the direction and its size scales the length. A
                    // clip from 0.5 to 2.5 with factor -0.5 gives -1: the leaf is reversed, and
                    // with weight 0.25 it adds 0.25 to the duration. A missing clip adds nothing
                    // but its leaf is still listed.
                    const float scaled = length * node->m_Duration;
                    BlendTreeLeafOutput& entry = output.m_Leaves[written++];
                    entry.m_Weight = w;
                    entry.m_ClipID = (int32_t)node->m_ClipID;
                    entry.m_Reverse = scaled < 0.0f;
                    entry.m_Mirror = node->m_Mirror;
                    entry.m_CycleOffset = node->m_CycleOffset;
                    output.m_Duration += std::fabs(scaled) * w;
                }
                // Advances for leaves without weight as well, because the clip index depends on
                // the leaf's place in the tree and not on which leaves are active.
                ++leaf;
                continue;
            }
            const uint32_t children = node->m_ChildIndices.size();
            if (children == 0 || children > scratch.m_NodeCapacity)
                continue;
            float* childWeights = scratch.m_ChildWeights;
            const bool twoD = node->m_BlendType != kBlendSimple1D;
            // A 1D node has no second parameter; its yIndex of 0 only lets the test below pass and
            // is never looked up.
            const int32_t xIndex = ValueArrayConstant::IndexOfValueID(input.m_ValuesConstant, node->m_BlendEventID);
            const int32_t yIndex =
                twoD ? ValueArrayConstant::IndexOfValueID(input.m_ValuesConstant, node->m_BlendEventYID) : 0;
            const ValueArray* values = input.m_Values;
            auto floatAt = [&](int32_t index, float& value) {
                const uint32_t slot = input.m_ValuesConstant->m_ValueArray[index].m_Index;
                if (values == nullptr || slot >= values->m_FloatValues.size())
                    return false;
                value = values->m_FloatValues[slot];
                return true;
            };
            // A position that is not finite (a NaN or infinite parameter) has
            // no direction or distance: like a missing parameter, the first
            // child takes the weight, instead of NaN weights dropping them all.
            float x = 0.0f, y = 0.0f;
            // The index tests must come first, as floatAt uses the index unchecked. A 1D parameter
            // may be infinite, because Weights1D clamps it to an end threshold; only NaN is
            // refused there.
            if (xIndex >= 0 && yIndex >= 0 && floatAt(xIndex, x) && (!twoD || floatAt(yIndex, y)) &&
                (twoD ? std::isfinite(x) && std::isfinite(y) : !std::isnan(x)))
                ComputeBlendChildWeights(*node, scratch, childWeights, x, y);
            else
                FirstChildOnly(childWeights, children);
            for (uint32_t l = 0; l < children; ++l)
            {
                const uint32_t child = node->m_ChildIndices[l];
                // A child at or before k has already been passed by the loop, so a weight given to
                // it would have no effect or damage its own entry. The weight is assigned, not
                // added, which relies on each node having one parent.
                if (child < nodeCount && child > k)
                    nodeWeights[child] = childWeights[l] * nodeWeights[k];
            }
        }
    }
    // With no leaf written the duration is 1 instead of 0. Listed leaves whose clips are all
    // missing still give 0.
    if (written == 0)
        output.m_Duration = 1.0f;
}

namespace
{
// Comparing bits lets an unchanged NaN match itself, which a float comparison never would. Zero
// and negative zero differ, which costs only one extra evaluation.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// The float slot a node's parameter reads, −1 when it reads none (as the
// evaluation finds it).
int32_t ParameterSlot(const BlendTreeInput& input, uint32_t id)
{
    const int32_t index = ValueArrayConstant::IndexOfValueID(input.m_ValuesConstant, id);
    if (index < 0 || input.m_Values == nullptr)
        return -1;
    const uint32_t slot = input.m_ValuesConstant->m_ValueArray[index].m_Index;
    return slot < input.m_Values->m_FloatValues.size() ? (int32_t)slot : -1;
}

// Hands back the clip's address along with its length, so the key notices both a replaced clip and
// one whose times changed in place.
float ClipLength(const AnimationSet* clipContext, uint32_t index, const void*& clip)
{
    const ClipMuscleConstant* constant = clipContext != nullptr ? clipContext->ClipAt(index) : nullptr;
    clip = constant;
    return constant != nullptr ? constant->m_StopTime - constant->m_StartTime : 0.0f;
}

// Everything the tree's evaluation read; false when it does not fit the key.
bool RecordKey(const BlendTreeConstant& tree, const BlendTreeInput& input, const AnimationSet* clipContext,
               uint32_t leafIndexOffset, BlendTreeOutputKey& key)
{
    // On a false return the key is only partly written, and the caller must mark it unusable.
    key.m_ParameterCount = 0;
    key.m_LeafCount = 0;
    for (uint32_t k = 0; k < tree.m_NodeArray.size(); ++k)
    {
        const BlendTreeNodeConstant* node = NodeAt(tree, k);
        if (node == nullptr)
            continue;
        if (node->IsLeaf())
        {
            if (key.m_LeafCount == BlendTreeOutputKey::kLeaves)
                return false;
            // Numbers leaves as the evaluation does, including those without weight, so index
            // leafIndexOffset + leaf names the same clip in both.
            const uint32_t leaf = key.m_LeafCount++;
            key.m_LengthBits[leaf] = FloatBits(ClipLength(clipContext, leafIndexOffset + leaf, key.m_Clips[leaf]));
            continue;
        }
        // Both IDs are recorded for 1D nodes too. The unused second one takes up a key entry and
        // can at worst cause an evaluation that was not needed.
        for (const uint32_t id : { node->m_BlendEventID, node->m_BlendEventYID })
        {
            if (key.m_ParameterCount == BlendTreeOutputKey::kParameters)
                return false;
            const uint32_t p = key.m_ParameterCount++;
            key.m_Slots[p] = ParameterSlot(input, id);
            key.m_ValueBits[p] = key.m_Slots[p] >= 0 ? FloatBits(input.m_Values->m_FloatValues[key.m_Slots[p]]) : 0;
        }
    }
    key.m_Tree = &tree;
    key.m_ClipContext = clipContext;
    key.m_ValuesConstant = input.m_ValuesConstant;
    key.m_Values = input.m_Values;
    key.m_LeafIndexOffset = leafIndexOffset;
    return true;
}

// True when a new evaluation would read the same inputs as the recorded one. The tree and its
// constants are compared by address only, so changes made inside the nodes are not noticed; the
// key has to be dropped after such an edit.
bool KeyHolds(const BlendTreeOutputKey& key, const BlendTreeConstant& tree, const BlendTreeInput& input,
              const AnimationSet* clipContext, uint32_t leafIndexOffset)
{
    if (key.m_Tree != &tree || key.m_ClipContext != clipContext || key.m_ValuesConstant != input.m_ValuesConstant ||
        key.m_Values != input.m_Values || key.m_LeafIndexOffset != leafIndexOffset)
        return false;
    const uint32_t floatCount = input.m_Values != nullptr ? input.m_Values->m_FloatValues.size() : 0;
    for (uint32_t p = 0; p < key.m_ParameterCount; ++p)
    {
        const int32_t slot = key.m_Slots[p];
        // The slot is checked against the current size before it is read, as the value array may
        // have shrunk since the key was recorded.
        if (slot >= 0 && ((uint32_t)slot >= floatCount || FloatBits(input.m_Values->m_FloatValues[slot]) != key.m_ValueBits[p]))
            return false;
    }
    for (uint32_t l = 0; l < key.m_LeafCount; ++l)
    {
        const void* clip = nullptr;
        const float length = ClipLength(clipContext, leafIndexOffset + l, clip);
        if (clip != key.m_Clips[l] || FloatBits(length) != key.m_LengthBits[l])
            return false;
    }
    return true;
}
} // namespace

void EvaluateBlendTreeInWorkspace(const BlendTreeConstant& tree, BlendTreeWorkspace& workspace,
                                  const AnimationSet* clipContext, uint32_t leafIndexOffset)
{
    BlendTreeOutputKey& key = workspace.m_Key;
    // When the key still holds, the output from the last evaluation stays in place and the
    // generation does not change, so a reader can tell from the generation that the leaf list is
    // the same.
    if (KeyHolds(key, tree, workspace.m_Input, clipContext, leafIndexOffset))
        return;
    EvaluateBlendTree(tree, workspace.m_Input, workspace.m_Output, workspace.m_Scratch, clipContext, leafIndexOffset);
    ++workspace.m_OutputGeneration;
    // A tree with too many leaves or parameters for the key is evaluated on every call: a null
    // tree pointer never equals the address of a real tree.
    if (!RecordKey(tree, workspace.m_Input, clipContext, leafIndexOffset, key))
        key.m_Tree = nullptr;
}

// Checks a stored tree once for what the evaluation takes for granted. The fault pointer may be
// null and is written only on failure, with a string literal that needs no freeing. A tree without
// nodes passes.
bool ValidateBlendTreeConstant(const BlendTreeConstant& tree, const char** fault)
{
    auto fail = [&](const char* what) {
        if (fault != nullptr)
            *fault = what;
        return false;
    };
    const uint32_t nodeCount = tree.m_NodeArray.size();
    for (uint32_t k = 0; k < nodeCount; ++k)
    {
        const BlendTreeNodeConstant* node = NodeAt(tree, k);
        if (node == nullptr)
            return fail("a blend tree node is missing");
        const uint32_t count = node->m_ChildIndices.size();
        // Child weights are held per node: a node naming more children than
        // there are nodes after it would write past them.
        if (count > nodeCount - 1 - k)
            return fail("a blend tree node names more children than there are nodes after it");
        for (uint32_t l = 0; l < count; ++l)
            if (node->m_ChildIndices[l] <= k || node->m_ChildIndices[l] >= nodeCount)
                return fail("a blend tree child index does not name a later node");
        if (count == 0 || node->IsLeaf())
            continue;
        if (node->m_BlendType == kBlendSimple1D)
        {
            if (node->m_Blend1dData.IsNull() || node->m_Blend1dData->m_ChildThresholdArray.size() != count)
                return fail("a 1D blend node has not one threshold per child");
            continue;
        }
        // Types beyond the known ones use no blend data, since ComputeBlendChildWeights gives
        // their first child the whole weight.
        if (node->m_BlendType > kBlendFreeformCartesian2D)
            continue;
        const bool freeform = node->m_BlendType != kBlendSimpleDirectional2D;
        if (node->m_Blend2dData.IsNull() || node->m_Blend2dData->m_ChildPositionArray.size() != count)
            return fail("a 2D blend node has not one position per child");
        if (!freeform)
            continue;
        const Blend2dDataConstant& data = *node->m_Blend2dData;
        if (data.m_ChildMagnitudeArray.size() != count || data.m_ChildNeighborListArray.size() != count)
            return fail("a freeform blend node has not one magnitude and neighbour list per child");
        if (data.m_ChildPairVectorArray.size() != (uint64_t)count * count ||
            data.m_ChildPairAvgMagInvArray.size() != (uint64_t)count * count)
            return fail("a freeform blend node's pair tables do not hold child count squared entries");
        // The freeform weight functions use these indices directly for the scratch terms and pair
        // tables, without a range check of their own.
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t n = 0; n < data.m_ChildNeighborListArray[i].m_NeighborArray.size(); ++n)
                if (data.m_ChildNeighborListArray[i].m_NeighborArray[n] >= count)
                    return fail("a blend neighbour index does not name a child");
    }
    uint32_t visits = 0;
    // Runs last, once the loop has shown that every node exists and every child index is in range
    // and points forward.
    if (nodeCount != 0 && !WalkIsTree(tree, 0, 0, visits))
        return fail("a blend tree node has two parents or lies too deep");
    return true;
}
} // namespace tavrine
