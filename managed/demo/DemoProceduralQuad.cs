// The title scene's procedural quad: at the engine's frame 15 the script
// gives its checker material a new second colour and rebuilds the generated
// texture at once, so that frame already shows it.
using QortaEngine;

public class DemoProceduralQuad : MonoBehaviour
{
    const int SwapFrame = 15;
    static readonly Color SwappedColor = new Color(230f / 255f, 26f / 255f, 77f / 255f, 1f);
    bool swapped;

    void Update()
    {
        if (swapped || Time.frameCount < SwapFrame)
            return;
        swapped = true;
        ProceduralMaterial material = GetComponent<Renderer>().sharedMaterial as ProceduralMaterial;
        if (material == null)
        {
            Debug.LogError("DemoProceduralQuad has no procedural material");
            return;
        }
        material.SetProceduralColor("colorB", SwappedColor);
        material.RebuildTexturesImmediately();
        Debug.Log("DemoProceduralQuad swapped colorB at frame " + Time.frameCount);
    }
}
