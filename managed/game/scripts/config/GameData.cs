// The game's tuning data: ad settings, named settings, the promotion data set
// and a version (the larger is newer). Stored as XML, built in as a text
// asset and replaceable from the back end.
using System;
using System.Collections.Generic;

[Serializable]
public class GameSetting
{
    public string name;
    public string value;
}

[Serializable]
public class AdNetworkWeight
{
    public AdNetworkType network;
    public int weight;
}

[Serializable]
public class AdSettings
{
    public List<AdNetworkWeight> networkWeights = new List<AdNetworkWeight>();
    public int interstitialInterval = -1;
    public int videoInterval = -1;
    public int rewardedInterval = -1;
}

[Serializable]
public class GameData
{
    public AdSettings adSettings = new AdSettings();
    public List<GameSetting> settings = new List<GameSetting>();
    public PromoData promotion = new PromoData();
    public int version;
    // 0 interstitial, 1 video, 2 rewarded, anything else no timed ads.
    public int adKind = -1;

    // The record of an XML text, or null (the builder's own text is checked so).
    public static GameData FromXml(string text) { return XmlRecords.Read<GameData>(text) as GameData; }
}
