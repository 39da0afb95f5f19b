// The native-name map of texture IDs.
#include "runtime/gfx/TextureIdMap.h"

#include "runtime/scene/object/IntKeyHashMap.h"

namespace
{
typedef IntKeyHashMap<intptr_t, kMemGfxDevice> NativeNameMap;
const int32_t kEmptyKey = -1;
const int32_t kDeletedKey = -2;
const size_t kMinimumBuckets = 32;

NativeNameMap* gMap = nullptr;

NativeNameMap& Map()
{
    TextureIdMap::Initialize();
    return *gMap;
}
} // namespace

void TextureIdMap::Initialize()
{
    if (gMap != nullptr)
        return;
    // Lives as long as the process: device constructors set it up, and
    // texture IDs outlive any one device.
    static NativeNameMap map(kMinimumBuckets);
    map.set_empty_key(kEmptyKey);
    map.set_deleted_key(kDeletedKey);
    gMap = &map;
}

intptr_t TextureIdMap::Find(int textureID)
{
    if (textureID == kEmptyKey || textureID == kDeletedKey)
        return 0;
    NativeNameMap& map = Map();
    NativeNameMap::const_iterator it = map.find(textureID);
    return it != map.end() ? it->second : 0;
}

void TextureIdMap::Update(int textureID, intptr_t nativeName)
{
    // The map's two reserved keys can never hold a name.
    if (textureID == kEmptyKey || textureID == kDeletedKey)
        return;
    Map()[textureID] = nativeName;
}

void TextureIdMap::Remove(int textureID)
{
    if (textureID == kEmptyKey || textureID == kDeletedKey)
        return;
    Map().erase(textureID);
}
