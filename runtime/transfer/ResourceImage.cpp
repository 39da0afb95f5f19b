// Loading a companion file into memory.
#include "runtime/transfer/ResourceImage.h"

#include "runtime/core/files/File.h"
#include "runtime/core/files/WholeFile.h"
#include "runtime/core/log/Log.h"

#include <algorithm>
#include <cstring>

const char* ResourceImageExtension(ResourceImageKind kind)
{
    static const char* const kExtensions[kResourceImageKindCount] = { "resG", "res", "resS" };
    return kind >= 0 && kind < kResourceImageKindCount ? kExtensions[kind] : "";
}

ResourceImage::ResourceImage(std::string_view path, bool keepPathOnly) : m_Data(nullptr), m_Size(0), m_Path(path)
{
    if (keepPathOnly)
        return;
    int size = FileSizeOfPath(m_Path);
    if (size <= 0)
        return;

    m_Data = (uint8_t*)QORTA_MALLOC_ALIGNED(kMemResource, (size_t)size, 16);
    int count = 0;
    File file;
    if (file.Open(m_Path, kReadPermission, kSilentReturnOnOpenFail))
    {
        count = std::max(file.Read(0, m_Data, (size_t)size), 0);
        file.Close();
    }
    if (count < size)
    {
        LogString(kLogModeError, "Resource image couldn't be loaded completely");
        // Objects must never see the uninitialised tail: it is zeroed and
        // left out of the size, so that ranges into it fail their checks.
        memset(m_Data + count, 0, (size_t)(size - count));
    }
    m_Size = (size_t)count;
}

ResourceImage::~ResourceImage()
{
    if (m_Data != nullptr)
        QORTA_FREE(kMemResource, m_Data);
}
