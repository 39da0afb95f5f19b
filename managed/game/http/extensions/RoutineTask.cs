// A routine that can be paused, resumed and stopped from outside while the
// engine steps it: start the task's enumerator as a coroutine. A paused task
// spends one empty step a frame; a stopped one never advances its routine again.
using System.Collections;

namespace QorExtensions
{
    public class RoutineTask : IEnumerable
    {
        readonly IEnumerator routine;

        public RoutineTask(IEnumerator routine) { this.routine = routine; }

        public bool stopped { get; private set; }
        public bool paused { get; private set; }

        public void Stop() { stopped = true; }
        public void Pause() { paused = true; }
        public void Resume() { paused = false; }

        public IEnumerator GetEnumerator() { return Step(); }

        IEnumerator Step()
        {
            while (!stopped)
            {
                if (paused)
                {
                    yield return null;
                    continue;
                }
                if (!routine.MoveNext())
                    yield break;
                // What the routine yields waits as if it had yielded it itself.
                yield return routine.Current;
            }
        }
    }
}
