// The flag words of stored data: transfer flags given to a pass and readable
// by every body, and meta flags carried by each field of a type tree.
#pragma once

#include <cstdint>

enum TransferFlags : uint32_t
{
    kNoTransferFlags = 0,
    // References are converted between (m_FileID, m_PathID) and instance IDs;
    // set on every read of an object from a serialized file.
    kTransferFileReferences = 0x1,
    // Layout: fields opened with kUnnumberedFieldMeta get index -1.
    kSkipUnnumberedFields = 0x20,
    kTransferFromSerializedFile = 0x100,
    kTransferOtherByteOrder = 0x200,
    // An object is copied through memory: bodies leave out the fields that
    // tie it to other objects (a game object's components, a component's game object).
    kTransferInMemoryCopy = 0x4000,
    kTransferOnLoadingThread = 0x800000,
    kTransferBuiltinResourceFile = 0x1000000,
};

// Bits without a meaning of their own here are stored and inherited only.
enum TransferMetaFlags : uint32_t
{
    kNoMetaFlags = 0,
    kMetaFlag1 = 0x1, // also on both parts of a stored reference
    kMetaFlag10 = 0x10,
    // References that tie objects together; the reference collector follows only these.
    kStrongReferenceMeta = 0x40,
    kMetaFlag100 = 0x100,
    kMetaFlag800 = 0x800,
    kUnnumberedFieldMeta = 0x1000,
    // The stream is aligned to 4 right after this field (set by the layout pass).
    kAlignAfterFieldMeta = 0x4000,
    // Some descendant carries kAlignAfterFieldMeta; never inherited.
    kChildAlignsMeta = 0x8000,
    kMetaFlag10000 = 0x10000,
    kMetaFlag400000 = 0x400000,
    kMetaFlag800000 = 0x800000,
};
