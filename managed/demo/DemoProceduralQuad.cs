// The title scene's procedural quad: its checker is generated at load, on the
// procedural worker; the script waits for that generation at start (it may
// still be on its way), so the first frame shows the checker. At the
// engine's frame 15 it gives the material a new second colour and rebuilds
// the generated texture at once, so that frame already shows it.
using QortaEngine;

public class DemoProceduralQuad : MonoBehaviour
{
    const int SwapFrame = 15;
    static readonly Color SwappedColor = new Color(230f / 255f, 26f / 255f, 77f / 255f, 1f);
    bool swapped;

    void Start()
    {
        ProceduralMaterial material = FindComponentTyped<Renderer>().sharedMaterial as ProceduralMaterial;
        if (material == null)
            return;
        foreach (Texture texture in material.GetGeneratedTextures())
            if (texture != null && !((ProceduralTexture)texture).HasBeenGenerated())
            {
                material.RebuildTexturesImmediately();
                break;
            }
    }

    void Update()
    {
        if (swapped || Time.frameCount < SwapFrame)
            return;
        swapped = true;
        ProceduralMaterial material = FindComponentTyped<Renderer>().sharedMaterial as ProceduralMaterial;
        if (material == null)
        {
            Debug.LogLevel2("DemoProceduralQuad has no procedural material");
            return;
        }
        material.SetProceduralColor("colorB", SwappedColor);
        material.RebuildTexturesImmediately();
        Debug.LogMessage("DemoProceduralQuad swapped colorB at frame " + Time.frameCount);
    }
}
