// Contact records and the 2D messages: the state machine driven event by
// event, and scenes that the world steps (a box landing on an edge ground,
// a trigger crossed, a disabled collider, an ignored pair on a ground of
// several segments).
#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/physics2d/CollisionListener2D.h"
#include "runtime/physics2d/EdgeCollider2D.h"
#include "runtime/physics2d/tests/Physics2DTestFixture.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace
{
class ContactMessagesTest : public Physics2DTest
{
protected:
    void Record(Qorta::GameObject* gameObject) { AddComponent<ContactRecorder2D>(gameObject, kClassContactRecorder2D); }
    // The messages one object received since the last call.
    std::vector<std::string> Received(const std::string& name)
    {
        std::vector<std::string> mine;
        for (const std::string& line : ContactRecorder2D::Log())
            if (line.compare(0, name.size() + 1, name + " ") == 0)
                mine.push_back(line.substr(name.size() + 1));
        return mine;
    }
    void ClearLog()
    {
        ContactRecorder2D::Log().clear();
        ContactRecorder2D::Normals().clear();
        ContactRecorder2D::RelativeVelocities().clear();
    }
};

// Begins and ends as the world reports them, then reports, on two colliders
// far apart (the world itself makes no contact between them).
TEST_F(ContactMessagesTest, RecordStatesFollowBeginsEndsAndRebuilds)
{
    Qorta::GameObject* a = NewObject("a", -50.0f, 0.0f);
    Qorta::GameObject* b = NewObject("b", 50.0f, 0.0f);
    Record(a);
    Record(b);
    BoxCollider2D* boxA = AddBox(a);
    BoxCollider2D* boxB = AddBox(b);
    b2Fixture* fa = boxA->GetFixtures()[0];
    b2Fixture* fb = boxB->GetFixtures()[0];
    CollisionListener2D& listener = GetCollisionListener2D();

    struct Case
    {
        const char* name;
        const char* events; // b begin, e end, r report, x invalidate with exit, d invalidate silently
        std::vector<std::string> received;
    };
    const Case cases[] = {
        {"touch", "br", {"OnCollisionEnter2D b"}},
        {"touch and stay", "brr", {"OnCollisionEnter2D b", "OnCollisionStay2D b"}},
        {"touch and part within a step", "ber", {}},
        {"part after the enter", "brer", {"OnCollisionEnter2D b", "OnCollisionExit2D b"}},
        {"part and touch again in one step after the enter", "brebr", {"OnCollisionEnter2D b", "OnCollisionStay2D b"}},
        {"two fixture pairs, one parts", "bbrer", {"OnCollisionEnter2D b", "OnCollisionStay2D b"}},
        {"rebuilt with notice, not touching again", "brxr", {"OnCollisionEnter2D b", "OnCollisionExit2D b"}},
        {"rebuilt with notice, touching again", "brxbr", {"OnCollisionEnter2D b", "OnCollisionStay2D b"}},
        {"rebuilt silently", "brdr", {"OnCollisionEnter2D b"}},
        {"rebuilt silently, touching again", "brdbr", {"OnCollisionEnter2D b", "OnCollisionEnter2D b"}},
    };
    for (const Case& c : cases)
    {
        ClearLog();
        for (const char* e = c.events; *e != 0; ++e)
        {
            switch (*e)
            {
            case 'b': listener.BeginContact(fa, fb); break;
            case 'e': listener.EndContact(fa, fb); break;
            case 'r': listener.ReportContacts(); break;
            case 'x': listener.InvalidateCollider(boxA, kContactExitPending); break;
            case 'd': listener.InvalidateCollider(boxA, kContactDropped); break;
            }
        }
        EXPECT_EQ(Received("a"), c.received) << c.name;
        std::vector<std::string> mirrored = c.received;
        for (std::string& line : mirrored)
            line.back() = 'a';
        EXPECT_EQ(Received("b"), mirrored) << c.name;
        listener.RemoveCollider(boxA);
    }
}

// The stored scene's story: boxes fall on an edge ground under the settings'
// gravity and come to rest, each side hears the other with opposite normals.
TEST_F(ContactMessagesTest, BoxLandsOnAnEdgeGroundAndRests)
{
    Qorta::GameObject* ground = NewObject("ground");
    AddGround(ground, {Vector2f(-10, 0), Vector2f(0, 0), Vector2f(10, 0)});
    Record(ground);
    Qorta::GameObject* box = NewObject("box", 0.5f, 2.0f);
    Rigidbody2D* body = AddRigidbody(box);
    AddBox(box);
    Record(box);

    for (int i = 0; i < 240 && Received("box").empty(); ++i)
        Step();
    ASSERT_EQ(Received("box"), std::vector<std::string>{"OnCollisionEnter2D ground"});
    EXPECT_EQ(Received("ground"), std::vector<std::string>{"OnCollisionEnter2D box"});
    ASSERT_EQ(ContactRecorder2D::Normals().size(), 2u);
    const Vector2f n0 = ContactRecorder2D::Normals()[0];
    const Vector2f n1 = ContactRecorder2D::Normals()[1];
    EXPECT_NEAR(n0.x, -n1.x, 1e-6f);
    EXPECT_NEAR(n0.y, -n1.y, 1e-6f);
    EXPECT_NEAR(std::fabs(n0.y), 1.0f, 1e-4f);
    const Vector2f v0 = ContactRecorder2D::RelativeVelocities()[0];
    const Vector2f v1 = ContactRecorder2D::RelativeVelocities()[1];
    EXPECT_NEAR(v0.y, -v1.y, 1e-6f);

    for (int i = 0; i < 600 && !body->IsSleeping(); ++i)
        Step();
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_NEAR(TransformOf(box)->WorldPosition().y, 0.5f, 0.05f);
    // A sleeping body on a static ground still hears its stays.
    ClearLog();
    Step();
    EXPECT_EQ(Received("box"), std::vector<std::string>{"OnCollisionStay2D ground"});
}

TEST_F(ContactMessagesTest, TriggerReportsEnterStayAndExitWithTheOtherCollider)
{
    m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
    Qorta::GameObject* zone = NewObject("zone");
    AddBox(zone, Vector2f(2.0f, 2.0f))->SetIsTrigger(true);
    Record(zone);
    Qorta::GameObject* runner = NewObject("runner", -3.0f, 0.0f);
    Rigidbody2D* body = AddRigidbody(runner);
    AddBox(runner, Vector2f(0.5f, 0.5f));
    Record(runner);
    body->SetVelocity(Vector2f(6.0f, 0.0f));

    std::vector<std::string> seen;
    for (int i = 0; i < 120; ++i)
    {
        Step();
        for (const std::string& line : Received("zone"))
            if (seen.empty() || seen.back() != line)
                seen.push_back(line);
        ClearLog();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"OnTriggerEnter2D runner", "OnTriggerStay2D runner",
                                              "OnTriggerExit2D runner"}));
}

TEST_F(ContactMessagesTest, DisabledColliderEndsSilentlyAndEntersAgainWhenEnabled)
{
    Qorta::GameObject* ground = NewObject("ground");
    AddBox(ground, Vector2f(20.0f, 1.0f));
    Qorta::GameObject* box = NewObject("box", 0.0f, 1.0f);
    AddRigidbody(box);
    BoxCollider2D* collider = AddBox(box);
    Record(box);
    Step(3);
    ClearLog();

    collider->ChangeEnabled(false);
    Step();
    EXPECT_TRUE(Received("box").empty());
    collider->ChangeEnabled(true);
    m_Manager->FixedUpdate();
    Step(2);
    const std::vector<std::string> received = Received("box");
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front(), "OnCollisionEnter2D ground");
    EXPECT_EQ(std::count(received.begin(), received.end(), "OnCollisionExit2D ground"), 0);
}

// A ground of two segments is two fixtures: ignoring the pair ends the
// contact on the second segment too, and the box falls through it.
TEST_F(ContactMessagesTest, IgnoringAPairRefiltersEveryFixture)
{
    Qorta::GameObject* ground = NewObject("ground");
    EdgeCollider2D* edge = AddGround(ground, {Vector2f(-10, 0), Vector2f(0, 0), Vector2f(10, 0)});
    ASSERT_EQ(edge->GetFixtures().size(), 2u);
    Qorta::GameObject* box = NewObject("box", 5.0f, 0.6f);
    AddRigidbody(box);
    BoxCollider2D* collider = AddBox(box);
    Record(box);
    Step(30);
    ASSERT_NEAR(TransformOf(box)->WorldPosition().y, 0.5f, 0.05f);

    m_Manager->IgnoreCollision(collider, edge, true);
    EXPECT_TRUE(m_Manager->GetIgnoreCollision(edge, collider));
    ClearLog();
    Step(30);
    EXPECT_LT(TransformOf(box)->WorldPosition().y, -0.5f);
    EXPECT_EQ(Received("box").front(), "OnCollisionExit2D ground");

    m_Manager->RemoveIgnoredPairsOf(collider);
    EXPECT_FALSE(m_Manager->GetIgnoreCollision(edge, collider));
}
} // namespace

namespace
{
// Forty pairs entered at once grow the table twice; the report visits them in
// the order the table's rules give, as the oracle script computes them.
TEST_F(ContactMessagesTest, ReportOrderFollowsTheRecordTable)
{
    // A few pairs show the table's starting size, forty its growth.
    const int kMostPairs = 40;
    Qorta::GameObject* hub = NewObject("hub", -500.0f, 0.0f);
    Record(hub);
    BoxCollider2D* hubBox = AddBox(hub);
    std::vector<BoxCollider2D*> others;
    for (int i = 0; i < kMostPairs; ++i)
    {
        Qorta::GameObject* other = NewObject(("o" + std::to_string(i)).c_str(), 10.0f * i, 500.0f);
        others.push_back(AddBox(other));
    }
    CollisionListener2D& listener = GetCollisionListener2D();
    EXPECT_EQ(CollisionListener2D().Records().bucket_count(), 32u);
    for (const int pairs : {6, kMostPairs})
    {
        listener.Clear();
        ClearLog();
        std::string command = "python3 " QORTA_PHYSICS2D_TEST_DIR "/contact_order_oracle.py";
        std::map<std::string, std::string> nameOfPair;
        for (int i = 0; i < pairs; ++i)
        {
            listener.BeginContact(hubBox->GetFixtures()[0], others[i]->GetFixtures()[0]);
            int a = hubBox->GetInstanceID(), b = others[i]->GetInstanceID();
            if (b < a)
                std::swap(a, b);
            const std::string key = std::to_string(a) + "," + std::to_string(b);
            command += " " + key;
            nameOfPair[key] = "o" + std::to_string(i);
        }
        listener.ReportContacts();
        EXPECT_GE(listener.Records().bucket_count(), 32u);

        std::vector<std::string> expected;
        FILE* oracle = popen(command.c_str(), "r");
        ASSERT_NE(oracle, nullptr);
        char line[128];
        while (fgets(line, sizeof(line), oracle) != nullptr)
        {
            std::string key(line);
            key.erase(key.find_last_not_of("\r\n") + 1);
            expected.push_back("OnCollisionEnter2D " + nameOfPair[key]);
        }
        pclose(oracle);
        if (expected.empty())
            GTEST_SKIP() << "the oracle script did not run (python3 missing?)";
        ASSERT_EQ(expected.size(), (size_t)pairs);
        EXPECT_EQ(Received("hub"), expected) << pairs << " pairs";
    }
}
} // namespace

namespace
{
// The first side deactivates the second in its enter callback: with the
// setting the second hears nothing, without it the send still happens.
TEST_F(ContactMessagesTest, ChangeStopsCallbacksSkipsTheRestOfACancelledPair)
{
    for (bool stops : {true, false})
    {
        m_Settings->SetChangeStopsCallbacks(stops);
        Qorta::GameObject* a = NewObject(stops ? "a1" : "a2", -50.0f, 0.0f);
        Qorta::GameObject* b = NewObject(stops ? "b1" : "b2", 50.0f, 0.0f);
        Record(a);
        Record(b);
        BoxCollider2D* boxA = AddBox(a);
        BoxCollider2D* boxB = AddBox(b);
        if (boxB->GetInstanceID() < boxA->GetInstanceID())
            std::swap(boxA, boxB), std::swap(a, b);
        ClearLog();
        ContactRecorder2D::AfterRecord() = [b](const std::string&) { b->SetActive(false); };
        GetCollisionListener2D().BeginContact(boxA->GetFixtures()[0], boxB->GetFixtures()[0]);
        GetCollisionListener2D().ReportContacts();
        ContactRecorder2D::AfterRecord() = nullptr;
        EXPECT_EQ(ContactRecorder2D::Log().size(), stops ? 1u : 2u) << stops;
    }
}
} // namespace

