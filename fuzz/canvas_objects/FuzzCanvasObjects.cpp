// Stored UI objects (their own fields: an in-memory copy leaves a transform's
// links alone, which the object-memory target reads): the selected one of a small overlay canvas tree (the
// canvas, a rectangle transform under it, a canvas group, a canvas renderer
// with a quad on a material) reads its stored form from the input, is
// repaired and woken as after a load, and the tree is laid out, rebuilt,
// batched and its rectangles snapped and hit-tested.
//
// Input: a selector byte (the object, by remainder), then the object's bytes.
#include "fuzz/FuzzProcess.h"

#include "runtime/gfx/ScreenManager.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/gui/canvas/CanvasGroup.h"
#include "runtime/gui/canvas/CanvasManager.h"
#include "runtime/gui/canvas/CanvasRenderer.h"
#include "runtime/gui/canvas/RectTransformUtility.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/RectTransform.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/shaders/Material.h"
#include "runtime/transfer/TransferFlags.h"

#include <vector>

namespace
{
// Borrowed pointers to the parts of one tree. The objects belong to the object system, so none of
// the pointers may be used after DestroyAllObjects.
struct CanvasTree
{
    UI::Canvas* canvas = nullptr;
    RectTransform* element = nullptr;
    UI::CanvasGroup* group = nullptr;
    UI::CanvasRenderer* renderer = nullptr;

    Object* Selected(uint8_t selector) const
    {
        // The order is part of the input format, and WriteFuzzSeeds passes the same numbers;
        // reordering would make stored inputs select other objects. The remainder lets any byte
        // pick one: 6 gives 2, the group.
        Object* objects[4] = {canvas, element, group, renderer};
        return objects[selector % 4];
    }
};

// Makes the same tree for the seeds and for every input, so a result depends on the input bytes
// and not on an earlier run.
CanvasTree NewTree()
{
    // The screen manager is made only when there is none, and its size is set only then.
    if (ScreenManagerPointer() == nullptr)
        CreateScreenManager().SetScreenSize(320.0f, 480.0f);
    CanvasTree tree;
    // The first argument names the object, the others its components, and the null pointer ends
    // the list; leaving it out would read past the arguments.
    Qorta::GameObject* root = NewGameObjectWithComponents("Canvas", "RectTransform", "Canvas", nullptr);
    tree.canvas = static_cast<UI::Canvas*>(root->FindComponentExactClass(UI::Canvas::kClassID));
    tree.canvas->SetRenderMode(UI::kRenderModeOverlay);
    root->Activate();
    Qorta::GameObject* element = NewGameObjectWithComponents("Element", "RectTransform", "CanvasGroup", "CanvasRenderer", nullptr);
    // The element is put under the canvas before it is activated, so it wakes up already inside
    // the tree.
    element->FindTransformComponent()->SetParent(root->FindTransformComponent(), 0);
    element->Activate();
    // The cast holds because the element was created with a RectTransform as its transform.
    tree.element = static_cast<RectTransform*>(element->FindTransformComponent());
    tree.group = static_cast<UI::CanvasGroup*>(element->FindComponentExactClass(UI::CanvasGroup::kClassID));
    tree.renderer = static_cast<UI::CanvasRenderer*>(element->FindComponentExactClass(UI::CanvasRenderer::kClassID));
    std::vector<UI::UIVertex> quad(4);
    // The corners go round the edge of a 10 by 10 square; swapping two neighbours would make the
    // quad cross itself.
    const Vector3f corners[4] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        quad[(size_t)i] = UI::UIVertex();
        quad[(size_t)i].position = corners[i];
        quad[(size_t)i].color[3] = 255;
    }
    tree.renderer->SetVertices(quad.data(), 4);
    auto* material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    tree.renderer->SetMaterial(material, nullptr);
    return tree;
}

// Stores an object behind its selector. The transfer flag must be the one LLVMFuzzerTestOneInput
// reads with, or the fields would not line up.
std::string Stored(Object& object, uint8_t selector)
{
    return StoredObjectSeed(object, selector, kTransferInMemoryCopy);
}
} // namespace

// Objects are changed just before they are stored, so that most seeds hold values away from the
// defaults. All four come from one tree, and the number given with each is its place in the array
// of Selected.
void WriteFuzzSeeds()
{
    CanvasTree tree = NewTree();
    tree.canvas->SetScaleFactor(2.0f);
    tree.canvas->SetSortingOrder(-7);
    FuzzSeeds::Add("canvas", Stored(*tree.canvas, 0));
    tree.element->SetAnchorMin(Vector2f(0.1f, 0.2f));
    tree.element->SetAnchorMax(Vector2f(0.9f, 1.0f));
    tree.element->SetPivot(Vector2f(0.0f, 1.0f));
    tree.element->SetSizeDelta(Vector2f(-4.0f, 12.0f));
    FuzzSeeds::Add("rect-transform", Stored(*tree.element, 1));
    tree.group->SetAlpha(0.5f);
    tree.group->SetIgnoreParentGroups(true);
    FuzzSeeds::Add("canvas-group", Stored(*tree.group, 2));
    FuzzSeeds::Add("canvas-renderer", Stored(*tree.renderer, 3));
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t selector = input.Take<uint8_t>();
    const std::string body = input.TakeRest();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());

    CanvasTree tree = NewTree();
    // All four candidates are components, which makes the cast on the next line valid whatever the
    // selector.
    Object* object = tree.Selected(selector);
    Qorta::Component* component = static_cast<Qorta::Component*>(object);
    // Remembered before the read and put back after it, so whatever owner link the read leaves,
    // the check and the wake-up see the component on its real game object.
    Qorta::GameObject* gameObject = component->GetGameObjectPtr();
    ReadObjectFromMemory(*object, bytes, kTransferInMemoryCopy);
    component->SetGameObjectInternal(gameObject);
    object->CheckConsistency();
    object->AwakeAfterLoad(0);
    if (UI::CanvasManager* manager = UI::CanvasManagerInstance())
    {
        // Rectangles are updated first, so the canvases prepare their batches from the new layout
        // and not from the one before the read.
        manager->UpdateCanvasRectTransforms();
        for (UI::Canvas* canvas : manager->GetCanvases())
            canvas->PrepareForRender();
    }
    // Both calls run whichever object was read, since a changed canvas affects the element too.
    // Their results are dropped: the calls only have to finish.
    RectTransformUtility::PixelAdjustRect(tree.element, tree.canvas);
    RectTransformUtility::RectangleContainsScreenPoint(tree.element, Vector2f(5.0f, 5.0f), nullptr);
    DestroyAllObjects();
    return 0;
}
