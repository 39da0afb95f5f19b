// TextAsset: a text or a block of bytes under a name; also the base of the
// script asset, which reuses its text but does not store it.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/transfer/TransferPasses.h"

enum : ClassID
{
    kClassTextAsset = 49,
};

class TextAsset : public NamedObject
{
public:
    TextAsset(MemoryLabel label, int creationMode);
    ~TextAsset() override;

    int DynamicClassID() const override { return kClassTextAsset; }

    // Stores the text; unless the bytes are kept as they are, text that is
    // not valid UTF-8 keeps only its bytes below 127.
    virtual bool AssignScriptText(const EngineString& text, bool keepBytes);
    virtual bool AssignScript(const EngineString& text) { return AssignScriptText(text, false); }
    // The name that searches by script name compare; empty for plain text.
    virtual EngineString ReadScriptName() const { return EngineString(); }
    void SetScriptRaw(const EngineString& text) { m_Script = text; }

    const EngineString& GetScript() const { return m_Script; }
    const EngineString& GetPathName() const { return m_PathName; }

    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    QORTA_DECLARE_OBJECT_SERIALIZE(TextAsset)

protected:
    EngineString m_PathName;
    EngineString m_Script;
};

// Hands the class's registration to the class-callback table.
void RegisterClass_TextAsset();

// The name, then "m_Script" and "m_PathName", each a string aligned to 4.
template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script");
    transfer.Transfer(m_PathName, "m_PathName");
}
