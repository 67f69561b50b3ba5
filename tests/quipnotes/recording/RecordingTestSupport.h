#pragma once
// What the recording tests share: the notes page in a real window (offscreen)
// with the real note helper, the record button enabled, English texts from
// the built bundle and a scripted prompter; recordings fed from WAV files.
//
// Two ways to record: through the real speech kit with a WAV played in at the
// speed of real time (as TANDEMO_QUIPNOTES_MICROPHONE_WAV does), or through a
// recognizer over a scripted kit with a WAV delivered at once, so the test
// says what was heard and how long the recording lasted.

#include "../QuipnotesTestSupport.h"
#include "../engine/EngineTestSupport.h"
#include "../page/PageTestSupport.h"
#include "QNMainViewController.h"
#include "engine/QNAudioRecorder.h"
#include "engine/QNSpeechRecognizer.h"
#include "engine/QNWavFileMicrophone.h"
#include "platform/Prompter.h"
#include "support/TestSupport.h"
#include "views/QNInputView.h"
#include "views/QNRecordButton.h"
#include "views/QNRightView.h"
#include "voice/QNRecordBubbleView.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace rectest {

using qntest::HelperWaitMs;
// The real kit recognizes a few seconds of speech; a loaded machine is slow.
constexpr int RecognitionWaitMs = 90000;

class RecordingPaneTest : public ::testing::Test
{
protected:
    RecordingPaneTest();
    ~RecordingPaneTest() override;

    void openPage();
    void closePage();
    void selectList(qint64 identifier);

    // The microphone plays this WAV (16,000 Hz mono 16-bit) at once.
    void feedAtOnce(const QByteArray &pcm, quint32 deviceId = 1);
    // The microphone plays this WAV at the speed of real time.
    void feedPaced(const QByteArray &pcm);
    // Records with a recognizer over the scripted kit.
    void useScriptedKit();
    // The scripted kit hears a piece (status 0) or its last one (5).
    void hear(const QByteArray &piece, int status = 0);

    void clickRecordButton();
    void pressReturn();
    // The microphone has delivered its whole file.
    bool microphoneFinished() const;
    bool recording() const { return pane->recordButtonIsRecording(); }

    QList<QuipnoteModelPtr> stored(qint64 list);
    QList<QNAttachModelPtr> attachsOf(const QuipnoteModelPtr &note);
    QStringList rowTexts() const;
    // The files of the recordings folder.
    QStringList recordings() const;
    QStringList alertTitles() const;
    // Waits until the pane has no recording and no bubble.
    bool waitUntilIdle(int timeoutMs = HelperWaitMs);

    pagetest::BundleTexts texts;
    testsupport::EnvironmentOverride environment;
    // The 0.5 s between accepted record clicks passes when a test says so.
    testsupport::FrozenClock clock;
    qntest::HelperReaper reaper;
    platform::ScriptedPrompter prompter;
    testsupport::TempDir files;
    std::shared_ptr<enginetest::ScriptedKit> kit;
    std::unique_ptr<QNSpeechRecognizer> scriptedRecognizer;
    std::unique_ptr<QNMainViewController> page;
    QNRightView *pane = nullptr;
};

} // namespace rectest
