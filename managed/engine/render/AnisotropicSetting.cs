// Anisotropic texture filtering of the quality level.
namespace QortaEngine
{
    public enum AnisotropicSetting
    {
        Disable = 0,
        Enable = 1,
        ForceEnable = 2,
    }
}
