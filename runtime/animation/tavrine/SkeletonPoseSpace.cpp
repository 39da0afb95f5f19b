// Skeleton poses between local space (each node relative to its parent) and
// global space (relative to the skeleton's root space), whole or along one
// chain of ancestors.
#include "runtime/animation/tavrine/Skeleton.h"
#include "runtime/animation/tavrine/Xform.h"

#include <algorithm>

namespace tavrine
{
namespace
{
uint32_t NodeCount(const Skeleton& skeleton, const SkeletonPose& a, const SkeletonPose& b)
{
    if (skeleton.m_Node.IsNull() || a.m_X.IsNull() || b.m_X.IsNull())
        return 0;
    return std::min({ skeleton.m_Count, a.m_Count, b.m_Count });
}

// The parent of a node inside the first count nodes, −1 for a root or a
// parent that does not come before the node.
int32_t ParentOf(const Node* nodes, int32_t node)
{
    const int32_t parent = nodes[node].m_ParentId;
    return parent >= 0 && parent < node ? parent : -1;
}

bool InRange(int32_t node, uint32_t count) { return node >= 0 && (uint32_t)node < count; }

// The ancestors of node up to the stop node (inclusive) or to the root,
// collected bottom-up; the walk is bounded because parents come first.
template<class Visit>
void VisitChainTopDown(const Node* nodes, int32_t node, int32_t stop, Visit&& visit)
{
    // A chain is at most as long as the node index allows.
    int32_t chain[256];
    int32_t depth = 0;
    int32_t i = node;
    for (;;)
    {
        if (depth == 256)
        {
            // Deeper than any skeleton the runtime builds: the top of the
            // chain is visited first, recursively.
            VisitChainTopDown(nodes, i, stop, visit);
            break;
        }
        chain[depth++] = i;
        const int32_t parent = ParentOf(nodes, i);
        if (parent < 0 || i == stop)
            break;
        i = parent;
    }
    for (int32_t k = depth - 1; k >= 0; --k)
        visit(chain[k], ParentOf(nodes, chain[k]));
}

// The node and its ancestors up to the stop node (inclusive) or to the root,
// bottom-up: each is visited while its parent's value is still untouched.
template<class Visit>
void VisitChainBottomUp(const Node* nodes, int32_t node, int32_t stop, Visit&& visit)
{
    for (int32_t i = node;;)
    {
        const int32_t parent = ParentOf(nodes, i);
        visit(i, parent);
        if (parent < 0 || i == stop)
            return;
        i = parent;
    }
}
} // namespace

void SkeletonPose::LocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    const uint32_t count = NodeCount(skeleton, local, global);
    if (count == 0)
        return;
    const Node* nodes = skeleton.m_Node.Get();
    const math::xform* in = local.m_X.Get();
    math::xform* out = global.m_X.Get();
    out[0] = in[0];
    for (uint32_t i = 1; i < count; ++i)
    {
        const int32_t parent = ParentOf(nodes, (int32_t)i);
        out[i] = parent < 0 ? in[i] : math::mul(out[parent], in[i]);
    }
}

void SkeletonPose::GlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local)
{
    const uint32_t count = NodeCount(skeleton, global, local);
    if (count == 0)
        return;
    const Node* nodes = skeleton.m_Node.Get();
    const math::xform* in = global.m_X.Get();
    math::xform* out = local.m_X.Get();
    for (uint32_t i = count - 1; i >= 1; --i)
    {
        const int32_t parent = ParentOf(nodes, (int32_t)i);
        out[i] = parent < 0 ? in[i] : math::invMul(in[parent], in[i]);
    }
    out[0] = in[0];
}

void SkeletonPose::LocalToGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                      int32_t node, int32_t stop)
{
    if (!InRange(node, NodeCount(skeleton, local, global)))
        return;
    const math::xform* in = local.m_X.Get();
    math::xform* out = global.m_X.Get();
    VisitChainTopDown(skeleton.m_Node.Get(), node, stop, [&](int32_t i, int32_t parent) {
        out[i] = parent < 0 ? in[i] : math::mul(out[parent], in[i]);
    });
}

void SkeletonPose::LocalToGlobalChainRotations(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                               int32_t node, int32_t stop)
{
    if (!InRange(node, NodeCount(skeleton, local, global)))
        return;
    const math::xform* in = local.m_X.Get();
    math::xform* out = global.m_X.Get();
    VisitChainTopDown(skeleton.m_Node.Get(), node, stop, [&](int32_t i, int32_t parent) {
        out[i].q = parent < 0 ? in[i].q : math::normalizeQuat(math::quatMul(out[parent].q, in[i].q));
    });
}

void SkeletonPose::GlobalToLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                      int32_t node, int32_t stop)
{
    if (!InRange(node, NodeCount(skeleton, global, local)))
        return;
    const math::xform* in = global.m_X.Get();
    math::xform* out = local.m_X.Get();
    VisitChainBottomUp(skeleton.m_Node.Get(), node, stop, [&](int32_t i, int32_t parent) {
        out[i] = parent < 0 ? in[i] : math::invMul(in[parent], in[i]);
    });
}

void SkeletonPose::GlobalToLocalChainRotations(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                               int32_t node, int32_t stop)
{
    if (!InRange(node, NodeCount(skeleton, global, local)))
        return;
    const math::xform* in = global.m_X.Get();
    math::xform* out = local.m_X.Get();
    VisitChainBottomUp(skeleton.m_Node.Get(), node, stop, [&](int32_t i, int32_t parent) {
        out[i].q = parent < 0 ? in[i].q : math::normalizeQuat(math::quatMul(math::quatConj(in[parent].q), in[i].q));
    });
}
} // namespace tavrine
