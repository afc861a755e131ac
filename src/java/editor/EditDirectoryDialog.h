#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;

// "Edit Directory": one path typed into its edit box or chosen with
// "Browse..." (a folder chooser starting at the typed path). A typed path
// may name a file too, such as a class archive, which a folder chooser
// cannot pick. UI thread only.
class CEditDirectoryDialog : public QDialog {
    Q_OBJECT

public:
    CEditDirectoryDialog(const QString& caption, const QString& text, QWidget* parent = nullptr);

    QString Text() const;

private:
    void Browse();

    QLineEdit* m_edit;
};

// Runs the dialog modally: the edit box's text after OK, none after Cancel.
std::optional<QString> RunEditDirectoryDialog(QWidget* parent, const QString& caption, const QString& text);
