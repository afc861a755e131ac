/*
 * Shows the settings of one JDK tool and hands them back through public fields. The opener fills
 * the fields before running the dialog; showEvent copies them into the edits through the virtual
 * LoadFields, and accept copies the edits back through StoreFields before the dialog closes.
 * Rejecting skips StoreFields, so the fields keep the opener's values. CJavaRunDialog extends both
 * hooks to carry one more text.
 */
#include "java/editor/JavaToolDialog.h"

#include "base/FileChoosers.h"
#include "platform/OpenAddress.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The number becomes the object name, so a widget can be found by its id as text.
QPushButton* Button(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

template <class Edit> Edit* MakeEdit(QWidget* parent, int id)
{
    auto* edit = new Edit(parent);
    edit->setObjectName(QString::number(id));
    return edit;
}

} // namespace

CJavaToolDialog::CJavaToolDialog(const QString& title, const QString& javaHelpFolder, QWidget* parent)
    : CJavaToolDialog(Kind::Tool, title, javaHelpFolder, parent)
{
}

// Builds the widgets for both dialogs. The kind picks the object names and decides whether the
// application parameters edit exists: it stays null for Kind::Tool, and CJavaRunDialog relies on
// passing Kind::Run.
CJavaToolDialog::CJavaToolDialog(
    Kind kind, const QString& title, const QString& javaHelpFolder, QWidget* parent)
    : QDialog(parent)
    , title(title)
    , m_kind(kind)
    , m_javaHelpFolder(javaHelpFolder)
    , m_toolPath(MakeEdit<QLineEdit>(this, 1003))
    , m_customOptions(MakeEdit<QLineEdit>(this, 1002))
    , m_generated(MakeEdit<QPlainTextEdit>(this, kind == Kind::Run ? 1100 : 1099))
    , m_help(Button(this, 57670, u"Help"_s))
{
    setObjectName(kind == Kind::Run ? u"115"_s : u"116"_s);
    QPushButton* browse = Button(this, 1031, u"..."_s);
    QPushButton* proceed = Button(this, 1, u"Continue"_s);
    proceed->setDefault(true);
    QPushButton* stop = Button(this, 2, u"Stop"_s);
    connect(browse, &QPushButton::clicked, this, &CJavaToolDialog::Browse);
    connect(m_help, &QPushButton::clicked, this, &CJavaToolDialog::ShowHelp);
    // accept is virtual, so this connection reaches the override that stores the fields first.
    connect(proceed, &QPushButton::clicked, this, &QDialog::accept);
    connect(stop, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(u"Tool path:"_s, this), 0, 0, 1, 2);
    layout->addWidget(m_toolPath, 1, 0);
    layout->addWidget(browse, 1, 1);
    layout->addWidget(new QLabel(u"Custom options"_s, this), 2, 0, 1, 2);
    layout->addWidget(m_customOptions, 3, 0, 1, 2);
    layout->addWidget(new QLabel(u"Generated command line parameters:"_s, this), 4, 0, 1, 2);
    layout->addWidget(m_generated, 5, 0, 1, 2);
    // Rows 0 to 5 are the same in both dialogs. The run dialog fills rows 6 and 7 as well, which
    // moves the buttons from row 6 to row 8.
    int row = 6;
    if (kind == Kind::Run) {
        m_applicationParameters = MakeEdit<QPlainTextEdit>(this, 1101);
        layout->addWidget(new QLabel(u"Java application parameters:"_s, this), row++, 0, 1, 2);
        layout->addWidget(m_applicationParameters, row++, 0, 1, 2);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_help);
    buttons->addStretch();
    buttons->addWidget(proceed);
    buttons->addWidget(stop);
    layout->addLayout(buttons, row, 0, 1, 2);
}

QString CJavaToolDialog::HelpKeyword(const QString& toolPath)
{
    // Cutting at both separators handles either path style: "C:\jdk\bin\jdb.exe" has no "/", so
    // the second cut gives "jdb.exe".
    QString name = toolPath.section(u'/', -1).section(u'\\', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place does not count as the start of an extension, so ".tool" stays whole.
    return dot > 0 ? name.left(dot) : name;
}

void CJavaToolDialog::showEvent(QShowEvent* event)
{
    // Runs at each showing, so values the opener set after construction still reach the edits.
    LoadFields();
    QDialog::showEvent(event);
}

void CJavaToolDialog::LoadFields()
{
    setWindowTitle(title);
    m_toolPath->setText(toolPath);
    m_customOptions->setText(customOptions);
    m_generated->setPlainText(generatedParameters);
    m_generated->setReadOnly(generatedReadOnly);
    m_help->setEnabled(!m_javaHelpFolder.isEmpty());
}

void CJavaToolDialog::StoreFields()
{
    toolPath = m_toolPath->text();
    customOptions = m_customOptions->text();
    // A read-only text is the opener's own, so its field is left exactly as it was set.
    if (!generatedReadOnly)
        generatedParameters = m_generated->toPlainText();
}

void CJavaToolDialog::accept()
{
    // Must come before the base call, which ends the dialog and lets the opener read the fields.
    StoreFields();
    QDialog::accept();
}

void CJavaToolDialog::Browse()
{
    const bool run = m_kind == Kind::Run;
    QString chosen;
    if (PromptForFiles(run ? u"Locate java interperter"_s : u"Locate your tool"_s,
            run ? u"Java interperter (*)"_s : u"Java tool (*)"_s, chosen, QString(), QString()))
        m_toolPath->setText(chosen);
}

// The tool's page of the JDK's manual in the help folder ("javac.html").
void CJavaToolDialog::ShowHelp()
{
    // Uses the path now in the edit, stored or not: a path ending in "jdb" opens "jdb.html".
    const QString page = QDir(m_javaHelpFolder).filePath(HelpKeyword(m_toolPath->text()) + u".html"_s);
    platform::OpenAddress(QUrl::fromLocalFile(page));
}

CJavaRunDialog::CJavaRunDialog(const QString& title, const QString& javaHelpFolder, QWidget* parent)
    : CJavaToolDialog(Kind::Run, title, javaHelpFolder, parent)
{
    setWindowTitle(u"Run Command Line"_s);
}

void CJavaRunDialog::LoadFields()
{
    CJavaToolDialog::LoadFields();
    m_applicationParameters->setPlainText(applicationParameters);
}

void CJavaRunDialog::StoreFields()
{
    CJavaToolDialog::StoreFields();
    applicationParameters = m_applicationParameters->toPlainText();
}
