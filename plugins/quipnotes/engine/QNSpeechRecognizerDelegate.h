#pragma once
// What the speech recognizer tells its user. Results always arrive on the main
// thread, carrying every piece of the session so far, in order; the optional
// notices arrive on the thread that made the call causing them. An error of
// an audio write arrives on the writing (capture) thread.

#include "platform/Error.h"

#include <QStringList>
#include <QVariant>

class QNSpeechRecognizerDelegate
{
public:
    virtual ~QNSpeechRecognizerDelegate() = default;

    virtual void speechRecognizerOnError(const platform::Error &error) = 0;
    virtual void speechRecognizerOnResultsIsLast(const QStringList &results, bool isLast) = 0;

    // Declared for delegates that want them; the recognizer never sends them.
    virtual void speechRecognizerOnVolumeChanged(int /*volume*/) {}
    virtual void speechRecognizerOnEventArg0Arg1Data(int /*eventType*/, int /*arg0*/, int /*arg1*/,
                                                     const QVariant & /*data*/)
    {}

    // A session has started.
    virtual void speechRecognizerOnBeginOfSpeech() {}
    // A session was ended by stopListening.
    virtual void speechRecognizerOnEndOfSpeech() {}
    // A session was ended by cancel.
    virtual void speechRecognizerOnCancel() {}
};
