// CGProgram: a text asset kept so that old data still loads; it stores only
// the text asset's fields and has no behaviour of its own.
#pragma once

#include "runtime/scripting/TextAsset.h"

enum : ClassID
{
    kClassCGProgram = 109,
};

class CGProgram : public TextAsset
{
public:
    CGProgram(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassCGProgram; }
    static const char* GetClassStringStatic() { return "CGProgram"; }
    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);
    EngineString ReadScriptName() const override { return m_ScriptName; }

private:
    EngineString m_ProgramText;
    EngineString m_ScriptName;
};

void RegisterClass_CGProgram();
