#pragma once

#include "settings/TipsFile.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QPushButton;
class CTipPanel;

// "Tip of the Day": shows one tip of the tips file at a time and remembers
// where it stopped in the settings profile (section "Tip": "StartUp",
// "FilePos", "TimeStamp"), so that each showing continues with the next
// tip; a changed tips file starts again at its first tip. Close stores the
// show-at-start-up box; the window's close box stores nothing. The position
// is stored when the dialog goes, when the file could be read. UI thread only.
class CTipOfTheDayDialog final : public QDialog {
public:
    // The tips file the program ships: "Documents/Ide/_tips.info" in the program folder.
    static QString DefaultTipsPath();

    explicit CTipOfTheDayDialog(const QString& tipsPath = DefaultTipsPath(), QWidget* parent = nullptr);
    ~CTipOfTheDayDialog() override;

    // Reads "StartUp" (default: the value known in this run, 0 at first),
    // writes it back and tells whether the tips show at start-up.
    static bool ShowTipsAtStartup();

    const QString& Tip() const noexcept { return m_tip; }
    void NextTip();

    void accept() override;

    static constexpr QStringView MissingFileText = u"Tips file does not exist in the prescribed directory";
    static constexpr QStringView ReadFailureText = u"Trouble reading the tips file";
    static constexpr QStringView NoTipsText = u"The tips file holds no tips.";

private:
    void ReadNextTip();

    CTipsFile m_file;
    QString m_tip;
    CTipPanel* m_panel;
    QCheckBox* m_showAtStartup;
    QPushButton* m_next;
};
