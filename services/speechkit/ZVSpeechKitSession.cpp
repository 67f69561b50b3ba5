/*
 * Recognizes one session's audio: callers queue bytes through write(), and one worker thread
 * running run() takes them out, strips a WAV header, feeds the samples to pocketsphinx and reports
 * text through the callbacks. m_mutex guards the queue, the flags, the callbacks and the pending
 * error, and is released before a handler is invoked. m_epStatus is atomic and carries the
 * worker's end-point state back to write(); the header bytes, odd byte and piece count belong to
 * the worker and need no lock. end() sets m_stop, which the worker checks while waiting and before
 * each block.
 */
#include "speechkit/ZVSpeechKitSession.h"

#include "speechkit/ZVSpeechKit.h"
#include "speechkit/ZVSpeechKitText.h"
#include "speechkit/msp_errors.h"
#include "speechkit/msp_types.h"

#include <QHash>
#include <QStringList>
#include <QtEndian>
#include <pocketsphinx.h>
#include <utility>
#include <vector>

namespace {

// Samples handed to the recognizer at a time: 0.1 s, so an end is noticed soon.
constexpr int BlockSamples = 1600;

} // namespace

// The items go into a hash first, so their order does not matter, a repeated key keeps its last
// value and unknown keys are ignored. Absent keys leave the defaults of Parameters; on an error
// some fields may already have been written.
int ZVSpeechKitSession::parseParameters(const char *params, Parameters *parameters)
{
    if (!params)
        return MSP_ERROR_INVALID_PARA;
    QHash<QString, QString> values;
    for (const QString &item : QString::fromUtf8(params).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return MSP_ERROR_INVALID_PARA;
        values.insert(item.left(equals).trimmed(), item.mid(equals + 1).trimmed());
    }
    bool ok = true;
    if (values.contains(QStringLiteral("sample_rate")))
        parameters->sampleRate = values.value(QStringLiteral("sample_rate")).toInt(&ok);
    if (!ok || parameters->sampleRate != 16000)
        return MSP_ERROR_INVALID_PARA_VALUE;
    const QString encoding = values.value(QStringLiteral("result_encoding"), QStringLiteral("gb2312")).toLower();
    if (encoding == QLatin1String("gb2312"))
        parameters->gb2312 = true;
    else if (encoding == QLatin1String("utf8") || encoding == QLatin1String("utf-8"))
        parameters->gb2312 = false;
    else
        return MSP_ERROR_INVALID_PARA_VALUE;
    for (auto [key, field] : {std::pair{QStringLiteral("vad_bos"), &parameters->vadBosMs},
                              std::pair{QStringLiteral("vad_eos"), &parameters->vadEosMs}}) {
        if (!values.contains(key))
            continue;
        *field = values.value(key).toInt(&ok);
        if (!ok || *field <= 0)
            return MSP_ERROR_INVALID_PARA_VALUE;
    }
    return MSP_SUCCESS;
}

ZVSpeechKitSession::ZVSpeechKitSession(ZVSpeechKit &kit, const char *id, Parameters parameters)
    : m_kit(kit), m_id(id), m_parameters(parameters)
{}

ZVSpeechKitSession::~ZVSpeechKitSession()
{
    // A std::thread destroyed while joinable terminates the process, so the worker has to be
    // joined or detached before the members go.
    end();
}

void ZVSpeechKitSession::start()
{
    m_thread = std::thread(&ZVSpeechKitSession::run, this);
}

int ZVSpeechKitSession::registerNotify(recog_result_ntf_handler rsltCb, recog_status_ntf_handler statusCb,
                                       recog_error_ntf_handler errCb, void *userData)
{
    int pendingCode = 0;
    const char *pendingDetail = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_callbacks = {rsltCb, statusCb, errCb, userData};
        // The error is taken out under the lock, so it is told once, but delivered after the lock
        // is released: a handler that enters the session again would deadlock on m_mutex. Without
        // an error handler it stays pending for a later registration.
        if (errCb && !m_stop && m_pendingErrorCode != 0) {
            pendingCode = std::exchange(m_pendingErrorCode, 0);
            pendingDetail = m_pendingErrorDetail;
        }
    }
    if (pendingCode != 0)
        errCb(m_id, pendingCode, pendingDetail, userData);
    return MSP_SUCCESS;
}

int ZVSpeechKitSession::write(const void *waveData, unsigned int waveLen, int audioStatus, int *epStatus,
                              int *recogStatus)
{
    if (audioStatus != MSP_AUDIO_SAMPLE_FIRST && audioStatus != MSP_AUDIO_SAMPLE_CONTINUE &&
        audioStatus != MSP_AUDIO_SAMPLE_LAST)
        return MSP_ERROR_INVALID_PARA_VALUE;
    if (!waveData && waveLen > 0)
        return MSP_ERROR_INVALID_PARA;
    // Read before the bytes are queued: the answer tells how far the worker has come, not what
    // this write will bring.
    const int ep = m_epStatus.load();
    {
        std::lock_guard lock(m_mutex);
        if (m_lastWritten || m_stop)
            return MSP_ERROR_INVALID_OPERATION;
        // After the end point the audio has no use; only the closing write counts.
        if (waveLen > 0 && ep != MSP_EP_AFTER_SPEECH)
            m_queue.emplace_back(static_cast<const char *>(waveData), qsizetype(waveLen));
        // takeAudio() empties the queue before it reports the close, so audio carried by the
        // closing write itself is still recognized.
        if (audioStatus == MSP_AUDIO_SAMPLE_LAST)
            m_lastWritten = true;
    }
    m_queueChanged.notify_all();
    if (epStatus)
        *epStatus = ep;
    if (recogStatus)
        *recogStatus = MSP_REC_STATUS_SUCCESS;
    if (audioStatus == MSP_AUDIO_SAMPLE_LAST)
        m_kit.log(QStringLiteral("QISRAudioWrite %1: closing write").arg(QString::fromLatin1(m_id)));
    return MSP_SUCCESS;
}

void ZVSpeechKitSession::end()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_queueChanged.notify_all();
    if (!m_thread.joinable())
        return;
    // Ended from one of its own callbacks: the thread sees the stop when the
    // callback returns and calls nothing more.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

bool ZVSpeechKitSession::takeAudio(QByteArray *bytes, bool *last)
{
    std::unique_lock lock(m_mutex);
    m_queueChanged.wait(lock, [this] { return m_stop || !m_queue.empty() || m_lastWritten; });
    if (m_stop)
        return false;
    if (!m_queue.empty()) {
        *bytes = std::move(m_queue.front());
        m_queue.pop_front();
        *last = false;
    } else {
        bytes->clear();
        *last = true;
    }
    return true;
}

// Hands out a copy, so the handlers can be invoked with m_mutex free; false means the session is
// stopped and none may be called.
bool ZVSpeechKitSession::callbacks(Callbacks *callbacks)
{
    std::lock_guard lock(m_mutex);
    *callbacks = m_callbacks;
    return !m_stop;
}

void ZVSpeechKitSession::sendPiece(const QByteArray &hypothesis, int status)
{
    Callbacks cb;
    if (!callbacks(&cb) || !cb.result)
        return;
    if (hypothesis.isEmpty()) {
        if (status == MSP_REC_STATUS_COMPLETE)
            cb.result(m_id, nullptr, 0, status, cb.userData);
        return;
    }
    // Pieces are joined as they are, so each but the first brings its blank.
    const QByteArray text = (m_pieces > 0 ? QByteArray(" ") : QByteArray()) + hypothesis;
    // Text that GB 2312 cannot hold becomes an empty piece, which is still sent so that its status
    // arrives, and still counted in m_pieces.
    const QByteArray encoded =
        m_parameters.gb2312 ? ZVSpeechKitText::convert(text, "GB2312", "UTF-8").value_or(QByteArray()) : text;
    ++m_pieces;
    m_kit.log(QStringLiteral("session %1: piece %2 of %3 bytes, status %4")
                  .arg(QString::fromLatin1(m_id))
                  .arg(m_pieces)
                  .arg(encoded.size())
                  .arg(status));
    cb.result(m_id, encoded.constData(), int(encoded.size()), status, cb.userData);
}

void ZVSpeechKitSession::sendStatus(int status)
{
    Callbacks cb;
    if (callbacks(&cb) && cb.status)
        cb.status(m_id, 0, status, 0, nullptr, cb.userData);
}

void ZVSpeechKitSession::sendError(int code, const char *detail)
{
    m_kit.log(QStringLiteral("session %1: error %2").arg(QString::fromLatin1(m_id)).arg(code));
    Callbacks cb;
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        // The worker can fail before registerNotify() is called. Just the pointer to the detail is
        // kept, so the text must outlive the session, as the string literal in run() does.
        if (!m_callbacks.error) {
            m_pendingErrorCode = code;
            m_pendingErrorDetail = detail;
            return;
        }
        cb = m_callbacks;
    }
    cb.error(m_id, code, detail, cb.userData);
}

// Collects bytes until the header can be judged, so a header may be split over several writes;
// until then the result is empty. Audio that does not start as RIFF/WAVE is handed back whole once
// 12 bytes have come.
QByteArray ZVSpeechKitSession::skipHeader(const QByteArray &bytes)
{
    if (m_headerDone) {
        if (m_headerSkip <= 0)
            return bytes;
        const qint64 skipped = qMin<qint64>(m_headerSkip, bytes.size());
        m_headerSkip -= skipped;
        return bytes.mid(skipped);
    }
    m_headerBytes += bytes;
    if (m_headerBytes.size() < 12)
        return {};
    if (!m_headerBytes.startsWith("RIFF") || m_headerBytes.mid(8, 4) != "WAVE") {
        m_headerDone = true;
        return std::exchange(m_headerBytes, {});
    }
    // Walk the chunks up to the one holding the samples.
    qint64 offset = 12;
    // Each call walks again from byte 12. With a 16-byte "fmt " chunk the offset goes 12, 20, 36,
    // then 44 behind the head of "data", where the samples begin.
    while (offset + 8 <= m_headerBytes.size()) {
        const QByteArray chunk = m_headerBytes.mid(offset, 4);
        const quint32 size = qFromLittleEndian<quint32>(m_headerBytes.constData() + offset + 4);
        offset += 8;
        if (chunk == "data") {
            m_headerDone = true;
            const QByteArray rest = m_headerBytes.mid(offset);
            m_headerBytes.clear();
            return rest;
        }
        // Chunks are padded to an even length: a size of 5 takes up 6 bytes.
        offset += size + (size & 1);
    }
    if (offset > m_headerBytes.size()) {
        // The header announces more than has come yet: drop it as it arrives.
        m_headerDone = true;
        m_headerSkip = offset - m_headerBytes.size();
        m_headerBytes.clear();
        return {};
    }
    return {};
}

void ZVSpeechKitSession::run()
{
    // Held until run() returns, past the closing ps_end_utt(), so a session started while an
    // earlier worker is still finishing waits here for the decoder.
    std::unique_lock decoderLock = m_kit.decoderLock();
    int modelError = MSP_SUCCESS;
    ps_decoder_t *decoder = m_kit.waitForModel(
        [this] {
            std::lock_guard lock(m_mutex);
            return m_stop;
        },
        &modelError);
    if (!decoder) {
        if (modelError != MSP_SUCCESS)
            sendError(modelError, "the recognition model could not be loaded");
        return;
    }
    ps_start_utt(decoder);
    bool inSpeech = false;
    bool speechSeen = false;
    qint64 samplesDone = 0;
    qint64 speechEndedAt = 0;
    // The limits are counted in samples received, not by the clock: 5000 ms at 16000 Hz are 80000
    // samples, or 50 full blocks.
    const qint64 bosSamples = qint64(m_parameters.vadBosMs) * m_parameters.sampleRate / 1000;
    const qint64 eosSamples = qint64(m_parameters.vadEosMs) * m_parameters.sampleRate / 1000;
    std::vector<int16> samples;

    QByteArray bytes;
    bool last = false;
    while (takeAudio(&bytes, &last)) {
        if (last) {
            ps_end_utt(decoder);
            const char *hypothesis = ps_get_hyp(decoder, nullptr);
            // Speech still running at the close goes out together with COMPLETE; outside speech
            // the hypothesis is dropped, as the finished stretches have already been sent.
            sendPiece(inSpeech && hypothesis ? QByteArray(hypothesis) : QByteArray(), MSP_REC_STATUS_COMPLETE);
            m_epStatus = MSP_EP_AFTER_SPEECH;
            return;
        }
        bytes = m_oddByte + skipHeader(bytes);
        // A write may split a sample: of 5 bytes, 4 make two samples and the last one is put in
        // front of the next bytes.
        m_oddByte = bytes.size() % 2 ? bytes.right(1) : QByteArray();
        const qsizetype count = bytes.size() / 2;
        samples.resize(size_t(count));
        for (qsizetype i = 0; i < count; ++i)
            samples[size_t(i)] = qFromLittleEndian<qint16>(bytes.constData() + 2 * i);
        for (qsizetype start = 0; start < count; start += BlockSamples) {
            if (m_epStatus == MSP_EP_AFTER_SPEECH)
                break;
            {
                // Looked at before each block, so end() need not wait for the rest of a long
                // write; takeAudio() then answers false and the outer loop ends.
                std::lock_guard lock(m_mutex);
                if (m_stop)
                    break;
            }
            const qsizetype n = qMin<qsizetype>(BlockSamples, count - start);
            ps_process_raw(decoder, samples.data() + start, size_t(n), FALSE, FALSE);
            samplesDone += n;
            const bool speech = ps_get_in_speech(decoder);
            if (speech && !inSpeech) {
                inSpeech = speechSeen = true;
                m_epStatus = MSP_EP_IN_SPEECH;
                sendStatus(MSP_REC_STATUS_SPEECH_DETECTED);
            } else if (!speech && inSpeech) {
                inSpeech = false;
                // The utterance is closed before its text is read, which makes the hypothesis
                // final, and a new one is opened at once so that the next stretch yields its own
                // words alone.
                ps_end_utt(decoder);
                const char *hypothesis = ps_get_hyp(decoder, nullptr);
                sendPiece(hypothesis ? QByteArray(hypothesis) : QByteArray(), MSP_REC_STATUS_SUCCESS);
                ps_start_utt(decoder);
                speechEndedAt = samplesDone;
                m_epStatus = MSP_EP_LOOKING_FOR_SPEECH;
            }
            const bool noSpeechInTime = !speechSeen && samplesDone >= bosSamples;
            // With a vad_eos of 2000 ms, speech that ended at sample 48000 closes the session at
            // the first block reaching 80000. Speech starting again in between holds this off, and
            // its end moves speechEndedAt.
            const bool silenceAfterSpeech = speechSeen && !inSpeech && samplesDone - speechEndedAt >= eosSamples;
            if (noSpeechInTime)
                sendStatus(MSP_REC_STATUS_NON_SPEECH_DETECTED);
            if (noSpeechInTime || silenceAfterSpeech) {
                // The end point closes the session's audio by itself: its
                // caller keeps writing the microphone's silence and waits for
                // the final result, which no closing write has to bring.
                ps_end_utt(decoder);
                m_epStatus = MSP_EP_AFTER_SPEECH;
                sendPiece(QByteArray(), MSP_REC_STATUS_COMPLETE);
                return;
            }
        }
    }
    // Reached after a stop: the decoder outlives this session, and an utterance left open would
    // make the next session's ps_start_utt() fail.
    ps_end_utt(decoder);
}
