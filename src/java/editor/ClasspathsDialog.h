#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// "Classpaths": the additional class paths as a sorted list the user adds
// to, edits (double-click) and removes from; OK gives the list back as one
// text (ClassPaths), Cancel leaves it as it was. Entries are folders or
// archives, typed or browsed for in the Edit Directory dialog, which a test
// may replace. UI thread only.
class CClasspathsDialog : public QDialog {
    Q_OBJECT

public:
    // Asks for an entry: (title, initial text) -> the text, none when cancelled.
    using EditDirectory = std::function<std::optional<QString>(const QString& title, const QString& text)>;

    CClasspathsDialog(const QString& classPaths, QWidget* parent = nullptr, EditDirectory editDirectory = {});

    // The class paths after OK.
    const QString& ClassPaths() const noexcept { return m_classPaths; }

    void accept() override;

private:
    void Add();
    void Remove();
    void Edit(QListWidgetItem* item);
    void UpdateRemove();

    QListWidget* m_list;
    QPushButton* m_remove;
    EditDirectory m_editDirectory;
    QString m_classPaths;
};
