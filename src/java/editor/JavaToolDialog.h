#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The dialog that configures one JDK tool before it runs: the tool's path,
// the user's own options and the parameters the program generated (which
// the opener may make read-only). The opener sets the fields, runs the
// dialog and reads them back after Continue (Accepted); Stop rejects and
// changes nothing. Help opens the tool's page in the Java help folder and
// is enabled only when that folder is set. UI thread only.
class CJavaToolDialog : public QDialog {
    Q_OBJECT

public:
    CJavaToolDialog(const QString& title, const QString& javaHelpFolder, QWidget* parent = nullptr);

    QString customOptions;
    QString generatedParameters;
    QString toolPath;
    bool generatedReadOnly = false;
    QString title;

    // The edits take the fields' values.
    void showEvent(QShowEvent* event) override;
    void accept() override;

    // The help keyword of a tool path: its file name without the extension
    // ("/usr/bin/javac" and "C:\jdk\bin\javac.exe" give "javac").
    static QString HelpKeyword(const QString& toolPath);

protected:
    enum class Kind { Tool, Run };
    CJavaToolDialog(Kind kind, const QString& title, const QString& javaHelpFolder, QWidget* parent);

    virtual void LoadFields();
    virtual void StoreFields();

private:
    void Browse();
    void ShowHelp();

    Kind m_kind;
    QString m_javaHelpFolder;
    QLineEdit* m_toolPath;
    QLineEdit* m_customOptions;
    QPlainTextEdit* m_generated;
    QPlainTextEdit* m_applicationParameters = nullptr; // the run dialog's only
    QPushButton* m_help;

    friend class CJavaRunDialog;
};

// "Run Command Line": the tool dialog of the tools that run a Java program,
// with the program's own parameters beside the tool's.
class CJavaRunDialog : public CJavaToolDialog {
    Q_OBJECT

public:
    CJavaRunDialog(const QString& title, const QString& javaHelpFolder, QWidget* parent = nullptr);

    QString applicationParameters;

protected:
    void LoadFields() override;
    void StoreFields() override;
};
