/*
 * Builds the options form, fills it from the spell engine and writes it back when the user presses
 * OK. The constructor starts the engine, creates every control and calls Load last, because Load
 * sets the state of controls that must already exist. The values live in two places: switches held
 * by the engine's session, reached through get and set calls, and a settings struct changed in
 * place through a reference. Cancel goes to QDialog's own reject, so edits made in the form are
 * dropped with it.
 */
#include "spelling/SpellingOptionsDialog.h"

#include "platform/MessageBox.h"
#include "spelling/SpellEngine.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CSpellingOptionsDialog::CSpellingOptionsDialog(CSpellEngine& engine, QWidget* parent)
    : QDialog(parent)
    , m_engine(engine)
{
    setObjectName(u"307"_s);
    setWindowTitle(u"Spelling Options"_s);
    // Load asks the engine for its options, session and dictionary names, so this has to come
    // first.
    m_engine.InitSpellEngine();
    auto* layout = new QVBoxLayout(this);

    auto* spelling = new QGroupBox(u"Spelling"_s, this);
    auto* spellingLayout = new QVBoxLayout(spelling);
    // The final false is only a starting state for this and the other boxes, since Load sets each
    // of them before the dialog is shown.
    m_ignoreCapitalized = AddCheck(spelling, u"Ignore capitalized words"_s, 1385, false);
    m_ignoreAllCaps = AddCheck(spelling, u"Ignore all-caps words"_s, 1386, false);
    m_ignoreWithNumbers = AddCheck(spelling, u"Ignore words with numbers"_s, 1387, false);
    m_ignoreMixedCase = AddCheck(spelling, u"Ignore mixed case words"_s, 1388, false);
    m_caseSensitive = AddCheck(spelling, u"Case sensitive"_s, 1273, false);
    m_checkCode = AddCheck(spelling, u"Check code/tags"_s, 1395, false);
    m_checkComments = AddCheck(spelling, u"Check comments"_s, 1394, false);
    m_checkStrings = AddCheck(spelling, u"Check quoted strings"_s, 1396, false);
    m_checkSubWords = AddCheck(spelling, u"Check subwords"_s, 1406, false);
    for (QCheckBox* check : { m_ignoreCapitalized, m_ignoreAllCaps, m_ignoreWithNumbers, m_ignoreMixedCase,
             m_caseSensitive, m_checkCode, m_checkComments, m_checkStrings, m_checkSubWords })
        spellingLayout->addWidget(check);
    layout->addWidget(spelling);

    auto* suggestions = new QGroupBox(u"Suggestions"_s, this);
    auto* suggestionsLayout = new QVBoxLayout(suggestions);
    m_phonetic = AddCheck(suggestions, u"Phonetic"_s, 1390, false);
    m_typographical = AddCheck(suggestions, u"Typographical"_s, 1391, false);
    m_fast = new QRadioButton(u"Fast but less accurate"_s, suggestions);
    m_medium = new QRadioButton(u"Medium"_s, suggestions);
    m_slow = new QRadioButton(u"Slow but more acurate"_s, suggestions);
    // The group keeps the three depths exclusive, so once Load has checked one, accept can treat
    // "neither fast nor medium" as slow.
    auto* depth = new QButtonGroup(this);
    for (QWidget* widget :
        std::initializer_list<QWidget*> { m_phonetic, m_typographical, m_fast, m_medium, m_slow })
        suggestionsLayout->addWidget(widget);
    for (QRadioButton* radio : { m_fast, m_medium, m_slow })
        depth->addButton(radio);
    layout->addWidget(suggestions);

    auto* correction = new QGroupBox(u"Correction"_s, this);
    auto* correctionLayout = new QVBoxLayout(correction);
    m_autoCorrect = AddCheck(correction, u"Auto correct (uses words in Common Misspelling)"_s, 1389, false);
    correctionLayout->addWidget(m_autoCorrect);
    correctionLayout->addWidget(new QLabel(u"Language:"_s, correction));
    m_language = new QComboBox(correction);
    m_language->setObjectName(u"1398"_s);
    correctionLayout->addWidget(m_language);
    layout->addWidget(correction);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so this connection runs the override below, which stores the values
    // before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    Load();
}

// The box belongs to the parent, but the caller still has to put it in a layout. The number
// becomes the object name in decimal, so 1385 gives "1385".
QCheckBox* CSpellingOptionsDialog::AddCheck(QWidget* parent, const QString& text, int id, bool on)
{
    auto* check = new QCheckBox(text, parent);
    check->setObjectName(QString::number(id));
    check->setChecked(on);
    return check;
}

void CSpellingOptionsDialog::Load()
{
    // Only a positive value counts as on; zero and negative answers leave the box unchecked.
    const auto isSet = [this](int option) { return m_engine.GetSpellOption(option) > 0; };
    m_ignoreCapitalized->setChecked(isSet(spellopt::IgnoreCapitalized));
    m_ignoreAllCaps->setChecked(isSet(spellopt::IgnoreAllCaps));
    m_ignoreWithNumbers->setChecked(isSet(spellopt::IgnoreWithNumbers));
    m_ignoreMixedCase->setChecked(isSet(spellopt::IgnoreMixedCase));
    m_caseSensitive->setChecked(isSet(spellopt::CaseSensitive));
    m_phonetic->setChecked(isSet(spellopt::Phonetic));
    m_typographical->setChecked(isSet(spellopt::Typographical));
    // Without a session the engine is not asked and the box shows unchecked.
    m_autoCorrect->setChecked(m_engine.SessionId() >= 0 && m_engine.GetSpellAutoCorrect());
    const CSpellSettings& settings = m_engine.Settings();
    m_checkCode->setChecked(settings.checkCode != 0);
    m_checkComments->setChecked(settings.checkComments != 0);
    m_checkStrings->setChecked(settings.checkStrings != 0);
    m_checkSubWords->setChecked(settings.checkSubWords != 0);
    // Up to 20 is fast, 21 to 60 medium and anything above slow. The values accept stores (20, 60,
    // 100) fall back on the same buttons, but a depth of 45 shows as medium and becomes 60 on OK.
    QRadioButton* depth = settings.searchDepth <= 20 ? m_fast : settings.searchDepth > 60 ? m_slow : m_medium;
    depth->setChecked(true);
    // The names go in before the selection, because a combo box that is not editable can only
    // select a text it already lists.
    m_language->addItems(m_engine.DictionaryNames());
    m_language->setCurrentText(m_engine.DictionaryName());
}

void CSpellingOptionsDialog::accept()
{
    m_engine.SetSpellAutoCorrect(m_autoCorrect->isChecked());
    // These switches belong to a session, so without one they are left alone, while the settings
    // below are stored either way.
    if (m_engine.SessionId() >= 0) {
        const std::pair<int, QCheckBox*> options[]
            = { { spellopt::CaseSensitive, m_caseSensitive }, { spellopt::IgnoreAllCaps, m_ignoreAllCaps },
                  { spellopt::IgnoreCapitalized, m_ignoreCapitalized },
                  { spellopt::IgnoreMixedCase, m_ignoreMixedCase },
                  { spellopt::IgnoreWithNumbers, m_ignoreWithNumbers }, { spellopt::Phonetic, m_phonetic },
                  { spellopt::Typographical, m_typographical } };
        for (const auto& [option, check] : options)
            m_engine.SetSpellOption(option, check->isChecked() ? 1 : 0);
    }
    // This is a reference to the engine's own settings, so each assignment takes effect there
    // without a separate store call.
    CSpellSettings& settings = m_engine.Settings();
    settings.checkCode = m_checkCode->isChecked() ? 1 : 0;
    settings.checkComments = m_checkComments->isChecked() ? 1 : 0;
    settings.checkStrings = m_checkStrings->isChecked() ? 1 : 0;
    settings.searchDepth = m_fast->isChecked() ? 20 : m_medium->isChecked() ? 60 : 100;
    settings.checkSubWords = m_checkSubWords->isChecked() ? 1 : 0;
    const QString language = m_language->currentText();
    // The dictionary is switched only when the choice is non-empty and differs from the one in
    // use. A failed switch is reported, but the dialog still closes and the other options stay
    // stored.
    if (!language.isEmpty() && language != m_engine.DictionaryName() && !m_engine.UseDictionary(language))
        platform::DoMessageBox(m_engine.Problem(), platform::MB_OK);
    QDialog::accept();
}
