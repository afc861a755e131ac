/*
 * Builds the check boxes from one table and reads them back through the same table. A row ties a
 * member of the choices to a box, and its index is also the box's index in m_boxes, so the
 * constructor and Choices() stay in step.
 */
#include "settings/PreferencesDialog.h"

#include "settings/DialogParts.h"

#include <QCheckBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The boxes from top to bottom, with their ids and the values they show.
struct PreferenceBox {
    bool CPreferenceChoices::*member;
    int id;
    const char16_t* text;
};
// m_boxes has six slots and both loops run to this table's size, so a new row needs a larger array
// in the header. Rows may be reordered freely, as the member pointer and not the position picks
// the value.
constexpr PreferenceBox PreferenceBoxes[] = {
    { &CPreferenceChoices::reloadWorkspace, 1116, u"Reload last project at startup" },
    { &CPreferenceChoices::showLineNumbers, 1115, u"Show line numbers in editor" },
    { &CPreferenceChoices::printInBlackAndWhite, 1269, u"Print in black and white" },
    { &CPreferenceChoices::codeFolding, 1278, u"Activate Code folding" },
    { &CPreferenceChoices::smartKeys, 1279, u"Activate Smart Keys" },
    { &CPreferenceChoices::alwaysAutoScrollOutput, 1280, u"Always Autoscroll Output Panel" },
};

} // namespace

CPreferencesDialog::CPreferencesDialog(const CPreferenceChoices& choices, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"173"_s);
    setWindowTitle(u"Preferences"_s);
    auto* layout = new QVBoxLayout(this);
    for (std::size_t i = 0; i < std::size(PreferenceBoxes); ++i) {
        const PreferenceBox& box = PreferenceBoxes[i];
        m_boxes[i] = new QCheckBox(QString::fromUtf16(box.text), this);
        m_boxes[i]->setObjectName(QString::number(box.id));
        m_boxes[i]->setChecked(choices.*box.member);
        layout->addWidget(m_boxes[i]);
    }
    layout->addWidget(MakeOkCancelButtons(this));
}

CPreferenceChoices CPreferencesDialog::Choices() const
{
    CPreferenceChoices choices;
    for (std::size_t i = 0; i < std::size(PreferenceBoxes); ++i)
        choices.*PreferenceBoxes[i].member = m_boxes[i]->isChecked();
    return choices;
}
