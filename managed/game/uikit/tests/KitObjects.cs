// The objects a widget test makes, destroyed after each test: game objects
// with kit components, a panel to attach widgets to, and atlases built in code
// from a generated texture and sprite records.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    public class KitObjects
    {
        readonly List<Object> made = new List<Object>();

        [TestFixtureSetUp]
        public void MapShaders()
        {
            TestEngine.MapUiKitShaders();
            RenderTestCalls.UseFixedFunctionPasses();
        }

        [TearDown]
        public void DestroyMade()
        {
            for (int i = made.Count - 1; i >= 0; --i)
                if (made[i] != null)
                    Object.DestroyImmediateDefault(made[i]);
            made.Clear();
            DrawBatch.ReleaseAllBatches();
        }

        protected T Keep<T>(T obj) where T : Object
        {
            made.Add(obj);
            return obj;
        }

        protected GameObject Make(string name, Transform parent = null)
        {
            var go = Keep(new GameObject(name));
            if (parent != null)
                go.transform.parent = parent;
            return go;
        }

        protected T Add<T>(string name, Transform parent = null) where T : Component
        {
            return Make(name, parent).AddComponent<T>();
        }

        // Started and attached to its panel by one frame.
        protected T Attached<T>(UIPanel panel) where T : UIWidget
        {
            T w = Add<T>(typeof(T).Name, panel.transform);
            TestEngine.Frames(1);
            return w;
        }

        protected static UISpriteData Sprite(string name, int x, int y, int width, int height)
        {
            var s = new UISpriteData();
            s.name = name;
            s.SetSpriteRect(x, y, width, height);
            return s;
        }

        // A shader with a main texture and no programs: the host's materials
        // keep its properties without a device to run programs.
        const string AtlasShaderText = @"Shader ""Test/Atlas"" {
Properties { _MainTex (""Base"", 2D) = ""white"" { } }
SubShader { Tags { ""RenderType"" = ""Opaque"" } Pass { ZWrite Off } Pass { ZWrite On } }
}";

        // A material over a generated texture of the size.
        protected Material KitMaterial(int width, int height)
        {
            var tex = Keep(new Texture2D(width, height));
            var m = Keep(new Material(AtlasShaderText));
            m.fixedNameTexture = tex;
            return m;
        }

        protected UISpriteAtlas Atlas(string name, int width, int height, params UISpriteData[] sprites)
        {
            UISpriteAtlas atlas = Add<UISpriteAtlas>(name);
            atlas.name = name;
            atlas.material = KitMaterial(width, height);
            atlas.sprites.AddRange(sprites);
            return atlas;
        }
    }
}
