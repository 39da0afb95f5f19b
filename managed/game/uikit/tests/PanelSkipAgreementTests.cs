// A quiet panel that skips its scan must draw what a panel that visits every
// widget draws. The same scene runs three times: left alone (its quiet panels
// skip), with a widget of another panel marked in every frame (every panel
// carries its quiet widgets), and with one moved in every frame (every panel
// visits every widget); each change then gives the same batches in all three
// in the next two frames, also when the widgets' alpha is asked in every frame
// as the UI camera does.
using System;
using System.Text;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    // A quad whose colour carries the widget's effective alpha, as the kit's
    // own widgets do, and whose alpha stamp the test can read.
    public class AlphaQuadWidget : QuadWidget
    {
        public int alphaStamp { get { return alphaFrame; } }

        public override void FillGeometry(BetterList<Vector3> vertices, BetterList<Vector2> texCoords, BetterList<Color32> colors)
        {
            int first = colors.count;
            base.FillGeometry(vertices, texCoords, colors);
            for (int i = first; i < colors.count; ++i)
                colors.items[i].a = (byte)Mathf.RoundToInt(combinedAlpha * 255f);
        }
    }

    // Keeps the panels from skipping (or from carrying), asks alphas, and runs
    // a change once from its Update.
    public class SkipDisturbance : MonoBehaviour
    {
        public const int Marks = 1, Moves = 2, Asks = 4;
        public int mode;
        public UIWidget target;
        public UIWidget[] asked;
        public Action once;
        public float askedSum;
        int moves;

        void Ask()
        {
            if ((mode & Asks) != 0)
                for (int i = 0; i < asked.Length; ++i)
                    askedSum += asked[i].CombinedAlphaFor(Time.frameCount);
        }

        void Update()
        {
            if (once != null)
            {
                Action change = once;
                once = null;
                change();
            }
            Ask();
            if ((mode & Marks) != 0)
                target.rectChanged = true;
            if ((mode & Moves) != 0)
                target.transform.localPosition = new Vector3((++moves & 1) * 0.5f, 0f, 0f);
        }

        void LateUpdate() { Ask(); }
    }

    [TestFixture]
    public class PanelSkipAgreementTests : PanelFixture
    {
        // P holds A, B (with D below it and the nested panel R with F), C and
        // the sprite S; Q holds E; N holds the disturbance's widget.
        UIPanel P, Q, R;
        AlphaQuadWidget A, B, C, D, E, F;
        UISpriteWidget S;
        UISpriteAtlas atlas;
        Material atlasMaterial2;
        SkipDisturbance disturbance;

        const string AtlasShader = @"Shader ""Test/Atlas"" {
Properties { _MainTex (""Base"", 2D) = ""white"" { } }
SubShader { Tags { ""RenderType"" = ""Opaque"" } Pass { ZWrite Off } Pass { ZWrite On } }
}";

        AlphaQuadWidget Quad(Transform parent, int depth, string name, float x, float y)
        {
            AlphaQuadWidget w = Made(name, parent).AddComponent<AlphaQuadWidget>();
            w.quadMaterial = materialX;
            w.depth = depth;
            w.width = 10;
            w.height = 10;
            w.transform.localPosition = new Vector3(x, y, 0f);
            return w;
        }

        Material AtlasMaterial(Texture2D texture)
        {
            var m = new Material(AtlasShader);
            m.fixedNameTexture = texture;
            return m;
        }

        void Build(int mode)
        {
            P = Panel("P");
            A = Quad(P.transform, 0, "A", -50f, 0f);
            B = Quad(P.transform, 1, "B", 0f, 0f);
            C = Quad(P.transform, 2, "C", 50f, 0f);
            D = Quad(B.transform, 3, "D", 0f, 20f);
            R = Panel("R", 2, B.transform);
            F = Quad(R.transform, 0, "F", 0f, -20f);
            Q = Panel("Q", 1);
            Q.transform.localPosition = new Vector3(0f, 100f, 0f);
            E = Quad(Q.transform, 0, "E", 0f, 0f);
            UIPanel n = Panel("N", 5);
            AlphaQuadWidget disturbed = Quad(n.transform, 0, "N0", 0f, -100f);
            disturbed.quadMaterial = materialY;

            var texture = new Texture2D(64, 64, TextureFormat.RGBA32, false);
            atlas = Made("atlas").AddComponent<UISpriteAtlas>();
            atlas.atlasMaterial = AtlasMaterial(texture);
            atlasMaterial2 = AtlasMaterial(texture);
            atlas.sprites.Add(KitSprite("One", 8));
            atlas.sprites.Add(KitSprite("Two", 16));
            S = Made("S", P.transform).AddComponent<UISpriteWidget>();
            S.atlas = atlas;
            S.spriteName = "One";
            S.width = 8;
            S.height = 8;
            S.depth = 4;
            S.transform.localPosition = new Vector3(0f, 60f, 0f);

            disturbance = Made("disturbance").AddComponent<SkipDisturbance>();
            disturbance.mode = mode;
            disturbance.target = disturbed;
            disturbance.asked = new UIWidget[] { B, D, F };
        }

        static UISpriteData KitSprite(string name, int at)
        {
            var s = new UISpriteData();
            s.name = name;
            s.SetSpriteRect(at, at, 8, 8);
            return s;
        }

        static void Draws(StringBuilder sb, UIPanel p)
        {
            sb.Append(p.name).Append(':');
            for (int b = 0; b < p.batchList.count; ++b)
            {
                DrawBatch batch = p.batchList[b];
                sb.Append('[');
                for (int v = 0; v < batch.triangleCount * 2; v += 4)
                {
                    Vector3 q = batch.positions.items[v];
                    Color32 c = batch.colors.items[v];
                    Vector2 uv = batch.texCoords.items[v];
                    sb.AppendFormat("({0:F2},{1:F2} {2},{3},{4},{5} {6:F3},{7:F3})", q.x, q.y, c.r, c.g, c.b, c.a, uv.x, uv.y);
                }
                Vector3 at = batch.transform.position;
                sb.AppendFormat("]@{0:F2},{1:F2};", at.x, at.y);
            }
            sb.Append(' ');
        }

        string Drawn()
        {
            var sb = new StringBuilder();
            Draws(sb, P);
            Draws(sb, Q);
            Draws(sb, R);
            return sb.ToString();
        }

        // The alphas a script asking right after the change sees.
        string Asked()
        {
            int f = Time.frameCount;
            return string.Format("{0:F3} {1:F3} {2:F3} {3:F3} {4:F3} {5:F3} | ", A.CombinedAlphaFor(f), B.CombinedAlphaFor(f),
                                 C.CombinedAlphaFor(f), D.CombinedAlphaFor(f), E.CombinedAlphaFor(f), F.CombinedAlphaFor(f));
        }

        bool ask;

        // Steps joined by '|' have a frame between them.
        void Change(string change)
        {
            if (change.IndexOf('|') >= 0)
            {
                foreach (string step in change.Split('|'))
                    Change(step);
                return;
            }
            int w, h;
            switch (change)
            {
                case "none": break;
                case "frames": TestEngine.Frames(3); break;
                case "ask": ask = true; break;
                case "B alpha": B.alpha = 0.5f; break;
                case "B alpha 0": B.alpha = 0f; break;
                case "B alpha 1": B.alpha = 1f; break;
                case "D alpha": D.alpha = 0.5f; break;
                case "P alpha": P.alpha = 0.5f; break;
                case "Q alpha": Q.alpha = 0.5f; break;
                case "R alpha": R.alpha = 0.5f; break;
                case "B colour": B.color = Color.red; break;
                case "F colour": F.color = Color.green; break;
                case "B hidden": B.SetVisibility(false, true); break;
                case "D move": D.transform.localPosition += new Vector3(3f, 0f, 0f); break;
                case "B move": B.transform.localPosition += new Vector3(3f, 0f, 0f); break;
                case "P move": P.transform.localPosition += new Vector3(3f, 0f, 0f); break;
                case "R move": R.transform.localPosition += new Vector3(3f, 0f, 0f); break;
                case "A width": A.width = 20; break;
                case "A pivot": A.pivot = WidgetPivot.TopLeft; break;
                case "A depth": A.depth = 10; break;
                case "A depth and back": A.depth = 10; A.depth = 0; break;
                case "A material": A.quadMaterial = materialY; A.MarkContentChanged(); break;
                case "A off": A.enabled = false; break;
                case "D off": D.enabled = false; break;
                case "D hidden, depth changed": D.SetVisibility(false, true); D.depth = 9; break;
                case "D to C, P refreshed again": D.transform.parent = C.transform; P.RefreshPanel(); break;
                case "A off and on": A.enabled = false; A.enabled = true; break;
                case "A object off and on": A.gameObject.SetActive(false); A.gameObject.SetActive(true); break;
                case "A destroyed": QortaEngine.Object.DestroyImmediateDefault(A.gameObject); break;
                case "A destroyed, one made": QortaEngine.Object.DestroyImmediateDefault(A.gameObject); Quad(P.transform, 0, "A2", 0f, -40f); break;
                case "made": Quad(P.transform, 7, "G", 0f, -40f); break;
                case "made and destroyed": QortaEngine.Object.DestroyImmediateDefault(Quad(P.transform, 7, "G", 0f, -40f).gameObject); break;
                case "A to Q": A.transform.parent = Q.transform; break;
                case "A to Q and back": A.transform.parent = Q.transform; A.transform.parent = P.transform; break;
                case "E to P": E.transform.parent = P.transform; break;
                case "B to Q": B.transform.parent = Q.transform; break;
                case "R to C": R.transform.parent = C.transform; break;
                case "B object off": B.gameObject.SetActive(false); break;
                case "B object off and on": B.gameObject.SetActive(false); B.gameObject.SetActive(true); break;
                case "P off and on": P.enabled = false; P.enabled = true; break;
                case "P off, changed, on":
                    P.enabled = false;
                    TestEngine.Frames(2);
                    B.color = Color.blue;
                    D.transform.localPosition += new Vector3(2f, 0f, 0f);
                    P.enabled = true;
                    break;
                case "P object off and on":
                    P.gameObject.SetActive(false);
                    TestEngine.Frames(2);
                    P.gameObject.SetActive(true);
                    break;
                case "P clipped":
                    P.clipMode = PanelClipMode.Soft;
                    P.clipRect = new Vector4(0f, 0f, 60f, 200f);
                    break;
                case "C culled, screen widened":
                    C.cullWhenOffView = true;
                    C.transform.localPosition = new Vector3(400f, 0f, 0f);
                    TestEngine.Frames(2);
                    TestEngine.SetScreenSize(1000, 480, out w, out h);
                    break;
                case "P refreshed again": B.color = Color.red; P.RefreshPanel(); break;
                case "P and R refreshed again": B.alpha = 0.25f; P.RefreshPanel(); R.RefreshPanel(); break;
                case "all forced": D.color = Color.green; P.ForceUpdateAll(); break;
                case "S sprite": S.spriteName = "Two"; break;
                case "S colour": S.color = Color.red; break;
                case "S layout": S.layout = ImageLayout.NineSlice; break;
                case "S reveal": S.layout = ImageLayout.Reveal; S.revealAmount = 0.5f; break;
                case "atlas material": atlas.material = atlasMaterial2; break;
                case "atlas pixel size": atlas.chainPixelSize = 2f; break;
                case "atlas sprite moved": atlas.sprites[0].SetSpriteRect(24, 24, 8, 8); atlas.MarkAtlasChanged(); break;
                default: Assert.Fail("no such change: " + change); break;
            }
        }

        const int Settling = 6;

        string Run(int mode, string change, bool inUpdate)
        {
            Build(mode);
            TestEngine.Frames(Settling);
            if (mode == 0)
                Assert.AreNotEqual(Time.frameCount, B.alphaStamp, "the quiet panel skipped");
            string asked = "";
            Action run = () =>
            {
                Change(change);
                asked = ask ? Asked() : "";
                ask = false;
            };
            if (inUpdate)
                disturbance.once = run;
            else
                run();
            TestEngine.Frames(1);
            string drawn = asked + Drawn();
            TestEngine.Frames(1);
            drawn += "\n" + Drawn();
            DestroyMade();
            return drawn;
        }

        [Test]
        public void ASkippingPanelDrawsWhatAVisitingOneDraws(
            [Values("none", "ask|B alpha", "ask|B hidden", "ask|R alpha", "B alpha", "D alpha", "P alpha", "R alpha",
                    "B colour", "F colour", "B hidden", "D move", "B move", "P move", "R move", "A width", "A pivot",
                    "A depth", "A depth and back", "A material", "A off", "A off and on", "A object off and on",
                    "A destroyed", "A destroyed, one made", "made", "made and destroyed", "A to Q", "A to Q and back",
                    "E to P", "B to Q", "R to C", "B object off", "B object off and on", "P off and on",
                    "P off, changed, on", "P object off and on", "P clipped", "C culled, screen widened",
                    "P refreshed again", "P and R refreshed again", "all forced", "S sprite", "S colour", "S layout",
                    "S reveal", "atlas material", "atlas pixel size", "atlas sprite moved",
                    "B alpha 0|frames|B alpha 1", "P alpha|frames|Q alpha", "R alpha|frames|P alpha",
                    "D alpha|frames|D alpha|frames|B alpha", "F colour|frames|R alpha", "ask|frames|ask|B alpha|D alpha",
                    "B hidden|frames|B colour", "E to P|frames|A to Q", "atlas sprite moved|frames|S sprite",
                    "B alpha|frames|ask|D off", "ask|D hidden, depth changed", "B alpha|frames|ask|D to C, P refreshed again")] string change,
            [Values(false, true)] bool inUpdate)
        {
            string visiting = Run(SkipDisturbance.Moves, change, inUpdate);
            Assert.AreEqual(visiting, Run(SkipDisturbance.Marks, change, inUpdate), "carrying");
            Assert.AreEqual(visiting, Run(0, change, inUpdate), "skipping");
            string askedVisiting = Run(SkipDisturbance.Moves | SkipDisturbance.Asks, change, inUpdate);
            Assert.AreEqual(askedVisiting, Run(SkipDisturbance.Asks, change, inUpdate), "skipping, alphas asked");
        }
    }
}
