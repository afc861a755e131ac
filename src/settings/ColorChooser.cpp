/*
 * Lends the caller's sixteen custom colours to Qt's colour dialog for one modal run and returns
 * the picked colour, or none.
 */
#include "settings/ColorChooser.h"

#include <QColorDialog>

std::optional<ColorRef> ChooseColorWithCustomColors(
    ColorRef initial, std::array<int, 16>& customColors, QWidget* parent)
{
    for (int i = 0; i < int(customColors.size()); ++i)
        QColorDialog::setCustomColor(i, ToQColor(ColorRef(customColors[i])));
    QColorDialog dialog(ToQColor(initial), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog, false);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    // Read back before the result is looked at, so a Cancel also hands the caller whatever Qt's
    // custom colours now hold.
    for (int i = 0; i < int(customColors.size()); ++i)
        customColors[i] = int(FromQColor(QColorDialog::customColor(i)));
    if (!chosen)
        return std::nullopt;
    return FromQColor(dialog.selectedColor());
}
