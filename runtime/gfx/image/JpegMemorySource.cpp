// The memory source manager: libjpeg's source fields followed by the two
// bytes of the end-of-image marker served once the block is used up.
#include "runtime/gfx/image/JpegMemorySource.h"

#include <jerror.h>

namespace
{
struct JpegMemorySourceManager
{
    jpeg_source_mgr pub;
    JOCTET endOfImage[2];
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// Only called once the block is exhausted: warn, then hand out an
// end-of-image marker so that the decoder finishes what it has.
boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    JpegMemorySourceManager* source = reinterpret_cast<JpegMemorySourceManager*>(cinfo->src);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->endOfImage[0] = 0xFF;
    source->endOfImage[1] = JPEG_EOI;
    source->pub.next_input_byte = source->endOfImage;
    source->pub.bytes_in_buffer = 2;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = cinfo->src;
    while (count > (long)source->bytes_in_buffer)
    {
        count -= (long)source->bytes_in_buffer;
        FillInputBuffer(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= (size_t)count;
}
} // namespace

void SetJpegMemorySource(j_decompress_ptr cinfo, const uint8_t* data, size_t size)
{
    // Our init_source marks a manager as ours: writing our marker bytes into
    // someone else's (smaller) manager would run past it.
    if (cinfo->src == nullptr || cinfo->src->init_source != &InitSource)
        cinfo->src = static_cast<jpeg_source_mgr*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT,
                                       sizeof(JpegMemorySourceManager)));
    jpeg_source_mgr* source = cinfo->src;
    source->init_source = &InitSource;
    source->fill_input_buffer = &FillInputBuffer;
    source->skip_input_data = &SkipInputData;
    source->resync_to_restart = &jpeg_resync_to_restart;
    source->term_source = &TermSource;
    source->next_input_byte = data;
    source->bytes_in_buffer = size;
}
