// One promoted application on the cross-promotion panel: its icon, fetched by
// the icon downloader, and a badge when the device has the application. A tap
// launches it or opens its store page.
using QortaEngine;

public class PromoAppCard : MonoBehaviour
{
    public QVUnitData unit;
    public CrossPromoController owner;
    public Material materialTemplate;
    public UITextureWidget iconWidget;
    public UIWidget installedBadge;
    public PromoBusyIndicator busyIndicator;
    public bool ownsMaterial;

    public void SetVisible(bool visible)
    {
        gameObject.SetActive(visible);
        if (ownsMaterial)
            ReleaseOwnedMaterial();
    }

    // The copy this card made and the icon it shows. The template's own
    // texture is left alone: a copy still shows it until its icon arrives, and
    // every card copies the same template. A card shown again releases its
    // copy first, so featured cards refilled on every collapse do not gather
    // materials and icons.
    void ReleaseOwnedMaterial()
    {
        Material material = iconWidget != null ? iconWidget.material : null;
        if (material == null)
            return;
        Texture texture = material.fixedNameTexture;
        if (texture != null && (materialTemplate == null || texture != materialTemplate.fixedNameTexture))
            DestroyImmediateDefault(texture);
        DestroyImmediateDefault(material);
    }

    public void Show(QVUnitData shown)
    {
        unit = shown;
        if (unit.type == QVType.Featured || unit.type == QVType.Listed)
        {
            if (ownsMaterial)
                ReleaseOwnedMaterial();
            Material copy = (Material)Instantiate(materialTemplate);
            if (iconWidget != null)
                iconWidget.material = copy;
            ownsMaterial = true;
        }
        if (installedBadge != null)
            installedBadge.enabled = false;
        if (iconWidget != null)
            iconWidget.enabled = false;
        IconDownloader.OnIconLoaded -= OnIconLoaded;
        IconDownloader.OnIconLoaded += OnIconLoaded;
        if (busyIndicator != null)
            busyIndicator.busy = true;
        RunCoroutine(IconDownloader.Instance().DownloadIconRoutine(unit, IconDownloader.IsLargeScreen()));
    }

    // Icons of every card arrive through one event: only this card's unit counts.
    public void OnIconLoaded(QVUnitData loaded, Texture2D texture, bool large)
    {
        if (loaded == null || unit == null || loaded.urlScheme != unit.urlScheme || loaded.type != unit.type)
            return;
        ApplyIcon(texture);
        IconDownloader.OnIconLoaded -= OnIconLoaded;
        if (busyIndicator != null)
            busyIndicator.busy = false;
    }

    public void ApplyIcon(Texture2D texture)
    {
        if (iconWidget != null)
            iconWidget.enabled = true;
        Material material = iconWidget != null ? iconWidget.material : null;
        if (material != null)
            material.fixedNameTexture = texture;
        if (installedBadge != null)
            installedBadge.enabled = IconDownloader.Instance().CanOpen(unit.urlScheme);
    }

    // A card removed before its icon came must not be called on.
    void OnDestroy() { IconDownloader.OnIconLoaded -= OnIconLoaded; }

    // The kit's tap on the card.
    void OnUiClick() { OnTapped(); }

    public void OnTapped() { owner.OpenApp(unit); }
}
