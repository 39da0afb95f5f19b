// The parameter object a threadable back end prepares for one program
// (PrepareProgramParameters); the device destroys it through its virtual
// destructor, so back ends make theirs with plain new.
#pragma once

class GpuProgramParameters
{
public:
    GpuProgramParameters() = default;
    virtual ~GpuProgramParameters() = default;
    GpuProgramParameters(const GpuProgramParameters&) = delete;
    GpuProgramParameters& operator=(const GpuProgramParameters&) = delete;
};
