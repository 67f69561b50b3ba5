#pragma once
// Type-to-select of the file page's grid: letters typed in quick succession
// form a word, and the first entry whose name begins with it is chosen.
//
// Timing: a gap of more than 2.5 s, or of more than three times the running
// average gap of the word, starts a new word (the average then starts at
// 0.5 s); each gap within a word moves the average half way towards it. Times
// are the key events' own time stamps, in seconds.
//
// Matching: a word of one character matches a name whose first character is
// exactly that character; a word of two or more matches the start of the
// name's spelling: the name with every Chinese character spelt in pinyin
// (ICU's "Han-Latin; Latin-ASCII"), spaces removed, lower-cased. Each
// Chinese character is spelt once per process (ICU is slow per call); names
// are spelt by the caller's cache. Main thread only.

#include <QString>
#include <QStringList>
#include <functional>

class ZVTypeToSelect
{
public:
    static constexpr double kNewWordGap = 2.5;
    static constexpr double kGapFactor = 3.0;
    static constexpr double kKeyStrokeIntervalThreshold = 0.5;

    // Adds a key typed at time t (seconds) with its characters; answers the
    // lower-cased word it belongs to.
    QString addKey(double t, const QString &characters);

    QString keydownsWords() const { return m_keydownsWords; }
    double lastKeyStrokeTime() const { return m_lastKeyStrokeTime; }
    double averageKeyStrokeInterval() const { return m_averageKeyStrokeInterval; }

    // The position of the first name the word matches, or -1. spelled gives
    // a name's spelling (see spelling()).
    static qsizetype indexOfMatch(const QString &word, const QStringList &names,
                                  const std::function<QString(const QString &)> &spelled);
    // The name with its Chinese characters in pinyin, spaces removed, lower-cased.
    static QString spelling(const QString &name);

private:
    QString m_keydownsWords;
    double m_lastKeyStrokeTime = 0;
    double m_averageKeyStrokeInterval = 0;
};
