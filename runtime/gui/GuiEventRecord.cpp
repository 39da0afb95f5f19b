// The life cycle of a GUI event record: the command name is owned, so a copy
// duplicates it and destruction frees it.
#include "runtime/gui/GuiEventRecord.h"

#include "runtime/core/memory/MemoryManager.h"

#include <cstring>

namespace
{
char* CopyCommandText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = strlen(text);
    // A copy or assignment has no way to fail: a name it could not copy would
    // be a different event, so the process ends with the memory report.
    char* copy = static_cast<char*>(LabelAllocOrAbort(length + 1, kMemDefault, 16, __FILE__, __LINE__));
    memcpy(copy, text, length + 1);
    return copy;
}
} // namespace

GuiEventRecord::GuiEventRecord(const GuiEventRecord& other)
    : type(other.type), mousePosition(other.mousePosition), delta(other.delta), button(other.button),
      modifiers(other.modifiers), pressure(other.pressure), clickCount(other.clickCount), character(other.character),
      keyCode(other.keyCode), commandName(CopyCommandText(other.commandName))
{
}

GuiEventRecord& GuiEventRecord::operator=(const GuiEventRecord& other)
{
    if (this == &other)
        return *this;
    // The copy is made before the old text goes: other may be a record that
    // shares nothing with this one, but its text must outlive the free.
    char* name = CopyCommandText(other.commandName);
    QORTA_FREE(kMemDefault, commandName);
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    commandName = name;
    return *this;
}

GuiEventRecord::~GuiEventRecord() { QORTA_FREE(kMemDefault, commandName); }

void GuiEventRecord::SetCommandName(const char* text)
{
    char* name = CopyCommandText(text);
    QORTA_FREE(kMemDefault, commandName);
    commandName = name;
}

void GuiEventRecord::Reset() { *this = GuiEventRecord(); }
