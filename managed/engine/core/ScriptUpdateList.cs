// The managed side of one update list of the behaviour managers: the
// behaviours in the manager's order with the call of their script method, so
// that the engine runs the whole list with one call into managed code a frame.
//
// The engine's own lists stay the truth. It fills these arrays, and writes each
// entry's state word: a behaviour that leaves its list (disabled, destroyed,
// moved to the joining list) has its word cleared at once, also during a run,
// and is skipped from then on; one that still needs an engine step (its Start,
// a class whose method cannot be bound) makes the run return to the engine at
// its entry. Word 0 counts the entries that left since the engine last filled
// the list; entry i's word is m_States[i + 1]. A run drops the target of every
// entry it finds left, so that a destroyed behaviour's object can be collected
// before the list is rebuilt.
using System;

namespace QortaEngine
{
    internal sealed class ScriptUpdateList
    {
        internal const int kLeft = 0;
        internal const int kManaged = 1;

        internal object[] m_Targets = new object[0];
        internal ScriptMethodCall[] m_Calls = new ScriptMethodCall[0];
        internal int[] m_States = new int[1];
        // What the last run stopped on; the engine logs it with the entry's behaviour.
        internal Exception m_Thrown;

        // Grows the arrays to hold capacity entries, keeping the first count.
        internal void Reserve(int capacity, int count)
        {
            object[] targets = new object[capacity];
            ScriptMethodCall[] calls = new ScriptMethodCall[capacity];
            int[] states = new int[capacity + 1];
            Array.Copy(m_Targets, targets, count);
            Array.Copy(m_Calls, calls, count);
            Array.Copy(m_States, states, count + 1);
            m_Targets = targets;
            m_Calls = calls;
            m_States = states;
        }

        // Calls the entries [first, count) in order; answers the index of the
        // entry that needs the engine or threw, or count when the run is done.
        internal int Run(int first, int count)
        {
            int[] states = m_States;
            ScriptMethodCall[] calls = m_Calls;
            int i = first;
            while (i < count)
            {
                int state = states[i + 1];
                if (state == kLeft)
                {
                    // The behaviour is gone from the list: its object is not kept for it.
                    m_Targets[i] = null;
                    ++i;
                    continue;
                }
                if (state != kManaged)
                    return i;
                i = calls[i].RunSpan(this, i, count);
                if (m_Thrown != null)
                    return i;
            }
            return count;
        }
    }
}
