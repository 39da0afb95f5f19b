// The evaluation step of many animators on job workers writes what the same
// step run inline writes, with an animator nested inside another one's
// hierarchy (run again under the thread sanitizer).
#include "runtime/animation/tests/AnimatorBindingsFixture.h"
#include "runtime/jobs/JobScheduler.h"

#include <memory>
#include <string>

using namespace tavrine;

namespace
{
// Runs one evaluation step per animator, first inline and then as jobs on one and on four workers,
// and requires identical local positions and rotations. NewAnimator builds a chain of transforms
// with its curve set and fixed values, and packs them with the root into the struct that
// RunEvaluationStep receives as its user data. The same sets and values serve every pass, so only
// the threading differs between them. Curve sets are destroyed once, after the last pass.
struct AnimatorJob
{
    GenericCurveSet* set = nullptr;
    ValueArray* values = nullptr;
    Transform* root = nullptr;
};

int RunEvaluationStep(void* userData)
{
    const AnimatorJob& job = *static_cast<const AnimatorJob*>(userData);
    AnimatorBindings::ApplyAnimatedTransformValues(*job.set, *job.values, job.root);
    return 0;
}
} // namespace

class AnimatorBindingsConcurrency : public AnimatorBindingsTest
{
protected:
    // A chain of transforms below root, each with a position and a rotation
    // curve.
    AnimatorJob NewAnimator(Transform* root, int links, float seed, bool rect = false)
    {
        // Held by pointer so that the reference stays valid when a later animator makes m_Sets
        // grow.
        HandMadeClipSet& hand = *m_Sets.emplace_back(std::make_unique<HandMadeClipSet>());
        std::string path;
        Transform* at = root;
        std::vector<std::string> paths;
        for (int l = 0; l < links; ++l)
        {
            const std::string name = "link" + std::to_string(l);
            at = rect ? NewRectChild(at, name.c_str()) : NewChild(at, name.c_str());
            // Paths are relative to root and exclude its name: three links give "link0",
            // "link0/link1" and "link0/link1/link2".
            path += (l == 0 ? "" : "/") + name;
            paths.push_back(path);
        }
        // Bindings are grouped by attribute, not by transform: all the 1s in chain order, then all
        // the 2s. Six links therefore give twelve entries.
        for (const std::string& p : paths)
            hand.transforms.push_back({ PathHash(p.c_str()), 1 });
        for (const std::string& p : paths)
            hand.transforms.push_back({ PathHash(p.c_str()), 2 });
        hand.animated = (int)hand.transforms.size();
        AnimatorJob job;
        job.root = root;
        job.set = AnimatorBindings::CreateGenericBindingsWithTransforms(hand.Finish(m_Allocator), *root, nullptr, nullptr,
                                                                        true, m_Allocator);
        job.values = ValuesFor(*job.set);
        // Seed and index make the values differ between animators and links, so a write to the
        // wrong transform shows up. Seed 0.5 at index 3 gives (0.5, 3, 1.5).
        for (uint32_t i = 0; i < job.values->m_PositionValues.size(); ++i)
            job.values->m_PositionValues[i] = { seed, (float)i, seed * i, 0 };
        for (uint32_t i = 0; i < job.values->m_QuaternionValues.size(); ++i)
            job.values->m_QuaternionValues[i] = { 0, seed, 0, 1 + (float)i };
        return job;
    }
    std::vector<std::unique_ptr<HandMadeClipSet>> m_Sets;
};

TEST_F(AnimatorBindingsConcurrency, WorkersWriteWhatTheInlineStepWrites)
{
    // The outer animator's chain hangs below root; the nested one's below
    // "nested", inside the outer's hierarchy.
    std::vector<AnimatorJob> jobs{ NewAnimator(m_Root, 6, 0.5f), NewAnimator(m_Nested, 6, 1.5f) };
    for (int a = 0; a < 6; ++a)
        jobs.push_back(NewAnimator(TransformOf(NewObject(("animator" + std::to_string(a)).c_str())), 8, 2.0f + a));
    // Six links with two curves each.
    ASSERT_EQ(jobs[0].set->transformTargetCount, 12u); // none of the nested chain
    // A UI panel's animator and one nested below the panel's first link,
    // both writing RectTransforms through the comparing writes.
    jobs.push_back(NewAnimator(NewRectChild(nullptr, "panel"), 3, 3.5f, true));
    Transform* nestedPanel =
        NewRectChild(static_cast<Transform*>(jobs.back().set->transformTargets[0].targetObject), "nestedPanel");
    Add<Qorta::Component>(nestedPanel->GetGameObjectPtr(), kClassAnimator);
    jobs.push_back(NewAnimator(nestedPanel, 3, 4.5f, true));
    ASSERT_TRUE(jobs.back().set->rectTransform);

    // A transform with both curves appears here twice, which only repeats its values. The order
    // stays fixed, so snapshots can be compared element by element.
    std::vector<Transform*> written;
    for (const AnimatorJob& job : jobs)
        for (uint32_t t = 0; t < job.set->transformTargetCount; ++t)
            written.push_back(static_cast<Transform*>(job.set->transformTargets[t].targetObject));
    const auto snapshot = [&] {
        std::vector<float> out;
        for (Transform* t : written)
        {
            const Vector3f p = t->GetLocalPosition();
            const Quaternionf q = t->GetLocalRotation();
            out.insert(out.end(), { p.x, p.y, p.z, q.x, q.y, q.z, q.w });
        }
        return out;
    };
    for (AnimatorJob& job : jobs)
        RunEvaluationStep(&job);
    const std::vector<float> expected = snapshot();

    for (int workers : { 1, 4 })
    {
        // Clears the previous pass's result; otherwise jobs that wrote nothing would still match.
        for (Transform* t : written)
            t->SetLocalPosition(Vector3f(0, 0, 0)), t->SetLocalRotation(Quaternionf::Identity());
        CreateJobSchedulerWithWorkers(workers);
        JobScheduler& scheduler = *JobSchedulerInstance();
        const JobGroupID group = scheduler.OpenJobGroup((int)jobs.size());
        ASSERT_GE(group, 0);
        // Jobs receive addresses of elements in the vector, so it must not grow or shrink until
        // the group has finished.
        for (AnimatorJob& job : jobs)
            ASSERT_EQ(scheduler.QueueJob(group, RunEvaluationStep, &job, nullptr), 1);
        scheduler.FinishJobGroup(group);
        // Runs on the calling thread once the group is finished. The inline snapshot was taken
        // without this call, so the comparison also requires the flush to leave local positions
        // and rotations as the step wrote them.
        for (const AnimatorJob& job : jobs)
            AnimatorBindings::FlushTransformsIfAnimated(*job.root, job.set, nullptr);
        // Floats are compared exactly, with no tolerance.
        EXPECT_EQ(snapshot(), expected) << workers;
        DestroyJobScheduler();
    }
    for (AnimatorJob& job : jobs)
        AnimatorBindings::DestroyGenericCurveSet(job.set, m_Allocator);
}
