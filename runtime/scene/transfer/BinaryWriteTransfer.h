// The write pass: appends every visited field's bytes to a stream, in visit
// order, with padding only where a body aligns.
#pragma once

#include "runtime/scene/object/Object.h"
#include "runtime/scene/object/ObjectPersistence.h"
#include "runtime/transfer/SerializeTraits.h"
#include "runtime/transfer/StreamWriteCursor.h"
#include "runtime/transfer/TransferFlags.h"

#include <cstdint>

class BinaryWriteTransfer : public TransferPassKind<false, true, false, false>
{
public:
    // targetPlatform -2 means this platform; the extra word is for bodies.
    explicit BinaryWriteTransfer(uint32_t flags, int targetPlatform = -2, int extraWord = 0)
        : m_Flags(flags), m_TargetPlatform(targetPlatform), m_ExtraWord(extraWord)
    {
    }

    // Begin it on a writer before the first field; Finish it after the last.
    StreamWriteCursor& GetCursor() { return m_Cursor; }
    uint32_t GetFlags() const { return m_Flags; }
    int GetTargetPlatform() const { return m_TargetPlatform; }
    int GetExtraWord() const { return m_ExtraWord; }

    template<class T>
    void Transfer(T& data, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template<class T>
    void TransferBasicData(T& data) { m_Cursor.Write(data); }
    void TransferBasicData(bool& data) { m_Cursor.WriteByte(data ? 1 : 0); }

    template<class Container>
    void TransferSTLStyleArray(Container& data)
    {
        typedef ContainerSerializeTraits<Container> Traits;
        int32_t count = (int32_t)data.size();
        m_Cursor.Write(count);
        if constexpr (Traits::kMovesAsBytes)
            m_Cursor.WriteBytes(data.data(), data.size() * sizeof(typename Traits::Element));
        else
        {
            for (auto& element : data)
                Transfer(const_cast<std::remove_const_t<std::remove_reference_t<decltype(element)>>&>(element), "data");
        }
    }

    // A stored reference: (m_FileID, m_PathID) of a serialized file, else the
    // instance ID and 0.
    void TransferReferenceID(int32_t& instanceID)
    {
        FileReference reference{ instanceID, 0 };
        if ((m_Flags & kTransferFileReferences) != 0 && instanceID != 0)
            InstanceIDToFileReference(instanceID, reference);
        else if ((m_Flags & kTransferFileReferences) != 0)
            reference = FileReference{ 0, 0 };
        m_Cursor.Write((int32_t)reference.fileID);
        m_Cursor.Write((int32_t)reference.pathID);
    }

    void AlignTo4() { m_Cursor.AlignTo4(); }
    void SetVersion(int) {}

    void WriteRawBlockLength(int32_t n) { m_Cursor.Write(n); }
    void WriteRawBlock(size_t n, const void* bytes)
    {
        m_Cursor.WriteBytes(bytes, n);
        m_Cursor.AlignTo4();
    }

private:
    uint32_t m_Flags;
    StreamWriteCursor m_Cursor;
    int m_TargetPlatform;
    int m_ExtraWord;
};
