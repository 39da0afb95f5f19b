// The read pass: fills every visited field from a stream through the read
// cursor. Counts read from the stream are checked against the bytes left in
// the object before anything is sized by them.
#pragma once

#include "runtime/scene/object/Object.h"
#include "runtime/scene/object/ObjectPersistence.h"
#include "runtime/transfer/SerializeTraits.h"
#include "runtime/transfer/StreamReadCursor.h"
#include "runtime/transfer/TransferFlags.h"

#include <cstdint>

class BinaryReadTransfer : public TransferPassKind<true, false, false, false>
{
public:
    explicit BinaryReadTransfer(uint32_t flags) : m_Flags(flags) {}

    // Begin it on a reader and range before the first field.
    StreamReadCursor& GetCursor() { return m_Cursor; }
    uint32_t GetFlags() const { return m_Flags; }

    template<class T>
    void Transfer(T& data, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template<class T>
    void TransferBasicData(T& data) { m_Cursor.Read(data); }
    void TransferBasicData(bool& data)
    {
        uint8_t stored;
        m_Cursor.Read(stored);
        data = stored != 0;
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data)
    {
        typedef ContainerSerializeTraits<Container> Traits;
        typedef typename Traits::Element Element;
        if constexpr (Traits::kMovesAsBytes)
        {
            if (m_Cursor.HasActiveResourceImage())
            {
                int32_t count = 0;
                const uint8_t* elements = ReadResourceImageArray(sizeof(Element), count);
                const Element* first = reinterpret_cast<const Element*>(elements);
                data.assign(first, first + (elements != nullptr ? count : 0));
                return;
            }
        }

        int32_t count = 0;
        m_Cursor.Read(count);
        if (!CheckArrayCount(count, SerializeTraits<Element>::kMinStoredSize))
        {
            data.clear();
            return;
        }
        if constexpr (Traits::kIsAssociative)
        {
            data.clear();
            for (int32_t i = 0; i < count; ++i)
            {
                Element element{};
                Transfer(element, "data");
                data.insert(data.end(), std::move(element));
            }
        }
        else
        {
            data.resize((size_t)count);
            if constexpr (Traits::kMovesAsBytes)
                m_Cursor.ReadBytes(data.data(), (size_t)count * sizeof(Element));
            else
            {
                for (auto& element : data)
                    Transfer(element, "data");
            }
        }
    }

    // A stored reference (m_FileID, m_PathID); with kTransferFileReferences it
    // becomes an instance ID through the persistent manager, else the first
    // word is the instance ID itself.
    void TransferReferenceID(int32_t& instanceID)
    {
        FileReference reference{ 0, 0 };
        m_Cursor.Read(reference.fileID);
        m_Cursor.Read(reference.pathID);
        if ((m_Flags & kTransferFileReferences) == 0)
            instanceID = reference.fileID;
        else if (reference.pathID == 0)
            instanceID = 0;
        else
            FileReferenceToInstanceID(reference, instanceID);
    }

    void AlignTo4() { m_Cursor.AlignTo4(); }
    void SetVersion(int) {}

    void ReadRaw(void* buffer, size_t n) { m_Cursor.ReadBytes(buffer, n); }
    // The length of a raw block; 0 (after the corruption report) when the
    // object has fewer bytes left.
    int32_t ReadRawBlockLength();
    // Reads n bytes into the buffer, or skips them without one; aligns after.
    void ReadRawBlock(size_t n, void* buffer);

    // An array kept in the active resource image: the stream holds its count
    // and byte offset. Returns the elements' address inside the image (null
    // with count 0 when the image is missing or the range leaves it) and
    // clears the active image.
    const uint8_t* ReadResourceImageArray(size_t elementSize, int32_t& count);

    // A count of elements each storing at least minElementSize bytes must fit
    // in what is left of the object; otherwise the read is corrupt.
    bool CheckArrayCount(int32_t count, size_t minElementSize);

private:
    uint32_t m_Flags;
    StreamReadCursor m_Cursor;
};
