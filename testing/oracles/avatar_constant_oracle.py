#!/usr/bin/env python3
"""The stored bytes of a small avatar constant laid out from its field tables
with struct alone: a two-node avatar skeleton, a human whose two-node
skeleton carries the hips, both hands empty, no root-motion chain. The
avatar constant tests read these bytes, write them back unchanged and refuse
each patched index below.

Usage: avatar_constant_oracle.py
Prints: the hex of the constant; the hex of the same constant with a
30-entry m_HumanBoneIndex (entries 24 to 29 hold 77); then one line per
refused patch: name, byte offset, the int32 written there.
"""
import struct

offsets = {}
out = bytearray()


def put(data, mark=None):
    if mark is not None:
        offsets[mark] = len(out)
    out.extend(data)


def i32(*values):
    return struct.pack('<%di' % len(values), *values)


def f32(*values):
    return struct.pack('<%df' % len(values), *values)


def xform(t=(0, 0, 0, 0), q=(0, 0, 0, 1), s=(1, 1, 1, 1)):
    return f32(*t) + f32(*q) + f32(*s)


def vector(elements, element_bytes=lambda e: e):
    return i32(len(elements)) + b''.join(element_bytes(e) for e in elements)


def skeleton(parents, axes_ids, ids, axes):
    # "Skeleton": m_Node (m_ParentId, m_AxesId), m_ID, m_AxesArray.
    nodes = vector(list(zip(parents, axes_ids)), lambda n: i32(*n))
    return nodes + vector(ids, lambda v: struct.pack('<I', v)) + vector(axes)


def axes_record():
    # "Axes": m_PreQ, m_PostQ, m_Sgn, m_Limit (m_Min, m_Max), m_Length, m_Type.
    return f32(0, 0, 0, 1) + f32(0, 0, 0, 1) + f32(1, 1, 1, 1) + f32(-1, -1, -1, 0) + f32(1, 1, 1, 0) + f32(0.5) + i32(1)


def pose(xforms):
    return vector(xforms)


def build(bone_index_count=24):
    out.clear()
    put(skeleton([-1, 0], [-1, -1], [0x1111, 0x2222], []))                       # m_AvatarSkeleton
    put(pose([xform(), xform(t=(0, 1, 0, 0))]))                                   # m_AvatarSkeletonPose
    put(pose([xform(), xform(t=(0, 1, 0, 0))]))                                   # m_DefaultPose
    put(vector([0x1111, 0x2222], lambda v: struct.pack('<I', v)))                 # m_SkeletonNameIDArray
    # "Human"
    put(xform(t=(0, 1, 0, 0)))                                                    # m_RootX
    put(skeleton([-1, 0], [-1, 0], [0x1111, 0x2222], [axes_record()]))            # m_Skeleton
    put(pose([xform(), xform(t=(0, 1, 0, 0))]))                                   # m_SkeletonPose
    put(i32(15) + i32(*([-1] * 15)), 'left hand')                                 # m_LeftHand
    put(i32(15) + i32(*([-1] * 15)))                                              # m_RightHand
    put(i32(0))                                                                   # m_Handles
    put(i32(0))                                                                   # m_ColliderArray
    bones = [1] + [-1] * 23 + [77] * (bone_index_count - 24)
    put(i32(bone_index_count) + i32(*bones), 'bone index')                       # m_HumanBoneIndex
    put(i32(24) + f32(*([1.0 / 24] * 24)))                                        # m_HumanBoneMass
    put(i32(24) + i32(*([-1] * 24)), 'collider index')                           # m_ColliderIndex
    put(f32(1.0, 0.5, 0.5, 0.5, 0.5, 0.05, 0.05, 0.0))                            # m_Scale .. m_FeetSpacing
    put(bytes([0, 0, 0, 0]))                                                      # m_HasLeftHand, m_HasRightHand, align
    put(vector([0, 1], lambda v: i32(v)), 'human map')                            # m_HumanSkeletonIndexArray
    put(vector([0, 1], lambda v: i32(v)), 'reverse map')                          # m_HumanSkeletonReverseIndexArray
    put(i32(-1), 'root motion bone')                                              # m_RootMotionBoneIndex
    put(xform())                                                                  # m_RootMotionBoneX
    put(skeleton([], [], [], []))                                                 # m_RootMotionSkeleton
    put(pose([]))                                                                 # m_RootMotionSkeletonPose
    put(vector([]))                                                               # m_RootMotionSkeletonIndexArray
    return bytes(out)


base = build()
marks = dict(offsets)
print(base.hex())
print(build(30).hex())
patches = [
    ('human bone index past the human skeleton', marks['bone index'] + 4, 2),
    ('human bone index below -1', marks['bone index'] + 4 + 4 * 5, -2),
    ('hand bone index past the human skeleton', marks['left hand'] + 4 + 4 * 14, 5),
    ('collider index without colliders', marks['collider index'] + 4, 0),
    ('human map past the avatar skeleton', marks['human map'] + 8, 2),
    ('human map holding -1', marks['human map'] + 4, -1),
    ('reverse map past the human skeleton', marks['reverse map'] + 8, 5),
    ('root motion bone past the avatar skeleton', marks['root motion bone'], 2),
]
for name, offset, value in patches:
    print('%s|%d|%d' % (name, offset, value))
