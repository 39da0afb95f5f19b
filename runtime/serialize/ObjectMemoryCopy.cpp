// Writing, reading and copying objects through byte arrays.
#include "runtime/serialize/ObjectMemoryCopy.h"

#include "runtime/core/log/Log.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MemoryCacheReader.h"
#include "runtime/transfer/MemoryCacheWriter.h"
#include "runtime/transfer/TypeTree.h"

#include <cstdint>

// Moves an object's stored data through a byte array by running the object's own serialize methods
// against memory-backed cursors. Cloning chains the two directions: it checks that both sides
// share a layout, writes the source into a temporary array, reads that into the destination and
// awakes it last. Write and read must be given the same transfer flags, because the bytes carry no
// description of their layout here.
void WriteObjectToMemory(Object& object, DynamicArray<UInt8>& data, uint32_t transferFlags)
{
    data.clear_dealloc();
    MemoryCacheWriter writer(data);
    BinaryWriteTransfer transfer(transferFlags, -2, 0);
    transfer.GetCursor().Begin(writer);
    object.SerializeWrite(transfer);
    // Taken before Finish, then compared with the array's final size, so a byte count that
    // disagrees with the cursor is reported.
    size_t written = transfer.GetCursor().Position();
    bool success = transfer.GetCursor().Finish();
    if (!success || written != data.size())
        LogString(kLogModeError, "Error while writing serialized data.", object.GetInstanceID());
}

void ReadObjectFromMemory(Object& object, const DynamicArray<UInt8>& data, uint32_t transferFlags)
{
    MemoryCacheReader reader(data);
    BinaryReadTransfer transfer(transferFlags);
    transfer.GetCursor().Begin(reader, 0, data.size());
    object.SerializeRead(transfer);
    // A refused read leaves the position where it was, so the past-end mark
    // counts as well as the position reached.
    bool overran = transfer.GetCursor().IsPastEnd();
    // With an 8-byte array, a refused read at position 6 still ends at 6, which the size test
    // alone would accept.
    size_t end = transfer.GetCursor().EndReading();
    if (overran || end > data.size())
        LogString(kLogModeError, "Error while reading serialized data.", object.GetInstanceID());
}

void CloneObjectDataViaMemory(Object& source, Object& destination)
{
    static const char kTypesDoNotMatch[] = "Source and Destination Types do not match";
    if (source.GetClassID() != destination.GetClassID())
    {
        LogString(kLogModeError, kTypesDoNotMatch, destination.GetInstanceID());
        return;
    }
    // Equal class IDs settle the layout except for objects whose layout varies per instance; those
    // have their type trees compared.
    if (source.HasPerInstanceLayout())
    {
        TypeTree sourceLayout;
        TypeTree destinationLayout;
        // Built with the same flags as the copy below, so the trees compared describe the bytes
        // that will be exchanged.
        BuildObjectLayout(source, sourceLayout, kTransferInMemoryCopy);
        BuildObjectLayout(destination, destinationLayout, kTransferInMemoryCopy);
        if (!TypeTree::IsEqualLayout(sourceLayout, destinationLayout))
        {
            LogString(kLogModeError, kTypesDoNotMatch, destination.GetInstanceID());
            return;
        }
    }
    DynamicArray<UInt8> data(kMemTempAlloc);
    WriteObjectToMemory(source, data, kTransferInMemoryCopy);
    ReadObjectFromMemory(destination, data, kTransferInMemoryCopy);
    // Comes after the read, since the awake has to see the copied data.
    destination.AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}
