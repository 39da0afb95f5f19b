// One category tab of the expanded cross-promotion panel.
using QortaEngine;

public class PromoCategoryButton : MonoBehaviour
{
    public QVCategoryProfile category;
    public CrossPromoController owner;
    public UISpriteWidget icon;

    public void SetCategory(QVCategoryProfile shown)
    {
        category = shown;
        icon.spriteName = category.spriteName;
    }

    // The kit's tap on the tab.
    void OnUiClick() { OnTapped(); }

    public void OnTapped() { owner.SelectCategory(category.key); }
}
