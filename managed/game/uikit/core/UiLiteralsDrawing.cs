// The drawing half's fixed texts: shader and property names that must agree
// with the kit's shaders, object names, layer names and log messages.
public static partial class UiLiterals
{
    public const string DefaultSpriteName = "Sprite";

    // The kit's shaders, as the data builder writes them. A clipping variant
    // is the prefix, the base name, a space and the number of soft layers; the
    // one-layer fallback is the base name and the suffix.
    public const string DefaultShaderName = "Kit/Unlit Colored";
    public const string ClipShaderPrefix = "Hidden/";
    public const string FallbackClipSuffix = " (SoftClip)";
    // Stored materials may name the kit's shaders by an older fragment.
    public const string OldShaderFragment = "Kit/Unlit Coloured";
    public const string CurrentShaderFragment = "Kit/Unlit Colored";
    // One region and one parameter vector per clip layer 0..3.
    public static readonly string[] ClipRangeNames = { "_ClipRange0", "_ClipRange1", "_ClipRange2", "_ClipRange3" };
    public static readonly string[] ClipArgsNames = { "_ClipArgs0", "_ClipArgs1", "_ClipArgs2", "_ClipArgs3" };
    // The fallback's sharpness, beside the region in the texture offset and scale.
    public const string FallbackSharpnessName = "_ClipSharpness";
    public const string DefaultBatchMeshName = "Kit Batch";

    public const string QuadVertexError = "Draw batch: quads need 4 vertices each; the lists hold ";
    public const string TooManyVerticesError = "Draw batch: too many vertices for one batch: ";
    public const string NoClipVariantError = "Draw batch: no clipping variant of shader ";
    public const string ClipRotationWarning = "Draw batch: soft clipping is only correct while the clipping panels are not turned about x or y";

    // Layers and root objects of the UI roots the tools build.
    public const string PrimaryUiLayer = "UI";
    public const string SecondaryUiLayer = "2D UI";
    public const string Root3DName = "UI Root (3D)";
    public const string Root2DName = "UI Root";
}
