// The meta-flag stack of the reference pass.
#include "runtime/transfer/ReferenceRemapTransfer.h"

ReferenceRemapTransfer::ReferenceRemapTransfer(uint32_t flags, bool storeBack)
    : m_Flags(flags), m_Functor(nullptr), m_CurrentFlags(0), m_StoreBack(storeBack)
{
    m_FlagStack.reserve(4);
    m_FlagStack.push_back(0);
}

void ReferenceRemapTransfer::PushFieldFlags(uint32_t metaFlags)
{
    m_CurrentFlags |= metaFlags;
    m_FlagStack.push_back(m_CurrentFlags);
}

void ReferenceRemapTransfer::PopFieldFlags()
{
    // The bottom entry stays: an unbalanced pop must not empty the stack.
    if (m_FlagStack.size() > 1)
        m_FlagStack.pop_back();
    m_CurrentFlags = m_FlagStack.back();
}
