#pragma once

#include <QDialog>

class CSpellEngine;
class QCheckBox;
class QComboBox;
class QRadioButton;

// The Spelling Options dialog: the engine's switches, which words the walk
// looks at, the depth of suggestions and the dictionary in use (one of those
// installed). OK puts them into the engine; they reach the settings file
// when the program ends. Controls carry their numbers as object names. UI
// thread only.
class CSpellingOptionsDialog : public QDialog {
    Q_OBJECT

public:
    CSpellingOptionsDialog(CSpellEngine& engine, QWidget* parent = nullptr);

    void accept() override;

private:
    QCheckBox* AddCheck(QWidget* parent, const QString& text, int id, bool on);
    void Load();

    CSpellEngine& m_engine;
    QCheckBox* m_ignoreCapitalized = nullptr;
    QCheckBox* m_ignoreAllCaps = nullptr;
    QCheckBox* m_ignoreWithNumbers = nullptr;
    QCheckBox* m_ignoreMixedCase = nullptr;
    QCheckBox* m_caseSensitive = nullptr;
    QCheckBox* m_checkCode = nullptr;
    QCheckBox* m_checkComments = nullptr;
    QCheckBox* m_checkStrings = nullptr;
    QCheckBox* m_checkSubWords = nullptr;
    QCheckBox* m_phonetic = nullptr;
    QCheckBox* m_typographical = nullptr;
    QCheckBox* m_autoCorrect = nullptr;
    QRadioButton* m_fast = nullptr;
    QRadioButton* m_medium = nullptr;
    QRadioButton* m_slow = nullptr;
    QComboBox* m_language = nullptr;
};
