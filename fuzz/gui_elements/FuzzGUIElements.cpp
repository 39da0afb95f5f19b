// Stored screen-space GUI elements: a GUITexture or a GUIText (chosen by the
// selector byte) reads its stored form from the input, is repaired and woken
// as after a load, and its screen rectangle is measured and hit-tested.
//
// Input: a selector byte (the element, by remainder), then the element's bytes.
#include "fuzz/FuzzProcess.h"

#include "runtime/gui/elements/GUIText.h"
#include "runtime/gui/elements/GUITexture.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/transfer/TransferFlags.h"

namespace
{
struct Elements
{
    GUITexture* texture = nullptr;
    GUIText* text = nullptr;

    GUIElement* Selected(uint8_t selector) const
    {
        GUIElement* elements[2] = {texture, text};
        return elements[selector % 2];
    }
};

Elements NewElements()
{
    Elements elements;
    Qorta::GameObject* frame = NewGameObjectWithComponents("GUI Texture", "Transform", "GUITexture", nullptr);
    elements.texture = static_cast<GUITexture*>(frame->FindComponentExactClass(GUITexture::kClassID));
    Qorta::GameObject* label = NewGameObjectWithComponents("GUI Text", "Transform", "GUIText", nullptr);
    elements.text = static_cast<GUIText*>(label->FindComponentExactClass(GUIText::kClassID));
    return elements;
}
} // namespace

void WriteFuzzSeeds()
{
    Elements elements = NewElements();
    elements.texture->SetBorders(8, 8, 8, 8);
    elements.texture->SetPixelInset(Rectf(24, 36, 120, 100));
    elements.texture->SetColor(ColorRGBAf(1, 1, 1, 1));
    FuzzSeeds::Add("gui-texture", StoredObjectSeed(*elements.texture, 0, kTransferInMemoryCopy));
    elements.text->SetText("Qorta");
    elements.text->m_Alignment = 1;
    elements.text->m_PixelOffset = Vector2f(40, 120);
    FuzzSeeds::Add("gui-text", StoredObjectSeed(*elements.text, 1, kTransferInMemoryCopy));
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t selector = input.Take<uint8_t>();
    const std::string body = input.TakeRest();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());

    Elements elements = NewElements();
    GUIElement* element = elements.Selected(selector);
    Qorta::GameObject* gameObject = element->GetGameObjectPtr();
    ReadObjectFromMemory(*element, bytes, kTransferInMemoryCopy);
    element->SetGameObjectInternal(gameObject);
    element->CheckConsistency();
    element->AwakeAfterLoad(0);
    const Rectf camera(0, 0, 640, 1136);
    element->GetScreenRect(camera);
    element->HitTestRect(Vector2f(50, 60), camera);
    DestroyAllObjects();
    return 0;
}
