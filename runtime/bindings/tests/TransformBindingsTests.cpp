// Scripts move, turn and re-parent engine transforms through the Transform
// handle: each case runs one managed operation on a small hierarchy and reads
// the engine's transform afterwards.
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/RotationHelpers.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"

#include <cmath>
#include <functional>

namespace
{
constexpr float kTolerance = 1e-4f;
// The components are x, y, z, w. A turn of 90 degrees uses the sine and cosine of 45 degrees, and
// both are the square root of 0.5.
const Quaternionf kQuarterTurnX(std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f));
const Quaternionf kQuarterTurnY(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
const Quaternionf kQuarterTurnZ(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));

bool Near(const Vector3f& a, const Vector3f& b)
{
    // Each axis is compared on its own, and a NaN in any component makes the result false.
    return std::fabs(a.x - b.x) < kTolerance && std::fabs(a.y - b.y) < kTolerance && std::fabs(a.z - b.z) < kTolerance;
}

// q and -q are one rotation.
bool SameRotation(const Quaternionf& a, const Quaternionf& b) { return std::fabs(Dot(a, b)) > 1.0f - kTolerance; }

std::string Text(const Vector3f& v)
{
    char text[96];
    // Three floats printed with %g and the punctuation fit well within the 96 characters, and
    // snprintf would cut the text short before it wrote past them.
    std::snprintf(text, sizeof(text), "(%g, %g, %g)", v.x, v.y, v.z);
    return text;
}

// Gives each test a fresh root with one child, and runs operations of the managed TransformProbe
// class on them. Scripts answer with text, while the tests read the engine's transforms directly.
class TransformBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        // The root keeps its default pose unless a test moves it, so the child's local and world
        // values agree until then.
        m_Root = TransformOf(NewObject("root"));
        m_Child = NewChild(m_Root, "child");
    }

    // What the script saw: "ok", a result, or the exception's class and message.
    std::string Run(const char* operation, Transform* self, Transform* other = nullptr, Vector3f v = Vector3f(), int n = 0)
    {
        // The short form for live transforms. A test that needs the wrapper of a destroyed
        // transform, or a null self, calls RunOn.
        return RunOn(operation, GetOrCreateManagedWrapper(self), GetOrCreateManagedWrapper(other), v, n);
    }

    std::string RunOn(const char* operation, MonoObject* self, MonoObject* other, Vector3f v, int n)
    {
        // The arguments are pushed in the order the managed Run method takes them, and the
        // operation decides which of the vector, the integer and the other object it uses.
        ScriptingInvocation call(FixtureClass("TransformProbe"), "Run");
        call.arguments.PushString(operation);
        call.arguments.PushObject(self);
        call.arguments.PushObject(other);
        call.arguments.PushFloat(v.x);
        call.arguments.PushFloat(v.y);
        call.arguments.PushFloat(v.z);
        call.arguments.PushInt(n);
        MonoObject* returned = call.Call();
        // A call that returns nothing becomes "(none)", which no test expects, so it shows up as a
        // mismatch. The characters belong to a temporary that lives until the returned string has
        // copied them.
        return returned != nullptr ? ScriptStringToUTF8String(reinterpret_cast<MonoString*>(returned)).c_str() : "(none)";
    }

    std::string FindPath(Transform* self, const char* path)
    {
        // Paths have their own managed method, which takes only the starting transform and the
        // path and answers with the name of what was found.
        ScriptingInvocation call(FixtureClass("TransformProbe"), "FindPath");
        call.arguments.PushObject(GetOrCreateManagedWrapper(self));
        call.arguments.PushString(path);
        MonoObject* returned = call.Call();
        return returned != nullptr ? ScriptStringToUTF8String(reinterpret_cast<MonoString*>(returned)).c_str() : "(none)";
    }

    Transform* m_Root = nullptr;
    Transform* m_Child = nullptr;
};
} // namespace

TEST_F(TransformBindingsTest, TurnsAndFacingReachTheEngineTransform)
{
    // The target stands at (0, 0, 4) and the child at (1, 2, 3), so the way from one to the other
    // has a part along each axis.
    Transform* target = NewChild(m_Root, "target");
    target->SetLocalPosition(Vector3f(0.0f, 0.0f, 4.0f));
    const Vector3f up(0.0f, 1.0f, 0.0f);
    const Vector3f forward(0.0f, 0.0f, 1.0f);
    // The expected products show the order of turns: a turn about a world axis is multiplied on
    // the left of the starting rotation, a turn about an own axis on the right.
    struct Case
    {
        const char* name;
        const char* operation;
        // This is the point to face, the axis or the Euler angles, depending on the operation. (1,
        // 2, 3) is the child's own position, and (1, 7, 3) lies 5 straight above it.
        Vector3f v;
        // The angle in degrees for SpinAroundLocalAxis, and the space selector for the operations
        // whose names end in Space. A quarter turn about y added to the starting one gives the
        // half turn (0, 1, 0, 0).
        int n;
        Transform* other;
        // The local rotation expected when the operation starts from a quarter turn about y.
        std::function<bool(const Transform&)> holds;
    } cases[] = {
        {"a zero quaternion stores the identity", "localRotation=", Vector3f(), 0, nullptr,
         [](const Transform& t) { return SameRotation(t.GetLocalRotation(), Quaternionf::Identity()); }},
        {"facing the own position changes nothing", "FacePoint", Vector3f(1.0f, 2.0f, 3.0f), 0, nullptr,
         [](const Transform& t) { return SameRotation(t.GetLocalRotation(), kQuarterTurnY); }},
        {"facing straight up turns z onto up", "FacePoint", Vector3f(1.0f, 7.0f, 3.0f), 0, nullptr,
         [&](const Transform& t) { return Near(RotateVectorByQuat(t.WorldRotation(), forward), up); }},
        {"facing a missing target changes nothing", "FaceTarget", Vector3f(), 0, nullptr,
         [](const Transform& t) { return SameRotation(t.GetLocalRotation(), kQuarterTurnY); }},
        {"facing a live target", "FaceTarget", Vector3f(), 0, target,
         [&](const Transform& t) {
             // From (1, 2, 3) to (0, 0, 4) is (-1, -2, 1), with a length of about 2.449. It is
             // divided by that length because the turned forward axis has length 1.
             Vector3f toTarget = target->WorldPosition() - t.WorldPosition();
             return Near(RotateVectorByQuat(t.WorldRotation(), forward), toTarget / Magnitude(toTarget));
         }},
        {"a zero local axis changes nothing", "SpinAroundLocalAxis", Vector3f(), 90, nullptr,
         [](const Transform& t) { return SameRotation(t.GetLocalRotation(), kQuarterTurnY); }},
        {"a long local axis turns as its unit axis", "SpinAroundLocalAxis", Vector3f(0.0f, 5.0f, 0.0f), 90, nullptr,
         [](const Transform& t) { return SameRotation(t.GetLocalRotation(), Quaternionf(0.0f, 1.0f, 0.0f, 0.0f)); }},
        {"a zero world axis changes nothing", "TurnAroundAxisSpace", Vector3f(), 0, nullptr,
         [](const Transform& t) { return SameRotation(t.GetLocalRotation(), kQuarterTurnY); }},
        {"turning about the own y by 90 degrees", "TurnAroundAxisSpace", up, 1, nullptr,
         [](const Transform& t) { return SameRotation(t.GetLocalRotation(), Quaternionf(0.0f, 1.0f, 0.0f, 0.0f)); }},
        // Space 7 is not the own-axes selector: the turn is about world axes.
        {"space 0 turns about world x", "TurnByEulerSpace", Vector3f(90.0f, 0.0f, 0.0f), 0, nullptr,
         [](const Transform& t) { return SameRotation(t.GetLocalRotation(), kQuarterTurnX * kQuarterTurnY); }},
        {"space 7 turns about world x", "TurnByEulerSpace", Vector3f(90.0f, 0.0f, 0.0f), 7, nullptr,
         [](const Transform& t) { return SameRotation(t.GetLocalRotation(), kQuarterTurnX * kQuarterTurnY); }},
        {"space 1 turns about own x", "TurnByEulerSpace", Vector3f(90.0f, 0.0f, 0.0f), 1, nullptr,
         [](const Transform& t) { return SameRotation(t.GetLocalRotation(), kQuarterTurnY * kQuarterTurnX); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from the same pose, since the one before it turned the shared child.
        // Starting at a quarter turn also separates "changes nothing" from a reset to the
        // identity.
        m_Child->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        m_Child->SetLocalRotation(kQuarterTurnY);
        // The cases that change nothing must also answer "ok": a zero axis or a missing target
        // raises no exception.
        EXPECT_EQ(Run(c.operation, m_Child, c.other, c.v, c.n), "ok");
        EXPECT_TRUE(c.holds(*m_Child));
        EXPECT_TRUE(Near(m_Child->GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f))) << "turns never move";
    }
}

TEST_F(TransformBindingsTest, ShiftsMoveAlongTheAxesTheSelectorNames)
{
    Transform* gone = TransformOf(NewObject("gone"));
    // Turned before it is destroyed, so that its old axes would give a different answer: a shift
    // along its x would be (0, 0, -1) and not the world's (1, 0, 0).
    gone->SetLocalRotation(kQuarterTurnY);
    // Fetched while the transform is alive. The managed object stays usable as an argument after
    // the native one is gone.
    MonoObject* goneWrapper = GetOrCreateManagedWrapper(gone);
    DestroyObjectImmediateFromScript(gone->GetGameObjectPtr());
    Transform* turned = TransformOf(NewObject("turned"));
    turned->SetLocalRotation(kQuarterTurnZ);

    // The mover is turned a quarter about y (its own x is world -z), the
    // live other a quarter about z (its x is world y).
    struct Case
    {
        const char* name;
        const char* operation;
        // Here only 0 means world axes and an unknown selector such as 7 means own axes, the
        // reverse of TurnByEulerSpace in the test above, where 7 turns about world axes.
        int space;
        MonoObject* other;
        Vector3f moved;
    } cases[] = {
        {"space 0 is world", "ShiftBySpace", 0, nullptr, Vector3f(1.0f, 0.0f, 0.0f)},
        {"space 1 is own", "ShiftBySpace", 1, nullptr, Vector3f(0.0f, 0.0f, -1.0f)},
        {"space 7 is own", "ShiftBySpace", 7, nullptr, Vector3f(0.0f, 0.0f, -1.0f)},
        {"relative to a destroyed transform is world", "ShiftRelativeTo", 0, goneWrapper, Vector3f(1.0f, 0.0f, 0.0f)},
        {"relative to a live transform is its axes", "ShiftRelativeTo", 0, GetOrCreateManagedWrapper(turned),
         Vector3f(0.0f, 1.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The pose is set again for each case, so that the shifts do not add up.
        m_Child->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        m_Child->SetLocalRotation(kQuarterTurnY);
        // The shift is one unit along x in all the cases, so the direction the child moves in
        // shows whose axes were used.
        EXPECT_EQ(RunOn(c.operation, GetOrCreateManagedWrapper(m_Child), c.other, Vector3f(1.0f, 0.0f, 0.0f), c.space), "ok");
        Vector3f moved = m_Child->GetLocalPosition() - Vector3f(1.0f, 2.0f, 3.0f);
        EXPECT_TRUE(Near(moved, c.moved)) << Text(moved);
    }

    // Around (0, 0, 0) by 90 degrees about y: (1, 2, 3) goes to (3, 2, -1) and turns along.
    m_Child->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // Starting from the identity means that the rotation left after the orbit is the orbit's own
    // quarter turn and nothing else.
    m_Child->SetLocalRotation(Quaternionf::Identity());
    EXPECT_EQ(Run("OrbitAroundPoint", m_Child, nullptr, Vector3f(), 90), "ok");
    EXPECT_TRUE(Near(m_Child->GetLocalPosition(), Vector3f(3.0f, 2.0f, -1.0f))) << Text(m_Child->GetLocalPosition());
    EXPECT_TRUE(SameRotation(m_Child->GetLocalRotation(), kQuarterTurnY));
}

TEST_F(TransformBindingsTest, ErrorsAsScriptsSeeThem)
{
    Transform* gone = TransformOf(NewObject("gone"));
    MonoObject* goneWrapper = GetOrCreateManagedWrapper(gone);
    // Destroying the game object takes its transform along, while the wrapper fetched above stays
    // behind with no native object.
    DestroyObjectImmediateFromScript(gone->GetGameObjectPtr());
    MonoObject* child = GetOrCreateManagedWrapper(m_Child);
    MonoObject* root = GetOrCreateManagedWrapper(m_Root);
    struct Case
    {
        const char* name;
        const char* operation;
        MonoObject* self;
        MonoObject* other;
        // The child index for GetChild, not used by the other operations. The root has one child,
        // so 0 is valid, while 1 and -1 fall just outside the range.
        int n;
        // An exception appears as its class and its message in quotes. A destroyed self gives an
        // empty message and a null self the full sentence, but as an argument of IsChildOf both
        // give the empty one.
        const char* seen;
    } cases[] = {
        {"the last child", "GetChild", root, nullptr, 0, "child child"},
        {"an index equal to the count", "GetChild", root, nullptr, 1, "QortaException 'Transform child out of bounds'"},
        {"a negative index", "GetChild", root, nullptr, -1, "QortaException 'Transform child out of bounds'"},
        {"a destroyed self", "position", goneWrapper, nullptr, 0, "NullReferenceException ''"},
        {"a null self", "position", nullptr, nullptr, 0, "NullReferenceException 'Object reference not set to an instance of an object'"},
        {"an ancestor", "IsChildOf", child, root, 0, "true"},
        {"itself", "IsChildOf", child, child, 0, "true"},
        {"a descendant", "IsChildOf", root, child, 0, "false"},
        {"a destroyed parent argument", "IsChildOf", child, goneWrapper, 0, "NullReferenceException ''"},
        {"a null parent argument", "IsChildOf", child, nullptr, 0, "NullReferenceException ''"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunOn(c.operation, c.self, c.other, Vector3f(), c.n), c.seen);
    }
}

TEST_F(TransformBindingsTest, ReparentingKeepsTheWorldOrTheLocalPose)
{
    Transform* other = TransformOf(NewObject("other"));
    // The two possible parents stand apart on different axes, so the child's world position tells
    // which values were kept. From (1, 5, 0) under the root, keeping the local (1, 0, 0) under
    // this one gives (11, 0, 0).
    other->SetLocalPosition(Vector3f(10.0f, 0.0f, 0.0f));
    m_Root->SetLocalPosition(Vector3f(0.0f, 5.0f, 0.0f));
    struct Case
    {
        const char* name;
        const char* operation;
        Transform* parent;
        // Passed as the integer argument and meant for SetParent. The parent setter gets 0 here
        // and still keeps the world pose.
        int keepWorld;
        // Differs from the requested parent in the refused case: making the child a child of its
        // own grandchild would close a loop, so it stays under the root.
        Transform* parentAfter;
        Vector3f world;
    } cases[] = {
        {"the parent setter keeps the world pose", "parent=", other, 0, other, Vector3f(1.0f, 5.0f, 0.0f)},
        {"SetParent true keeps the world pose", "SetParent", other, 1, other, Vector3f(1.0f, 5.0f, 0.0f)},
        {"SetParent false keeps the local values", "SetParent", other, 0, other, Vector3f(11.0f, 0.0f, 0.0f)},
        {"a null parent moves to the root", "SetParent", nullptr, 1, nullptr, Vector3f(1.0f, 5.0f, 0.0f)},
        {"a descendant is refused", "parent=", NewChild(m_Child, "grandchild"), 0, m_Root, Vector3f(1.0f, 5.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The parent goes back before the local position is set. In the other order, a re-parent
        // that keeps the world pose would change the local values just written.
        m_Child->SetParent(m_Root);
        m_Child->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
        // The refused case answers "ok" as well, so the script sees no exception, and only the
        // unchanged parent shows the refusal.
        EXPECT_EQ(Run(c.operation, m_Child, c.parent, Vector3f(), c.keepWorld), "ok");
        EXPECT_EQ(m_Child->GetParent(), c.parentAfter);
        EXPECT_TRUE(Near(m_Child->WorldPosition(), c.world)) << Text(m_Child->WorldPosition());
    }
}

TEST_F(TransformBindingsTest, DetachChildrenKeepsWorldPosesAndEndsWhenRefused)
{
    m_Root->SetLocalPosition(Vector3f(0.0f, 5.0f, 0.0f));
    Transform* second = NewChild(m_Root, "second");
    EXPECT_EQ(Run("DetachChildren", m_Root), "ok");
    EXPECT_EQ(m_Root->GetChildrenCount(), 0);
    EXPECT_EQ(m_Child->GetParent(), nullptr);
    EXPECT_EQ(second->GetParent(), nullptr);
    // The second child sat at the root's own position, so it must still be at (0, 5, 0) once it
    // has no parent.
    EXPECT_TRUE(Near(second->WorldPosition(), Vector3f(0.0f, 5.0f, 0.0f)));

    // Inside the parent's deactivation every re-parent is refused: the call
    // must come back with the children where they were.
    m_Child->SetParent(m_Root);
    second->SetParent(m_Root);
    TestPlain* watcher = Add<TestPlain>(m_Root->GetGameObjectPtr(), kClassTestPlain);
    // Empty until the callback runs, so the later comparison with "ok" also proves that it did
    // run.
    std::string seen;
    // The script call is made from inside the root's deactivation, when changes to its child list
    // are refused. A loop that waited for the list to become empty would never end here.
    watcher->onDeactivate = [&](TestPlain&) { seen = Run("DetachChildren", m_Root); };
    std::string output = Output([&] { m_Root->GetGameObjectPtr()->Deactivate(0); });
    // The callback refers to locals of this test, so it is removed before a later deactivation,
    // such as one during teardown, could call it.
    watcher->onDeactivate = nullptr;
    EXPECT_EQ(seen, "ok");
    EXPECT_EQ(m_Root->GetChildrenCount(), 2);
    EXPECT_NE(output.find("Cannot change GameObject hierarchy while activating or deactivating the parent."), std::string::npos);
}

TEST_F(TransformBindingsTest, FindFollowsPaths)
{
    // root/child/leaf, root/twin (no leaf), root/twin/leaf: the second twin has it.
    Transform* leaf = NewChild(m_Child, "leaf");
    // The first twin has no children. Only the second holds "deep", so "twin/deep" is found only
    // if the search goes on after the first child with a matching name.
    NewChild(m_Root, "twin");
    Transform* secondTwin = NewChild(m_Root, "twin");
    NewChild(secondTwin, "deep");
    // The rules in the table: an empty path finds the transform itself, ".." above a root finds
    // nothing, and a leading slash starts at the scene's roots whichever transform was asked. That
    // is why "/child" fails, as child is no root.
    struct Case
    {
        Transform* self;
        const char* path;
        const char* found;
    } cases[] = {
        {m_Root, "child", "child"},     {m_Root, "child/leaf", "leaf"}, {m_Root, "twin/deep", "deep"},
        {m_Root, "", "root"},           {m_Root, "missing", "null"},    {m_Root, "child/missing", "null"},
        {leaf, "..", "child"},          {leaf, "../..", "root"},        {leaf, "../../twin/deep", "deep"},
        {m_Root, "..", "null"},         {leaf, "/root/child", "child"}, {leaf, "/child", "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindPath(c.self, c.path), c.found) << c.self->GetObjectName() << " \"" << c.path << "\"";
}

TEST_F(TransformBindingsTest, TheEnumeratorWalksTheLiveChildList)
{
    // The walk re-parents child's own child under root when it reaches child.
    NewChild(m_Root, "b");
    // The root starts with child and b, and this one joins them during the walk. The walk then
    // still reaches it, so the enumerator reads the list as it is at each step and not a copy.
    NewChild(m_Child, "late");
    // This walk must come first: it takes "late" away from child, which is why the next walk finds
    // child empty. After the reset the enumerator starts at the first child again.
    EXPECT_EQ(Run("Walk", m_Root), "child b late reset child");
    EXPECT_EQ(Run("Walk", m_Child), "reset empty");
}

TEST_F(TransformBindingsTest, TheParentSetterWarnsARectTransformAndStillReparents)
{
    Qorta::GameObject* panel = NewObject("panel");
    // The rect transform is added to an object that has just been made, and the checks below
    // require it to be the transform the object reports from then on.
    Transform* rect = static_cast<Transform*>(AddComponentByClassID(*panel, kClassRectTransform, nullptr, nullptr));
    ASSERT_NE(rect, nullptr);
    ASSERT_EQ(TransformOf(panel), rect);
    rect->SetLocalPosition(Vector3f(2.0f, 0.0f, 0.0f));
    m_Root->SetLocalPosition(Vector3f(0.0f, 5.0f, 0.0f));
    // The cases run in order and share the panel: the first puts it under the root and the second
    // takes it out again.
    struct Case
    {
        const char* name;
        const char* operation;
        Transform* self;
        Transform* parent;
        int warnings;
    } cases[] = {
        {"a rect transform through the setter", "parent=", rect, m_Root, 1},
        {"a rect transform through SetParent", "SetParent", rect, nullptr, 0},
        {"a plain transform through the setter", "parent=", m_Child, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Read before the operation, as the world position has to survive it. Under the root at
        // (0, 5, 0), the panel at (2, 0, 0) needs the local position (2, -5, 0).
        const Vector3f world = c.self->WorldPosition();
        std::string seen;
        // The 1 asks SetParent to keep the world pose, and the output is captured to count the
        // warnings.
        std::string output = Output([&] { seen = Run(c.operation, c.self, c.parent, Vector3f(), 1); });
        EXPECT_EQ(seen, "ok");
        EXPECT_EQ(c.self->GetParent(), c.parent);
        EXPECT_TRUE(Near(c.self->WorldPosition(), world)) << Text(c.self->WorldPosition());
        int warnings = 0;
        // Each mention of the name counts as one warning, so the message has to contain
        // "RectTransform" exactly once. The search resumes one character after each hit.
        for (size_t at = output.find("RectTransform"); at != std::string::npos; at = output.find("RectTransform", at + 1))
            ++warnings;
        EXPECT_EQ(warnings, c.warnings) << output;
    }
}

TEST_F(TransformBindingsTest, ValuesReadThroughTheHandleAreTheEngines)
{
    // A parent moved, turned a quarter about y and scaled by 2: every
    // conversion differs from the others and from the identity.
    m_Root->SetLocalPosition(Vector3f(0.0f, 5.0f, 0.0f));
    // With this parent the child's local (1, 0, 0) doubles to (2, 0, 0), turns to (0, 0, -2) and
    // ends at (0, 5, -2) in the world.
    m_Root->SetLocalRotation(kQuarterTurnY);
    m_Root->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    m_Child->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    m_Child->SetLocalRotation(kQuarterTurnX);
    const Vector3f v(1.0f, 2.0f, 3.0f);
    Transform& t = *m_Child;
    // The expected values are all worked out while the table is built, before a script runs, so
    // the setters at its end cannot disturb them. The factor 57.2957795 turns radians into
    // degrees.
    struct Case
    {
        const char* what;
        Vector3f expected;
    } cases[] = {
        {"position", t.WorldPosition()},
        {"localEulerAngles", Vector3f(90.0f, 0.0f, 0.0f)},
        {"lossyScale", Vector3f(2.0f, 2.0f, 2.0f)},
        {"zAxisDirection", RotateVectorByQuat(t.WorldRotation(), Vector3f(0.0f, 0.0f, 1.0f))},
        {"LocalDirectionToWorld", t.TransformDirection(v)},
        {"WorldDirectionToLocal", t.InverseTransformDirection(v)},
        {"LocalVectorToWorld", t.TransformVector(v)},
        {"WorldVectorToLocal", t.InverseTransformVector(v)},
        {"LocalPointToWorld", t.TransformPoint(v)},
        {"WorldPointToLocal", t.InverseTransformPointRecursive(v)},
        {"localToWorldMatrix", t.TransformPoint(v)},
        {"worldToLocalMatrix", t.InverseTransformPointRecursive(v)},
        {"eulerAngles", EulerAnglesOfQuaternion(t.WorldRotation()) * 57.2957795f},
        // Last: the setters turn the transform.
        {"xAxisDirection=", v / Magnitude(v)},
        {"zAxisDirection=", v / Magnitude(v)},
    };
    for (const Case& c : cases)
    {
        ScriptingInvocation call(FixtureClass("TransformProbe"), "Read");
        call.arguments.PushString(c.what);
        call.arguments.PushObject(GetOrCreateManagedWrapper(m_Child));
        call.arguments.PushFloat(v.x);
        call.arguments.PushFloat(v.y);
        call.arguments.PushFloat(v.z);
        MonoObject* returned = call.Call();
        // Stops the test here, because the next line reads through the returned object.
        ASSERT_NE(returned, nullptr) << c.what;
        // The script returns a boxed vector. Unboxing gives the address of the value inside the
        // managed object, and the value is copied out at once.
        const Vector3f read = *static_cast<Vector3f*>(ScriptObjectUnbox(returned));
        EXPECT_TRUE(Near(read, c.expected)) << c.what << " " << Text(read) << " expected " << Text(c.expected);
    }
}

TEST_F(TransformBindingsTest, HierarchyReadsAndSiblingOrder)
{
    // With this one and "third" the root has three children, so the valid sibling positions are 0
    // to 2 and the child starts at 0.
    Transform* second = NewChild(m_Root, "second");
    NewChild(m_Root, "third");
    Transform* leaf = NewChild(second, "leaf");
    // The cases depend on their order, as each move starts where the last one ended. An index of
    // 99 stops at the last place, 2, and -4 at the first, 0.
    struct Case
    {
        const char* operation;
        Transform* self;
        int n;
        const char* seen;
    } cases[] = {
        {"root", leaf, 0, "root root"},
        {"root", m_Root, 0, "root root"},
        {"childCount", m_Root, 0, "count 3 3"},
        {"childCount", leaf, 0, "count 0 0"},
        {"SetAsLastSibling", m_Child, 0, "index 2"},
        {"SetAsFirstSibling", m_Child, 0, "index 0"},
        {"SetSiblingIndex", m_Child, 1, "index 1"},
        {"SetSiblingIndex", m_Child, 99, "index 2"},
        {"SetSiblingIndex", m_Child, -4, "index 0"},
        {"hasChanged", m_Child, 0, "True False"},
        {"hasChanged", m_Child, 1, "False True"},
    };
    // The hasChanged cases read the flag, store n in it and read it again. Starting from true, the
    // first gives "True False", and the second finds that false and gives "False True".
    m_Child->SetHasChanged(true);
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.operation, c.self, nullptr, Vector3f(), c.n), c.seen) << c.operation << " " << c.n;
}
