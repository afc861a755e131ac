/*
 * Opens a Hunspell dictionary and answers spelling questions about UTF-16 words. Open does all
 * checks that can fail and returns either a ready checker or a message. Each word passes through
 * Encode first, and one that cannot be encoded is unknown, gets no suggestions and is not added.
 */
#include "spelling/HunspellChecker.h"

#include "spelling/SpellDictionaries.h"

#include <QFile>
#include <hunspell/hunspell.hxx>

using namespace Qt::StringLiterals;

std::variant<std::unique_ptr<CHunspellChecker>, QString> CHunspellChecker::Open(
    const CSpellDictionary& dictionary)
{
    // The Hunspell constructor reports no failure, so both files are opened here first to get a
    // useful message.
    for (const QString& path : { dictionary.affixPath, dictionary.wordsPath }) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return u"The spelling dictionary file \"%1\" cannot be read: %2"_s.arg(path, file.errorString());
    }
    auto hunspell = std::make_unique<Hunspell>(QFile::encodeName(dictionary.affixPath).constData(),
        QFile::encodeName(dictionary.wordsPath).constData());
    QByteArray encoding = QByteArray::fromStdString(hunspell->get_dict_encoding());
    // Hunspell's own default for a dictionary that names no encoding.
    if (encoding.isEmpty())
        encoding = "ISO8859-1";
    // A throwaway encoder tests the name, so that the members built from it later are known to
    // work.
    if (!QStringEncoder(encoding.constData()).isValid())
        return u"The spelling dictionary \"%1\" uses the encoding %2, which this program cannot convert."_s
            .arg(dictionary.name, QString::fromLatin1(encoding));
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<CHunspellChecker>(new CHunspellChecker(std::move(hunspell), encoding));
}

CHunspellChecker::CHunspellChecker(std::unique_ptr<Hunspell> hunspell, QByteArray encoding)
    : m_hunspell(std::move(hunspell))
    , m_encoder(encoding.constData())
    , m_decoder(encoding.constData())
{
}

// Defined here because the header only declares Hunspell, and unique_ptr needs the full type to
// delete it.
CHunspellChecker::~CHunspellChecker() = default;

bool CHunspellChecker::Encode(QStringView word, std::string& bytes)
{
    const QByteArray encoded = m_encoder.encode(word);
    if (m_encoder.hasError()) {
        // The encoder keeps its error state; without the reset one bad word would make the
        // following ones fail too.
        m_encoder.resetState();
        return false;
    }
    bytes.assign(encoded.constData(), std::size_t(encoded.size()));
    return true;
}

bool CHunspellChecker::CanEncode(QStringView word)
{
    std::string bytes;
    return Encode(word, bytes);
}

bool CHunspellChecker::Spell(QStringView word)
{
    const QString key = word.toString();
    if (const auto known = m_known.constFind(key); known != m_known.cend())
        return *known;
    std::string bytes;
    // A word the dictionary's characters cannot write is not one of its words.
    const bool known = Encode(word, bytes) && m_hunspell->spell(bytes);
    // There is no eviction of single entries: at 1,048,576 words the whole memory is emptied and
    // fills again.
    if (m_known.size() >= MaxRemembered)
        m_known.clear();
    m_known.insert(key, known);
    return known;
}

QStringList CHunspellChecker::Suggest(QStringView word, int limit)
{
    QStringList suggestions;
    std::string bytes;
    if (!Encode(word, bytes))
        return suggestions;
    for (const std::string& suggestion : m_hunspell->suggest(bytes)) {
        if (suggestions.size() >= limit)
            break;
        suggestions.append(m_decoder.decode(QByteArrayView(suggestion.data(), qsizetype(suggestion.size()))));
    }
    return suggestions;
}

void CHunspellChecker::Add(QStringView word)
{
    std::string bytes;
    if (!Encode(word, bytes))
        return;
    m_hunspell->add(bytes);
    // A remembered "unknown" would otherwise hide the word just added.
    m_known.remove(word.toString());
}
