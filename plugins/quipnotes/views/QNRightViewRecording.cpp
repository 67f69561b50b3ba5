// The pane's voice recording: the record click and its guards, the bubble,
// the outside-click monitor, the recognizer's answers and the note made from
// a recording.
//
// Each recording is one `Take`: its WAV path, its bubble and the pieces the
// recognizer gave it. The recorder's close reports and the bubble's hide
// completion carry their take, so a late or second report of an older
// recording never hides a newer bubble or ends a newer session.

#include "views/QNRightView.h"

#include "QNBundle.h"
#include "QNMainViewController.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVAlert.h"
#include "Views/ZVProgressHUD/ZVProgressHUD.h"
#include "engine/QNAudioRecorder.h"
#include "engine/QNSpeechRecognizer.h"
#include "platform/Clock.h"
#include "views/QNInputView.h"
#include "views/QNRecordButton.h"
#include "views/QNRightCellExpandView.h"
#include "views/QNTextView.h"
#include "voice/QNRecordBubbleView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The plug-in's bundle identifier (its Info.json), which names its folder of
// recordings in the temporary folder.
constexpr double kMinimumClickInterval = 0.5;
constexpr double kMaximumRecordingSeconds = 60;
constexpr double kShortestNoteSeconds = 0.3;
constexpr int kBubbleWidth = 280;
constexpr int kBubbleHeight = 645;
// Seconds from 1970 to 1 January 2001, the recordings' time base.
constexpr double kReferenceDateOffset = 978307200.0;

// The last accepted record click of the process (seconds; 0 at start),
// also set by the outside-click monitor. Main thread only.
double lastAcceptedRecordClick = 0;

double nowSeconds()
{
    return double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0;
}

void runRecordingAlert(const QString &key)
{
    ZVAlert alert;
    alert.setMessageText(QNLocalized(key));
    alert.setInformativeText(QString());
    alert.addButtonWithTitle(QNLocalized(QStringLiteral("OK")));
    alert.runModal();
}

} // namespace

// One recording, from the accepted click to the hide completion.
struct Take
{
    QString wavPath;
    QPointer<QNRecordBubbleView> bubble;
    std::optional<QStringList> results;
    // The completion of the bubble's hiding has run: the take is over.
    bool finished = false;
    // Its audio still goes to the recognizer (read on the capture thread).
    std::atomic<bool> feeding{true};
};

// Watches every left and right mouse-down in the application while installed.
class QNBubbleTransiencyMonitor : public QObject
{
public:
    using Handler = std::function<void(QWidget *hit, QMouseEvent *event)>;
    explicit QNBubbleTransiencyMonitor(Handler handler) : m_handler(std::move(handler)) {}

    bool isInstalled() const { return m_installed; }
    void install()
    {
        if (m_installed)
            return;
        m_installed = true;
        qApp->installEventFilter(this);
    }
    void remove()
    {
        if (!m_installed)
            return;
        m_installed = false;
        qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The press reaches the window first, then the widget under the
        // mouse (and its parents); the widget's is the one to judge. A double
        // click's second press arrives as a double-click event.
        const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        if (m_installed && press && watched->isWidgetType()) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)
                m_handler(static_cast<QWidget *>(watched), mouse);
        }
        // The event always goes on.
        return false;
    }

private:
    Handler m_handler;
    bool m_installed = false;
};

// The pane as the recognizer's delegate: a QObject of its own, so the
// recognizer forgets it once the pane has gone.
class QNRecordingRecognizerDelegate : public QObject, public QNSpeechRecognizerDelegate
{
public:
    explicit QNRecordingRecognizerDelegate(QNRightView *pane) : m_pane(pane) {}

    // May arrive on the capture thread (a failed write): a log line only.
    void speechRecognizerOnError(const platform::Error &error) override
    {
        ZVLogger::error(QStringLiteral("%1").arg(error.description()));
    }
    void speechRecognizerOnResultsIsLast(const QStringList &results, bool isLast) override
    {
        m_pane->speechRecognizerOnResultsIsLast(results, isLast);
    }
    void speechRecognizerOnBeginOfSpeech() override { ZVLogger::debug(QStringLiteral("OnBeginOfSpeech")); }
    void speechRecognizerOnEndOfSpeech() override { ZVLogger::debug(QStringLiteral("OnEndOfSpeech")); }

private:
    QNRightView *m_pane;
};

struct QNRightView::RecordingState
{
    explicit RecordingState(QNRightView *owner)
        : pane(owner), delegate(owner), monitor([this](QWidget *hit, QMouseEvent *event) { mouseDown(hit, event); })
    {}
    ~RecordingState()
    {
        monitor.remove();
        if (take)
            take->feeding = false;
        // Waits for the capture thread; no report reaches the pane after this.
        recorder.reset();
        if (take && !take->finished && recognizer()->isListening() && recognizer()->delegate() == &delegate)
            recognizer()->stopListening();
    }

    QNSpeechRecognizer *recognizer() const
    {
        return givenRecognizer ? givenRecognizer.data() : QNSpeechRecognizer::sharedInstance();
    }

    void mouseDown(QWidget *hit, QMouseEvent *event);
    void recordingDidClose(const std::shared_ptr<Take> &closed, const platform::Error &error, double duration);
    void takeDidHide(const std::shared_ptr<Take> &hidden, const platform::Error &error, double duration);
    // The add button back on, the record button idle.
    void buttonsBackToIdle();

    QNRightView *pane;
    std::unique_ptr<QNAudioRecorder> recorder;
    QPointer<QNSpeechRecognizer> givenRecognizer;
    QNRecordingRecognizerDelegate delegate;
    QNBubbleTransiencyMonitor monitor;
    // The current recording, until the next one starts.
    std::shared_ptr<Take> take;
};

void QNRightView::setUpRecording()
{
    m_recordingState = std::make_shared<RecordingState>(this);
    // The shared recognizer logs in to the kit as soon as the pane exists,
    // which starts loading the recognition model in the background: the load
    // takes seconds, and a first recording must not wait for it once its
    // audio has ended (the recorder records until the final result).
    QTimer::singleShot(0, this, [state = std::weak_ptr<RecordingState>(m_recordingState)] {
        if (const auto live = state.lock(); live && !live->givenRecognizer)
            QNSpeechRecognizer::sharedInstance();
    });
    QNRecordButton *button = m_inputView->recordButton();
    button->setTarget(this);
    button->setAction(QByteArrayLiteral("recordButtonAction"));
}

bool QNRightView::recordButtonIsRecording() const
{
    return m_inputView->recordButton()->recording();
}

QNRecordBubbleView *QNRightView::recordBubbleView() const
{
    const auto &take = m_recordingState->take;
    return take && !take->finished ? take->bubble.data() : nullptr;
}

QNAudioRecorder *QNRightView::recorder() const
{
    return m_recordingState->recorder.get();
}

std::optional<QStringList> QNRightView::audioResults() const
{
    const auto &take = m_recordingState->take;
    return take ? take->results : std::nullopt;
}

bool QNRightView::isRecordBubbleTransiencyMonitorInstalled() const
{
    return m_recordingState->monitor.isInstalled();
}

QNSpeechRecognizer *QNRightView::speechRecognizer() const
{
    return m_recordingState->recognizer();
}

void QNRightView::setSpeechRecognizer(QNSpeechRecognizer *recognizer)
{
    m_recordingState->givenRecognizer = recognizer;
}

QString QNRightView::recordingWavPath(const QString &folder, double secondsSinceReferenceDate)
{
    return QStringLiteral("%1/qn_%2.wav").arg(folder, QString::number(secondsSinceReferenceDate, 'f', 6));
}

void QNRightView::recordButtonAction(QObject *)
{
    RecordingState &state = *m_recordingState;
    // Text still being composed by an input method goes into its note first.
    if (auto *textView = qobject_cast<QNTextView *>(window()->focusWidget()))
        QNRightCellExpandView::clearTypingStringForTextView(textView);
    // The previous bubble is still on its way out (or waits for the
    // recognizer's last word): nothing changes until it has gone.
    if (recordBubbleView() && !recordButtonIsRecording()) {
        ZVLogger::debug(QStringLiteral("record click ignored: the previous recording is still ending"));
        return;
    }
    const double now = nowSeconds();
    if (now - lastAcceptedRecordClick < kMinimumClickInterval)
        return;
    lastAcceptedRecordClick = now;
    const bool recording = recordButtonIsRecording();
    if (!recording)
        m_startRecordingLeftIdentifier = leftIdentifier();
    if (!state.recorder) {
        state.recorder = std::make_unique<QNAudioRecorder>();
    } else if (!recording) {
        // A fresh microphone for every recording, never one swapped under a
        // recording that is still writing.
        state.recorder->setupMicrophone();
    }
    if (!state.recorder->isInputDeviceAvailable()) {
        runRecordingAlert(QStringLiteral("No recording device found"));
        return;
    }
    if (isPlayingVoice())
        stopPlayingAndCollapseAudioWaveView();
    if (recording) {
        stopRecordAction();
        return;
    }
    QNSpeechRecognizer *recognizer = state.recognizer();
    recognizer->setDelegate(&state.delegate);
    if (recognizer->isListening()) {
        runRecordingAlert(QStringLiteral("A Speech Recognizer session is started already!"));
        return;
    }
    if (!recognizer->startListening()) {
        runRecordingAlert(QStringLiteral("Failed to start Speech Recognizer session!"));
        return;
    }

    auto take = std::make_shared<Take>();
    state.take = take;
    m_inputView->recordButton()->showRecordingImages();
    m_inputView->addButton()->setEnabled(false);

    auto *bubble = new QNRecordBubbleView(this);
    bubble->setGeometry(int((width() - kBubbleWidth) * 0.5), height() - kBubbleHeight, kBubbleWidth, kBubbleHeight);
    bubble->show();
    bubble->raise();
    bubble->showBubble();
    take->bubble = bubble;

    const QString folder = recordingsTemporaryFolder();
    take->wavPath = recordingWavPath(folder, now - kReferenceDateOffset);
    // The clean-up of old recordings leaves this one (and its MP3) alone.
    setRecordingUnderWay(take->wavPath, true);
    QPointer<QNRightView> self(this);
    state.recorder->startRecordToFileMaximumTimePlotViewPcmUpdateCallbackCloseCallback(
        take->wavPath, kMaximumRecordingSeconds, bubble,
        [recognizer, take](const QByteArray &pcm) {
            // The capture thread: the recorder that calls this is gone
            // before the pane is, and the recognizer lives on.
            if (take->feeding)
                recognizer->writeAudio(pcm);
        },
        [self, take](const platform::Error &error, double duration) {
            if (self)
                self->m_recordingState->recordingDidClose(take, error, duration);
        });
    state.monitor.install();
}

void QNRightView::RecordingState::mouseDown(QWidget *hit, QMouseEvent *event)
{
    QNRecordBubbleView *bubble = pane->recordBubbleView();
    if (bubble && hit && (hit == bubble || bubble->isAncestorOf(hit)) && bubble->didHitBubble(event))
        return;
    monitor.remove();
    pane->stopRecordActionAndWaitForSpeechRecognizerSessionComplete();
    lastAcceptedRecordClick = nowSeconds();
}

void QNRightView::stopRecordAction()
{
    RecordingState &state = *m_recordingState;
    const bool underWay = state.take && !state.take->finished;
    if (underWay)
        state.recognizer()->stopListening();
    m_inputView->resetRecordButton();
    if (QNRecordBubbleView *bubble = recordBubbleView())
        bubble->stopSpeechWave();
    if (state.recorder && underWay)
        state.recorder->stopRecordCallCloseCallback(true);
}

void QNRightView::stopRecordActionAndWaitForSpeechRecognizerSessionComplete()
{
    RecordingState &state = *m_recordingState;
    if (state.take && !state.take->finished)
        state.recognizer()->stopListeningAndWaitForSessionComplete();
    m_inputView->resetRecordButton();
    if (QNRecordBubbleView *bubble = recordBubbleView())
        bubble->stopSpeechWave();
}

void QNRightView::speechRecognizerOnResultsIsLast(const QStringList &results, bool isLast)
{
    ZVLogger::debug(QStringLiteral("speechRecognizerOnResults"));
    const auto &take = m_recordingState->take;
    // Words of a recording that is over belong to no note.
    if (!take || take->finished)
        return;
    const QString joined = results.join(QString());
    take->results = results;
    // The recognized text itself stays out of the log.
    ZVLogger::debug(QStringLiteral("%1 piece(s), %2 character(s)").arg(results.size()).arg(joined.size()));
    if (isLast)
        stopRecordAction();
    else if (take->bubble)
        take->bubble->setText(joined);
}

void QNRightView::RecordingState::recordingDidClose(const std::shared_ptr<Take> &closed, const platform::Error &error,
                                                    double duration)
{
    // A report after the take's bubble has gone (the second report of a
    // recording that reached its maximum) has nothing left to do.
    if (closed->finished)
        return;
    if (closed == take && recognizer()->isListening() && recognizer()->delegate() == &delegate)
        recognizer()->stopListening();
    std::weak_ptr<Take> weak = closed;
    QPointer<QNRightView> self(pane);
    auto completion = [self, weak, error, duration] {
        if (auto hidden = weak.lock(); hidden && self)
            self->m_recordingState->takeDidHide(hidden, error, duration);
    };
    if (closed->bubble)
        closed->bubble->hideBubble(completion);
    else
        completion();
}

void QNRightView::RecordingState::buttonsBackToIdle()
{
    pane->m_inputView->addButton()->setEnabled(true);
    pane->m_inputView->resetRecordButton();
}

void QNRightView::RecordingState::takeDidHide(const std::shared_ptr<Take> &hidden, const platform::Error &error,
                                              double duration)
{
    if (hidden->finished)
        return;
    hidden->finished = true;
    hidden->feeding = false;
    // Kept under way until its note holds it; every other end lets it go now.
    bool madeNote = false;
    const auto letGo = qScopeGuard([&] {
        if (!madeNote)
            setRecordingUnderWay(hidden->wavPath, false);
    });
    if (hidden->bubble)
        hidden->bubble->deleteLater();
    QPointer<QNRightView> self(pane);
    if (error) {
        QFile::remove(hidden->wavPath);
        pane->showMessageWithTitle(error.localizedDescription(), QNLocalized(QStringLiteral("VoiceRecordFailed")));
        if (self)
            buttonsBackToIdle();
        return;
    }
    const QStringList pieces = hidden->results.value_or(QStringList());
    if (duration >= kShortestNoteSeconds && !pieces.isEmpty()) {
        const QString wav = hidden->wavPath;
        const QString mp3 =
            QFileInfo(wav).path() + QLatin1Char('/') + QFileInfo(wav).completeBaseName() + QStringLiteral(".mp3");
        const bool converted = QNAudioRecorder::convertWavToMp3(wav, mp3);
        if (!converted)
            ZVLogger::error(QStringLiteral("convert wave to mp3 failed"));
        const QString text = pieces.join(QString()).trimmed();
        if (text.isEmpty()) {
            // Only blanks were heard: no note; the files stay for the
            // clean-up of old recordings.
            buttonsBackToIdle();
            return;
        }
        const QString file = converted ? mp3 : wav;
        const qint64 list = pane->m_startRecordingLeftIdentifier;
        madeNote = true;
        const QString recording = hidden->wavPath;
        pane->clearSearchFieldReloadBlock(true, [self, text, file, duration, list, recording](bool) {
            setRecordingUnderWay(recording, false);
            if (!self)
                return;
            self->addQuipnoteWithMp3WihDurationWithLeftIdentifier(text, file, duration, list);
            self->m_recordingState->buttonsBackToIdle();
        });
        return;
    }
    QFile::remove(hidden->wavPath);
    buttonsBackToIdle();
    if (duration > kShortestNoteSeconds) {
        ZVProgressHUD::showHUDAddedToWithMsgBottomMarginAnimated(
            pane, QNLocalized(QStringLiteral("No Speech Audio Detected")), pane->m_inputView->height() + 15, true);
    }
}
