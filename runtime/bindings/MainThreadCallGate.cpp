// The gates: a block of small entry points, each loading its own index and
// jumping to one shared body. The body compares the calling thread with the
// main thread and jumps on to the call registered under that index, so the
// call sees exactly the registers and stack its caller set up (whatever its
// signature); only a refusal saves the argument registers, asks C++ to raise
// the exception and returns zero in every result register. The entry points
// are fixed code: nothing is written into executable memory at run time.
#include "runtime/bindings/MainThreadCallGate.h"

#include "runtime/core/threads/ThreadID.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Enough for every row of the table with room to grow (the ".rept" count of
// the entry points below); a row past it is registered ungated, and the
// table's test fails.
constexpr uint32_t kGateCapacity = 4096;
const char kOffMainThread[] = "%s can only be called from the main thread.";

struct GatedCall
{
    std::string name; // "Class.Method"
};

std::vector<GatedCall>& GatedCalls()
{
    static std::vector<GatedCall> calls;
    return calls;
}

// "QortaEngine.Outer/Inner::Method" is shown as "Outer.Inner.Method".
std::string ShownName(const char* row)
{
    const char kPrefix[] = "QortaEngine.";
    const char* at = strncmp(row, kPrefix, sizeof(kPrefix) - 1) == 0 ? row + sizeof(kPrefix) - 1 : row;
    std::string name;
    for (; *at != '\0'; ++at)
    {
        if (at[0] == ':' && at[1] == ':')
            ++at;
        name.push_back(*at == ':' || *at == '/' ? '.' : *at);
    }
    return name;
}
} // namespace

#if defined(__x86_64__) && defined(__linux__)

// Read by the gates' body; written while the runtime starts, before any call.
extern "C"
{
__attribute__((visibility("hidden"))) const void* gQortaGateTargets[kGateCapacity];
__attribute__((visibility("hidden"))) uintptr_t gQortaGateMainThread;
__attribute__((visibility("hidden"))) extern char qorta_main_thread_gates[];
__attribute__((visibility("hidden"))) const void* QortaGateOffMainThread(uint32_t index);
}

// The body's quick test reads the thread's own descriptor (what pthread_self
// returns on this C library); a mismatch is asked again the slow way before
// anything is refused, so the quick test only decides how fast a call runs.
const void* QortaGateOffMainThread(uint32_t index)
{
    if (CurrentThreadIsMainThread())
        return gQortaGateTargets[index];
    SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException(kOffMainThread, GatedCalls()[index].name.c_str()), nullptr);
}

// 16 bytes an entry point: "movl $index, %r11d" (6) and a near jump (5).
// On entry to the body the stack is as the caller left it (return address on
// top); the refusal path keeps it aligned to 16 bytes for its call.
asm(R"(
    .pushsection .text
    .p2align 4
    .hidden qorta_main_thread_gates
    .globl qorta_main_thread_gates
qorta_main_thread_gates:
    .set qorta_gate_index, 0
    .rept 4096
    .p2align 4
    movl $qorta_gate_index, %r11d
    jmp qorta_main_thread_gate_body
    .set qorta_gate_index, qorta_gate_index + 1
    .endr

    .p2align 4
qorta_main_thread_gate_body:
    .cfi_startproc
    movq %fs:16, %rax
    cmpq gQortaGateMainThread(%rip), %rax
    jne 1f
    leaq gQortaGateTargets(%rip), %rax
    jmpq *(%rax,%r11,8)
1:
    pushq %rdi
    .cfi_adjust_cfa_offset 8
    pushq %rsi
    .cfi_adjust_cfa_offset 8
    pushq %rdx
    .cfi_adjust_cfa_offset 8
    pushq %rcx
    .cfi_adjust_cfa_offset 8
    pushq %r8
    .cfi_adjust_cfa_offset 8
    pushq %r9
    .cfi_adjust_cfa_offset 8
    subq $136, %rsp
    .cfi_adjust_cfa_offset 136
    movups %xmm0, 0(%rsp)
    movups %xmm1, 16(%rsp)
    movups %xmm2, 32(%rsp)
    movups %xmm3, 48(%rsp)
    movups %xmm4, 64(%rsp)
    movups %xmm5, 80(%rsp)
    movups %xmm6, 96(%rsp)
    movups %xmm7, 112(%rsp)
    movl %r11d, %edi
    call QortaGateOffMainThread
    movups 0(%rsp), %xmm0
    movups 16(%rsp), %xmm1
    movups 32(%rsp), %xmm2
    movups 48(%rsp), %xmm3
    movups 64(%rsp), %xmm4
    movups 80(%rsp), %xmm5
    movups 96(%rsp), %xmm6
    movups 112(%rsp), %xmm7
    addq $136, %rsp
    .cfi_adjust_cfa_offset -136
    popq %r9
    .cfi_adjust_cfa_offset -8
    popq %r8
    .cfi_adjust_cfa_offset -8
    popq %rcx
    .cfi_adjust_cfa_offset -8
    popq %rdx
    .cfi_adjust_cfa_offset -8
    popq %rsi
    .cfi_adjust_cfa_offset -8
    popq %rdi
    .cfi_adjust_cfa_offset -8
    testq %rax, %rax
    jz 2f
    jmpq *%rax
2:
    xorl %eax, %eax
    xorl %edx, %edx
    xorps %xmm0, %xmm0
    xorps %xmm1, %xmm1
    ret
    .cfi_endproc
    .popsection
)");

const void* MainThreadGateFor(const char* name, const void* function)
{
    std::vector<GatedCall>& calls = GatedCalls();
    if (function == nullptr || name == nullptr)
        return nullptr;
    // A name registered again (each start of the runtime registers the
    // table) keeps its gate.
    static std::unordered_map<std::string, uint32_t> byName;
    auto [entry, added] = byName.try_emplace(name, (uint32_t)calls.size());
    const uint32_t index = entry->second;
    if (added)
    {
        if (calls.size() >= kGateCapacity)
        {
            byName.erase(entry);
            return nullptr;
        }
        calls.push_back({ShownName(name)});
    }
    ThreadID main = MainThreadID();
    static_assert(sizeof(main) == sizeof(gQortaGateMainThread), "a thread identity is its descriptor's address");
    memcpy(&gQortaGateMainThread, &main, sizeof(main));
    gQortaGateTargets[index] = function;
    return qorta_main_thread_gates + (size_t)index * 16;
}

#else

// Hosts without gates register every call as it is.
const void* MainThreadGateFor(const char*, const void*) { return nullptr; }

#endif
