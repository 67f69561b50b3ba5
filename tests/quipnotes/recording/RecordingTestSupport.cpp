/*
 * Drives the notes pane the way a user would and swaps what lies beneath it: the microphone, the
 * recognizer and the prompter. A test first chooses a feed and, if wanted, the scripted kit, then
 * opens the page and clicks; hear() works only once a session has started. Stored notes are read
 * back through the page's client, so they show what the helper holds, while rowTexts() shows what
 * is on screen. The microphone factory, the prompter and the environment outlive a single page, so
 * they are put back when the test ends.
 */
#include "RecordingTestSupport.h"

#include "core/QNHelperChannel.h"
#include "views/QNTableView.h"

#include <QDir>
#include <QKeyEvent>

namespace rectest {

RecordingPaneTest::RecordingPaneTest() : reaper(QNHelperChannel::socketPath())
{
    platform::Prompter::setCurrent(&prompter);
}

RecordingPaneTest::~RecordingPaneTest()
{
    // The page goes first, while the prompter and the recognizer it uses still exist; only then
    // are the globals that point into this fixture cleared.
    closePage();
    QNAudioRecorder::setMicrophoneFactory({});
    platform::Prompter::setCurrent(nullptr);
}

void RecordingPaneTest::openPage()
{
    page = std::make_unique<QNMainViewController>();
    pane = qntest::openNotesPage(*page, 1000, 760);
    ASSERT_TRUE(pane);
    // The host's network state enables it in the program.
    pane->enableRecordButton();
    // Covers a kit chosen before the page was opened; useScriptedKit() covers the other order.
    if (scriptedRecognizer)
        pane->setSpeechRecognizer(scriptedRecognizer.get());
}

void RecordingPaneTest::closePage()
{
    if (pane)
        pane->cancelAttachmentLoads();
    // pane points into the page, so it is cleared along with it, and a second call finds nothing
    // left to do.
    pane = nullptr;
    page.reset();
}

void RecordingPaneTest::selectList(qint64 identifier)
{
    bool shown = false;
    page->client()->leftViewDoSelectItemWithReply(identifier, [&](bool) { shown = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return shown; }, HelperWaitMs));
    ASSERT_TRUE(pane->leftItem() && pane->leftItem()->identifier() == identifier);
    ASSERT_TRUE(testsupport::waitFor([&] { return !pane->isLoadingAttachs(); }, HelperWaitMs));
}

void RecordingPaneTest::feedAtOnce(const QByteArray &pcm, quint32 deviceId)
{
    const QString path = files.writeFile(QStringLiteral("microphone.wav"), enginetest::wavFile(pcm));
    // The factory runs later, when a recording starts, so it holds its own copies of the path and
    // the device. A device id of 0 acts as no microphone.
    QNAudioRecorder::setMicrophoneFactory([path, deviceId](QNMicrophoneSourceDelegate *delegate) {
        QNWavFileMicrophone::Options options;
        options.deviceId = deviceId;
        return std::make_unique<QNWavFileMicrophone>(path, delegate, options);
    });
}

void RecordingPaneTest::feedPaced(const QByteArray &pcm)
{
    // A factory left by feedAtOnce() would supply the microphone instead of the WAV named in the
    // environment.
    QNAudioRecorder::setMicrophoneFactory({});
    const QString path = files.writeFile(QStringLiteral("speech.wav"), enginetest::wavFile(pcm));
    environment.set("TANDEMO_QUIPNOTES_MICROPHONE_WAV", path);
}

void RecordingPaneTest::useScriptedKit()
{
    kit = std::make_shared<enginetest::ScriptedKit>();
    scriptedRecognizer = std::make_unique<QNSpeechRecognizer>(kit);
    if (pane)
        pane->setSpeechRecognizer(scriptedRecognizer.get());
}

void RecordingPaneTest::hear(const QByteArray &piece, int status)
{
    ASSERT_TRUE(kit && kit->result);
    // The length goes along with the bytes, so an empty piece with status 5 is valid and simply
    // ends the session.
    kit->result(enginetest::ScriptedKit::SessionId, piece.constData(), int(piece.size()), status, kit->userData);
}

void RecordingPaneTest::clickRecordButton()
{
    QTest::mouseClick(pane->inputView()->recordButton(), Qt::LeftButton);
}

void RecordingPaneTest::pressReturn()
{
    pane->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(pane, Qt::Key_Return);
}

bool RecordingPaneTest::microphoneFinished() const
{
    // The cast gives null for a different kind of microphone as well as for none, and both count
    // as not finished.
    auto *microphone = pane->recorder() ? dynamic_cast<QNWavFileMicrophone *>(pane->recorder()->microphone()) : nullptr;
    return microphone && microphone->finished();
}

QList<QuipnoteModelPtr> RecordingPaneTest::stored(qint64 list)
{
    // A query that fails reads as an empty list, so a test that polls just keeps waiting.
    return page->client()
        ->quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(list))
        .value_or(QList<QuipnoteModelPtr>{});
}

QList<QNAttachModelPtr> RecordingPaneTest::attachsOf(const QuipnoteModelPtr &note)
{
    return page->client()->attachsForQuipnote(note).value_or(QList<QNAttachModelPtr>{});
}

QStringList RecordingPaneTest::rowTexts() const
{
    return qntest::noteTexts(*pane);
}

QStringList RecordingPaneTest::recordings() const
{
    return QDir(QNRightView::recordingsTemporaryFolder()).entryList(QDir::Files, QDir::Name);
}

QStringList RecordingPaneTest::alertTitles() const
{
    QStringList titles;
    for (const auto &alert : prompter.askedAlerts())
        titles << alert.title;
    return titles;
}

bool RecordingPaneTest::waitUntilIdle(int timeoutMs)
{
    // Both conditions are needed: the button stops recording at once, but the bubble stays until
    // the recognizer has finished.
    return testsupport::waitFor([&] { return !recording() && !pane->recordBubbleView(); }, timeoutMs);
}

} // namespace rectest
