#pragma once
// What the device error page says about an error that stopped a phone from
// being opened. Errors carry text meant for logs as well as for people: a
// localization key that has no text, or the one-line form naming domain and
// code. The page shows neither: it shows the error's own description when
// that is a sentence, else the text of the device framework's code, else a
// general sentence; the code goes on a small detail line of its own.

#include "platform/Error.h"

#include <QString>

class QWidget;

class ZVConnectionErrorText
{
public:
    // The sentence the page shows for the error; never empty.
    static QString messageForError(const platform::Error &error);
    // The small line naming the error's code ("Error code 28").
    static QString detailForError(const platform::Error &error);
    // Whether a text reads as a sentence for people rather than a key, a
    // constant or a log line.
    static bool isSentence(const QString &text);
    // Adds the detail line to the page, under its explanation.
    static void addDetailLine(QWidget *page, const QString &detail);
};
