#!/usr/bin/env python3
"""The stored bytes of a small controller constant laid out from its field
tables with struct alone: one layer over one state machine of one state with
one transition, one float parameter. The controller constant tests read these
bytes and write them back unchanged. A stored record holds no field names,
so the bytes are the same whether a writer knew the layers as
"m_HumanLayerArray" or "m_LayerArray" and a state's path hash as "m_ID" or
"m_PathID".

Usage: controller_constant_oracle.py
Prints: the hex of the constant.
"""
import struct


def i32(*values):
    return struct.pack('<%di' % len(values), *values)


def u32(*values):
    return struct.pack('<%dI' % len(values), *values)


def f32(*values):
    return struct.pack('<%df' % len(values), *values)


def flags(*values):
    # Bools, then the record's alignment to four bytes.
    data = bytes(values)
    return data + bytes(-len(data) % 4)


def vector(elements, element_bytes=lambda e: e):
    return i32(len(elements)) + b''.join(element_bytes(e) for e in elements)


def layer():
    # "LayerConstant" (aligned)
    return (u32(0, 0)                                   # m_StateMachineIndex, m_StateMachineMotionSetIndex
            + u32(0x12345678, 0x9)                      # m_BodyMask: word0, word1
            + vector([(0xABCD, 0.5)], lambda e: u32(e[0]) + f32(e[1]))  # m_SkeletonMask: m_Data
            + u32(77)                                   # m_Binding
            + i32(1)                                    # (int&)m_LayerBlendingMode
            + f32(0.75)                                 # m_DefaultWeight
            + flags(1, 0))                              # m_IKPass, m_SyncedLayerAffectsTiming


def condition():
    # "ConditionConstant": m_ConditionMode (3, greater), m_EventID, m_EventThreshold, m_ExitTime
    return u32(3, 5) + f32(0.25, 0.0)


def transition():
    # "TransitionConstant" (aligned)
    return (vector([condition()])                       # m_ConditionConstantArray
            + u32(0, 11, 12)                            # m_DestinationState, m_ID, m_UserID
            + f32(0.1, 0.2)                             # m_TransitionDuration, m_TransitionOffset
            + flags(1, 1))                              # m_Atomic, m_CanTransitionToSelf


def state():
    # "StateConstant" (aligned)
    return (vector([transition()])                      # m_TransitionConstantArray
            + vector([-1], lambda v: i32(v))            # m_BlendTreeConstantIndexArray
            + vector([vector([]) + u32(0)])             # m_LeafInfoArray: m_IDArray, m_IndexOffset
            + vector([])                                # m_BlendTreeConstantArray
            + u32(21)                                   # m_NameID
            + u32(22)                                   # m_PathID
            + u32(23)                                   # m_TagID
            + f32(1.5, 0.25)                            # m_Speed, m_CycleOffset
            + flags(1, 1, 0))                           # m_IKOnFeet, m_Loop, m_Mirror


def state_machine():
    # "StateMachineConstant"
    return (vector([state()])                           # m_StateConstantArray
            + vector([])                                # m_AnyStateTransitionConstantArray
            + u32(0, 1))                                # m_DefaultState, m_MotionSetCount


out = (vector([layer()])                                # m_LayerArray
       + vector([state_machine()])                      # m_StateMachineArray
       + vector([u32(5, 0, 1, 0)])                      # m_Values: m_ValueArray (m_ID, m_TypeID, m_Type float, m_Index)
       + vector([], bytes) + bytes(0)                   # m_DefaultValues: m_BoolValues (aligned, empty)
       + vector([])                                     # m_IntValues
       + vector([0.5], lambda v: f32(v))                # m_FloatValues
       + vector([]) + vector([]) + vector([]))          # m_PositionValues, m_QuaternionValues, m_ScaleValues
print(out.hex())
