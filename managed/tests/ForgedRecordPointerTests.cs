// A script may write any address into a managed object's native pointer
// field by reflection. Every row of these classes refuses one that is no live
// record of its own kind (an unmapped address, an address inside a live
// record, a freed record, a live record of another kind) as it refuses a
// missing record, and frees nothing it did not make.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.Serialization;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class ValueFieldHolder : MonoBehaviour
    {
        public AnimationCurve curve = new AnimationCurve(new Keyframe(0f, 1f), new Keyframe(1f, 2f));
        public Gradient gradient = new Gradient();
        public RectOffset offset = new RectOffset(1, 2, 3, 4);
        public GUIStyle style = new GUIStyle();
    }

    public class ForgedRecordPointerTests : GuiProbeFixture
    {
        const BindingFlags kField = BindingFlags.NonPublic | BindingFlags.Instance;

        // The class's native pointer field: "m_Ptr", or its one IntPtr field.
        static FieldInfo PointerField(object owner)
        {
            FieldInfo named = owner.GetType().GetField("m_Ptr", kField);
            if (named != null)
                return named;
            foreach (FieldInfo field in owner.GetType().GetFields(kField))
                if (field.FieldType == typeof(IntPtr))
                    return field;
            return null;
        }
        static IntPtr PtrOf(object owner) { return (IntPtr)PointerField(owner).GetValue(owner); }
        static void SetPtr(object owner, IntPtr value) { PointerField(owner).SetValue(owner, value); }
        // An instance method, or a static one that takes the object.
        static void CallHidden(object owner, string method)
        {
            MethodInfo own = owner.GetType().GetMethod(method, kField | BindingFlags.Public);
            if (own != null)
                own.Invoke(owner, null);
            else
                owner.GetType().GetMethod(method, BindingFlags.NonPublic | BindingFlags.Static).Invoke(null, new[] { owner });
        }
        static IntPtr Inside(IntPtr record) { return new IntPtr(record.ToInt64() + 8); }

        sealed class Row
        {
            public string name;
            public Action<object> call;
            public string message;
            public Row(string name, Action<object> call, string message = "GetRef") { this.name = name; this.call = call; this.message = message; }
        }

        // One class: how to make an object, the hidden call that frees its
        // record (none for a record only the engine lends), and its rows.
        sealed class RecordClass
        {
            public string name;
            public Func<object> make;
            public string free;
            public Row[] rows;
        }

        static RecordClass[] Classes(MeshRenderer renderer, Texture2D texture, AnimationClip clip)
        {
            var key = new Keyframe(0.5f, 1f);
            var settings = new TextGenerationSettings();
            Vector2 v = Vector2.zero;
            float f = 0f;
            return new[] {
                new RecordClass { name = "Event", make = () => new Event(), free = "Cleanup", rows = new[] {
                    new Row("type", o => f = (float)((Event)o).type),
                    new Row("rawType", o => f = (float)((Event)o).rawType),
                    new Row("set type", o => ((Event)o).type = GUIEventKind.Paint),
                    new Row("GetTypeForControl", o => f = (float)((Event)o).GetTypeForControl(3)),
                    new Row("mousePosition", o => v = ((Event)o).mousePosition),
                    new Row("set mousePosition", o => ((Event)o).mousePosition = Vector2.one),
                    new Row("mouseDelta", o => v = ((Event)o).mouseDelta),
                    new Row("set mouseDelta", o => ((Event)o).mouseDelta = Vector2.one),
                    new Row("button", o => f = ((Event)o).button),
                    new Row("set modifiers", o => ((Event)o).modifiers = 1),
                    new Row("pressure", o => f = ((Event)o).pressure),
                    new Row("set clickCount", o => ((Event)o).clickCount = 2),
                    new Row("character", o => f = ((Event)o).character),
                    new Row("set keyCode", o => ((Event)o).keyCode = 13),
                    new Row("commandName", o => f = ((Event)o).commandName.Length),
                    new Row("set commandName", o => ((Event)o).commandName = "Copy"),
                    new Row("Use", o => ((Event)o).Use()),
                    new Row("PopEvent", o => Event.PopEvent((Event)o)),
                    new Row("copy", o => new Event((Event)o)),
                } },
                new RecordClass { name = "TextGenerator", make = () => new TextGenerator(), free = "Dispose_cpp", rows = new[] {
                    new Row("PopulateAlways", o => ((TextGenerator)o).PopulateAlways("forged", settings)),
                    new Row("rectExtents", o => f = ((TextGenerator)o).rectExtents.width),
                    new Row("vertexCount", o => f = ((TextGenerator)o).vertexCount),
                    new Row("characterCount", o => f = ((TextGenerator)o).characterCount),
                    new Row("lineCount", o => f = ((TextGenerator)o).lineCount),
                    new Row("fontSizeUsedForBestFit", o => f = ((TextGenerator)o).fontSizeUsedForBestFit),
                    new Row("GetVerticesArray", o => ((TextGenerator)o).GetVerticesArray()),
                    new Row("GetCharactersArray", o => ((TextGenerator)o).GetCharactersArray()),
                    new Row("GetLinesArray", o => ((TextGenerator)o).GetLinesArray()),
                    new Row("FillVertices", o => ((TextGenerator)o).FillVertices(new List<UIVertex>())),
                    new Row("FillCharacters", o => ((TextGenerator)o).FillCharacters(new List<UICharInfo>())),
                    new Row("FillLines", o => ((TextGenerator)o).FillLines(new List<UILineInfo>())),
                } },
                new RecordClass { name = "MaterialPropertyBlock", make = () => new MaterialPropertyBlock(), free = "DestroyBlock", rows = new[] {
                    new Row("SetFloat", o => ((MaterialPropertyBlock)o).SetFloat(1, 2f)),
                    new Row("SetVector", o => ((MaterialPropertyBlock)o).SetVector(1, Vector4.one)),
                    new Row("SetColor", o => ((MaterialPropertyBlock)o).SetColor(1, Color.red)),
                    new Row("SetMatrix", o => ((MaterialPropertyBlock)o).SetMatrix(1, Matrix4x4.identity)),
                    new Row("SetTexture", o => ((MaterialPropertyBlock)o).SetTexture(1, texture)),
                    new Row("AddFloat", o => ((MaterialPropertyBlock)o).AddFloat(1, 2f)),
                    new Row("AddVector", o => ((MaterialPropertyBlock)o).AddVector(1, Vector4.one)),
                    new Row("AddColor", o => ((MaterialPropertyBlock)o).AddColor(1, Color.red)),
                    new Row("AddMatrix", o => ((MaterialPropertyBlock)o).AddMatrix(1, Matrix4x4.identity)),
                    new Row("AddTexture", o => ((MaterialPropertyBlock)o).AddTexture(1, texture)),
                    new Row("GetFloat", o => f = ((MaterialPropertyBlock)o).GetFloat(1)),
                    new Row("GetVector", o => f = ((MaterialPropertyBlock)o).GetVector(1).x),
                    new Row("GetMatrix", o => f = ((MaterialPropertyBlock)o).GetMatrix(1).m00),
                    new Row("GetTexture", o => ((MaterialPropertyBlock)o).GetTexture(1)),
                    new Row("Clear", o => ((MaterialPropertyBlock)o).Clear()),
                    new Row("Renderer.SetPropertyBlock", o => renderer.SetPropertyBlock((MaterialPropertyBlock)o)),
                    new Row("Renderer.GetPropertyBlock", o => renderer.GetPropertyBlock((MaterialPropertyBlock)o), "dest property block is null"),
                    new Row("Graphics.DrawMesh", o => Graphics.DrawMesh(null, Vector3.zero, Quaternion.identity, null, 0, null, 0, (MaterialPropertyBlock)o)),
                } },
                new RecordClass { name = "AnimationCurve", make = () => new AnimationCurve(new Keyframe(0f, 1f)), free = "Cleanup", rows = new[] {
                    new Row("Evaluate", o => f = ((AnimationCurve)o).Evaluate(0.5f)),
                    new Row("keys", o => f = ((AnimationCurve)o).keys.Length),
                    new Row("set keys", o => ((AnimationCurve)o).keys = new[] { key }),
                    new Row("indexer", o => f = ((AnimationCurve)o)[0].time),
                    new Row("length", o => f = ((AnimationCurve)o).length),
                    new Row("AddKey", o => ((AnimationCurve)o).AddKey(2f, 3f)),
                    new Row("AddKey record", o => ((AnimationCurve)o).AddKey(key)),
                    new Row("MoveKey", o => ((AnimationCurve)o).MoveKey(0, key)),
                    new Row("RemoveKey", o => ((AnimationCurve)o).RemoveKey(0)),
                    new Row("SmoothTangents", o => ((AnimationCurve)o).SmoothTangents(0, 0f)),
                    new Row("preWrapMode", o => f = (float)((AnimationCurve)o).preWrapMode),
                    new Row("set postWrapMode", o => ((AnimationCurve)o).postWrapMode = TimeWrap.Loop),
                    new Row("AnimationClip.SetCurve", o => clip.SetCurve("", typeof(Transform), "localPosition.x", (AnimationCurve)o)),
                } },
                new RecordClass { name = "AnimationEvent", make = () => new AnimationEvent(), free = "Destroy", rows = new[] {
                    new Row("data", o => f = ((AnimationEvent)o).data.Length, null),
                    new Row("set data", o => ((AnimationEvent)o).data = "forged", null),
                    new Row("floatParameter", o => f = ((AnimationEvent)o).floatParameter, null),
                    new Row("set intParameter", o => ((AnimationEvent)o).intParameter = 3, null),
                    new Row("objectReferenceParameter", o => ((AnimationEvent)o).objectReferenceParameter.ToString(), null),
                    new Row("set functionName", o => ((AnimationEvent)o).functionName = "Step", null),
                    new Row("time", o => f = ((AnimationEvent)o).time, null),
                    new Row("messageOptions", o => f = (float)((AnimationEvent)o).messageOptions, null),
                    new Row("animationState", o => ((AnimationEvent)o).animationState.ToString(), null),
                    new Row("AnimationClip.AddEvent", o => clip.AddEvent((AnimationEvent)o), null),
                } },
                new RecordClass { name = "ComputeBuffer", make = () => new ComputeBuffer(4, 4), free = "DestroyBuffer", rows = new[] {
                    new Row("count", o => f = ((ComputeBuffer)o).count),
                    new Row("stride", o => f = ((ComputeBuffer)o).stride),
                    new Row("SetData", o => ((ComputeBuffer)o).SetData(new int[4])),
                    new Row("GetData", o => ((ComputeBuffer)o).GetData(new int[4])),
                } },
                new RecordClass { name = "Ping", make = () => new Ping("127.0.0.1"), free = "DestroyPing", rows = new[] {
                    new Row("time", o => f = ((Ping)o).time, "the ping was destroyed"),
                    new Row("ip", o => f = ((Ping)o).ip.Length, "the ping was destroyed"),
                } },
                new RecordClass { name = "BitStream", make = () => FormatterServices.GetUninitializedObject(typeof(BitStream)), free = null, rows = new[] {
                    new Row("SerializeInt", o => { int i = 1; ((BitStream)o).SerializeInt(ref i); }, "CHECK_PTR"),
                    new Row("SerializeShort", o => { short s = 1; ((BitStream)o).SerializeShort(ref s); }, "CHECK_PTR"),
                    new Row("Serialize string", o => { string s = "x"; ((BitStream)o).Serialize(ref s); }, "CHECK_PTR"),
                } },
                new RecordClass { name = "AsyncOperation", make = () => { IntPtr native; AsyncOperation made = TestEngine.WrapNewOperation(out native); s_Operations.Add(native); return made; }, free = "InternalDestroy", rows = new[] {
                    new Row("isDone", o => f = ((AsyncOperation)o).isDone ? 1f : 0f),
                    new Row("progress", o => f = ((AsyncOperation)o).progress),
                    new Row("set priority", o => ((AsyncOperation)o).priority = 2),
                    new Row("allowSceneActivation", o => f = ((AsyncOperation)o).allowSceneActivation ? 1f : 0f),
                } },
                new RecordClass { name = "WWW", make = () => new WWW("http://127.0.0.1/forged"), free = "Dispose", rows = new[] {
                    new Row("isDone", o => f = ((WWW)o).isDone ? 1f : 0f, null),
                    new Row("progress", o => f = ((WWW)o).progress, null),
                    new Row("bytes", o => f = ((WWW)o).bytes.Length, null),
                    new Row("error", o => f = ((WWW)o).error.Length, null),
                } },
                new RecordClass { name = "NavMeshPath", make = () => new NavMeshPath(), free = "DestroyNavMeshPath", rows = new[] {
                    new Row("corners", o => f = ((NavMeshPath)o).corners.Length, null),
                    new Row("status", o => f = ((NavMeshPath)o).status, null),
                    new Row("ClearCorners", o => ((NavMeshPath)o).ClearCorners(), null),
                } },
                new RecordClass { name = "Gradient", make = () => new Gradient(), free = "Cleanup", rows = new[] {
                    new Row("colorKeys", o => f = ((Gradient)o).colorKeys.Length, null),
                    new Row("set colorKeys", o => ((Gradient)o).colorKeys = new[] { new GradientColorKey(Color.red, 0f) }, null),
                    new Row("alphaKeys", o => f = ((Gradient)o).alphaKeys.Length, null),
                    new Row("set alphaKeys", o => ((Gradient)o).alphaKeys = new[] { new GradientAlphaKey(1f, 0f) }, null),
                    new Row("Evaluate", o => f = ((Gradient)o).Evaluate(0.5f).r, null),
                    new Row("SetKeys", o => ((Gradient)o).SetKeys(new[] { new GradientColorKey(Color.red, 0f) }, new[] { new GradientAlphaKey(1f, 0f) }), null),
                } },
            };
        }

        // The test's own operations (an unload of unused assets, the one a
        // script can make, would go on after the test and destroy a later
        // test's assets), dropped when it ends.
        static readonly List<IntPtr> s_Operations = new List<IntPtr>();

        [Test]
        public void EveryRowRefusesAnAddressThatIsNoLiveRecordOfItsKind()
        {
            TestEngine.UseScriptedDownloads(true);
            GameObject holder = new GameObject("forged blocks");
            MeshRenderer renderer = holder.AddComponent<MeshRenderer>();
            Texture2D texture = RenderTestCalls.NewTexture(2, 2);
            AnimationClip clip = new AnimationClip();
            RecordClass[] classes = Classes(renderer, texture, clip);
            // Live records of each class, to stand as "another kind" for the others.
            var others = new object[classes.Length];
            for (int k = 0; k < classes.Length; ++k)
                others[k] = classes[k].make();
            try
            {
                for (int k = 0; k < classes.Length; ++k)
                {
                    RecordClass c = classes[k];
                    object target = c.make();
                    IntPtr own = PtrOf(target);
                    // A record only the engine lends has no freeing of its own: a freed event's stands in.
                    object freedOne = c.free != null ? c.make() : new Event();
                    IntPtr freed = PtrOf(freedOne);
                    CallHidden(freedOne, c.free ?? "Cleanup");
                    var forged = new KeyValuePair<string, IntPtr>[] {
                        new KeyValuePair<string, IntPtr>("unmapped", new IntPtr(0x40)),
                        new KeyValuePair<string, IntPtr>("inside", Inside(own)),
                        new KeyValuePair<string, IntPtr>("freed", freed),
                        new KeyValuePair<string, IntPtr>("another kind", PtrOf(others[(k + 1) % classes.Length])),
                    };
                    foreach (var address in forged)
                    {
                        SetPtr(target, address.Value);
                        try
                        {
                            foreach (Row row in c.rows)
                            {
                                string what = c.name + "." + row.name + " at a " + address.Key + " address";
                                var e = Assert.Throws<NullReferenceException>(() => row.call(target), what);
                                if (row.message != null)
                                    Assert.AreEqual(row.message, e.Message, what);
                            }
                            // Freeing a forged address frees nothing (and clears the field);
                            // an operation's release also says so.
                            if (c.free != null)
                            {
                                try { CallHidden(target, c.free); }
                                catch (TargetInvocationException e) { Assert.IsInstanceOf<NullReferenceException>(e.InnerException, c.name); }
                            }
                        }
                        finally { SetPtr(target, own); }
                    }
                    // The object's own record still answers, and the other kind's record is untouched.
                    if (c.free == null)
                        continue;
                    foreach (Row row in c.rows)
                        if (row.name == "Clear" || row.name == "vertexCount" || row.name == "type" || row.name == "Evaluate" || row.name == "count" || row.name == "floatParameter" || row.name == "isDone")
                            row.call(target);
                    CallHidden(target, c.free);
                }
                Assert.AreEqual(0, ((MaterialPropertyBlock)others[2]).GetFloat(1), "the block lent as another kind is untouched");
            }
            finally
            {
                for (int k = 0; k < classes.Length; ++k)
                    if (classes[k].free != null)
                        CallHidden(others[k], classes[k].free);
                Object.DestroyImmediateDefault(holder);
                Object.DestroyImmediateDefault(texture);
                Object.DestroyImmediateDefault(clip);
                TestEngine.UseScriptedDownloads(false);
                foreach (IntPtr operation in s_Operations)
                    TestEngine.DropOperation(operation);
                s_Operations.Clear();
            }
        }

        // A script's value fields whose pointer fields it wrote are copied
        // as missing values (the defaults a new value holds) when its object
        // is cloned; the original keeps what it had once put back.
        [Test]
        public void ValueFieldsWithForgedRecordsCloneAsMissingValues()
        {
            ValueFieldHolder original = TestEngine.AddScript<ValueFieldHolder>("value fields");
            object[] values = { original.curve, original.gradient, original.offset, original.style };
            var own = new IntPtr[values.Length];
            for (int i = 0; i < values.Length; ++i)
                own[i] = PtrOf(values[i]);
            foreach (IntPtr forged in new[] { new IntPtr(0x40), Inside(own[0]), PtrOf(new GUIStyleState()) })
            {
                for (int i = 0; i < values.Length; ++i)
                    SetPtr(values[i], forged);
                ValueFieldHolder clone;
                try
                {
                    clone = Object.Instantiate(original.gameObject).GetComponent<ValueFieldHolder>();
                }
                finally
                {
                    for (int i = 0; i < values.Length; ++i)
                        SetPtr(values[i], own[i]);
                }
                Assert.AreEqual(0, clone.curve.length, "the curve went as a new one");
                Assert.AreEqual(0, clone.offset.left, "the offset went as a new one");
                Assert.AreEqual(2, original.curve.length, "the original's own curve is untouched");
                Object.DestroyImmediateDefault(clone.gameObject);
            }
            Object.DestroyImmediateDefault(original.gameObject);
        }

        // Two objects given one record (a script copying one field into the
        // other): the record is freed once, by the first to let it go.
        [Test]
        public void TwoObjectsSharingARecordFreeItOnce()
        {
            foreach (Func<object> make in new Func<object>[] { () => new Event(), () => new TextGenerator(), () => new MaterialPropertyBlock() })
            {
                object first = make(), second = make();
                IntPtr secondOwn = PtrOf(second);
                SetPtr(second, PtrOf(first));
                string free = first is Event ? "Cleanup" : first is TextGenerator ? "Dispose_cpp" : "DestroyBlock";
                CallHidden(first, free);
                CallHidden(second, free);
                SetPtr(second, secondOwn);
                CallHidden(second, free);
            }
        }

        // A state's record belongs to its animation: a state a script made, or
        // one whose field it wrote (unmapped, inside a live state, a state
        // its animation freed, another kind's record), is refused by every row.
        [Test]
        public void AnimationStateRowsRefuseAnAddressThatIsNoLiveState()
        {
            GameObject holder = new GameObject("forged states");
            Animation animation = holder.AddComponent<Animation>();
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0, 0, 1, 1));
            animation.AddClip(clip, "kept");
            animation.AddClip(clip, "gone");
            AnimationState kept = animation["kept"];
            IntPtr freed = PtrOf(animation["gone"]);
            animation.RemoveClip("gone");
            Event other = new Event();
            float f = 0f;
            var rows = new KeyValuePair<string, Action<AnimationState>>[] {
                new KeyValuePair<string, Action<AnimationState>>("enabled", s => s.enabled = true),
                new KeyValuePair<string, Action<AnimationState>>("weight", s => f = s.weight),
                new KeyValuePair<string, Action<AnimationState>>("set time", s => s.time = 0.5f),
                new KeyValuePair<string, Action<AnimationState>>("speed", s => f = s.speed),
                new KeyValuePair<string, Action<AnimationState>>("length", s => f = s.length),
                new KeyValuePair<string, Action<AnimationState>>("layer", s => s.layer = 2),
                new KeyValuePair<string, Action<AnimationState>>("clip", s => s.clip.ToString()),
                new KeyValuePair<string, Action<AnimationState>>("name", s => f = s.name.Length),
                new KeyValuePair<string, Action<AnimationState>>("AddMixingTransform", s => s.AddMixingTransform(holder.transform)),
            };
            try
            {
                AnimationState made = new AnimationState();
                foreach (IntPtr address in new[] { IntPtr.Zero, new IntPtr(0x40), Inside(PtrOf(kept)), freed, PtrOf(other) })
                {
                    SetPtr(made, address);
                    foreach (var row in rows)
                        Assert.Throws<NullReferenceException>(() => row.Value(made), row.Key + " at " + address);
                }
                Assert.AreEqual(1f, kept.length, 1e-5f, "the live state still answers");
            }
            finally
            {
                Object.DestroyImmediateDefault(holder);
                Object.DestroyImmediateDefault(clip);
            }
        }

        // A keyboard's rows answer as for a closed keyboard when its field
        // holds no record of the engine's, and its destroy frees nothing.
        [Test]
        public void AKeyboardWithAForgedRecordAnswersAsAClosedOne()
        {
            TouchScreenKeyboard keyboard = TouchScreenKeyboard.Open("kept");
            IntPtr own = PtrOf(keyboard);
            TouchScreenKeyboard freedOne = TouchScreenKeyboard.Open("gone");
            IntPtr freed = PtrOf(freedOne);
            CallHidden(freedOne, "Destroy");
            Event other = new Event();
            try
            {
                foreach (IntPtr forged in new[] { new IntPtr(0x40), Inside(own), freed, PtrOf(other) })
                {
                    SetPtr(keyboard, forged);
                    keyboard.active = true;
                    Assert.IsFalse(keyboard.active, "at " + forged);
                    Assert.AreEqual("", keyboard.text, "at " + forged);
                    CallHidden(keyboard, "Destroy");
                }
            }
            finally { SetPtr(keyboard, own); }
            Assert.AreEqual("", other.commandName ?? "", "the record of another kind is untouched");
            CallHidden(keyboard, "Destroy");
        }

        // A window framed with a style whose pointer field a script wrote
        // draws without its frame; its function still runs.
        [Test]
        public void AWindowWithAForgedStyleDrawsNoFrame()
        {
            GUIStyle style = new GUIStyle();
            IntPtr own = PtrOf(style);
            GUIStyleState state = new GUIStyleState();
            foreach (IntPtr forged in new[] { new IntPtr(0x40), Inside(own), PtrOf(state) })
            {
                int ran = 0;
                SetPtr(style, forged);
                try
                {
                    probe.body = () => GUI.WindowTextWithStyle(5, new Rect(10f, 10f, 80f, 80f), id => ++ran, "forged", style);
                    Frame();
                }
                finally
                {
                    probe.body = null;
                    SetPtr(style, own);
                }
                Assert.Greater(ran, 0, "the window function ran");
            }
            probe.body = () => GUI.WindowTextWithStyle(5, new Rect(10f, 10f, 80f, 80f), id => { }, "real", style);
            Frame();
            probe.body = null;
        }

        // What a notification's readers answer, in one line.
        static string Reading(object notification)
        {
            var local = notification as LocalNotification;
            if (local != null)
                return local.alertBody + "|" + local.hasAction + "|" + local.applicationIconBadgeNumber + "|" + local.soundName + "|" +
                       local.fireDate.Ticks + "|" + local.timeZone + "|" + (local.userInfo != null ? local.userInfo.Count : -1);
            var remote = (RemoteNotification)notification;
            return remote.alertBody + "|" + remote.hasAction + "|" + remote.applicationIconBadgeNumber + "|" + remote.soundName + "|" +
                   (remote.userInfo != null ? remote.userInfo.Count : -1);
        }

        static RemoteNotification NewRemote()
        {
            Assert.IsTrue(NotificationTestCalls.ReceiveRemotePayload("{\"aps\":{\"alert\":\"mine\",\"badge\":3}}"));
            return NotificationServices.GetRemoteNotification(NotificationServices.remoteNotificationCount - 1);
        }

        // A notification or leaderboard whose holder field a script wrote (an
        // unmapped address, one inside a live holder, a freed holder, a
        // holder of another kind) reads as one without a holder, and its
        // destroy frees nothing; a leaderboard given another's handle frees
        // it once.
        [Test]
        public void NotificationsAndLeaderboardsRefuseAHolderThatIsNoLiveOneOfTheirKind()
        {
            NotificationTestCalls.ResetNotifications();
            Type boardType = typeof(QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform).Assembly.GetType("QortaEngine.SocialPlatforms.GameCenter.GcLeaderboard");
            FieldInfo boardField = boardType.GetField("m_InternalLeaderboard", kField);
            var local = new LocalNotification();
            local.alertBody = "mine";
            RemoteNotification remote = NewRemote();
            var freedLocal = new LocalNotification();
            IntPtr freedLocalHolder = PtrOf(freedLocal);
            CallHidden(freedLocal, "Destroy");
            RemoteNotification freedRemote = NewRemote();
            IntPtr freedRemoteHolder = PtrOf(freedRemote);
            CallHidden(freedRemote, "Destroy");
            object board = FormatterServices.GetUninitializedObject(boardType);
            try
            {
                string emptyLocal = Reading(freedLocal), emptyRemote = Reading(freedRemote);
                string ownLocal = Reading(local), ownRemote = Reading(remote);
                var cases = new[] {
                    new KeyValuePair<object, IntPtr[]>(local, new[] { new IntPtr(0x40), Inside(PtrOf(local)), freedLocalHolder, PtrOf(remote) }),
                    new KeyValuePair<object, IntPtr[]>(remote, new[] { new IntPtr(0x40), Inside(PtrOf(remote)), freedRemoteHolder, PtrOf(local) }),
                    new KeyValuePair<object, IntPtr[]>(board, new[] { new IntPtr(0x40), Inside(PtrOf(local)), PtrOf(local), PtrOf(remote) }),
                };
                foreach (var c in cases)
                {
                    bool isBoard = c.Key == board;
                    IntPtr own = isBoard ? IntPtr.Zero : PtrOf(c.Key);
                    foreach (IntPtr address in c.Value)
                    {
                        string what = c.Key.GetType().Name + " at 0x" + address.ToString("x");
                        if (isBoard)
                        {
                            boardField.SetValue(board, address);
                            Assert.IsFalse((bool)boardType.GetMethod("IsLoading", kField).Invoke(board, null), what);
                            CallHidden(board, "Dispose");
                            Assert.AreEqual(IntPtr.Zero, boardField.GetValue(board), what + ": the field is cleared");
                            continue;
                        }
                        SetPtr(c.Key, address);
                        try
                        {
                            Assert.AreEqual(c.Key == local ? emptyLocal : emptyRemote, Reading(c.Key), what);
                            if (c.Key == local)
                                local.alertBody = "forged";
                            CallHidden(c.Key, "Destroy");
                        }
                        finally { SetPtr(c.Key, own); }
                    }
                }
                Assert.AreEqual(ownLocal, Reading(local), "the local notification's own holder is untouched");
                Assert.AreEqual(ownRemote, Reading(remote), "the remote notification's own holder is untouched");
                // A copy of another notification's holder: freed once, by the first to let it go.
                var copy = new LocalNotification();
                IntPtr copyOwn = PtrOf(copy);
                SetPtr(copy, PtrOf(local));
                CallHidden(copy, "Destroy");
                Assert.AreEqual(emptyLocal, Reading(local), "the shared holder went with the copy");
                CallHidden(local, "Destroy");
                SetPtr(copy, copyOwn);
                CallHidden(copy, "Destroy");
            }
            finally
            {
                boardField.SetValue(board, IntPtr.Zero);
                NotificationTestCalls.ResetNotifications();
            }
        }
    }
}
