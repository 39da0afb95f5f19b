// The promotion records that travel inside the game data: promoted
// applications and their category tabs.
using System;
using System.Collections.Generic;

public enum QVType
{
    Featured = 0,
    Listed = 1,
    Paged = 2,
    Spotlight = 3
}

[Serializable]
public class QVUnitData
{
    public string categoryKey;
    public string urlScheme;
    public string storeUrl;
    public string iconUrl;
    public string largeIconUrl;
    public QVType type;
}

[Serializable]
public class QVCategoryProfile
{
    public string key;
    public string spriteName;
    public int order;
    public int layout;
}

[Serializable]
public class PromoData
{
    public List<QVUnitData> units = new List<QVUnitData>();
    public List<QVCategoryProfile> categories = new List<QVCategoryProfile>();
}
