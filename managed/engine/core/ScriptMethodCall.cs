// One per-frame script method (Update, LateUpdate or FixedUpdate) of one script
// class, bound once as an open delegate (a compiled loop that takes the
// instances as arguments) and called on any instance of the class. The engine
// makes one per class and method from its method cache and hands it to the
// update lists, which call it for every behaviour of the class.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Reflection.Emit;

namespace QortaEngine
{
    internal abstract class ScriptMethodCall
    {
        // One call per method for the whole process: the engine keeps the bare
        // object in its method cache, so the table keeps it alive.
        static readonly Dictionary<MethodInfo, ScriptMethodCall> s_Made = new Dictionary<MethodInfo, ScriptMethodCall>();

        // Runs entries from first on while they share this call and need no
        // engine step; answers the index it stopped at. A throw stops the run
        // at the entry that threw, with the exception kept in the list.
        internal abstract int RunSpan(ScriptUpdateList list, int first, int end);

        // Null when the method cannot be bound (a value result, a generic
        // declaring class): such methods stay on the engine's own call.
        internal static ScriptMethodCall Make(MethodInfo method)
        {
            if (method == null)
                return null;
            ScriptMethodCall made;
            if (s_Made.TryGetValue(method, out made))
                return made;
            made = Bind(method);
            s_Made[method] = made;
            return made;
        }

        static ScriptMethodCall Bind(MethodInfo method)
        {
            Type declaring = method.DeclaringType;
            if (declaring == null || declaring.IsValueType || declaring.ContainsGenericParameters ||
                method.IsStatic || method.GetParameters().Length != 0)
                return null;
            try
            {
                if (method.ReturnType != typeof(void) && method.ReturnType.IsValueType)
                    return null;
                ScriptMethodCall call = new ScriptCompiledCall();
                return call.BindTo(method) ? call : null;
            }
            catch (Exception)
            {
                return null;
            }
        }

        internal abstract bool BindTo(MethodInfo method);
    }

    // The run over a span of entries, compiled once per script method: a plain
    // loop with a direct call of the method, so that a behaviour costs the
    // call itself and no delegate dispatch. The cursor holds the index of the
    // entry being called, so a throw leaves it at the thrower. The targets are
    // not cast: the engine files an entry's call only with an instance of the
    // method's class (it checks the class as it fills the entry).
    internal delegate void ScriptSpanRun(object[] targets, int[] states, ScriptMethodCall[] calls, ScriptMethodCall self,
                                         ref int cursor, int end);

    internal sealed class ScriptCompiledCall : ScriptMethodCall
    {
        ScriptSpanRun m_Run;

        internal override bool BindTo(MethodInfo method)
        {
            m_Run = Compile(method);
            return m_Run != null;
        }

        internal override int RunSpan(ScriptUpdateList list, int first, int end)
        {
            int cursor = first;
            try
            {
                m_Run(list.m_Targets, list.m_States, list.m_Calls, this, ref cursor, end);
            }
            catch (Exception exception)
            {
                list.m_Thrown = exception;
            }
            return cursor;
        }

        // for (i = cursor; i < end; ++i) {
        //     cursor = i;
        //     if (calls[i] != self) break;
        //     int state = states[i + 1];
        //     if (state != kManaged) { if (state == kLeft) { targets[i] = null; continue; } break; }
        //     targets[i].Method();   // a result is dropped
        // }
        // cursor = i;
        static ScriptSpanRun Compile(MethodInfo method)
        {
            Type[] parameters = {typeof(object[]), typeof(int[]), typeof(ScriptMethodCall[]), typeof(ScriptMethodCall),
                                 typeof(int).MakeByRefType(), typeof(int)};
            DynamicMethod run = new DynamicMethod("ScriptSpan_" + method.Name, typeof(void), parameters,
                                                  typeof(ScriptCompiledCall).Module, true);
            ILGenerator il = run.GetILGenerator();
            LocalBuilder i = il.DeclareLocal(typeof(int));
            LocalBuilder state = il.DeclareLocal(typeof(int));
            Label test = il.DefineLabel();
            Label body = il.DefineLabel();
            Label next = il.DefineLabel();
            Label done = il.DefineLabel();

            il.Emit(OpCodes.Ldarg_S, (byte)4);
            il.Emit(OpCodes.Ldind_I4);
            il.Emit(OpCodes.Stloc, i);
            il.Emit(OpCodes.Br, test);

            il.MarkLabel(body);
            il.Emit(OpCodes.Ldarg_S, (byte)4);
            il.Emit(OpCodes.Ldloc, i);
            il.Emit(OpCodes.Stind_I4);
            il.Emit(OpCodes.Ldarg_2);
            il.Emit(OpCodes.Ldloc, i);
            il.Emit(OpCodes.Ldelem_Ref);
            il.Emit(OpCodes.Ldarg_3);
            il.Emit(OpCodes.Bne_Un, done);
            il.Emit(OpCodes.Ldarg_1);
            il.Emit(OpCodes.Ldloc, i);
            il.Emit(OpCodes.Ldc_I4_1);
            il.Emit(OpCodes.Add);
            il.Emit(OpCodes.Ldelem_I4);
            il.Emit(OpCodes.Stloc, state);
            Label call = il.DefineLabel();
            il.Emit(OpCodes.Ldloc, state);
            il.Emit(OpCodes.Ldc_I4, ScriptUpdateList.kManaged);
            il.Emit(OpCodes.Beq, call);
            Label left = il.DefineLabel();
            il.Emit(OpCodes.Ldloc, state);
            il.Emit(OpCodes.Ldc_I4, ScriptUpdateList.kLeft);
            il.Emit(OpCodes.Beq, left);
            il.Emit(OpCodes.Br, done);

            il.MarkLabel(left);
            il.Emit(OpCodes.Ldarg_0);
            il.Emit(OpCodes.Ldloc, i);
            il.Emit(OpCodes.Ldnull);
            il.Emit(OpCodes.Stelem_Ref);
            il.Emit(OpCodes.Br, next);

            il.MarkLabel(call);
            il.Emit(OpCodes.Ldarg_0);
            il.Emit(OpCodes.Ldloc, i);
            il.Emit(OpCodes.Ldelem_Ref);
            il.Emit(OpCodes.Call, method);
            if (method.ReturnType != typeof(void))
                il.Emit(OpCodes.Pop);

            il.MarkLabel(next);
            il.Emit(OpCodes.Ldloc, i);
            il.Emit(OpCodes.Ldc_I4_1);
            il.Emit(OpCodes.Add);
            il.Emit(OpCodes.Stloc, i);

            il.MarkLabel(test);
            il.Emit(OpCodes.Ldloc, i);
            il.Emit(OpCodes.Ldarg_S, (byte)5);
            il.Emit(OpCodes.Blt, body);

            il.MarkLabel(done);
            il.Emit(OpCodes.Ldarg_S, (byte)4);
            il.Emit(OpCodes.Ldloc, i);
            il.Emit(OpCodes.Stind_I4);
            il.Emit(OpCodes.Ret);
            return (ScriptSpanRun)run.CreateDelegate(typeof(ScriptSpanRun));
        }
    }
}
