// ProceduralMaterial: inputs and their scripting operations, references,
// the generation steps run on the worker, image inputs asked for by the kit,
// clones, animation and the stored form.
#include "runtime/shaders/procedural/ProceduralMaterial.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/TruncateToInt.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/Mutex.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/PixelBufferView.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/shaders/procedural/SubstanceSystem.h"

#include <algorithm>
#include <cstring>

namespace
{
// The first three steps are 64, 128 and 256 MiB in bytes; the last entry is 0.
const uint32_t kProceduralBudgets[4] = {64u << 20, 128u << 20, 256u << 20, 0};

// While kLinkTimeConstants is set, ApplyInputs does not push these two inputs. SetInputValueNow
// therefore has to link the material again when one of them is set.
bool IsLinkTimeInput(const EngineString& name) { return name == "$outputsize" || name == "$randomseed"; }

// One colour into every pixel of an image input's memory image (RGBA32,
// RGB24 or Alpha8; the compressed formats stay as they are).
void FillProceduralImage(std::vector<uint8_t>& image, int format, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // RGBA32 and RGB24 copy the leading 4 or 3 bytes of this array. Alpha8 is handled apart in the
    // loop because its single byte is the alpha, not the first byte, which is red.
    const uint8_t rgba[4] = {r, g, b, a};
    const int size = format == kTexFormatRGBA32 ? 4 : format == kTexFormatRGB24 ? 3 : format == kTexFormatAlpha8 ? 1 : 0;
    if (size == 0)
        return;
    // The bound admits whole pixels only: in a 10-byte RGB24 image three pixels are filled and the
    // last byte is left alone.
    for (size_t i = 0; i + size <= image.size(); i += size)
        if (size == 1)
            image[i] = a;
        else
            memcpy(&image[i], rgba, size);
}
} // namespace

// An index outside 0-3 gives 1 rather than 0, because 0 is itself one of the table's values.
uint32_t ProceduralBudgetBytes(int index) { return index >= 0 && index <= 3 ? kProceduralBudgets[index] : 1u; }

// Kinds 0-3 hold one to four floats, and 4, 8, 9 and 10 hold one to four integers. Any other kind
// gives 0, which makes the loops over components do nothing. A new integer kind must also be added
// to SubstanceKindIsInteger.
int SubstanceKindComponents(int kind)
{
    switch (kind)
    {
    case 0:
    case 4: return 1;
    case 1:
    case 8: return 2;
    case 2:
    case 9: return 3;
    case 3:
    case 10: return 4;
    default: return 0;
    }
}

bool SubstanceKindIsInteger(int kind) { return kind == 4 || kind == 8 || kind == 9 || kind == 10; }

// Code that wants rounding adds 0.5 before the call: 2.6 becomes 3.1 and then 3.
int32_t SubstanceValueToInteger(float value) { return TruncateToInt(value); }

// One mutex guards the inputs of all materials and is created on first use. It must allow nested
// locking by the same thread: SetProceduralTexture holds it while calling SetInputValue, which
// locks it again.
Mutex& ProceduralInputMutex()
{
    static Mutex mutex;
    return mutex;
}

ProceduralMaterial::ProceduralMaterial(MemoryLabel label, int creationMode) : Qorta::Material(label, creationMode)
{
    if (SubstanceSystem* system = SubstanceSystemInstance())
        m_LoadBatch = system->GetLoadBatch();
}

ProceduralMaterial::~ProceduralMaterial()
{
    if (SubstanceSystem* system = SubstanceSystemInstance())
    {
        // The destructor is entered with the object map locked. The lock is given up while the
        // system unregisters the material, then taken back because the lookup of the textures
        // below uses the variant that does not lock.
        UnlockObjectMap();
        system->UnregisterMaterial(this);
        LockObjectMap();
    }
    // The linked data and the input images are released after unregistering, so the system is told
    // to let go of the material while they still exist.
    ReleaseLinkedData();
    ReleaseInputImages();
    // Textures that outlive their material must not reach it any more.
    for (const PPtr<ProceduralTexture>& reference : m_Textures)
        if (auto* texture = dynamic_cast<ProceduralTexture*>(Object::InstanceIDToObjectNoLock(reference.GetInstanceID())))
            if (texture->m_Owner == this)
                texture->m_Owner = nullptr;
}

// --- loading

void ProceduralMaterial::AwakeOnLoadingThread()
{
    // On this thread references resolve only to objects that are already read. The alpha sources
    // come second because they walk the texture pointers that the first call fills.
    ResolveReferences(true);
    ResolveAlphaSources();
    if (m_LoadingBehavior == 1 || m_LoadingBehavior == 4)
        if (SubstanceSystem* system = SubstanceSystemInstance())
            system->QueueForLinking(this);
}

void ProceduralMaterial::AwakeAfterLoad(int mode)
{
    Qorta::Material::AwakeAfterLoad(mode);
    SubstanceSystem* system = SubstanceSystemInstance();
    // With bit 0x2 clear the references are resolved in this call, this time through the ordinary
    // Resolve. Loading behaviours 0 and 5 are not queued, so their textures are not generated
    // merely by loading.
    if ((mode & 0x2) == 0)
    {
        ResolveReferences(false);
        ResolveAlphaSources();
        if (m_LoadingBehavior != 0 && m_LoadingBehavior != 5 && system != nullptr)
            system->QueueForGeneration(this);
    }
    if (system != nullptr)
        system->RegisterAnimated(this);
}

namespace
{
// A reference on the loading thread resolves only to an object already loaded.
template<class T>
T* ResolveLoaded(PPtr<T>& reference, bool loadingThread)
{
    if (reference.GetInstanceID() == 0)
        return nullptr;
    T* object;
    if (loadingThread)
    {
        // The lookup does not lock by itself, so the object map is locked around it, and the cast
        // is done before the lock is released.
        LockObjectMap();
        object = dynamic_cast<T*>(Object::InstanceIDToObjectNoLock(reference.GetInstanceID()));
        UnlockObjectMap();
        // Objects of the same load are handed to the main thread only after
        // it; the ones already read count as loaded.
        if (object == nullptr)
            object = dynamic_cast<T*>(PersistentManagerInstance().PendingObjectFor(reference.GetInstanceID()));
    }
    else
        object = reference.Resolve();
    // A reference that finds nothing, or an object of another type, is reset to 0. A later call
    // then returns null at once instead of trying again.
    if (object == nullptr)
        reference.SetInstanceID(0);
    return object;
}
} // namespace

// Turns the stored references into the raw pointers that generation uses. Failure is recorded as
// kBroken, which makes StartComputation return without work.
void ProceduralMaterial::ResolveReferences(bool loadingThread)
{
    if (m_Textures.empty())
    {
        m_Flags |= kBroken;
        return;
    }
    m_Package = ResolveLoaded(m_SubstancePackage, loadingThread);
    // Behaviour 3 is the one case that may go on without a package; RebuildTextures does not queue
    // such materials for generation.
    if (m_Package == nullptr && m_LoadingBehavior != 3)
    {
        m_Flags |= kBroken;
        return;
    }
    // The ordinal counts image inputs, not all inputs: for float, image, float, image the entries
    // are 0 and 1. ApplyInputs and ApplyTextureInput count the same way to find the entry of an
    // input.
    size_t ordinal = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != kProceduralKitImage)
            continue;
        if (m_ImageInputs.size() <= ordinal)
            m_ImageInputs.resize(ordinal + 1);
        m_ImageInputs[ordinal].source = ResolveLoaded(input.value.texture, loadingThread);
        ++ordinal;
    }
    // The pointers run parallel to m_Textures. An early return below leaves the remaining ones
    // null, which is why code that walks them checks for null.
    m_TexturePointers.assign(m_Textures.size(), nullptr);
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = ResolveLoaded(m_Textures[i], loadingThread);
        if (texture == nullptr)
        {
            m_Flags |= kBroken;
            return;
        }
        m_TexturePointers[i] = texture;
        // The destructor undoes this link for textures that still name this material as their
        // owner.
        texture->SetOwnerMaterial(this);
    }
}

void ProceduralMaterial::ResolveAlphaSources()
{
    for (ProceduralTexture* texture : m_TexturePointers)
    {
        // A texture that already has an alpha UID is left alone, so running this again after
        // loading does not replace an earlier match.
        if (texture == nullptr || texture->m_AlphaSource == 0 || texture->GetPackageAlphaUID() != 0)
            continue;
        for (ProceduralTexture* other : m_TexturePointers)
            if (other != nullptr && other->m_Type == texture->m_AlphaSource)
            {
                texture->SetPackageAlphaUID(other->GetPackageUID());
                break;
            }
    }
}

// --- inputs

SubstanceInput* ProceduralMaterial::FindInput(const EngineString& name)
{
    // The first input of that name wins. The pointer leads into m_Inputs, so it should be used
    // only while the input mutex is held and the list is not resized.
    for (SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

bool ProceduralMaterial::HasProceduralProperty(const EngineString& name)
{
    Mutex::AutoLock lock(ProceduralInputMutex());
    return FindInput(name) != nullptr;
}

bool ProceduralMaterial::GetProceduralBoolean(const EngineString& name)
{
    Mutex::AutoLock lock(ProceduralInputMutex());
    const SubstanceInput* input = FindInput(name);
    // The setter stores exactly 0 or 1, and anything above 0.5 reads as true. An unknown name
    // reads as false.
    return input != nullptr && input->value.scalar[0] > 0.5f;
}

void ProceduralMaterial::SetProceduralBoolean(const EngineString& name, bool value)
{
    SubstanceValue v;
    v.scalar[0] = value ? 1.0f : 0.0f;
    SetInputValue(name, v);
}

float ProceduralMaterial::GetProceduralFloat(const EngineString& name)
{
    Mutex::AutoLock lock(ProceduralInputMutex());
    const SubstanceInput* input = FindInput(name);
    return input != nullptr ? input->value.scalar[0] : 0.0f;
}

void ProceduralMaterial::SetProceduralFloat(const EngineString& name, float value)
{
    SubstanceValue v;
    v.scalar[0] = value;
    SetInputValue(name, v);
}

ColorRGBAf ProceduralMaterial::GetProceduralVector(const EngineString& name)
{
    Mutex::AutoLock lock(ProceduralInputMutex());
    const SubstanceInput* input = FindInput(name);
    if (input == nullptr)
        return ColorRGBAf(0, 0, 0, 0);
    // All four scalars are returned whatever the kind. For an input with fewer components the
    // setter ignores the surplus ones.
    return ColorRGBAf(input->value.scalar[0], input->value.scalar[1], input->value.scalar[2], input->value.scalar[3]);
}

void ProceduralMaterial::SetProceduralVector(const EngineString& name, const ColorRGBAf& value)
{
    SubstanceValue v;
    v.scalar[0] = value.r, v.scalar[1] = value.g, v.scalar[2] = value.b, v.scalar[3] = value.a;
    SetInputValue(name, v);
}

int ProceduralMaterial::GetProceduralEnum(const EngineString& name)
{
    Mutex::AutoLock lock(ProceduralInputMutex());
    const SubstanceInput* input = FindInput(name);
    if (input == nullptr)
        return -1;
    // The result is a position in enumValues, not the stored value. With items 10, 20 and 30 a
    // stored 20 returns 1, and setting index 1 stores 20 again. A value that matches no item gives
    // -1.
    const int value = SubstanceValueToInteger(input->value.scalar[0]);
    for (size_t i = 0; i < input->enumValues.size(); ++i)
        if (input->enumValues[i].value == value)
            return (int)i;
    return -1;
}

void ProceduralMaterial::SetProceduralEnum(const EngineString& name, int index)
{
    SubstanceValue v;
    {
        // The item's value is copied out under the lock, which ends before SetInputValue runs. An
        // unknown name or an index out of range changes nothing.
        Mutex::AutoLock lock(ProceduralInputMutex());
        const SubstanceInput* input = FindInput(name);
        if (input == nullptr || index < 0 || index >= (int)input->enumValues.size())
            return;
        v.scalar[0] = (float)input->enumValues[index].value;
    }
    SetInputValue(name, v);
}

Texture2D* ProceduralMaterial::GetProceduralTexture(const EngineString& name)
{
    Mutex::AutoLock lock(ProceduralInputMutex());
    SubstanceInput* input = FindInput(name);
    if (input == nullptr || input->internalType != kProceduralKitImage)
        return nullptr;
    return input->value.texture.Resolve();
}

void ProceduralMaterial::SetProceduralTexture(const EngineString& name, Texture2D* texture)
{
    Mutex::AutoLock lock(ProceduralInputMutex());
    size_t ordinal = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        // The position among the inputs of type 8 selects the entry in m_ImageInputs, so it has to
        // agree with the count made in ResolveReferences.
        if (input.type != 8)
            continue;
        if (input.name == name)
        {
            if (ordinal >= m_ImageInputs.size())
                return;
            // The generation reads its pixels from this source pointer. It is replaced at once,
            // while the reference stored in the input goes through SetInputValue.
            m_ImageInputs[ordinal].source = texture;
            SubstanceValue v;
            v.texture = PPtr<Texture2D>(texture);
            SetInputValue(name, v);
            return;
        }
        ++ordinal;
    }
}

bool ProceduralMaterial::IsProceduralPropertyCached(const EngineString& name)
{
    const SubstanceInput* input = FindInput(name);
    return input != nullptr && (input->flags & SubstanceInput::kCached) != 0;
}

// A cached input is pushed as a hint in the second pass of every generation, unless it carries
// kNeverHint, and it counts as a change there even if its value stayed the same.
void ProceduralMaterial::CacheProceduralProperty(const EngineString& name, bool cached)
{
    if (SubstanceInput* input = FindInput(name))
        input->flags = cached ? input->flags | SubstanceInput::kCached : input->flags & ~SubstanceInput::kCached;
}

void ProceduralMaterial::ClearCache()
{
    for (SubstanceInput& input : m_Inputs)
        input.flags &= ~SubstanceInput::kCached;
    // Set before the material is queued, so that the generation requested here already sees the
    // flag.
    m_Flags |= kTrimAfterGeneration;
    if (SubstanceSystem* system = SubstanceSystemInstance())
        system->QueueForGeneration(this);
}

void ProceduralMaterial::SetCacheSize(int size)
{
    m_CacheSize = size;
    // Sizes 0 and 1 become steps 1 and 2, sizes 2 and 3 share step 3, and any other value falls
    // back to step 0.
    m_BudgetStep = size == 0 ? 1 : size == 1 ? 2 : (size == 2 || size == 3) ? 3 : 0;
}

void ProceduralMaterial::RebuildTextures()
{
    // A clone that still shares its source's textures must get its own before anything is
    // generated, so this test comes before the others. InitializeClone then queues it for linking
    // instead of generation.
    if (m_Flags & kCloneUninitialised)
        InitializeClone();
    else if (m_LoadingBehavior == 3)
        return;
    else if (SubstanceSystem* system = SubstanceSystemInstance())
        system->QueueForGeneration(this);
}

// Queues the rebuild first and then blocks until the system is done with this material. Without a
// system it returns at once.
void ProceduralMaterial::RebuildTexturesImmediately()
{
    RebuildTextures();
    if (SubstanceSystem* system = SubstanceSystemInstance())
        system->WaitForMaterial(this);
}

bool ProceduralMaterial::IsProcessing() const
{
    SubstanceSystem* system = SubstanceSystemInstance();
    return system != nullptr && system->IsMaterialBusy(const_cast<ProceduralMaterial*>(this));
}

void ProceduralMaterial::StopRebuilds()
{
    if (SubstanceSystem* system = SubstanceSystemInstance())
        system->ClearGenerationQueue();
}

bool ProceduralMaterial::IsLoadTimeGenerated() const
{
    // Apart from animated materials, this is the same choice of behaviours that AwakeAfterLoad
    // queues for generation.
    return (m_Flags & kAnimated) != 0 || (m_LoadingBehavior != 0 && m_LoadingBehavior != 5);
}

ProceduralTexture* ProceduralMaterial::GetGeneratedTexture(const EngineString& name) const
{
    for (ProceduralTexture* texture : m_TexturePointers)
        if (texture != nullptr && name == texture->GetObjectName())
            return texture;
    return nullptr;
}

void ProceduralMaterial::SetInputValue(const EngineString& name, const SubstanceValue& value)
{
    Mutex::AutoLock lock(ProceduralInputMutex());
    // Unknown names are dropped here, before they reach the queue. With a system the change is
    // handed over to it; without one it is applied directly on the calling thread.
    if (FindInput(name) == nullptr)
        return;
    if (SubstanceSystem* system = SubstanceSystemInstance())
        system->QueueInputChange(this, name, value);
    else
        SetInputValueNow(name, value);
}

// Fits the value to the input's rules, stores it if it differs, and marks the input so that the
// next generation pushes it. Nothing is generated from here.
void ProceduralMaterial::SetInputValueNow(const EngineString& name, const SubstanceValue& given)
{
    Mutex::AutoLock lock(ProceduralInputMutex());
    SubstanceInput* input = FindInput(name);
    if (input == nullptr)
        return;
    // The caller's value is const, so the corrections below work on a copy.
    SubstanceValue value = given;
    const int n = SubstanceKindComponents(input->internalType);
    const bool integer = SubstanceKindIsInteger(input->internalType);
    if (input->type == 7 && !input->enumValues.empty())
    {
        // An enum accepts only values from its list and otherwise falls back to the first item:
        // with 10, 20 and 30, a wanted 25 is stored as 10.
        const int wanted = SubstanceValueToInteger(value.scalar[0]);
        bool found = false;
        for (const SubstanceEnumItem& item : input->enumValues)
            found = found || item.value == wanted;
        if (!found)
            value.scalar[0] = (float)input->enumValues[0].value;
    }
    else if (input->flags & SubstanceInput::kClamp)
    {
        for (int i = 0; i < n; ++i)
        {
            float& v = value.scalar[i];
            if (!integer)
                v = v < input->minimum ? input->minimum : std::min(v, input->maximum);
            else
            {
                // Integers are rounded before they are compared with the limits: with limits 0 and
                // 2, an input of 2.6 rounds to 3 and is stored as 2. The branch without clamping
                // rounds in the same way.
                const int r = SubstanceValueToInteger(v + 0.5f), lo = SubstanceValueToInteger(input->minimum),
                          hi = SubstanceValueToInteger(input->maximum);
                v = (float)(r < lo ? lo : std::min(r, hi));
            }
        }
    }
    else if (integer)
        for (int i = 0; i < n; ++i)
            value.scalar[i] = (float)SubstanceValueToInteger(value.scalar[i] + 0.5f);

    bool changed = false;
    // Assigning a texture counts as a change even if it is the same one. Numbers are compared bit
    // by bit, and only over the components the kind has, so surplus scalars neither trigger a
    // generation nor get stored.
    if (input->type == 8)
    {
        input->value.texture = value.texture;
        changed = true;
    }
    else if (n > 0 && memcmp(input->value.scalar, value.scalar, sizeof(float) * n) != 0)
    {
        memcpy(input->value.scalar, value.scalar, sizeof(float) * n);
        changed = true;
    }
    if (changed)
    {
        input->flags |= SubstanceInput::kChanged;
        // The cache folder is named after m_Hash, which this method leaves as it is. The flag
        // therefore keeps textures made with the new value out of that folder, and stops the old
        // ones from being loaded for it.
        if (m_LoadingBehavior == 4 || m_LoadingBehavior == 5)
            m_Flags |= kCacheStale;
    }
    if ((m_Flags & kLinkTimeConstants) && IsLinkTimeInput(input->name))
    {
        // The linked data was built with these inputs as constants, so it is released and the
        // material is packed again by itself. With the flag cleared, ApplyInputs pushes both of
        // them like other inputs from now on. This happens even when the value did not change.
        m_Flags &= ~kLinkTimeConstants;
        ReleaseLinkedData();
        PackSubstances(std::vector<ProceduralMaterial*>{this});
    }
}

// --- generation (worker thread)

bool ProceduralMaterial::StartComputation(ProceduralGenerationRequest& request)
{
    // True tells the caller that there is nothing left to do, which also holds for a broken
    // material. False means that no computation was run.
    if (m_Flags & kBroken)
        return true;
    SubstanceSystem* system = SubstanceSystemInstance();
    std::set<uint32_t> loaded;
    if (LoadFromCache(loaded))
    {
        // All textures came from the cache, so the pending pushes are dropped without asking for
        // the kit handle.
        for (SubstanceInput& input : m_Inputs)
            input.flags &= ~SubstanceInput::kMustPush;
        return true;
    }
    ProceduralKitHandle* handle = GetKitHandle();
    if (system == nullptr || handle == nullptr)
        return false;
    system->SwitchBudgetToCurrent();
    bool changed = false;
    std::set<uint32_t> altered;
    // The first pass pushes input values and collects the textures they affect, then requests
    // those outputs. The second pass repeats both steps as hints and clears the input flags. The
    // order matters: the outputs depend on the UIDs the inputs added, and the second pass still
    // needs the flags that the first one read.
    ApplyInputs(0, changed, altered);
    // A readable material has all its textures regenerated, not just those its changed inputs
    // affect.
    if (IsReadable())
        for (ProceduralTexture* texture : m_TexturePointers)
            if (texture != nullptr)
                altered.insert(texture->GetPackageUID());
    ApplyOutputs(0, changed, altered, loaded);
    ApplyInputs(1, changed, altered);
    ApplyOutputs(1, changed, altered, loaded);
    if (IsReadable() || changed)
    {
        // A failed start is logged and the steps after it still run, so the handle is finished on
        // this path as well as on the one without a computation.
        if (ProceduralKitHandleCompute(handle) != kProceduralKitOK)
            LogString(kLogModeError, "Failed to start substance computation", GetInstanceID());
        ProceduralKitHandleFinish(handle);
        SaveToCache(request.outputs, loaded);
        return true;
    }
    ProceduralKitHandleFinish(handle);
    return false;
}

void ProceduralMaterial::ApplyInputs(int pass, bool& changed, std::set<uint32_t>& altered)
{
    ProceduralKitHandle* handle = GetKitHandle();
    Mutex::AutoLock lock(ProceduralInputMutex());
    size_t imageOrdinal = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        const bool image = input.internalType == kProceduralKitImage;
        // The ordinal is taken and advanced before any input is skipped. Otherwise an unchanged
        // image would shift the entries of the images after it.
        const size_t ordinal = imageOrdinal;
        if (image)
            ++imageOrdinal;
        if ((m_Flags & kLinkTimeConstants) && IsLinkTimeInput(input.name))
            continue;
        if (pass == 0)
        {
            if ((input.flags & (SubstanceInput::kChanged | SubstanceInput::kMustPush)) == 0)
                continue;
            const int kind = input.internalType;
            // The kit is given integer kinds as int32 values while the input stores floats. The
            // array lives outside the branch so that the pointer stays valid until the push below.
            int32_t integers[4];
            const void* value = nullptr;
            if (kind >= 0 && kind <= 3)
                value = input.value.scalar;
            else if (SubstanceKindIsInteger(kind))
            {
                for (int i = 0; i < 4; ++i)
                    integers[i] = SubstanceValueToInteger(input.value.scalar[i]);
                value = integers;
            }
            else if (image)
            {
                if (ordinal < m_ImageInputs.size())
                    value = &m_ImageInputs[ordinal].record;
                else
                    LogString(kLogModeError, "failed to apply substance input image", GetInstanceID());
            }
            else
                LogString(kLogModeError, "unsupported substance input type", GetInstanceID());
            if (value != nullptr &&
                ProceduralKitHandlePushInput(handle, 0, input.internalIndex, kind, value) != kProceduralKitOK)
                LogString(kLogModeError, "Failed to apply substance input", GetInstanceID());
            // Each pushed input adds the textures it influences, and the set removes duplicates.
            // ApplyOutputs selects its textures from this set.
            altered.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
            continue;
        }
        // Inputs that changed or are cached are announced again without a value, as hints.
        // kChanged is cleared here and not in the first pass, because this test still depends on
        // it.
        if (input.flags & (SubstanceInput::kChanged | SubstanceInput::kCached))
        {
            if ((input.flags & SubstanceInput::kNeverHint) == 0 &&
                ProceduralKitHandlePushInput(handle, kProceduralKitPushHint, input.internalIndex, input.internalType,
                                             nullptr) != kProceduralKitOK)
                LogString(kLogModeError, "Failed to apply substance input as hint", GetInstanceID());
            changed = true;
            input.flags &= ~SubstanceInput::kChanged;
        }
        if (input.flags & SubstanceInput::kMustPush)
        {
            changed = true;
            input.flags &= ~SubstanceInput::kMustPush;
        }
    }
}

void ProceduralMaterial::ApplyOutputs(int pass, bool& changed, std::set<uint32_t>& altered,
                                      const std::set<uint32_t>& loaded)
{
    SubstanceSystem* system = SubstanceSystemInstance();
    // A texture that was never uploaded has width 0 and is requested even if no input affects it,
    // so new textures get their first pixels.
    if (pass == 0)
        for (ProceduralTexture* texture : m_TexturePointers)
            if (texture != nullptr && texture->m_UploadedWidth == 0)
            {
                altered.insert(texture->GetPackageUID());
                changed = true;
            }
    // The map is rebuilt in both passes. Textures are selected by package UID but routed by linked
    // UID, so the two must not be mixed up.
    system->m_OutputRouting.clear();
    std::vector<uint32_t> uids;
    for (ProceduralTexture* texture : m_TexturePointers)
        if (texture != nullptr && altered.count(texture->GetPackageUID()) != 0 &&
            loaded.count(texture->GetPackageUID()) == 0)
        {
            system->m_OutputRouting[texture->GetLinkedUID()] = texture;
            uids.push_back(texture->GetLinkedUID());
        }
    if (uids.empty())
    {
        // With no texture to make, changed is reset as well. This keeps StartComputation from
        // computing for inputs that affect nothing, or whose textures all came from the cache.
        altered.clear();
        changed = false;
        return;
    }
    const uint32_t flags = pass == 0 ? kProceduralKitOutputsByUID : kProceduralKitOutputsByUID | kProceduralKitPushHint;
    if (ProceduralKitHandlePushOutputs(GetKitHandle(), flags, uids.data(), (uint32_t)uids.size()) != kProceduralKitOK)
        LogString(kLogModeError, "Failed to apply substance texture outputs", GetInstanceID());
}

// Fills the image the kit asks for: finds the input's entry, sizes its buffers to the request,
// copies the source texture in, and widens the samples for 16-bit formats. The finished record is
// then copied back to the caller.
void ProceduralMaterial::ApplyTextureInput(uint32_t inputIndex, ProceduralKitImageRecord* record)
{
    size_t ordinal = 0;
    const SubstanceInput* found = nullptr;
    for (const SubstanceInput& input : m_Inputs)
    {
        if (input.internalIndex == inputIndex)
        {
            found = &input;
            break;
        }
        if (input.internalType == kProceduralKitImage)
            ++ordinal;
    }
    if (found == nullptr || ordinal >= m_ImageInputs.size() || record == nullptr)
    {
        LogString(kLogModeError, "Failed to push Substance texture input", GetInstanceID());
        return;
    }
    const int kitFormat = record->wantedFormat;
    int format;
    bool sixteen = false;
    // Maps the kit's format numbers to engine formats. Formats 16 and 24 are first filled as 8-bit
    // RGBA or RGB and widened near the end.
    switch (kitFormat)
    {
    case 0: format = kTexFormatRGBA32; break;
    case 1: format = kTexFormatDXT1; break;
    case 8: format = kTexFormatRGB24; break;
    case 9: format = kTexFormatDXT3; break;
    case 12: format = kTexFormatAlpha8; break;
    case 16: format = kTexFormatRGBA32, sixteen = true; break;
    case 17: format = kTexFormatDXT5; break;
    case 24: format = kTexFormatRGB24, sixteen = true; break;
    default:
        LogString(kLogModeError, "Failed to push Substance texture input : unsupported format", GetInstanceID());
        return;
    }
    ProceduralImageInput& entry = m_ImageInputs[ordinal];
    // Each side is limited to 0-4096, so a request for 8192 is served with 4096.
    const int width = std::max(0, std::min(record->wantedWidth, 4096));
    const int height = std::max(0, std::min(record->wantedHeight, 4096));
    // The comparison uses the sizes as requested, not the limited ones, so a repeated request for
    // 8192 matches and the buffers are reused. The pixels are filled again in either case.
    const bool same = entry.hasImage && entry.record.wantedWidth == record->wantedWidth &&
                      entry.record.wantedHeight == record->wantedHeight &&
                      entry.record.wantedFormat == record->wantedFormat;
    if (!same)
    {
        // ApplyInputs hands the kit the address of this very record, so the caller may pass it
        // back; memcpy must not be given the same memory twice.
        if (&entry.record != record)
            memcpy(&entry.record, record, sizeof(ProceduralKitImageRecord));
        entry.record.texture.width = (uint16_t)width;
        entry.record.texture.height = (uint16_t)height;
        entry.record.texture.pixelFormat = (uint8_t)kitFormat;
        entry.record.texture.channelOrder = 0;
        entry.record.texture.mipCount = record->wantedMipCount;
        entry.image.assign((size_t)std::max(0, ImageByteSizeForFormat(width, height, (TextureFormat)format)), 0);
        entry.imageWidth = width, entry.imageHeight = height, entry.imageFormat = format;
        entry.hasImage = true;
        // The old 16-bit buffer is freed before a new one is chosen, since the new request may
        // differ in size or need none.
        if (entry.buffer16 != nullptr)
            QORTA_FREE(kMemSubstance, entry.buffer16);
        entry.buffer16 = nullptr;
        if (sixteen)
        {
            // Four or three channels of two bytes each: 256 by 256 in format 16 takes 524288
            // bytes.
            const size_t bytes = (size_t)width * height * (kitFormat == 16 ? 8 : 6);
            entry.buffer16 = bytes != 0 ? QORTA_MALLOC_ALIGNED(kMemSubstance, bytes, 16) : nullptr;
            if (entry.buffer16 == nullptr && bytes != 0)
            {
                LogString(kLogModeError, "Could not allocate memory for textureInput.buffer (ApplyTextureInput)");
                return;
            }
            entry.record.texture.pixels = entry.buffer16;
        }
        else
            entry.record.texture.pixels = entry.image.data();
    }
    PixelBufferView view;
    // The pixel size is raised to at least 1, so the row length does not become 0 for a format
    // that reports no whole bytes per pixel.
    const int rowBytes = width * std::max(1, (int)BytesPerPixelForFormat((TextureFormat)format));
    PixelBufferView::Set(view, width, height, rowBytes, (TextureFormat)format, entry.image.data());
    const bool viewable = view.data != nullptr;
    if (entry.source != nullptr)
    {
        // The copied rows are flipped before they are handed over, so the kit receives them in the
        // opposite vertical order.
        if (viewable && entry.source->CopyImageOut(view, 0))
            PixelBufferView::FlipVertically(view);
        else
        {
            LogString(kLogModeError, "Incorrect ProceduralMaterial input", GetInstanceID());
            LogString(kLogModeError,
                      entry.source->GetRawImageData() != nullptr
                          ? "ProceduralMaterial: Texture input is compressed in undecompressable format, you should "
                            "switch it to RAW, then reimport the material"
                          : "ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport",
                      entry.source->GetInstanceID());
            // Opaque red makes an unreadable source visible in the result. An input without any
            // source is filled with zeros instead.
            FillProceduralImage(entry.image, format, 255, 0, 0, 255);
        }
    }
    else
        FillProceduralImage(entry.image, format, 0, 0, 0, 0);
    if (sixteen && entry.buffer16 != nullptr)
    {
        uint16_t* out = static_cast<uint16_t*>(entry.buffer16);
        const size_t count = (size_t)width * height * (kitFormat == 16 ? 4 : 3);
        // Multiplying by 257 spreads 0-255 evenly over 0-65535: 128 becomes 32896 and 255 becomes
        // 65535. The second bound keeps the loop inside the 8-bit image.
        for (size_t i = 0; i < count && i < entry.image.size(); ++i)
            out[i] = (uint16_t)(entry.image[i] * 257);
    }
    if (&entry.record != record)
        memcpy(record, &entry.record, sizeof(ProceduralKitImageRecord));
}

void ProceduralMaterial::ReleaseInputImages()
{
    for (ProceduralImageInput& entry : m_ImageInputs)
    {
        // Swapping with an empty vector gives the memory back, which clear would not do. The
        // source pointer stays, and with hasImage off the next request builds the buffers anew.
        std::vector<uint8_t>().swap(entry.image);
        entry.hasImage = false;
        if (entry.buffer16 != nullptr)
            QORTA_FREE(kMemSubstance, entry.buffer16);
        entry.buffer16 = nullptr;
        // The record held a pointer to one of the buffers just released, so it is reset with them.
        entry.record = ProceduralKitImageRecord{};
    }
}

void ProceduralMaterial::ReleaseLinkedData()
{
    // Exchanging the pointer for null hands the block to a single caller, so two releases cannot
    // both act on it.
    if (ProceduralLinkedData* linked = m_LinkedData.exchange(nullptr))
    {
        // The last user releases the handle first, then the data, then the block itself. With
        // kKeepLinkedData set the data is left alone, as it is for clones, which carry that flag.
        if (linked->referenceCount <= 1)
        {
            if (linked->handle != nullptr)
                ProceduralKitHandleRelease(linked->handle);
            if ((m_Flags & kKeepLinkedData) == 0 && linked->data != nullptr)
                QORTA_FREE(kMemSubstance, linked->data);
            QORTA_FREE(kMemSubstance, linked);
        }
        else
            --linked->referenceCount;
    }
    // The next handle knows none of the values, so every input has to be pushed again even if it
    // did not change.
    for (SubstanceInput& input : m_Inputs)
        input.flags |= SubstanceInput::kMustPush;
}

// --- clones and animation

ProceduralMaterial* ProceduralMaterial::Clone()
{
    // The clone starts out with references to the source's textures. Its own copies are made by
    // InitializeClone at the first rebuild, so a clone that is not rebuilt costs no extra
    // textures.
    ProceduralMaterial* clone =
        static_cast<ProceduralMaterial*>(Object::CreateByClassID(kClassID, 0, kMemShader, kCreateObjectDefault));
    if (clone == nullptr)
        return nullptr;
    clone->ResetToDefaults();
    clone->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    clone->m_SubstancePackage = m_SubstancePackage;
    clone->m_PrototypeName = m_PrototypeName;
    clone->m_Width = m_Width;
    clone->m_Height = m_Height;
    clone->m_Textures = m_Textures;
    clone->m_AnimationUpdateRate = m_AnimationUpdateRate;
    {
        // The lock keeps another thread from changing the source's inputs halfway through the
        // copy.
        Mutex::AutoLock lock(ProceduralInputMutex());
        clone->m_Inputs = m_Inputs;
    }
    clone->m_LoadingBehavior = m_LoadingBehavior;
    // Assigned after AwakeAfterLoad, so flags set by that call, when the texture list was not yet
    // filled, are overwritten.
    clone->m_Flags = (m_Flags & ~kLinkTimeConstants) | kCloneUninitialised | kKeepLinkedData;
    clone->ResolveReferences(false);
    return clone;
}

void ProceduralMaterial::InitializeClone()
{
    // Cleared first, so that later rebuilds take the ordinary path and the textures are not copied
    // twice.
    m_Flags &= ~kCloneUninitialised;
    if (m_LoadingBehavior == 3)
        return;
    for (PPtr<ProceduralTexture>& reference : m_Textures)
        if (ProceduralTexture* source = reference.Resolve())
            reference = PPtr<ProceduralTexture>(source->Clone(this));
    for (SubstanceInput& input : m_Inputs)
        input.flags |= SubstanceInput::kMustPush;
    // Resolving again makes the raw pointers lead to the copies made above instead of the source's
    // textures.
    ResolveReferences(false);
    // Behaviours 0 and 5 are not generated on load, so the wish to generate is recorded before the
    // material is queued for linking.
    if (m_LoadingBehavior == 0 || m_LoadingBehavior == 5)
        m_Flags |= kGenerateWhenLinked;
    if (SubstanceSystem* system = SubstanceSystemInstance())
        system->QueueForLinking(this);
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    // The rate is in milliseconds and the time in seconds: with a rate of 40 and a last update at
    // 1.00, the next one comes after 1.04. A time that has gone backwards also updates, or the
    // animation would stand still until the old time was passed.
    if (time < m_LastAnimationTime || time > m_LastAnimationTime + (float)m_AnimationUpdateRate / 1000.0f)
    {
        m_LastAnimationTime = time;
        SubstanceValue v;
        v.scalar[0] = time;
        SetInputValue("$time", v);
        RebuildTextures();
    }
}

// --- texture reloads and seams

namespace
{
void ReuploadProceduralTextures(bool drop, bool restore)
{
    SubstanceSystem* system = SubstanceSystemInstance();
    // Called before any texture is touched and again after the loop has queued its rebuilds.
    if (system != nullptr)
        system->WaitForLoadBatch(nullptr);
    std::vector<Object*> materials;
    Object::FindAllDerivedObjectPointers(ProceduralMaterial::kClassID, &materials, 0);
    for (Object* object : materials)
    {
        ProceduralMaterial* material = static_cast<ProceduralMaterial*>(object);
        bool rebuild = false;
        for (ProceduralTexture* texture : material->GetGeneratedTextures())
        {
            if (texture == nullptr)
                continue;
            // Resetting the upload state makes baked and generated textures count as not uploaded.
            // With restore set their material is then rebuilt, which creates the pixels afresh.
            if (texture->m_State == ProceduralTexture::kStateBaked ||
                texture->m_State == ProceduralTexture::kStateGenerated)
            {
                texture->ResetUploadState();
                rebuild = rebuild || restore;
            }
            // Materials of behaviour 3 are not rebuilt, so their device copies are dropped and
            // restored directly. For the others this branch serves only a drop without a restore.
            if (material->GetLoadingBehavior() == 3 || (drop && !restore))
            {
                if (drop)
                    texture->DropDeviceCopy(true);
                if (restore)
                    texture->RestoreDeviceCopy();
            }
        }
        // One request per material is enough, because a generation handles all its textures
        // together.
        if (rebuild)
            material->RebuildTextures();
    }
    if (system != nullptr)
        system->WaitForLoadBatch(nullptr);
}

Qorta::Material* CloneProceduralMaterial(Qorta::Material& source)
{
    ProceduralMaterial* material = dynamic_cast<ProceduralMaterial*>(&source);
    // Null tells the caller that the source is not a procedural material.
    return material != nullptr ? material->Clone() : nullptr;
}
} // namespace

// Lets engine code reach cloning and texture reloading through registered functions.
// ClearProceduralSeams must remove them again before these functions may no longer be called.
void InstallProceduralSeams()
{
    Qorta::GetMaterialHooks().cloneProcedural = CloneProceduralMaterial;
    Registered<ProceduralMaterialSlots>().ReloadProceduralTextures = ReuploadProceduralTextures;
}

void ClearProceduralSeams()
{
    Qorta::GetMaterialHooks().cloneProcedural = nullptr;
    Registered<ProceduralMaterialSlots>() = {};
}

// --- registration and stored form

Object* ProceduralMaterial::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<ProceduralMaterial>(label, creationMode);
}

void ProceduralMaterial::RegisterClass()
{
    RegisterClassWithBase(kClassID, Qorta::Material::kClassID, Qorta::Material::RegisterClass, "ProceduralMaterial",
                          sizeof(ProceduralMaterial), Produce, false);
}

void RegisterClass_ProceduralMaterial()
{
    RegisterClassCallbacks(ProceduralMaterial::kClassID, ProceduralMaterial::RegisterClass, nullptr, nullptr, nullptr);
}

template<class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    // The order of the calls is the stored layout, beginning with the base class, so fields must
    // not be moved. The alignment after the mipmap flag belongs to that layout too.
    Qorta::Material::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    transfer.AlignTo4();
    transfer.Transfer(m_Textures, "m_Textures");
    // The flags travel through a copy, so that on reading kCacheStale and bit 0x1 can be masked
    // out before the member is set. A loaded material therefore starts with its cache usable.
    uint32_t flags = m_Flags;
    transfer.Transfer(flags, "m_Flags");
    if constexpr (TransferFunction::kIsReading)
        m_Flags = flags & ~(0x1u | kCacheStale);
    else
        m_Flags &= ~kCacheStale;
    transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Inputs, "m_Inputs");
    transfer.Transfer(m_PrototypeName, "m_PrototypeName");
    // Material data without a prototype name takes the object's own name, so the member is filled
    // after the transfer whenever the object has one.
    if (m_PrototypeName.empty())
        m_PrototypeName = GetObjectName();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_Hash, "m_Hash");
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)
