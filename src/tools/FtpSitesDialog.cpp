/*
 * Edits the program's FTP sites in place: the fields show one site, and their content is written
 * to CFtpSiteList when the list gains focus, before a test and on acceptance. The constructor
 * takes a copy of all sites first, and reject puts that copy back, so Cancel undoes everything
 * committed in between. CommitFields and Insert both go through ReadFields and StoreSite, which
 * keeps the visible list in step with the stored sites. Selecting a row runs the other way, from
 * the stored site to the fields.
 */
#include "tools/FtpSitesDialog.h"

#include "scripthost/EventScripts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLineEdit* Edit(int id, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    return edit;
}

QPushButton* Button(int id, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    // Qt makes buttons in a dialog auto-default, so a focused one would take the Enter key; turned
    // off, Enter stays with the button set as default.
    button->setAutoDefault(false);
    return button;
}

// The decimal number at the start of the text, kept in 16 bits; 0 when none.
quint16 LeadingPort(const QString& text)
{
    quint32 value = 0;
    // Ends at the first character that is no digit: "21x" gives 21 and "ftp" gives 0. Only the low
    // 16 bits are kept, so "65557" also gives 21.
    for (const QChar c : text.trimmed()) {
        if (!c.isDigit())
            break;
        value = (value * 10 + quint32(c.digitValue())) & 0xFFFFFFFF;
    }
    return quint16(value);
}

} // namespace

CFTPSitesDialog::CFTPSitesDialog(QWidget* parent, Mode mode, const QString& preselect)
    : QDialog(parent)
    , m_list(new QListWidget(this))
    , m_name(Edit(1445, this))
    , m_host(Edit(1010, this))
    , m_port(Edit(1442, this))
    , m_initialDirectory(Edit(1082, this))
    , m_user(Edit(1440, this))
    , m_password(Edit(1342, this))
    , m_savePassword(new QCheckBox(u"Save Password"_s, this))
    , m_proxyName(Edit(1443, this))
    , m_proxyBypass(Edit(1444, this))
    , m_passive(new QCheckBox(u"Passive"_s, this))
    , m_open(Button(1, mode == Mode::Ok ? u"OK"_s : u"Open"_s, this))
    , m_insert(Button(1438, u"Insert"_s, this))
    , m_remove(Button(1018, u"Remove"_s, this))
    , m_test(Button(1337, u"Test"_s, this))
{
    setWindowTitle(u"FTP Sites"_s);
    setObjectName(u"348"_s);
    m_list->setObjectName(u"1437"_s);
    m_list->setSortingEnabled(true);
    m_list->installEventFilter(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_savePassword->setObjectName(u"1016"_s);
    m_savePassword->setToolTip(u"The password is kept in the sites file scrambled, not encrypted."_s);
    m_passive->setObjectName(u"1447"_s);
    m_open->setDefault(true);
    QPushButton* cancel = Button(2, u"Cancel"_s, this);
    QPushButton* help = Button(1446, u"Help"_s, this);

    auto* fields = new QFormLayout;
    fields->addRow(u"Name:"_s, m_name);
    fields->addRow(new QLabel(u"FTP Server: (e.g. ftp.example.org or 192.168.0.10)"_s, this));
    fields->addRow(m_host);
    fields->addRow(u"Port:"_s, m_port);
    fields->addRow(u"Initial FTP Directory:"_s, m_initialDirectory);
    fields->addRow(new QLabel(u"Logon User Name: (leave blank for anonymous)"_s, this));
    fields->addRow(m_user);
    fields->addRow(new QLabel(u"Logon Password: (use email address for anonymous)"_s, this));
    fields->addRow(m_password);
    fields->addRow(m_savePassword);
    auto* advanced = new QGroupBox(u"Advanced"_s, this);
    auto* advancedFields = new QFormLayout(advanced);
    advancedFields->addRow(u"Proxy Name:"_s, m_proxyName);
    advancedFields->addRow(u"Proxy Bypass:"_s, m_proxyBypass);
    advancedFields->addRow(m_passive);
    fields->addRow(advanced);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(u"FTP Sites:"_s, this));
    left->addWidget(m_list);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : { m_open, cancel, m_insert, m_remove, m_test, help })
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    connect(m_open, &QPushButton::clicked, this, &CFTPSitesDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CFTPSitesDialog::reject);
    connect(m_insert, &QPushButton::clicked, this, &CFTPSitesDialog::Insert);
    connect(m_remove, &QPushButton::clicked, this, &CFTPSitesDialog::Remove);
    connect(m_test, &QPushButton::clicked, this, &CFTPSitesDialog::Test);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(u"ftpDefineSitesDialog.html"_s); });
    connect(m_name, &QLineEdit::textChanged, this, &CFTPSitesDialog::UpdateButtons);
    connect(m_host, &QLineEdit::textChanged, this, &CFTPSitesDialog::UpdateButtons);
    // A double click is connected too because clicking the row that is already current raises no
    // change; it reloads the fields from the stored site.
    connect(m_list, &QListWidget::currentItemChanged, this, &CFTPSitesDialog::ShowSelected);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CFTPSitesDialog::ShowSelected);

    // Copied before any edit can happen. The pointers taken below aim into this member, not into a
    // temporary, so they stay valid while the constructor uses them.
    m_backup = CFtpSiteList::Instance().Sites();
    const CFtpSite* lastChosen = nullptr;
    for (const auto& [name, site] : m_backup) {
        m_list->addItem(name);
        if (site.lastChosen)
            lastChosen = &site;
    }
    // The preselected name wins, then the site flagged as last chosen, then the first by name.
    // With "alpha" and "beta" stored and "beta" flagged, an unknown "gamma" shows "beta". Should
    // several be flagged, the last in name order counts.
    const auto preselected = m_backup.find(preselect);
    const CFtpSite* shown
        = !preselect.isEmpty() && preselected != m_backup.end() ? &preselected->second : lastChosen;
    if (!shown && !m_backup.empty())
        shown = &m_backup.begin()->second;
    if (shown) {
        const QList<QListWidgetItem*> items = m_list->findItems(shown->name, Qt::MatchExactly);
        if (!items.isEmpty())
            m_list->setCurrentItem(items.front());
        // Selecting the row has already run ShowSelected through the signal; this call fills the
        // fields even when no row matched.
        ShowSite(*shown);
    } else {
        m_savePassword->setChecked(false); // a new site keeps its password only when asked
    }
    UpdateButtons();
}

bool CFTPSitesDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A click gives the list focus before it changes the current row, so the edits are stored
    // before ShowSelected overwrites the fields with another site.
    if (watched == m_list && event->type() == QEvent::FocusIn)
        CommitFields();
    return QDialog::eventFilter(watched, event);
}

void CFTPSitesDialog::ShowSite(const CFtpSite& site)
{
    m_name->setText(site.name);
    m_host->setText(site.host);
    // Port 0 appears as 21, and the next commit therefore stores 21. A cleared field reads back as
    // 0.
    m_port->setText(site.port == 0 ? u"21"_s : QString::number(site.port));
    m_initialDirectory->setText(site.initialDirectory);
    m_user->setText(site.userName);
    m_password->setText(site.password);
    m_savePassword->setChecked(site.savePassword != 0);
    m_proxyName->setText(site.proxyName);
    m_proxyBypass->setText(site.proxyBypass);
    m_passive->setChecked(site.passive != 0);
}

// Leaves lastChosen alone, as no field shows it; CommitFields relies on that to keep the flag of
// an existing site.
void CFTPSitesDialog::ReadFields(CFtpSite& site) const
{
    site.name = m_name->text();
    site.host = m_host->text();
    site.initialDirectory = m_initialDirectory->text();
    site.userName = m_user->text();
    site.password = m_password->text();
    site.proxyName = m_proxyName->text();
    site.proxyBypass = m_proxyBypass->text();
    site.savePassword = m_savePassword->isChecked() ? 1 : 0;
    site.passive = m_passive->isChecked() ? 1 : 0;
    site.port = LeadingPort(m_port->text());
}

void CFTPSitesDialog::StoreSite(const CFtpSite& site)
{
    CFtpSiteList::Instance().Store(site);
    QListWidgetItem* entry = nullptr;
    for (int row = 0; row < m_list->count() && !entry; ++row) {
        if (m_list->item(row)->text().compare(site.name, Qt::CaseInsensitive) == 0)
            entry = m_list->item(row);
    }
    if (!entry) {
        entry = new QListWidgetItem(site.name);
        // The list takes ownership of the entry and, with sorting on, places it by name.
        m_list->addItem(entry);
    }
    // Selecting the row would otherwise raise currentItemChanged and reload the fields, which
    // already hold this site.
    const QSignalBlocker blocker(m_list);
    m_list->setCurrentItem(entry);
}

// Starts from the stored site when the name is known, so what the fields don't show survives.
// Changing the name from "alpha" to "beta" finds no "beta" and stores a new site, while "alpha"
// stays. An empty name stores nothing, which matters because an empty name ends the sites file.
void CFTPSitesDialog::CommitFields()
{
    if (m_name->text().isEmpty())
        return;
    std::optional<CFtpSite> site = CFtpSiteList::Instance().Find(m_name->text());
    if (!site)
        site.emplace();
    ReadFields(*site);
    StoreSite(*site);
}

void CFTPSitesDialog::Insert()
{
    // Only for a name not yet stored; an existing site is left untouched here and changes through
    // CommitFields.
    if (m_name->text().isEmpty() || CFtpSiteList::Instance().Find(m_name->text()))
        return;
    CFtpSite site;
    ReadFields(site);
    StoreSite(site);
}

void CFTPSitesDialog::Remove()
{
    const QString name = m_name->text();
    if (!CFtpSiteList::Instance().Remove(name))
        return;
    const QList<QListWidgetItem*> items = m_list->findItems(name, Qt::MatchFixedString);
    if (items.isEmpty())
        return;
    const int row = m_list->row(items.front());
    const QSignalBlocker blocker(m_list);
    // takeItem gives up ownership, so the item has to be deleted here.
    delete m_list->takeItem(row);
    if (m_list->count() > 0)
        m_list->setCurrentRow(std::min(row, m_list->count() - 1));
}

void CFTPSitesDialog::ShowSelected()
{
    QListWidgetItem* item = m_list->currentItem();
    // The current item is null when the list has no selection, and then the fields keep their
    // content.
    if (!item)
        return;
    if (const std::optional<CFtpSite> site = CFtpSiteList::Instance().Find(item->text()))
        ShowSite(*site);
}

void CFTPSitesDialog::UpdateButtons()
{
    // Runs on each change of the name or host, and once at the end of the constructor to set the
    // first state.
    const bool complete = !m_name->text().isEmpty() && !m_host->text().isEmpty();
    for (QPushButton* button : { m_open, m_test, m_insert, m_remove })
        button->setEnabled(complete);
}

void CFTPSitesDialog::Test()
{
    // The test looks the site up by name on its own thread, so the fields must be in the list
    // before it starts. Cancel still takes this commit back.
    CommitFields();
    StartFtpConnectionTest(m_name->text());
}

void CFTPSitesDialog::accept()
{
    CommitFields();
    CFtpSiteList& list = CFtpSiteList::Instance();
    std::map<QString, CFtpSite> sites = list.Sites();
    // Rewrites the flag on each site, so at most one carries it and the next opening of the dialog
    // can show it. This follows the commit because a site just typed in has to be among them.
    for (auto& [name, site] : sites)
        site.lastChosen = name == m_name->text() ? 1 : 0;
    list.Replace(std::move(sites));
    m_chosenName = m_name->text();
    QDialog::accept();
}

void CFTPSitesDialog::reject()
{
    // Puts the whole list back as it was on opening, including sites removed since. Escape and the
    // window's close button arrive here as well.
    CFtpSiteList::Instance().Replace(m_backup);
    QDialog::reject();
}
