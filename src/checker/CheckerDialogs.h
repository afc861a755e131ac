#pragma once

#include "checker/SyntaxCheckOptions.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;

// The dialogs of the HTML document's commands. Controls carry their
// resource ids as object names, so scripts and tests find them by id.
// User-interface thread.

// "Configure": which listings Check Syntax writes (dialog 182).
class CSyntaxCheckOptionsDialog : public QDialog {
    Q_OBJECT

public:
    explicit CSyntaxCheckOptionsDialog(const CSyntaxCheckOptions& options, QWidget* parent = nullptr);
    // The switches as the boxes stand (the dump switch is kept as given).
    CSyntaxCheckOptions Options() const;

private:
    CSyntaxCheckOptions m_options;
    QCheckBox* m_boxes[6] {};
};

// "Run Browser": the page to open and the browser to open it in (dialog 1013).
class CRunBrowserDialog : public QDialog {
    Q_OBJECT

public:
    CRunBrowserDialog(const QString& testFile, const QString& browserPath, QWidget* parent = nullptr);
    QString TestFile() const;
    QString BrowserPath() const;

private:
    QLineEdit* m_testFile;
    QLineEdit* m_browserPath;
};

// "Final Command Line Parameters": the program and its arguments as they
// will run, to change before they do (dialog 158).
class CFinalCommandLineDialog : public QDialog {
    Q_OBJECT

public:
    CFinalCommandLineDialog(const QString& command, const QString& parameters, QWidget* parent = nullptr);
    QString Command() const;
    QString Parameters() const;

private:
    QLineEdit* m_command;
    QLineEdit* m_parameters;
};
