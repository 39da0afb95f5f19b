// The base of every particle module: the enabled byte, stored first and
// followed by an alignment to 4 bytes.
#pragma once

#include "runtime/scene/transfer/TransferPasses.h"

class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabled) : m_Enabled(enabled) {}
    virtual ~ParticleSystemModule() = default;

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "enabled");
        transfer.AlignTo4();
    }

protected:
    bool m_Enabled;
};
