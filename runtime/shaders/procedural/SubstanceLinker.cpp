// Linking: a batch of procedural materials becomes one block of linked data
// and one kit handle. Every material's outputs are declared in the channel
// layout and format its textures need, and its inputs bound to their
// positions in the handle.
#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/shaders/procedural/SubstanceSystem.h"

#include <algorithm>
#include <cstring>

namespace
{
// The material whose UIDs the linker's change callback updates.
ProceduralMaterial* gMaterialBeingPacked = nullptr;

// Called by the kit when it renames a UID, and applied to the material being packed. Kind 0
// concerns outputs and kind 1 inputs. The match is against the package UID, which never changes
// here, and only the linked half is rewritten: package 10 and linked 10 with a change from 10 to
// 43 become package 10 and linked 43.
void OnLinkerUIDChanged(void*, int32_t kind, uint32_t oldUID, uint32_t newUID)
{
    ProceduralMaterial* material = gMaterialBeingPacked;
    if (material == nullptr)
        return;
    if (kind == 0)
    {
        // Does not stop at the first match, because one output can be a texture's own image and
        // also the alpha source of others.
        for (ProceduralTexture* texture : material->m_TexturePointers)
        {
            if (texture == nullptr)
                continue;
            if (texture->GetPackageUID() == oldUID)
                texture->SetLinkedUID(newUID);
            if (texture->GetPackageAlphaUID() == oldUID)
                texture->SetLinkedAlphaUID(newUID);
        }
    }
    else if (kind == 1)
    {
        for (SubstanceInput& input : material->m_Inputs)
            if (input.internalIdentifier == oldUID)
            {
                input.linkedIdentifier = newUID;
                break;
            }
    }
}

// Formats without a case, RGBA32 and ARGB32 among them, give 0.
int OutputFormatCode(int deviceFormat)
{
    switch (deviceFormat)
    {
    case kTexFormatDXT1: return 1;
    case kTexFormatDXT5: return 17;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4: return 7;
    case kTexFormatETC1: return 11;
    default: return 0;
    }
}

// Says which output and channel feeds each channel of the texture. Entries are built in R, G, B, A
// order and rearranged at the end for the device format. It reads the linked UIDs, so it must run
// after the package push has reported its renames.
ProceduralKitShuffleLayout MakeShuffleLayout(const ProceduralTexture& texture)
{
    ProceduralKitShuffleLayout layout{};
    const uint32_t uid = texture.GetLinkedUID();
    ProceduralKitShuffleEntry rgba[4];
    for (int i = 0; i < 4; ++i)
        rgba[i] = ProceduralKitShuffleEntry{uid, i, {0, 0}};
    if (texture.GetLightmapFormat() == 3)
    {
        // R, G and B all take channel 1 and alpha takes channel 0, so the two channels end up in
        // separate parts of the texel.
        for (int i = 0; i < 3; ++i)
            rgba[i] = ProceduralKitShuffleEntry{uid, 1, {1.0f, 0}};
        rgba[3] = ProceduralKitShuffleEntry{uid, 0, {0, 1.0f}};
        layout.remap = 1;
    }
    else if (texture.GetLightmapFormat() == 4)
    {
        rgba[0] = ProceduralKitShuffleEntry{uid, 0, {0, 1.0f}};
        rgba[1] = ProceduralKitShuffleEntry{uid, 1, {1.0f, 0}};
        rgba[2] = ProceduralKitShuffleEntry{uid, 2, {0, 1.0f}};
        rgba[3] = ProceduralKitShuffleEntry{uid, 3, {0, 1.0f}};
        layout.remap = 1;
    }
    else
    {
        // Alpha comes from channel 0 of a grayscale source, otherwise from channel 3. With texture
        // UID 10, alpha UID 20 and a grayscale source, R, G and B read channels 0 to 2 of output
        // 10 and alpha reads channel 0 of output 20.
        rgba[3].channel = texture.m_AlphaSourceIsGrayscale ? 0 : 3;
        if (texture.m_AlphaSource != 0 && texture.GetLinkedAlphaUID() != 0)
            rgba[3].uid = texture.GetLinkedAlphaUID();
    }
    // Format ARGB32 has alpha as its first byte, so the entries move one place: A, R, G, B.
    if (texture.m_DeviceFormat == kTexFormatARGB32)
    {
        layout.entries[0] = rgba[3];
        layout.entries[1] = rgba[0];
        layout.entries[2] = rgba[1];
        layout.entries[3] = rgba[2];
    }
    else
        memcpy(layout.entries, rgba, sizeof(rgba));
    return layout;
}

// Owns a linker context and handle for one scope. The destructor copes with an Open that stopped
// halfway, and releases the handle before the context it was created from. Data returned by a link
// belongs to the linker, so it must be used or copied before this object goes away.
struct ProceduralLinker
{
    ProceduralKitLinkerContext* context = nullptr;
    ProceduralKitLinkerHandle* handle = nullptr;

    bool Open()
    {
        if (ProceduralKitLinkerContextCreate(&context, kProceduralKitLinkerVersion, kProceduralKitLinkerTarget,
                                             nullptr) != kProceduralKitOK ||
            ProceduralKitLinkerContextSetCallback(context, kProceduralKitLinkerCallbackUIDChanged,
                                                  (ProceduralKitFunction)OnLinkerUIDChanged) != kProceduralKitOK ||
            ProceduralKitLinkerHandleCreate(context, &handle) != kProceduralKitOK)
            return false;
        return true;
    }
    ~ProceduralLinker()
    {
        if (handle != nullptr)
            ProceduralKitLinkerHandleRelease(handle);
        if (context != nullptr)
            ProceduralKitLinkerContextRelease(context);
    }
};

// The package linked alone gives the inputs' UIDs by their positions.
bool RefreshInputIdentifiers(ProceduralMaterial& material, ProceduralKitContext* kit)
{
    // The stored internalIndex values are positions in this package alone, so it gets a linker of
    // its own; in a shared batch the same position could be another material's input. An input the
    // kit cannot describe keeps the identifier it had.
    ProceduralLinker linker;
    const void* data = nullptr;
    size_t size = 0;
    if (!linker.Open() ||
        ProceduralKitLinkerPushAssembly(linker.handle, material.m_Package->GetPackageData(),
                                        material.m_Package->GetPackageSize()) != kProceduralKitOK ||
        ProceduralKitLinkerLink(linker.handle, &data, &size) != kProceduralKitOK)
        return false;
    ProceduralKitHandle* handle = nullptr;
    if (ProceduralKitHandleCreate(kit, data, size, 0, &handle) != kProceduralKitOK)
        return false;
    for (SubstanceInput& input : material.m_Inputs)
    {
        ProceduralKitInputDesc desc;
        if (ProceduralKitHandleGetInputDesc(handle, input.internalIndex, &desc) == kProceduralKitOK)
            input.internalIdentifier = desc.uid;
    }
    // Released before the linker leaves scope, since the handle was created over the linker's
    // data.
    ProceduralKitHandleRelease(handle);
    return true;
}

// PackSubstances skips materials carrying this flag, so a marked one is not linked again while the
// flag stays set.
void MarkBroken(const std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* material : materials)
        material->m_Flags |= ProceduralMaterial::kBroken;
}
} // namespace

// Declares an output for each texture in the layout and format it needs. m_SelectedUID keeps the
// UID from before the declaration, which PackSubstances selects later, while the linked UID
// becomes the one the kit answers. The first failure is returned at once and leaves the remaining
// textures undeclared.
int ShuffleOutputs(ProceduralKitLinkerHandle* linker, ProceduralMaterial& material)
{
    for (ProceduralTexture* texture : material.m_TexturePointers)
    {
        if (texture == nullptr)
            continue;
        texture->m_SelectedUID = texture->GetLinkedUID();
        const ProceduralKitShuffleLayout layout = MakeShuffleLayout(*texture);
        uint32_t newUID = 0;
        const int code = ProceduralKitLinkerDeclareOutput(linker, &layout, OutputFormatCode(texture->m_DeviceFormat),
                                                          texture->m_Mipmaps, kProceduralKitDeclareShuffle, &newUID);
        if (code != kProceduralKitOK)
            return code;
        texture->SetLinkedUID(newUID);
        // An input that changes the alpha source changes this texture too. If an input alters
        // output 20 and texture 10 takes its alpha from 20, the input's set grows from {20} to
        // {10, 20}, so a change of that input also covers texture 10.
        if (texture->m_AlphaSource != 0)
            for (SubstanceInput& input : material.m_Inputs)
                if (input.alteredTexturesUID.count(texture->GetPackageAlphaUID()) != 0)
                    input.alteredTexturesUID.insert(texture->GetPackageUID());
    }
    return kProceduralKitOK;
}

// Works in stages: push packages and declare outputs, select outputs, link or reuse a kept block,
// create the kit handle, then bind inputs. Until linking, a failure usually drops just the
// material concerned; a failed link, allocation or handle breaks every accepted one. Nothing is
// returned: success shows as a record in m_LinkedData and failure as kBroken. All materials of a
// batch share one record, counted by referenceCount.
void PackSubstances(const std::vector<ProceduralMaterial*>& materials)
{
    if (materials.empty())
        return;
    SubstanceSystem* system = SubstanceSystemInstance();
    ProceduralKitContext* kit = system != nullptr ? system->GetContext() : nullptr;
    ProceduralLinker linker;
    if (kit == nullptr || !linker.Open())
    {
        LogString(kLogModeError, "Failed to initialize substance linker");
        MarkBroken(materials);
        return;
    }
    std::vector<ProceduralMaterial*> accepted;
    std::vector<SubstanceArchive*> packages;
    for (ProceduralMaterial* material : materials)
    {
        if (material->m_Flags & ProceduralMaterial::kBroken)
            continue;
        SubstanceArchive* package = material->m_Package;
        if (package == nullptr)
        {
            material->m_Flags |= ProceduralMaterial::kBroken;
            continue;
        }
        if (std::find(packages.begin(), packages.end(), package) == packages.end())
            packages.push_back(package);
        // Must be set before the push, during which the kit reports renamed UIDs through the
        // callback.
        gMaterialBeingPacked = material;
        // The callback writes only UIDs that change, so values left from an earlier link have to
        // be reset to the package's own first.
        for (ProceduralTexture* texture : material->m_TexturePointers)
            if (texture != nullptr)
                texture->SetLinkedUID(texture->GetPackageUID());
        // A first identifier of 0 means the inputs' identifiers have not been read from the
        // package yet.
        if (!material->m_Inputs.empty() && material->m_Inputs[0].internalIdentifier == 0 &&
            !RefreshInputIdentifiers(*material, kit))
        {
            LogString(kLogModeError, "Failed to initialize substance linker", material->GetInstanceID());
            material->m_Flags |= ProceduralMaterial::kBroken;
            continue;
        }
        for (SubstanceInput& input : material->m_Inputs)
            input.linkedIdentifier = input.internalIdentifier;
        for (ProceduralTexture* texture : material->m_TexturePointers)
            if (texture != nullptr)
                texture->SetLinkedAlphaUID(texture->GetPackageAlphaUID());
        // One push serves different prototypes of a package, but a repeated prototype needs
        // another copy with UIDs of its own. For a batch A, B, A from one archive, the first A
        // pushes, B shares that push, and the second A pushes again and receives its renamed UIDs
        // through the callback.
        const bool servedBefore = package->m_Pushed && package->m_PushedPrototypes.count(material->m_PrototypeName) == 0;
        if (!servedBefore)
        {
            if (ProceduralKitLinkerPushAssembly(linker.handle, package->GetPackageData(), package->GetPackageSize()) !=
                kProceduralKitOK)
            {
                LogString(kLogModeError, "Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)",
                          material->GetInstanceID());
                material->m_Flags |= ProceduralMaterial::kBroken;
                package->m_PushedPrototypes.insert(material->m_PrototypeName);
                continue;
            }
            package->m_Pushed = true;
        }
        package->m_PushedPrototypes.insert(material->m_PrototypeName);
        // Has to follow the push and the alpha reset, because the layouts are built from the
        // linked UIDs.
        if (const int code = ShuffleOutputs(linker.handle, *material))
        {
            LogStringFormat(kLogModeError, 0, "Failed to pack substance (ShuffleOutputs, %d)", code);
            material->m_Flags |= ProceduralMaterial::kBroken;
            continue;
        }
        // With this flag the output size and random seed are fixed into the linked data, which is
        // why the binding step below accepts these two inputs without a position in the handle.
        if (material->m_Flags & ProceduralMaterial::kLinkTimeConstants)
            for (SubstanceInput& input : material->m_Inputs)
            {
                if (input.name != "$outputsize" && input.name != "$randomseed")
                    continue;
                const int32_t values[4] = {
                    SubstanceValueToInteger(input.value.scalar[0]), SubstanceValueToInteger(input.value.scalar[1]),
                    SubstanceValueToInteger(input.value.scalar[2]), SubstanceValueToInteger(input.value.scalar[3])};
                if (ProceduralKitLinkerSetConstantInput(linker.handle, input.linkedIdentifier, values) !=
                    kProceduralKitOK)
                    break;
            }
        accepted.push_back(material);
    }
    // From here on the callback ignores renames, so nothing is written to the last material of the
    // loop by mistake.
    gMaterialBeingPacked = nullptr;
    // Runs on every exit from here on. The marks describe this linker only; left set, they would
    // make the next batch skip a push that its new linker needs.
    auto clearPackages = [&packages]() {
        for (SubstanceArchive* package : packages)
        {
            package->m_Pushed = false;
            package->m_PushedPrototypes.clear();
        }
    };
    if (!accepted.empty())
    {
        // Starts from an empty selection, so only outputs that a texture of an accepted material
        // asks for are chosen.
        if (ProceduralKitLinkerSelectOutputs(linker.handle, kProceduralKitSelectClear, 0) != kProceduralKitOK)
        {
            LogString(kLogModeError, "Failed to pack substances (substanceLinkerHandleSelectOutputs)");
            MarkBroken(accepted);
            clearPackages();
            return;
        }
        // Goes backwards so that an erase shifts only entries already visited: removing index 1 of
        // three moves the old index 2, which is done.
        for (size_t i = accepted.size(); i-- > 0;)
        {
            ProceduralMaterial* material = accepted[i];
            for (ProceduralTexture* texture : material->m_TexturePointers)
            {
                if (texture == nullptr)
                    continue;
                const int code = ProceduralKitLinkerSelectOutputs(linker.handle, kProceduralKitSelectOutput,
                                                                  texture->m_SelectedUID);
                if (code != kProceduralKitOK)
                {
                    LogStringFormat(kLogModeError, 0, "Failed to pack substance (Substance_Linker_Select_Select, %d)",
                                    code);
                    material->m_Flags |= ProceduralMaterial::kBroken;
                    accepted.erase(accepted.begin() + i);
                    // The material has been erased, so index i no longer names it and its other
                    // textures must not be handled.
                    break;
                }
            }
        }
    }
    if (accepted.empty())
    {
        clearPackages();
        return;
    }
    ProceduralLinkedData* record = static_cast<ProceduralLinkedData*>(
        QORTA_MALLOC_ALIGNED(kMemSubstance, sizeof(ProceduralLinkedData), 32));
    if (record == nullptr)
    {
        LogString(kLogModeError, "Could not allocate memory for Substance data (PackSubstances)");
        MarkBroken(accepted);
        clearPackages();
        return;
    }
    // The allocator gives raw memory, so the constructor runs here to set the fields before the
    // handle, data and count are used.
    new (record) ProceduralLinkedData();
    // Linked data is kept only for a batch of one, since the archive files it under a single
    // prototype name and a block shared by several materials would not fit that key.
    ProceduralMaterial* single = accepted.size() == 1 ? accepted[0] : nullptr;
    const bool keep = single != nullptr && (single->m_Flags & ProceduralMaterial::kKeepLinkedData) != 0;
    size_t size = 0;
    // With a kept block the link step is skipped entirely and size stays 0.
    if (keep && single->m_Package->HasLinkedData(single->m_PrototypeName))
        record->data = single->m_Package->GetLinkedData(single->m_PrototypeName);
    else
    {
        const void* linked = nullptr;
        if (ProceduralKitLinkerLink(linker.handle, &linked, &size) != kProceduralKitOK)
        {
            LogString(kLogModeError, "Failed to pack substances (substanceLinkerHandleLink)", accepted[0]->GetInstanceID());
            MarkBroken(accepted);
            QORTA_FREE(kMemSubstance, record);
            clearPackages();
            return;
        }
        // On success the archive owns the copy and the record borrows its pointer.
        if (keep && single->m_Package->SaveLinkedData(single->m_PrototypeName, linked, size))
            record->data = single->m_Package->GetLinkedData(single->m_PrototypeName);
        else
        {
            if (keep)
                LogStringFormat(kLogModeWarning, 0, "Failed to save SBSBIN data for material %s",
                                single->GetObjectName());
            record->data = size != 0 ? QORTA_MALLOC_ALIGNED(kMemSubstance, size, 32) : nullptr;
            if (record->data == nullptr)
            {
                LogString(kLogModeError, "Could not allocate memory for Substance linked data");
                MarkBroken(accepted);
                QORTA_FREE(kMemSubstance, record);
                clearPackages();
                return;
            }
            // The linked bytes live in the linker, which is released when this function returns,
            // while the record goes on being used by the materials.
            memcpy(record->data, linked, size);
        }
        // A kept block is reused without its size: the kit reads it from the header.
        if (keep)
            size = 0;
    }
    clearPackages();
    const bool ownsData = !keep;
    if (ProceduralKitHandleCreate(kit, record->data, size, 0, &record->handle) != kProceduralKitOK)
    {
        LogString(kLogModeError, "Failed to pack substances (substanceHandleInit)", accepted[0]->GetInstanceID());
        MarkBroken(accepted);
        // Leaves referenceCount untouched, so the clean-up at the end releases the record.
        record->handle = nullptr;
    }
    else
        for (ProceduralMaterial* material : accepted)
        {
            bool bound = true;
            for (SubstanceInput& input : material->m_Inputs)
            {
                // Stored positions are no longer valid in the shared handle, so each input is
                // looked up by its linked UID until the kit has no further description. If the
                // handle lists 17, 42 and 99, an input with UID 42 gets index 1. The value
                // 0xFFFFFFFF marks one that was not found.
                input.internalIndex = 0xFFFFFFFFu;
                ProceduralKitInputDesc desc;
                for (uint32_t j = 0; ProceduralKitHandleGetInputDesc(record->handle, j, &desc) == kProceduralKitOK; ++j)
                    if (desc.uid == input.linkedIdentifier)
                    {
                        input.internalIndex = j;
                        break;
                    }
                const bool constant = (material->m_Flags & ProceduralMaterial::kLinkTimeConstants) &&
                                      (input.name == "$outputsize" || input.name == "$randomseed");
                if (input.internalIndex == 0xFFFFFFFFu && !constant)
                    bound = false;
            }
            // A material with a missing input takes no reference and gets no record, while the
            // rest of the batch carries on.
            if (!bound)
            {
                LogString(kLogModeError, "Failed to pack substances (SubstanceInputDesc)", material->GetInstanceID());
                material->m_Flags |= ProceduralMaterial::kBroken;
                continue;
            }
            ++record->referenceCount;
            // The release store publishes the record: a thread that loads the pointer with acquire
            // also sees the handle and data written before it.
            material->m_LinkedData.store(record, std::memory_order_release);
        }
    // Reached with no references when the handle could not be created or no material could be
    // bound. The handle goes first because it was created over the data.
    if (record->referenceCount == 0)
    {
        if (record->handle != nullptr)
            ProceduralKitHandleRelease(record->handle);
        if (ownsData && record->data != nullptr)
            QORTA_FREE(kMemSubstance, record->data);
        QORTA_FREE(kMemSubstance, record);
    }
}
