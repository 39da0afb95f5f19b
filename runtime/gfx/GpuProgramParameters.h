// The parameter object a threadable back end prepares for one program and
// sub-program index (PrepareProgramParameters): what it needs to apply that
// program's values, such as the layout of the variant the index selects. The
// device destroys it through its virtual destructor (ReleaseProgramParameters),
// so back ends make theirs with plain new.
#pragma once

class GpuProgramParamLayout;

class GpuProgramParameters
{
public:
    GpuProgramParameters() = default;
    virtual ~GpuProgramParameters() = default;
    GpuProgramParameters(const GpuProgramParameters&) = delete;
    GpuProgramParameters& operator=(const GpuProgramParameters&) = delete;

    // The layout whose packed values the device expects with these parameters
    // (callers gather into a block by it); null when the back end keeps none.
    virtual GpuProgramParamLayout* GetGatherLayout() const { return nullptr; }
};
