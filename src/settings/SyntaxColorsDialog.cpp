/*
 * Edits the colour table through two routes with different lifetimes. A class's colour and
 * scriptable flag change in pending fields on the class itself, and accept() copies them over the
 * real ones, so Cancel leaves the real ones alone. The two selection colours go straight into the
 * table and stay after Cancel. Selecting a class leads through ClassSelected() to ShowClass(),
 * which draws the sample from the pending values; the colour chooser and the file opener are
 * functions supplied by the caller.
 */
#include "settings/SyntaxColorsDialog.h"

#include "base/FolderLayout.h"
#include "controls/SmallControls.h"
#include "languages/ColorClassTable.h"
#include "languages/KeywordFiles.h"
#include "settings/DialogParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Items carry the class id because the list sorts itself, so a row number says nothing about the
// place in the table.
constexpr int ClassRole = Qt::UserRole;

QPushButton* Button(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

CFontStatic* Sample(QWidget* parent, int id)
{
    auto* sample = new CFontStatic(parent);
    sample->setObjectName(QString::number(id));
    sample->setMinimumSize(220, 40);
    return sample;
}

} // namespace

CSyntaxColorsDialog::CSyntaxColorsDialog(CColorClassTable& table, ColorChooser chooser,
    std::function<void(const QString& path)> openFile, QWidget* parent)
    : QDialog(parent)
    , m_table(table)
    , m_chooser(std::move(chooser))
    , m_openFile(std::move(openFile))
{
    setObjectName(u"1551"_s);
    setWindowTitle(u"Syntax Colors"_s);

    m_list = new QListWidget(this);
    m_list->setObjectName(u"1023"_s);
    m_list->setSortingEnabled(true);
    // Every class starts with its own values pending; OK commits them all.
    // Inactive classes keep their place in the table (and in the stored
    // file) but are not offered.
    for (CColorClass* colorClass : m_table.Classes()) {
        colorClass->m_pendingColor = colorClass->m_color;
        colorClass->m_pendingScriptable = colorClass->m_scriptable;
        // The pending values are set before this skip because accept() commits every class, listed
        // or not; a skipped one would otherwise receive stale values. Names starting with '$' are
        // left out of the list as well.
        if (!colorClass->m_active || colorClass->m_name.startsWith(u'$'))
            continue;
        auto* item = new QListWidgetItem(colorClass->m_name, m_list);
        item->setData(ClassRole, uint(colorClass->Id()));
    }

    auto* syntax = new QGroupBox(u"Syntax"_s, this);
    auto* syntaxLayout = new QGridLayout(syntax);
    QPushButton* color = Button(syntax, 1239, u"Color..."_s);
    m_scriptable = new QCheckBox(u"Scriptable"_s, syntax);
    m_scriptable->setObjectName(u"1241"_s);
    m_classSample = Sample(syntax, 1078);
    syntaxLayout->addWidget(color, 0, 0);
    syntaxLayout->addWidget(m_scriptable, 0, 1);
    syntaxLayout->addWidget(m_classSample, 1, 0, 1, 2);

    auto* selection = new QGroupBox(u"Selected Text"_s, this);
    auto* selectionLayout = new QGridLayout(selection);
    QPushButton* highlight = Button(selection, 1074, u"Hilight Color..."_s);
    QPushButton* text = Button(selection, 1075, u"Text Color..."_s);
    m_selectionSample = Sample(selection, 1077);
    selectionLayout->addWidget(highlight, 0, 0);
    selectionLayout->addWidget(text, 0, 1);
    selectionLayout->addWidget(m_selectionSample, 1, 0, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(syntax);
    layout->addWidget(selection);
    layout->addWidget(MakeOkCancelButtons(this));

    if (const CColorClass* plain = m_table.BuiltIn().plainText)
        ShowClass(*plain);
    ShowSelectedText();

    connect(m_list, &QListWidget::currentItemChanged, this, &CSyntaxColorsDialog::ClassSelected);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CSyntaxColorsDialog::OpenKeywordFile);
    connect(color, &QPushButton::clicked, this, &CSyntaxColorsDialog::ChooseClassColor);
    // clicked comes only from the user, unlike toggled, so the setChecked() in ShowClass() does
    // not write back into a class. With no class selected the click changes no class.
    connect(m_scriptable, &QCheckBox::clicked, this, [this](bool checked) {
        if (CColorClass* colorClass = SelectedClass())
            colorClass->m_pendingScriptable = checked;
    });
    connect(highlight, &QPushButton::clicked, this,
        [this] { ChooseSelectionColor(&CColorClassTable::m_highlightColor); });
    connect(text, &QPushButton::clicked, this,
        [this] { ChooseSelectionColor(&CColorClassTable::m_selectedTextColor); });
}

void CSyntaxColorsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QList<QListWidgetItem*> plain = m_list->findItems(u"plain text"_s, Qt::MatchStartsWith);
    // An existing selection is kept when the dialog is shown again.
    if (plain.isEmpty() || m_list->currentItem())
        return;
    // Selected as a search, not as a change: the check box stays as it is.
    const QSignalBlocker quiet(m_list);
    // With the list's signals blocked, ClassSelected() does not run and m_selectionFollowed is not
    // set by this selection. The item is current all the same, so the colour button works on it.
    m_list->setCurrentItem(plain.constFirst());
}

CColorClass* CSyntaxColorsDialog::SelectedClass() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item ? m_table.ById(ColorClassId(item->data(ClassRole).toUInt())) : nullptr;
}

void CSyntaxColorsDialog::ShowClass(const CColorClass& colorClass)
{
    // The box follows the class only once ClassSelected() has run; the constructor's first call
    // shows the sample before that.
    if (m_selectionFollowed)
        m_scriptable->setChecked(colorClass.m_pendingScriptable);
    m_classSample->SetFont(colorClass.Font());
    const QColor window = ToQColor(CSystemColors::Current().window);
    // A background kind is shown as the backdrop behind plain text in its pending colour, or
    // behind black (0) if there is no such class. Other kinds are shown as text on the system's
    // window colour.
    if (IsBackgroundKind(colorClass.m_kind)) {
        const CColorClass* plain = m_table.BuiltIn().plainText;
        m_classSample->SetText(BackgroundSampleText.toString());
        m_classSample->SetColors(
            ToQColor(plain ? plain->m_pendingColor : 0), ToQColor(colorClass.m_pendingColor));
    } else {
        m_classSample->SetText(SampleText.toString());
        m_classSample->SetColors(ToQColor(colorClass.m_pendingColor), window);
    }
}

void CSyntaxColorsDialog::ShowSelectedText()
{
    m_selectionSample->SetText(SelectedText.toString());
    m_selectionSample->SetColors(ToQColor(m_table.m_selectedTextColor), ToQColor(m_table.m_highlightColor));
}

void CSyntaxColorsDialog::ClassSelected()
{
    m_selectionFollowed = true;
    if (const CColorClass* colorClass = SelectedClass())
        ShowClass(*colorClass);
}

void CSyntaxColorsDialog::ChooseClassColor()
{
    CColorClass* colorClass = SelectedClass();
    if (!colorClass || !m_chooser)
        return;
    if (const std::optional<ColorRef> chosen = m_chooser(colorClass->m_pendingColor, this)) {
        colorClass->m_pendingColor = *chosen;
        // Redraws from the pending colour; the table's real colour waits for accept().
        ShowClass(*colorClass);
    }
}

// The member pointer picks which of the table's two colours is edited, so one method serves both
// buttons. The choice takes effect in the table immediately, which is why accept() does not handle
// it.
void CSyntaxColorsDialog::ChooseSelectionColor(ColorRef CColorClassTable::*color)
{
    if (!m_chooser)
        return;
    if (const std::optional<ColorRef> chosen = m_chooser(m_table.*color, this)) {
        m_table.*color = *chosen;
        ShowSelectedText();
    }
}

void CSyntaxColorsDialog::OpenKeywordFile(QListWidgetItem* item)
{
    // Takes the class from the double-clicked item rather than from the current selection.
    const CColorClass* colorClass
        = item ? m_table.ById(ColorClassId(item->data(ClassRole).toUInt())) : nullptr;
    if (!colorClass || !m_openFile)
        return;
    // A class without a keyword file path is ignored. The dialog is not closed by opening a file.
    if (const std::optional<QString> path = KeywordFilePath(*colorClass, GetToolsFolder()))
        m_openFile(*path);
}

void CSyntaxColorsDialog::accept()
{
    // Covers the unlisted classes too; their pending values still equal their own, so they do not
    // change. The commit comes before QDialog::accept() so that whoever ran the dialog finds the
    // new colours in the table when it returns.
    for (CColorClass* colorClass : m_table.Classes()) {
        colorClass->m_color = colorClass->m_pendingColor;
        colorClass->m_scriptable = colorClass->m_pendingScriptable;
    }
    QDialog::accept();
}
