// Anisotropic texture filtering of the quality level.
namespace QortaEngine
{
    public enum AnisotropicFiltering
    {
        Disable = 0,
        Enable = 1,
        ForceEnable = 2,
    }
}
