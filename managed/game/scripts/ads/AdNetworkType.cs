// The two ad network clients the game can use.
public enum AdNetworkType
{
    InterstitialNetwork = 0,
    MediationNetwork = 1
}
