#pragma once

#include "settings/ColorChooser.h"

#include <QDialog>
#include <functional>

class CColorClass;
class CColorClassTable;
class CFontStatic;
class QCheckBox;
class QListWidget;
class QListWidgetItem;

// "Syntax Colors": the colour and the "Scriptable" (keyword help) flag of
// every active colour class, and the two colours of selected text. Class
// changes are pending (each class's m_pendingColor and m_pendingScriptable)
// until OK commits them to every class of the table; Cancel drops them. The
// selection colours change as soon as they are chosen, whatever the dialog
// ends with. Names that begin with "$" and inactive classes are not listed.
// A double click on a class opens its keyword file through `openFile` when
// the file exists. Controls keep their ids as object names. UI thread only.
class CSyntaxColorsDialog final : public QDialog {
public:
    CSyntaxColorsDialog(CColorClassTable& table, ColorChooser chooser,
        std::function<void(const QString& path)> openFile, QWidget* parent = nullptr);

    void accept() override;

    static constexpr QStringView SampleText = u"aAbBcC...xXyYzZ";
    static constexpr QStringView BackgroundSampleText = u"Background Color";
    static constexpr QStringView SelectedText = u"Selected Text";

protected:
    void showEvent(QShowEvent* event) override;

private:
    CColorClass* SelectedClass() const;
    void ShowClass(const CColorClass& colorClass);
    void ShowSelectedText();
    void ClassSelected();
    void ChooseClassColor();
    void ChooseSelectionColor(ColorRef CColorClassTable::*color);
    void OpenKeywordFile(QListWidgetItem* item);

    CColorClassTable& m_table;
    ColorChooser m_chooser;
    std::function<void(const QString& path)> m_openFile;
    QListWidget* m_list;
    QCheckBox* m_scriptable;
    CFontStatic* m_classSample;
    CFontStatic* m_selectionSample;
    bool m_selectionFollowed = false; // the check box follows the list after its first change
};
