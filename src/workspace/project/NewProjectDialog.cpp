/*
 * Collects a project name and folder and turns them into the path of a project file, without
 * creating anything on disk. Both edit fields feed one check that switches the OK button, and the
 * folder chooser writes into the location field so that its result passes through the same check.
 * The location text may hold a folder alias, so code that touches the file system expands it
 * first.
 */
#include "workspace/project/NewProjectDialog.h"

#include "base/FileChoosers.h"
#include "base/NamedFolders.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

CNewProjectDialog::CNewProjectDialog(QWidget* parent)
    : QDialog(parent)
    , m_name(new QLineEdit(this))
    , m_location(new QLineEdit(this))
{
    setWindowTitle(u"New Project"_s);
    m_name->setObjectName(u"1071"_s);
    m_location->setObjectName(u"1069"_s);
    auto* browse = new QPushButton(u"..."_s, this);
    browse->setObjectName(u"1150"_s);
    browse->setFixedWidth(28);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(u"Project Name:"_s, this), 0, 0, 1, 2);
    layout->addWidget(m_name, 1, 0, 1, 2);
    layout->addWidget(new QLabel(u"Location of Project file:"_s, this), 2, 0, 1, 2);
    layout->addWidget(m_location, 3, 0);
    layout->addWidget(browse, 3, 1);
    layout->addWidget(buttons, 4, 0, 1, 2);
    QString folder;
    GetDialogInitialFolder(u".pxv"_s, folder, u"new project"_s);
    m_location->setText(ToFolderAliasPath(folder));
    connect(m_name, &QLineEdit::textChanged, this, &CNewProjectDialog::UpdateOk);
    connect(m_location, &QLineEdit::textChanged, this, &CNewProjectDialog::UpdateOk);
    connect(browse, &QPushButton::clicked, this, &CNewProjectDialog::ChooseLocation);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The folder was filled in before the signals were connected, so the first OK state has to be
    // set by hand.
    UpdateOk();
    QTimer::singleShot(0, m_name, [this] { m_name->setFocus(); });
}

QString CNewProjectDialog::ProjectName() const
{
    return m_name->text();
}

QString CNewProjectDialog::Location() const
{
    return m_location->text();
}

QString CNewProjectDialog::ProjectPath() const
{
    // "C:/work" and "Demo" give "C:/work/Demo.pxv"; a folder that already ends in a separator,
    // such as "C:/", gets no second one.
    QString folder = ExpandFolderAlias(Location(), false);
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder + ProjectName() + u".pxv"_s;
}

void CNewProjectDialog::UpdateOk()
{
    // A separator in the name would move the file out of the folder tested here.
    m_ok->setEnabled(!ProjectName().isEmpty() && !ProjectName().contains(u'/')
        && !ProjectName().contains(u'\\') && QFileInfo::exists(ExpandFolderAlias(Location(), false)));
}

void CNewProjectDialog::ChooseLocation()
{
    QString folder;
    if (BrowseForFolder(this, u"Select a folder for your project file"_s, folder, Location()))
        m_location->setText(ToFolderAliasPath(folder));
}
