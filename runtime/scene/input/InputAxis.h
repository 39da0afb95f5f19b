// InputAxis: one named virtual axis that maps keys, mouse movement or a
// joystick axis to a value between -1 and 1, with sensitivity, gravity,
// dead zone, snap and invert.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/input/KeyNames.h"
#include "runtime/scene/transfer/TransferPasses.h"

class InputManager;

enum InputAxisType
{
    kAxisKeyOrMouseButton = 0,
    kAxisMouseMovement = 1,
    kAxisJoystickAxis = 2,
};

class InputAxis
{
public:
    InputAxis() = default;
    explicit InputAxis(const char* name) : m_Name(name) {}
    virtual ~InputAxis() = default;
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;

    // One frame of the axis: dt is the active delta time.
    virtual void Update(const InputManager& input, float dt);

    const EngineString& GetName() const { return m_Name; }
    float GetValue() const { return m_Value; }
    float GetValueRaw() const { return m_RawValue; }
    int GetType() const { return m_Type; }
    void ResetValue() { m_Value = m_RawValue = 0.0f; }

    static const char* GetTypeString() { return "InputAxis"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    EngineString m_Name;
    EngineString m_DescriptiveName;
    EngineString m_DescriptiveNegativeName;
    int m_PositiveKey = 0;
    int m_NegativeKey = 0;
    int m_AltPositiveKey = 0;
    int m_AltNegativeKey = 0;
    int m_JoyNum = 0;
    int m_Type = kAxisKeyOrMouseButton;
    float m_Value = 0.0f;
    float m_RawValue = 0.0f;
    int m_Axis = 0;
    float m_Gravity = 0.0f;
    float m_Dead = 0.001f;
    float m_Sensitivity = 0.1f;
    bool m_Snap = false;
    bool m_Invert = false;

private:
    void UpdateKeys(const InputManager& input, float dt);
};

// A key is stored by its name: written from the code, read back through the
// name table (an unknown name gives code 0).
template<class TransferFunction>
void TransferKeyName(TransferFunction& transfer, int& code, const char* fieldName)
{
    typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemInput>> StoredName;
    if constexpr (TransferFunction::kIsReading)
    {
        StoredName name;
        transfer.Transfer(name, fieldName, kMetaFlag800);
        code = KeyCodeForName(name);
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        StoredName name(NameForKeyCode(code));
        transfer.Transfer(name, fieldName, kMetaFlag800);
    }
    else if constexpr (TransferFunction::kIsDescribingLayout)
    {
        StoredName name;
        transfer.BeginField(fieldName, SerializeTraits<StoredName>::GetTypeString(), &code, kMetaFlag800);
        SerializeTraits<StoredName>::Transfer(name, transfer);
        transfer.EndField();
    }
    // The reference pass has nothing to visit.
}

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_DescriptiveName, "descriptiveName");
    transfer.Transfer(m_DescriptiveNegativeName, "descriptiveNegativeName");
    TransferKeyName(transfer, m_NegativeKey, "negativeButton");
    TransferKeyName(transfer, m_PositiveKey, "positiveButton");
    TransferKeyName(transfer, m_AltNegativeKey, "altNegativeButton");
    TransferKeyName(transfer, m_AltPositiveKey, "altPositiveButton");
    transfer.Transfer(m_Gravity, "gravity");
    transfer.Transfer(m_Dead, "dead");
    transfer.Transfer(m_Sensitivity, "sensitivity", kMetaFlag800);
    transfer.Transfer(m_Snap, "snap");
    transfer.Transfer(m_Invert, "invert");
    transfer.AlignTo4();
    transfer.Transfer(m_Type, "type", kMetaFlag800);
    transfer.Transfer(m_Axis, "axis");
    transfer.Transfer(m_JoyNum, "joyNum");
}
