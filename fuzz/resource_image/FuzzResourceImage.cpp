// Resource images: a companion file loaded whole (or kept by path), addressed
// by the read pass's out-of-line arrays and directly by offset and size. Every
// address handed out must lie inside the image with all its bytes, and an
// array taken from the image must hold the image's bytes: anything else is a
// fault, reported by aborting.
//
// Input: an options byte (bit 0 keeps the "resS" image by path, bit 1 leaves
// the "res" image out), the image length (16 bits) and bytes, then the stream
// the read pass reads: records of an opcode byte and their words.
#include "fuzz/FuzzProcess.h"

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/scene/transfer/BinaryReadTransfer.h"
#include "runtime/transfer/MemoryCacheReader.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Callers rely on this never returning: the checks below go on to use a pointer right after the
// call that reports it as null.
[[noreturn]] void Fault(const char* what, size_t offset, size_t n)
{
    fprintf(stderr, "resource image fault: %s (offset %zu, %zu bytes)\n", what, offset, n);
    abort();
}

enum Record
{
    kArrayOfBytes,   // then count, offset
    kArrayOfShorts,  // then count, offset
    kArrayOfFloats,  // then count, offset
    kArrayOfDoubles, // then count, offset
    kAddress,        // then offset, size
    kStreamedInfo,   // then two words
    kPlainArray,     // an array stored in the stream itself: count, elements
    kRecordCount,
};

class ImageProgram
{
public:
    // The images and the transfer stay owned by the caller and must outlive this object. The
    // cursor is the transfer's own, so direct reads here and the transfer's array reads advance
    // one shared position.
    ImageProgram(ResourceImage* images[kResourceImageKindCount], BinaryReadTransfer& transfer)
        : m_Transfer(transfer), m_Cursor(transfer.GetCursor())
    {
        for (int kind = 0; kind < kResourceImageKindCount; ++kind)
            m_Images[kind] = images[kind];
    }

    void Run()
    {
        // A step consumes at least its opcode byte, so the loop ends on any input. A record cut
        // short sets the past-end state, which stops the run.
        while (!m_Cursor.IsPastEnd() && m_Cursor.RemainingBytes() > 0)
            Step();
    }

private:
    void Step()
    {
        uint8_t opcode = 0;
        m_Cursor.Read(opcode);
        // The high four bits pick the image and the low four the record, both by remainder, so no
        // opcode is rejected. For example 0x19 gives image kind 1 and 9 % 7 = 2, an array of
        // floats.
        ResourceImageKind kind = (ResourceImageKind)((opcode >> 4) % kResourceImageKindCount);
        switch ((opcode & 0xF) % kRecordCount)
        {
        case kArrayOfBytes: CheckedArray<uint8_t>(kind); break;
        case kArrayOfShorts: CheckedArray<uint16_t>(kind); break;
        case kArrayOfFloats: CheckedArray<float>(kind); break;
        case kArrayOfDoubles: CheckedArray<double>(kind); break;
        case kAddress:
        {
            uint32_t offset = 0;
            uint32_t size = 0;
            m_Cursor.Read(offset);
            m_Cursor.Read(size);
            // With a word missing, offset or size would not be what the stream holds, so the
            // address is not asked for.
            if (m_Cursor.IsPastEnd())
                return;
            m_Cursor.SelectResourceImage(kind);
            const uint8_t* address = m_Cursor.ResourceImageAddress(offset, size);
            // Unlike an array transfer, which must drop the selection itself, a direct address
            // request leaves that to the caller. A selection left here would carry over into the
            // next record, where a plain array must come from the stream.
            m_Cursor.ClearActiveResourceImage();
            CheckInside(kind, address, offset, size);
            break;
        }
        case kStreamedInfo:
        {
            uint32_t first = 0;
            uint32_t second = 0;
            m_Cursor.Read(first);
            m_Cursor.Read(second);
            m_Cursor.SelectResourceImage(kind);
            // The words go in swapped, so the record must return them swapped: the seed's 7 and
            // 4096 give firstValue 4096 and secondValue 7. The path must be the selected image's,
            // or a default one where there is no image.
            StreamedResource record = m_Cursor.StreamedResourceInfo(second, first);
            m_Cursor.ClearActiveResourceImage();
            const ResourceImage* image = m_Images[kind];
            if (record.firstValue != second || record.secondValue != first ||
                record.path != (image != nullptr ? image->Path() : EngineString()))
                Fault("a streamed resource record does not say what was read", first, second);
            break;
        }
        case kPlainArray:
        {
            std::vector<uint32_t> words;
            // No image is selected here, so count and elements both come from the stream. The
            // result is not compared; the record mixes in-stream arrays with image arrays on the
            // same cursor.
            m_Transfer.Transfer(words, "words");
            break;
        }
        }
    }

    template<class Element>
    void CheckedArray(ResourceImageKind kind)
    {
        m_Cursor.SelectResourceImage(kind);
        // Taken before the transfer moves the cursor, so the count and offset can be read again
        // from the stream afterwards, independently of what the transfer made of them.
        size_t before = m_Cursor.Position();
        std::vector<Element> elements;
        m_Transfer.Transfer(elements, "elements");
        if (m_Cursor.HasActiveResourceImage())
            Fault("an array left its image selected", before, 0);
        // An empty array passes whatever count was stored, since that is also how a refused
        // request shows.
        if (elements.empty())
            return;
        // The stream held the count and the offset just read.
        uint32_t stored[2];
        if (!m_Cursor.Reader()->ReadAt(stored, before, sizeof(stored)))
            Fault("an array was taken without its count and offset in the stream", before, 0);
        size_t bytes = elements.size() * sizeof(Element);
        if (stored[0] != elements.size())
            Fault("an image array holds another count than stored", stored[1], bytes);
        const ResourceImage* image = m_Images[kind];
        // The offset is compared first so that the subtraction cannot wrap, and no sum is formed
        // that could overflow. In a 512-byte image, 10 shorts at offset 500 need 20 bytes where 12
        // are left, so returning them is a fault.
        if (image == nullptr || image->Data() == nullptr || stored[1] > image->Size() || bytes > image->Size() - stored[1])
            Fault("an image array was taken from outside its image", stored[1], bytes);
        if (memcmp(elements.data(), image->Data() + stored[1], bytes) != 0)
            Fault("an image array holds other bytes than its image", stored[1], bytes);
    }

    void CheckInside(ResourceImageKind kind, const uint8_t* address, size_t offset, size_t size)
    {
        // Null means the request was refused, which is a valid answer for any offset and size.
        if (address == nullptr)
            return;
        const ResourceImage* image = m_Images[kind];
        if (image == nullptr || image->Data() == nullptr)
            Fault("an address into a missing image", offset, size);
        if (address != image->Data() + offset || offset > image->Size() || size > image->Size() - offset)
            Fault("an address outside its image", offset, size);
        // Touch the bytes so that the sanitizer checks them too.
        volatile uint8_t sum = 0;
        // The volatile sum keeps the compiler from dropping these reads. A size of 0 at the very
        // end of the image reads nothing.
        for (size_t i = 0; i < size; ++i)
            sum = sum + address[i];
        (void)sum;
    }

    BinaryReadTransfer& m_Transfer;
    StreamReadCursor& m_Cursor;
    ResourceImage* m_Images[kResourceImageKindCount];
};

std::string Word(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
std::string MakeRecord(Record record, ResourceImageKind kind, uint32_t first, uint32_t second)
{
    // The shift binds tighter than the or, so the kind lands in the high four bits, where Step
    // looks for it. All seed records have two words; for a plain array these are the count 1 and
    // its single element.
    return std::string(1, (char)(record | kind << 4)) + Word(first) + Word(second);
}

std::string Seed(uint8_t options, const std::string& image, const std::string& stream)
{
    // Sixteen bits hold a length up to 65535; the seeds use 512 bytes or none. The bytes are
    // copied in the host's order.
    uint16_t length = (uint16_t)image.size();
    return std::string(1, (char)options) + std::string(reinterpret_cast<const char*>(&length), 2) + image + stream;
}
} // namespace

void WriteFuzzSeeds()
{
    std::string image;
    // As 13 is odd, the pattern repeats only after 256 bytes, so an array read from a slightly
    // wrong offset holds visibly different bytes.
    for (int i = 0; i < 512; ++i)
        image += (char)(i * 13 + 1);
    // The offsets sit on the image's edges: 64 doubles fill all 512 bytes, the address at 500 with
    // size 12 ends exactly at the end, and 512 with size 0 is the empty range there. The 10 shorts
    // at 500 run 8 bytes over and must come back empty.
    std::string stream = MakeRecord(kArrayOfBytes, kResourceImage, 16, 0) + MakeRecord(kArrayOfFloats, kGPUResourceImage, 8, 64) +
                         MakeRecord(kArrayOfShorts, kResourceImage, 10, 500) + MakeRecord(kArrayOfDoubles, kGPUResourceImage, 64, 0) +
                         MakeRecord(kAddress, kResourceImage, 500, 12) + MakeRecord(kAddress, kResourceImage, 512, 0) +
                         MakeRecord(kArrayOfBytes, kStreamedResourceImage, 4, 0) +
                         MakeRecord(kStreamedInfo, kStreamedResourceImage, 7, 4096) + MakeRecord(kPlainArray, kResourceImage, 1, 99);
    FuzzSeeds::Add("images", Seed(1, image, stream));
    FuzzSeeds::Add("images-without-res", Seed(3, image, stream));
    FuzzSeeds::Add("streamed-loaded-whole", Seed(0, image, stream));
    FuzzSeeds::Add("empty-image", Seed(1, std::string(), stream));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    uint8_t options = input.Take<uint8_t>();
    std::string imageBytes = input.TakeBytes(input.Take<uint16_t>());
    std::string stream = input.TakeRest();

    std::unique_ptr<ResourceImage> owned[kResourceImageKindCount];
    ResourceImage* images[kResourceImageKindCount] = {nullptr, nullptr, nullptr};
    for (int kind = 0; kind < kResourceImageKindCount; ++kind)
    {
        // The pointer stays null, which is how both the cursor and the checks see a missing image.
        if (kind == kResourceImage && (options & 2) != 0)
            continue;
        std::string path = WriteScratchFile(std::string("level0.") + ResourceImageExtension((ResourceImageKind)kind),
                                            imageBytes.data(), imageBytes.size());
        bool keepPathOnly = kind == kStreamedResourceImage && (options & 1) != 0;
        owned[kind] = std::make_unique<ResourceImage>(path, keepPathOnly);
        images[kind] = owned[kind].get();
        // An image kept by path must hold no data and report size 0; one loaded whole must have
        // the file's exact length.
        if (keepPathOnly ? images[kind]->Data() != nullptr || images[kind]->Size() != 0
                         : images[kind]->Size() != imageBytes.size())
            Fault("an image holds another size than its file", 0, images[kind]->Size());
        if (!keepPathOnly && !imageBytes.empty() && memcmp(images[kind]->Data(), imageBytes.data(), imageBytes.size()) != 0)
            Fault("an image holds other bytes than its file", 0, imageBytes.size());
    }

    DynamicArray<UInt8> array(kMemTempAlloc);
    array.assign(reinterpret_cast<const UInt8*>(stream.data()), reinterpret_cast<const UInt8*>(stream.data()) + stream.size());
    MemoryCacheReader reader(array);
    BinaryReadTransfer transfer(kTransferFromSerializedFile);
    transfer.GetCursor().Begin(reader, 0, array.size());
    // The cursor only borrows the images. They are declared before the transfer and so are
    // destroyed after it.
    transfer.GetCursor().SetResourceImages(images[kGPUResourceImage], images[kResourceImage], images[kStreamedResourceImage]);
    ImageProgram(images, transfer).Run();
    transfer.GetCursor().EndReading();
    return 0;
}
