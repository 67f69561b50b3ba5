/*
 * Keeps the state of a word being typed, finds the first name it matches, and spells names for
 * that search. A key goes through addKey, whose lower-cased result is the word for indexOfMatch;
 * for longer words the search asks the caller's function for each name's spelling until one fits.
 * The typing state belongs to each object, while the spelt characters sit in one table shared by
 * the whole process behind a mutex.
 */
#include "files/ZVTypeToSelect.h"

#include "Utils/ZVLogger.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace {

bool isHan(char32_t c)
{
    return QChar::script(c) == QChar::Script_Han;
}

// Chinese characters spelt so far; ICU is asked once per character.
struct Spellings
{
    // Guards the other fields; spell() does not lock, so its caller must already hold this.
    QMutex mutex;
    QHash<char32_t, QString> characters;
    std::unique_ptr<icu::Transliterator> transliterator;
    // Set once creation fails, so later calls neither try nor log again; characters are then
    // stored as themselves.
    bool failed = false;

    // Spells every character of the list not spelt yet, in one ICU call.
    void spell(const QList<char32_t> &missing)
    {
        if (!transliterator && !failed) {
            UErrorCode status = U_ZERO_ERROR;
            transliterator.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
            if (U_FAILURE(status) || !transliterator) {
                transliterator.reset();
                failed = true;
                ZVLogger::error(QStringLiteral("pinyin: ICU has no Han-Latin transliterator (%1)")
                                    .arg(QString::fromLatin1(u_errorName(status))));
            }
        }
        icu::UnicodeString text;
        // The line break keeps results apart: the piece at index i after the split belongs to
        // missing[i]. Two characters may come back as "zhong\nguo\n", and the empty piece at the
        // end is never read.
        for (char32_t c : missing) {
            text.append(UChar32(c));
            text.append(UChar(u'\n'));
        }
        if (transliterator)
            transliterator->transliterate(text);
        std::string utf8;
        text.toUTF8String(utf8);
        const QStringList spelt = QString::fromStdString(utf8).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < missing.size(); ++i) {
            QString one = i < spelt.size() ? spelt.at(i) : QString();
            one.remove(QLatin1Char(' '));
            characters.insert(missing.at(i), one.isEmpty() ? QString::fromUcs4(&missing.at(i), 1) : one);
        }
    }
};

Spellings &spellings()
{
    static Spellings shared;
    return shared;
}

} // namespace

QString ZVTypeToSelect::addKey(double t, const QString &characters)
{
    if (m_lastKeyStrokeTime == 0)
        m_lastKeyStrokeTime = t;
    const double gap = t - m_lastKeyStrokeTime;
    // With an average of 0.5 s, a gap of 0.3 s is within 1.5 s: the key joins the word, the
    // average becomes 0.4 s and the next limit 1.2 s.
    if (gap > kNewWordGap || gap > kGapFactor * m_averageKeyStrokeInterval) {
        m_keydownsWords = characters;
        m_averageKeyStrokeInterval = kKeyStrokeIntervalThreshold;
    } else {
        m_keydownsWords += characters;
        m_averageKeyStrokeInterval = (m_averageKeyStrokeInterval + gap) / 2;
    }
    m_lastKeyStrokeTime = t;
    ZVLogger::debug(QStringLiteral("gap = %1ms \t\t avg = %2ms  %3")
                        .arg(qint64(gap * 1000), 3)
                        .arg(qint64(m_averageKeyStrokeInterval * 1000), 3)
                        .arg(m_keydownsWords));
    return m_keydownsWords.toLower();
}

qsizetype ZVTypeToSelect::indexOfMatch(const QString &word, const QStringList &names,
                                       const std::function<QString(const QString &)> &spelled)
{
    if (word.isEmpty())
        return -1;
    if (word.size() < 2) {
        for (qsizetype i = 0; i < names.size(); ++i)
            if (!names.at(i).isEmpty() && names.at(i).at(0) == word.at(0))
                return i;
        return -1;
    }
    for (qsizetype i = 0; i < names.size(); ++i)
        if (spelled(names.at(i)).startsWith(word))
            return i;
    return -1;
}

QString ZVTypeToSelect::spelling(const QString &name)
{
    // UCS-4 keeps a character outside the 16-bit range whole, where QChar would give two
    // surrogates.
    const QList<uint> codes = name.toUcs4();
    bool anyHan = false;
    for (uint c : codes)
        anyHan = anyHan || isHan(char32_t(c));
    // Names without Chinese characters need neither lock nor ICU: "My File.txt" gives
    // "myfile.txt".
    if (!anyHan) {
        QString plain = name;
        plain.remove(QLatin1Char(' '));
        return plain.toLower();
    }
    // Held to the end, because the table is read again while the result is built.
    Spellings &shared = spellings();
    QMutexLocker lock(&shared.mutex);
    QList<char32_t> missing;
    for (uint c : codes)
        if (isHan(char32_t(c)) && !shared.characters.contains(char32_t(c)) && !missing.contains(char32_t(c)))
            missing.append(char32_t(c));
    if (!missing.isEmpty())
        shared.spell(missing);
    QString result;
    result.reserve(name.size() * 3);
    for (uint c : codes) {
        if (isHan(char32_t(c)))
            result += shared.characters.value(char32_t(c));
        else if (c != ' ')
            result += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
    }
    return result.toLower();
}
