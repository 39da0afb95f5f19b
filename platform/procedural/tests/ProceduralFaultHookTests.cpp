// Refusals on demand: each operation answers the hook's code and does
// nothing else; with the hook removed the same calls succeed.
#include "platform/procedural/ProceduralKit.h"
#include "platform/procedural/ProceduralPackage.h"
#include "platform/procedural/tests/ProceduralKitFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ProceduralPackage;
using namespace ProceduralKitTest;

namespace
{
// Plans one refusal per round and runs the same sixteen kit calls through it, from context
// creation to linking. The plan is the hook's data pointer: PlannedFault compares the operation
// asked about with the planned one, counts the match and returns the planned code. Results are
// stored by position and compared with operation numbers, so the order of the calls is part of the
// test. Objects the calls depend on are made before the hook goes in, and checks and releases
// happen after it comes out.
struct FaultPlan
{
    // The result table starts at 0, so -1 names no entry in it.
    int32_t operation = -1;
    int32_t code = 0;
    int asked = 0;
};
int32_t PlannedFault(void* data, int32_t operation)
{
    FaultPlan* plan = static_cast<FaultPlan*>(data);
    // Zero lets the operation proceed, and asked counts matching questions only.
    if (operation != plan->operation)
        return 0;
    ++plan->asked;
    return plan->code;
}

// Both size components are logarithms, so 1 and 1 mean 2 × 2 texels. Output uid 100 is the one the
// layout and the select call name later.
Package OneChecker()
{
    Package p;
    p.AddInput("$outputsize", 1, kProceduralKitInteger2, 1, 1);
    const uint32_t n = p.AddNode(kNodeChecker);
    p.AddOutput(100, n);
    return p;
}
} // namespace

TEST(ProceduralFaultHook, EachOperationAnswersTheHooksCodeAndChangesNothing)
{
    const std::vector<uint8_t> package = OneChecker().Write();
    // Linked before any hook exists. The linked block feeds the handle calls, while the unlinked
    // package bytes feed the linker's push.
    const Linked linked = LinkPackage(OneChecker());
    for (int32_t operation = kProceduralKitOpContextCreate; operation <= kProceduralKitOpLink; ++operation)
    {
        FaultPlan plan;
        plan.operation = operation;
        // A different code per operation, such as 43 for operation 3, ties a refusal to its round.
        plan.code = 40 + operation;
        Context kit;
        ProceduralKitHandle* handle = nullptr;
        ASSERT_EQ(ProceduralKitHandleCreate(kit.context, linked.block.data(), linked.block.size(), 0, &handle), 0);
        ProceduralKitLinkerContext* linkerContext = nullptr;
        ProceduralKitLinkerHandle* linker = nullptr;
        ASSERT_EQ(ProceduralKitLinkerContextCreate(&linkerContext, kProceduralKitLinkerVersion, kProceduralKitLinkerTarget, nullptr), 0);
        ASSERT_EQ(ProceduralKitLinkerHandleCreate(linkerContext, &linker), 0);

        // Set after the setup above, because those creations ask about the same operations and
        // would be refused or counted too.
        ProceduralKitSetFaultHook(&PlannedFault, &plan);
        ProceduralKitContext* context = nullptr;
        ProceduralKitHandle* second = nullptr;
        ProceduralKitLinkerContext* secondLinkerContext = nullptr;
        ProceduralKitLinkerHandle* secondLinker = nullptr;
        ProceduralKitInputDesc input {};
        ProceduralKitOutputDesc output {};
        ProceduralKitTextureRecord texture {};
        ProceduralKitResources resources {};
        const int32_t size[4] = {2, 2, 0, 0};
        uint32_t uid = linked.outputUIDs[0], declared = 0;
        const ProceduralKitShuffleLayout layout = IdentityLayout(100);
        const void* block = nullptr;
        size_t blockSize = 0;
        // A braced list is evaluated left to right, so pushes run before compute and compute
        // before the texture request. A new operation needs its call at the position equal to its
        // number, or the comparison below looks at the wrong result.
        const int32_t results[] = {
            ProceduralKitContextCreate(&context, kProceduralKitContextVersion, 0, nullptr),
            ProceduralKitHandleCreate(kit.context, linked.block.data(), linked.block.size(), 0, &second),
            ProceduralKitHandleGetInputDesc(handle, 0, &input),
            ProceduralKitHandleGetOutputDesc(handle, 0, &output),
            ProceduralKitHandlePushInput(handle, 0, 0, kProceduralKitInteger2, size),
            ProceduralKitHandlePushOutputs(handle, kProceduralKitOutputsByUID, &uid, 1),
            ProceduralKitHandleCompute(handle),
            ProceduralKitHandleGetOutputTexture(handle, kProceduralKitLookupByIndex, 0, kProceduralKitTextureBorrow, &texture),
            ProceduralKitHandleSetResources(handle, &resources),
            ProceduralKitLinkerContextCreate(&secondLinkerContext, kProceduralKitLinkerVersion, kProceduralKitLinkerTarget, nullptr),
            ProceduralKitLinkerHandleCreate(linkerContext, &secondLinker),
            ProceduralKitLinkerPushAssembly(linker, package.data(), package.size()),
            ProceduralKitLinkerDeclareOutput(linker, &layout, 0, 1, 2, &declared),
            ProceduralKitLinkerSetConstantInput(linker, 1, size),
            ProceduralKitLinkerSelectOutputs(linker, kProceduralKitSelectOutput, 100),
            ProceduralKitLinkerLink(linker, &block, &blockSize),
        };
        // Removed before the checks, so the releases at the end of the round do not reach the
        // plan.
        ProceduralKitSetFaultHook(nullptr, nullptr);
        // Other calls need not return 0. With compute refused, for instance, there may be no
        // texture to fetch, so they are only required not to return the planned code.
        for (int32_t k = 0; k <= kProceduralKitOpLink; ++k)
        {
            if (k == operation)
            {
                EXPECT_EQ(results[k], plan.code) << "operation " << k;
            }
            else if (results[k] == plan.code)
                ADD_FAILURE() << "operation " << k << " refused while " << operation << " was planned";
        }
        // Exactly one question: the operation consults the hook once, and none of the other calls
        // runs it internally.
        EXPECT_EQ(plan.asked, 1) << operation;
        // What the refused call would have changed stayed as it was.
        if (operation == kProceduralKitOpContextCreate)
        {
            EXPECT_EQ(context, nullptr);
        }
        if (operation == kProceduralKitOpHandleCreate)
        {
            EXPECT_EQ(second, nullptr);
        }
        if (operation == kProceduralKitOpSetResources)
        {
            EXPECT_EQ(ProceduralKitHandleMemoryBudget(handle), 0u);
        }
        if (operation == kProceduralKitOpDeclareOutput)
        {
            // declared started at 0, so a uid written despite the refusal would show here.
            EXPECT_EQ(declared, 0u);
        }
        if (operation == kProceduralKitOpLink)
        {
            EXPECT_EQ(block, nullptr);
        }
        // In most rounds these creations succeeded and need releasing; in the round that refuses
        // one, its pointer is still null.
        if (context)
            ProceduralKitContextRelease(context);
        if (second)
            ProceduralKitHandleRelease(second);
        if (secondLinker)
            ProceduralKitLinkerHandleRelease(secondLinker);
        if (secondLinkerContext)
            ProceduralKitLinkerContextRelease(secondLinkerContext);
        // The linker handle goes before the context it was created from.
        ProceduralKitLinkerHandleRelease(linker);
        ProceduralKitLinkerContextRelease(linkerContext);
        ProceduralKitHandleFinish(handle);
        ProceduralKitHandleRelease(handle);
    }
}
