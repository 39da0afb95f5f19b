// The few path services the assembly loader needs: the current base directory
// (the data folder in the player), paths made absolute against it, joining and
// the regular-file test. The core's file utilities take these over when they
// join this module.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

const EngineString& ScriptingBaseDirectory();
void SetScriptingBaseDirectory(const EngineString& directory);
EngineString MakeAbsoluteScriptingPath(const EngineString& path);
EngineString JoinScriptingPath(const EngineString& part, const EngineString& other);
bool IsExistingScriptingFile(const EngineString& path);
