// The label's handlers for other controls' change callbacks: they show the
// value of the bar that is reporting a change, as a number or a percentage,
// or the choice of the reporting choice list (looked up in the text table
// when that list is localised), and do nothing when no such control is.
using System.Globalization;
using QortaEngine;

public partial class UITextWidget
{
    public void ShowNotifyingValue()
    {
        ValueBar bar = ValueBar.current;
        if (bar != null)
            sourceText = bar.SteppedValueGetter().ToString(UiLiterals.ValueFormat, CultureInfo.InvariantCulture);
    }

    public void ShowNotifyingPercent()
    {
        ValueBar bar = ValueBar.current;
        if (bar != null)
            sourceText = Mathf.RoundToInt(bar.SteppedValueGetter() * 100f).ToString(CultureInfo.InvariantCulture) +
                         UiLiterals.PercentSuffix;
    }

    public void ShowNotifyingSelection()
    {
        UIChoiceList list = UIChoiceList.current;
        if (list != null)
            sourceText = list.isLocalized ? TextTable.TextLookupByKey(list.currentValue) : list.currentValue;
    }
}
