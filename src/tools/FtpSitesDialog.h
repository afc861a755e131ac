#pragma once

#include "tools/FtpSites.h"

#include <QDialog>
#include <map>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The FTP Sites dialog: the list of sites with the fields of the one shown,
// Insert, Remove and a connection test. Every committed change goes straight
// into the program's site list; Cancel puts back the list as it was when the
// dialog opened. Controls carry their numeric ids as object names.
// User-interface thread.
class CFTPSitesDialog final : public QDialog {
public:
    enum class Mode { Open, Ok }; // the text of the default button
    CFTPSitesDialog(QWidget* parent, Mode mode, const QString& preselect);

    // The site chosen with Open (or OK).
    QString ChosenName() const { return m_chosenName; }

    void accept() override;
    void reject() override;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ShowSite(const CFtpSite& site);
    void ReadFields(CFtpSite& site) const;
    void StoreSite(const CFtpSite& site);
    void CommitFields();
    void Insert();
    void Remove();
    void ShowSelected();
    void UpdateButtons();
    void Test();

    QListWidget* m_list;
    QLineEdit* m_name;
    QLineEdit* m_host;
    QLineEdit* m_port;
    QLineEdit* m_initialDirectory;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QCheckBox* m_savePassword;
    QLineEdit* m_proxyName;
    QLineEdit* m_proxyBypass;
    QCheckBox* m_passive;
    QPushButton* m_open;
    QPushButton* m_insert;
    QPushButton* m_remove;
    QPushButton* m_test;
    std::map<QString, CFtpSite> m_backup; // the list as the dialog found it
    QString m_chosenName;
};
