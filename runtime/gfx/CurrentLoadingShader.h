// The name of the shader whose programs are being made, for the warnings and
// errors of program creation. The shader loader sets it around its work.
#pragma once

// "" when none is set. The text must outlive its use as the current name.
const char* CurrentLoadingShaderName();
void SetCurrentLoadingShaderName(const char* name);
