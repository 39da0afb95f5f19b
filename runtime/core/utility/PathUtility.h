// Arithmetic on "/"-separated paths. Paths are byte strings; letter case means
// ASCII letters only.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <cstddef>
#include <string_view>

// Exactly one "/" between the parts; an empty part gives the other unchanged.
EngineString JoinPath(std::string_view a, std::string_view b);
// path + "." + extension, or the path alone for an empty extension.
EngineString AppendPathExtension(std::string_view path, std::string_view extension);
// The text after the last "." of the last component, else empty.
EngineString PathExtension(std::string_view path);
// The path before the last "." of its last component, else the whole path.
EngineString StripPathExtension(std::string_view path);
// The text before the last "/", or empty.
EngineString PathWithoutLastComponent(std::string_view path);
// The text after the last "/", or the whole path.
EngineString LastPathComponent(std::string_view path);
// Just after the last "/" within the first count characters, or the start.
const char* PathLastComponentStart(const char* characters, size_t count);
// Whether prefix names the path itself or one of its folders, ignoring letter case.
bool IsPathPrefixIgnoringCase(std::string_view path, std::string_view prefix);
