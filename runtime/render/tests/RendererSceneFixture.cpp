// The renderer scene fixture.
#include "runtime/render/tests/RendererSceneFixture.h"

#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"

#include <algorithm>

namespace
{
// Logs first and calls the test's callback afterwards. If the callback causes further messages,
// their entries therefore follow this one in the log.
void NoteVisibility(Object* receiver, bool visible)
{
    VisibilityRecorder* recorder = static_cast<VisibilityRecorder*>(receiver);
    SceneLog().push_back(std::string(recorder->GetGameObject().GetObjectName()) + (visible ? " visible" : " invisible"));
    if (recorder->onMessage)
        recorder->onMessage(visible);
}
} // namespace

void TestRenderer::RegisterClass()
{
    RegisterClassWithBase(kClassTestRenderer, kClassRenderer, Renderer::RegisterClass, "TestRenderer",
                          sizeof(TestRenderer), ProduceObject<TestRenderer>, false);
}

void VisibilityRecorder::RegisterClass()
{
    RegisterClassWithBase(kClassVisibilityRecorder, kClassComponent, Qorta::Component::RegisterClass,
                          "VisibilityRecorder", sizeof(VisibilityRecorder), ProduceObject<VisibilityRecorder>, false);
}

void RendererSceneTest::AddStandIns(std::vector<StandInClass>& standIns)
{
    standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                  [](const StandInClass& c) { return c.classID == 25 || c.classID == 23 || c.classID == 212; }),
                   standIns.end());
    RegisterClass_Renderer();
    RegisterClass_LODGroup();
    RegisterClassCallbacks(kClassTestRenderer, TestRenderer::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassVisibilityRecorder, VisibilityRecorder::RegisterClass, nullptr, nullptr, nullptr);
}

void RendererSceneTest::SetUp()
{
    SceneTest::SetUp();
    // The class set-ups ran before the fixture made its message table.
    Renderer::InitializeClass();
    LODGroup::InitializeClass();
    // Both handlers have to be registered before BuildMessageHandlerTable, which turns the
    // registrations into the table used for sending. The message itself carries no flag for the
    // direction, so each lambda passes its own.
    RegisterMessageHandler(kClassVisibilityRecorder, kBecameVisible, [](Object* r, int, MessageData&) { NoteVisibility(r, true); }, 0);
    RegisterMessageHandler(kClassVisibilityRecorder, kBecameInvisible, [](Object* r, int, MessageData&) { NoteVisibility(r, false); }, 0);
    BuildMessageHandlerTable();
    CreateRendererScene();
    CreateLODManager();
}

void RendererSceneTest::TearDown()
{
    // The base tear-down runs while the renderer scene and the LOD manager still exist, so a
    // renderer that goes away in it can still leave them. The scene itself is destroyed last.
    SceneTest::TearDown();
    Renderer::ClearUpdateList();
    DestroyLODManager();
    DestroyRendererScene();
}

// The renderer is not in the scene when this returns. It gets its handle when Prepare walks the
// update list, so tests call Prepare before they use handles.
TestRenderer* RendererSceneTest::NewRenderer(const char* name, const Vector3f& position, bool recorder)
{
    Qorta::GameObject* gameObject = NewObject(name);
    TransformOf(gameObject)->SetLocalPosition(position);
    TestRenderer* renderer = Add<TestRenderer>(gameObject, kClassTestRenderer);
    if (recorder)
        Add<VisibilityRecorder>(gameObject, kClassVisibilityRecorder);
    return renderer;
}

void RendererSceneTest::See(std::initializer_list<int> dynamicIndices)
{
    // The static list stays empty, and the indices count from the start of the dynamic range. The
    // IndexList only points into this local vector, which has to live until NotifyVisible returns.
    std::vector<int> indices(dynamicIndices);
    IndexList none;
    IndexList seen;
    seen.indices = indices.data();
    seen.size = seen.capacity = int(indices.size());
    Scene().NotifyVisible(none, seen);
}

std::vector<std::string> RendererSceneTest::TakeLog()
{
    std::vector<std::string> log;
    // Swapping empties the shared log, so the next call returns only what was logged after this
    // one.
    log.swap(SceneLog());
    return log;
}
