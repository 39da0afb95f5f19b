// The kit's linker: assemblies pushed one after another become graphs of one
// model (UIDs already taken are renamed, callback 4), declared outputs shuffle
// package outputs' channels into a format, and the link writes the block.
#include "platform/procedural/ProceduralKit.h"
#include "platform/procedural/ProceduralKitFaults.h"
#include "platform/procedural/ProceduralLinkedBlock.h"
#include "platform/procedural/ProceduralPackage.h"

#include <cmath>
#include <map>
#include <set>
#include <vector>

// Builds one linked block out of several packages. A context holds the rename callback and counts
// its handles, and each handle gathers a model: pushing an assembly appends its inputs and nodes
// with indices shifted to global ones, declaring an output mixes channels of package outputs
// already pushed, and selecting marks what to write. Linking collects the wanted outputs,
// serialises the model once and freezes the handle, after which pushing, declaring, selecting and
// setting constants answer kProceduralKitInvalidState. UIDs are the callers' keys throughout, so
// after a rename they must use the new one.
struct ProceduralKitLinkerContext
{
    void* userData = nullptr;
    ProceduralKitUIDChangedFn uidChanged = nullptr;
    int handles = 0;
};

// A pushed package output: its node and the graph (assembly) it belongs to.
struct LinkerPackageOutput
{
    uint32_t node;
    uint32_t graph;
};
// A declared output kept in block form, whose entries already name global nodes. The package
// output UIDs it draws on are held beside it, because Link needs them to match selections.
struct LinkerDeclared
{
    ProceduralLinkedBlock::Output output;
    uint32_t sources[4];
};

struct ProceduralKitLinkerHandle
{
    ProceduralKitLinkerContext* context = nullptr;
    ProceduralLinkedBlock::Model model;
    // Ordered by UID, which also fixes the order in which Link writes the selected package
    // outputs.
    std::map<uint32_t, LinkerPackageOutput> packageOutputs; // uid -> node
    std::map<uint32_t, uint32_t> inputByUID; // uid -> model input index
    std::vector<LinkerDeclared> declared;
    std::set<uint32_t> selected;
    // Pushed input and package output UIDs as well as those handed out by NewLinkerUID, which
    // searches this set for a free one.
    std::set<uint32_t> usedUIDs;
    // Filled by DeclareOutput alone; PushAssembly consults it so that a later package output does
    // not take over a declared UID.
    std::set<uint32_t> declaredUIDs; // every input, output and declared UID
    uint32_t lastUID = 0; // new UIDs count up from the largest one seen
    bool linked = false;
    // Link returns a pointer into this buffer, so the linked data lives only as long as the
    // handle.
    std::vector<uint8_t> block;
};

namespace
{
// A UID no input or output of the link uses: above the largest seen, wrapping
// past 0xFFFFFFFF (0 is never a UID).
uint32_t NewLinkerUID(ProceduralKitLinkerHandle* handle, const std::set<uint32_t>& alsoTaken)
{
    // With 7 as the last UID and 8 in `alsoTaken`, the answer is 9. From 0xFFFFFFFF the increment
    // gives 0, which is skipped, and the search goes on from 1.
    uint32_t uid = handle->lastUID;
    do
        ++uid;
    while (uid == 0 || handle->usedUIDs.count(uid) || alsoTaken.count(uid));
    // Storing the result lets the next search start above it, and marking it used reserves it at
    // once.
    handle->lastUID = uid;
    handle->usedUIDs.insert(uid);
    return uid;
}
} // namespace

int32_t ProceduralKitLinkerContextCreate(ProceduralKitLinkerContext** context, uint32_t version, uint32_t target,
                                         void* userData)
{
    if (context == nullptr)
        return kProceduralKitInvalidArgument;
    *context = nullptr;
    QORTA_PROCEDURAL_FAULT_POINT(kProceduralKitOpLinkerContextCreate);
    // The caller's pointer is already null here, so a version or target mismatch does not leave a
    // stale one behind.
    if (version != kProceduralKitLinkerVersion || target != kProceduralKitLinkerTarget)
        return kProceduralKitUnsupportedVersion;
    *context = new ProceduralKitLinkerContext;
    (*context)->userData = userData;
    return kProceduralKitOK;
}

int32_t ProceduralKitLinkerContextRelease(ProceduralKitLinkerContext* context)
{
    // Handles keep a raw pointer to their context and use it when pushing and when released, so
    // the context has to outlive them.
    if (context == nullptr || context->handles != 0)
        return kProceduralKitInvalidArgument;
    delete context;
    return kProceduralKitOK;
}

int32_t ProceduralKitLinkerContextSetCallback(ProceduralKitLinkerContext* context, int32_t index,
                                              ProceduralKitFunction function)
{
    if (context == nullptr || index != kProceduralKitLinkerCallbackUIDChanged)
        return kProceduralKitInvalidArgument;
    // A null function turns the notice off, since PushAssembly tests the pointer before calling
    // it.
    context->uidChanged = reinterpret_cast<ProceduralKitUIDChangedFn>(function);
    return kProceduralKitOK;
}

int32_t ProceduralKitLinkerHandleCreate(ProceduralKitLinkerContext* context, ProceduralKitLinkerHandle** handle)
{
    if (context == nullptr || handle == nullptr)
        return kProceduralKitInvalidArgument;
    *handle = nullptr;
    QORTA_PROCEDURAL_FAULT_POINT(kProceduralKitOpLinkerHandleCreate);
    *handle = new ProceduralKitLinkerHandle;
    (*handle)->context = context;
    // Balanced by the decrement in ProceduralKitLinkerHandleRelease; until then the context
    // refuses to be released.
    ++context->handles;
    return kProceduralKitOK;
}

int32_t ProceduralKitLinkerHandleRelease(ProceduralKitLinkerHandle* handle)
{
    if (handle == nullptr)
        return kProceduralKitInvalidArgument;
    --handle->context->handles;
    delete handle;
    return kProceduralKitOK;
}

// Appends one package to the model as a new graph. Parsing and limit checks work on a local
// package before the handle is touched, so a package refused by them leaves the model, the UIDs
// and the earlier graphs as they were.
int32_t ProceduralKitLinkerPushAssembly(ProceduralKitLinkerHandle* handle, const void* data, size_t size)
{
    QORTA_PROCEDURAL_FAULT_POINT(kProceduralKitOpPushAssembly);
    using namespace ProceduralPackage;
    if (handle == nullptr || data == nullptr)
        return kProceduralKitInvalidArgument;
    if (handle->linked)
        return kProceduralKitInvalidState;
    Package package;
    if (!Read(data, size, package))
        return kProceduralKitMalformedData;
    ProceduralLinkedBlock::Model& model = handle->model;
    // These are the caps Read enforces on the block. The graph test uses >= because this call adds
    // one; the others compare the resulting sums, so 4000 inputs plus 96 fit and 4000 plus 97 do
    // not.
    if (model.graphSizeInputs.size() >= ProceduralLinkedBlock::kMaxGraphs ||
        model.inputs.size() + package.inputs.size() > ProceduralLinkedBlock::kMaxInputs ||
        model.nodes.size() + package.nodes.size() > ProceduralLinkedBlock::kMaxNodes)
        return kProceduralKitOutOfMemory;

    // The package's own UIDs stay where they are free; renames avoid them too.
    std::set<uint32_t> packageUIDs;
    // The whole package is scanned before anything is renamed. If input 5 is taken and the package
    // brings inputs 5 and 6, the last UID is first raised to 6, so 5 becomes 7 and 6 keeps its
    // number.
    for (const Package::Input& input : package.inputs)
    {
        handle->lastUID = std::max(handle->lastUID, input.uid);
        packageUIDs.insert(input.uid);
    }
    for (const OutputRecord& output : package.outputs)
    {
        handle->lastUID = std::max(handle->lastUID, output.uid);
        packageUIDs.insert(output.uid);
    }

    const uint32_t graph = uint32_t(model.graphSizeInputs.size());
    // Package indices start at 0, so these bases shift them behind what is already in the model:
    // with 10 nodes present, package node 2 becomes node 12.
    const uint32_t inputBase = uint32_t(model.inputs.size());
    const uint32_t nodeBase = uint32_t(model.nodes.size());
    uint32_t sizeInput = kNoIndex;
    std::vector<std::pair<uint32_t, uint32_t>> renamedInputs, renamedOutputs;
    for (const Package::Input& input : package.inputs)
    {
        ProceduralLinkedBlock::Input linked {};
        // Taken before the name is appended, so it is the start of this name. Names are stored
        // back to back without separators and are delimited by their length alone.
        linked.record.nameOffset = uint32_t(model.strings.size());
        linked.record.nameLength = uint32_t(input.identifier.size());
        linked.record.kind = input.kind;
        for (int c = 0; c < 4; ++c)
            linked.record.defaultValue[c] = input.defaultValue[c];
        linked.graph = graph;
        uint32_t uid = input.uid;
        // An input is renamed only when another input holds its UID; sharing one with an output is
        // allowed.
        if (handle->inputByUID.count(uid))
        {
            uid = NewLinkerUID(handle, packageUIDs);
            renamedInputs.push_back({input.uid, uid});
        }
        handle->usedUIDs.insert(uid);
        linked.record.uid = uid;
        // The index is read before push_back and is therefore this input's own position. Without
        // such an input the graph stores kNoIndex.
        if (input.identifier == "$outputsize")
            sizeInput = uint32_t(model.inputs.size());
        handle->inputByUID[uid] = uint32_t(model.inputs.size());
        model.strings += input.identifier;
        model.inputs.push_back(linked);
    }
    for (const NodeRecord& record : package.nodes)
    {
        ProceduralLinkedBlock::Node node {};
        node.graph = graph;
        node.record = record;
        // Only the sources this node type uses are shifted; the remaining slots keep the package's
        // values.
        for (uint32_t s = 0; s < NodeSourceCount(record.type); ++s)
            node.record.source[s] += nodeBase;
        // An unbound parameter must stay kNoIndex, as adding the base would turn it into some
        // other number that reads as a binding.
        for (ParamRecord& param : node.record.params)
            if (param.binding != kNoIndex)
                param.binding += inputBase;
        model.nodes.push_back(node);
    }
    for (const OutputRecord& output : package.outputs)
    {
        uint32_t uid = output.uid;
        if (handle->packageOutputs.count(uid) || handle->declaredUIDs.count(uid))
        {
            uid = NewLinkerUID(handle, packageUIDs);
            renamedOutputs.push_back({output.uid, uid});
        }
        handle->usedUIDs.insert(uid);
        handle->packageOutputs[uid] = {output.node + nodeBase, graph};
    }
    // The new entry lands at position `graph`, the number already stored in the inputs, nodes and
    // outputs above.
    model.graphSizeInputs.push_back(sizeInput);

    // The caller hears of renames once the assembly is in place.
    ProceduralKitLinkerContext* context = handle->context;
    if (context->uidChanged)
    {
        // The second argument tells the kinds apart: 0 for an output, 1 for an input. The old UID
        // comes first, then the new one.
        for (const auto& [from, to] : renamedOutputs)
            context->uidChanged(context->userData, 0, from, to);
        for (const auto& [from, to] : renamedInputs)
            context->uidChanged(context->userData, 1, from, to);
    }
    return kProceduralKitOK;
}

int32_t ProceduralKitLinkerDeclareOutput(ProceduralKitLinkerHandle* handle, const ProceduralKitShuffleLayout* layout,
                                         int32_t formatCode, int32_t mipCount, int32_t mode, uint32_t* newUID)
{
    QORTA_PROCEDURAL_FAULT_POINT(kProceduralKitOpDeclareOutput);
    if (handle == nullptr || layout == nullptr || newUID == nullptr || mode != kProceduralKitDeclareShuffle ||
        mipCount < 0 || layout->remap > 1)
        return kProceduralKitInvalidArgument;
    if (handle->linked)
        return kProceduralKitInvalidState;
    // Compressed formats are recognised but not produced, so they get their own answer, while an
    // unknown code counts as a bad argument.
    switch (formatCode)
    {
    case kProceduralKitPixelDXT1:
    case kProceduralKitPixelPVRTC4:
    case kProceduralKitPixelDXT3:
    case kProceduralKitPixelPVRTC2:
    case kProceduralKitPixelDXT5:
        return kProceduralKitUnsupportedFormat;
    default:
        if (!ProceduralLinkedBlock::IsProducedFormat(formatCode))
            return kProceduralKitInvalidArgument;
    }
    if (handle->declared.size() >= ProceduralLinkedBlock::kMaxOutputs)
        return kProceduralKitOutOfMemory;
    LinkerDeclared declared {};
    declared.output.format = formatCode;
    declared.output.mipCount = mipCount;
    declared.output.remap = layout->remap;
    // All four entries must name a pushed package output, for formats with fewer channels too. An
    // output may take channels 0 to 2 from UID 5 and channel 0 from UID 9, provided both came from
    // the same assembly.
    for (int i = 0; i < 4; ++i)
    {
        const ProceduralKitShuffleEntry& entry = layout->entries[i];
        auto found = handle->packageOutputs.find(entry.uid);
        if (found == handle->packageOutputs.end())
            return kProceduralKitUnknownUID;
        if (entry.channel < 0 || entry.channel > 3 || !std::isfinite(entry.values[0]) || !std::isfinite(entry.values[1]))
            return kProceduralKitInvalidArgument;
        // Entry 0 sets the graph and the later ones must match it, because Read rejects an output
        // whose nodes lie in another graph.
        if (i > 0 && found->second.graph != declared.output.graph)
            return kProceduralKitInvalidArgument;
        declared.output.graph = found->second.graph;
        declared.output.entries[i] = {found->second.node, entry.channel, {entry.values[0], entry.values[1]}};
        declared.sources[i] = entry.uid;
    }
    // Drawn only once every entry has passed, so a refused layout uses up no UID. No extra set is
    // needed, as the pushed packages' UIDs are already marked used.
    declared.output.uid = NewLinkerUID(handle, {});
    handle->declaredUIDs.insert(declared.output.uid);
    *newUID = declared.output.uid;
    handle->declared.push_back(declared);
    return kProceduralKitOK;
}

int32_t ProceduralKitLinkerSetConstantInput(ProceduralKitLinkerHandle* handle, uint32_t inputUID, const int32_t values[4])
{
    QORTA_PROCEDURAL_FAULT_POINT(kProceduralKitOpSetConstantInput);
    if (handle == nullptr || values == nullptr)
        return kProceduralKitInvalidArgument;
    if (handle->linked)
        return kProceduralKitInvalidState;
    auto found = handle->inputByUID.find(inputUID);
    if (found == handle->inputByUID.end())
        return kProceduralKitUnknownUID;
    ProceduralLinkedBlock::Input& input = handle->model.inputs[found->second];
    // Read refuses a block with a constant image input, so the link must not create one.
    if (input.record.kind == kProceduralKitImage)
        return kProceduralKitWrongKind;
    // All four values are copied whatever the input's kind, and a second call overwrites the
    // first. The default value in the record stays as it was.
    input.constant = 1;
    for (int c = 0; c < 4; ++c)
        input.constantValue[c] = values[c];
    return kProceduralKitOK;
}

int32_t ProceduralKitLinkerSelectOutputs(ProceduralKitLinkerHandle* handle, int32_t mode, uint32_t uid)
{
    QORTA_PROCEDURAL_FAULT_POINT(kProceduralKitOpSelectOutputs);
    if (handle == nullptr)
        return kProceduralKitInvalidArgument;
    if (handle->linked)
        return kProceduralKitInvalidState;
    if (mode == kProceduralKitSelectClear)
    {
        // Clearing applies to the whole selection, so a UID passed along with it is refused rather
        // than ignored.
        if (uid != 0)
            return kProceduralKitInvalidArgument;
        handle->selected.clear();
        return kProceduralKitOK;
    }
    if (mode != kProceduralKitSelectOutput)
        return kProceduralKitInvalidArgument;
    // Either a package output or a declared one may be selected. Selecting the same UID twice
    // changes nothing, since the selection is a set.
    bool known = handle->packageOutputs.count(uid) != 0;
    for (const LinkerDeclared& declared : handle->declared)
        known = known || declared.output.uid == uid;
    if (!known)
        return kProceduralKitUnknownUID;
    handle->selected.insert(uid);
    return kProceduralKitOK;
}

int32_t ProceduralKitLinkerLink(ProceduralKitLinkerHandle* handle, const void** linkedData, size_t* size)
{
    QORTA_PROCEDURAL_FAULT_POINT(kProceduralKitOpLink);
    if (handle == nullptr || linkedData == nullptr || size == nullptr)
        return kProceduralKitInvalidArgument;
    // Only the first call builds the block; later calls return the same pointer and size.
    if (!handle->linked)
    {
        ProceduralLinkedBlock::Model& model = handle->model;
        model.outputs.clear();
        for (const LinkerDeclared& declared : handle->declared)
        {
            // A declared output is written when it or any of its sources is selected. With package
            // output 5 selected and declared output 12 drawing on it, both are written, 12 first.
            // With nothing selected the block has no outputs.
            bool wanted = handle->selected.count(declared.output.uid) != 0;
            for (uint32_t source : declared.sources)
                wanted = wanted || handle->selected.count(source) != 0;
            if (wanted)
                model.outputs.push_back(declared.output);
        }
        for (const auto& [uid, output] : handle->packageOutputs)
        {
            // Declared outputs already added count towards the cap, and package outputs beyond it
            // are left out.
            if (!handle->selected.count(uid) || model.outputs.size() >= ProceduralLinkedBlock::kMaxOutputs)
                continue;
            ProceduralLinkedBlock::Output plain {};
            plain.uid = uid;
            plain.format = kProceduralKitPixelRGBA8;
            plain.mipCount = 1;
            plain.graph = output.graph;
            // Each channel is taken from the same channel of the package output's node, so a plain
            // output passes its four channels through in order.
            for (int c = 0; c < 4; ++c)
                plain.entries[c] = {output.node, c, {0, 0}};
            model.outputs.push_back(plain);
        }
        handle->block = model.Write();
        // Set only after the block has been written, so the handle is not frozen without a block
        // to return.
        handle->linked = true;
    }
    *linkedData = handle->block.data();
    *size = handle->block.size();
    return kProceduralKitOK;
}
