#!/usr/bin/env python3
"""The stored bytes of one float curve record, one Vector3 key and one
animation event, laid out from the field tables with struct alone: the
clip's stored-form tests compare their writer's bytes with these lines.

Usage: clip_records_oracle.py   (prints three lines: size, then hex)
"""
import struct


def string(text):
    """A string: its length, its bytes, then padding to 4."""
    stored = struct.pack('<i', len(text)) + text.encode()
    return stored + b'\0' * ((-len(stored)) % 4)


def reference(file_id=0, path_id=0):
    return struct.pack('<ii', file_id, path_id)


# "FloatCurve": keys (time, value, inSlope, outSlope), both wrap modes,
# "attribute", "path", "classID", "script".
float_curve = (struct.pack('<i', 2) + struct.pack('<4f', 0, 1, 0, 0) + struct.pack('<4f', 1, 0, -1, -1) +
               struct.pack('<ii', 2, 2) + string('m_IsActive') + string('Body') + struct.pack('<i', 1) + reference())
# A Vector3 key: "time", then "value", "inSlope", "outSlope" as x, y, z.
vector_key = struct.pack('<f', 0.25) + struct.pack('<3f', 1, 2, 3) + struct.pack('<3f', 0, 0, 0) + struct.pack('<3f', 4, 5, 6)
# "AnimationEvent": time, functionName, data, objectReferenceParameter,
# floatParameter, intParameter, messageOptions.
event = (struct.pack('<f', 0.5) + string('Hit') + string('') + reference() + struct.pack('<f', 2.5) +
         struct.pack('<i', 7) + struct.pack('<i', 1))

for record in (float_curve, vector_key, event):
    print(len(record), record.hex())
