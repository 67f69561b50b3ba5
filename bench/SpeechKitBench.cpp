// The speech kit on recorded speech, as a voice note feeds it: the LibriVox
// recordings of pocketsphinx-testdata (a leading WAV header, then 16 kHz
// mono PCM) written in the recorder's pieces at the speed of real time, one
// second of silence (the user reaching for the button), then the closing
// write. Measures words right out of words said against the recordings'
// transcriptions (word alignment: a word is right when the alignment keeps
// it), the time from the closing write to the final result, and the kit's
// processor time per second of audio. TANDEMO_BENCH_SPEECH_OPTIONS
// ("-name value ...") measures a search setting on top of the model's own.
// Goals: no word lost to the search settings; the final result within
// about a second of the end of the audio.
#include "BenchProcess.h"
#include "speechkit/ZVSpeechKit.h"
#include "speechkit/msp_cmn.h"
#include "speechkit/msp_errors.h"
#include "speechkit/msp_types.h"
#include "speechkit/qisr.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const QString kFolder = QStringLiteral("/usr/share/pocketsphinx/test/data/librivox");

struct Recording
{
    QString id;
    QStringList said;
};

// "<s> words </s> (id)" per line.
QList<Recording> recordings()
{
    QList<Recording> list;
    QFile file(kFolder + QStringLiteral("/transcription"));
    if (!file.open(QIODevice::ReadOnly))
        return list;
    static const QRegularExpression line(QStringLiteral("^<s>(.*)</s>\\s*\\((.+)\\)\\s*$"));
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const auto match = line.match(QString::fromUtf8(raw).trimmed());
        if (match.hasMatch())
            list.append({match.captured(2), match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)});
    }
    return list;
}

// Words of the transcription the alignment with the recognized words keeps.
int wordsRight(const QStringList &said, const QStringList &heard)
{
    const qsizetype n = said.size(), m = heard.size();
    // cost and kept words of the best alignment of said[0, i) with heard[0, j)
    std::vector<std::vector<std::pair<int, int>>> best(size_t(n + 1), std::vector<std::pair<int, int>>(size_t(m + 1)));
    for (qsizetype i = 0; i <= n; ++i)
        best[size_t(i)][0] = {int(i), 0};
    for (qsizetype j = 0; j <= m; ++j)
        best[0][size_t(j)] = {int(j), 0};
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const bool same = said[i - 1] == heard[j - 1];
            auto diagonal = best[size_t(i - 1)][size_t(j - 1)];
            diagonal.first += same ? 0 : 1;
            diagonal.second += same ? 1 : 0;
            auto up = best[size_t(i - 1)][size_t(j)];
            up.first += 1;
            auto left = best[size_t(i)][size_t(j - 1)];
            left.first += 1;
            auto better = [](const std::pair<int, int> &a, const std::pair<int, int> &b) {
                return a.first < b.first || (a.first == b.first && a.second > b.second);
            };
            auto chosen = diagonal;
            if (better(up, chosen))
                chosen = up;
            if (better(left, chosen))
                chosen = left;
            best[size_t(i)][size_t(j)] = chosen;
        }
    }
    return best[size_t(n)][size_t(m)].second;
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Session
{
    std::mutex mutex;
    std::condition_variable done;
    QByteArray text;
    bool complete = false;
    Clock::time_point completedAt;
};

void onResult(const char *, const char *result, int length, int status, void *userData)
{
    auto *session = static_cast<Session *>(userData);
    std::lock_guard lock(session->mutex);
    if (result)
        session->text += QByteArray(result, qsizetype(length));
    if (status == MSP_REC_STATUS_COMPLETE) {
        session->complete = true;
        session->completedAt = Clock::now();
        session->done.notify_all();
    }
}
void onStatus(const char *, int, int, int, const void *, void *) {}
void onError(const char *, int, const char *, void *userData)
{
    auto *session = static_cast<Session *>(userData);
    std::lock_guard lock(session->mutex);
    session->complete = true;
    session->completedAt = Clock::now();
    session->done.notify_all();
}

struct Outcome
{
    QString heard;
    double latency = -1;
};

Outcome recognize(const QByteArray &wav)
{
    const char *params = "sub=iat, domain=zh_ch, accent=mandarin, sample_rate=16000, result_type=plain, "
                         "result_encoding=utf8, vad_bos=5000, vad_eos=5000";
    int code = 0;
    const char *id = QISRSessionBegin(nullptr, params, &code);
    if (code != MSP_SUCCESS)
        return {};
    Session session;
    QISRRegisterNotify(id, onResult, onStatus, onError, &session);
    // The recorder's pieces, each written when its audio has been "spoken".
    const QByteArray audio = wav + QByteArray(32000, '\0'); // one second of silence after the speech
    constexpr qsizetype Piece = 2048;
    const Clock::time_point start = Clock::now();
    int ep = 0, rec = 0;
    for (qsizetype at = 0; at < audio.size(); at += Piece) {
        std::this_thread::sleep_until(start + std::chrono::microseconds((at + Piece) * 1000000 / 32000));
        QISRAudioWrite(id, audio.constData() + at, unsigned(std::min(Piece, audio.size() - at)),
                       at == 0 ? MSP_AUDIO_SAMPLE_FIRST : MSP_AUDIO_SAMPLE_CONTINUE, &ep, &rec);
    }
    const Clock::time_point closed = Clock::now();
    QISRAudioWrite(id, nullptr, 0, MSP_AUDIO_SAMPLE_LAST, &ep, &rec);
    Outcome outcome;
    {
        std::unique_lock lock(session.mutex);
        session.done.wait_for(lock, std::chrono::seconds(120), [&] { return session.complete; });
        if (session.complete)
            outcome.latency = std::chrono::duration<double>(session.completedAt - closed).count();
        outcome.heard = QString::fromUtf8(session.text).trimmed();
    }
    QISRSessionEnd(id, "stop");
    return outcome;
}

struct Totals
{
    int said = 0;
    int right = 0;
    double audioSeconds = 0;
    double cpuSeconds = 0;
    double loadSeconds = 0;
    std::vector<double> latencies;
};
Totals g_totals;

void BM_RecordedSpeech(benchmark::State &state)
{
    const QList<Recording> set = recordings();
    if (set.isEmpty()) {
        state.SkipWithError("pocketsphinx-testdata is not installed");
        return;
    }
    for (auto _ : state) {
        for (const Recording &recording : set) {
            QFile file(kFolder + QLatin1Char('/') + recording.id + QStringLiteral(".wav"));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray wav = file.readAll();
            const double cpuBefore = processCpuSeconds();
            const Outcome outcome = recognize(wav);
            g_totals.cpuSeconds += processCpuSeconds() - cpuBefore;
            g_totals.audioSeconds += double(wav.size() - 44) / 32000.0;
            const QStringList heard = outcome.heard.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const int right = wordsRight(recording.said, heard);
            g_totals.said += int(recording.said.size());
            g_totals.right += right;
            g_totals.latencies.push_back(outcome.latency);
            std::printf("%s: %d/%d words right, final result %.2f s after the audio: \"%s\"\n",
                        qPrintable(recording.id), right, int(recording.said.size()), outcome.latency,
                        qPrintable(outcome.heard));
        }
    }
    state.counters["words_right"] = g_totals.said ? double(g_totals.right) / g_totals.said : 0;
}
BENCHMARK(BM_RecordedSpeech)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    benchsupport::usePrivateHome(home);
    QCoreApplication app(argc, argv);

    const QString options = qEnvironmentVariable("TANDEMO_BENCH_SPEECH_OPTIONS").trimmed();
    if (!options.isEmpty())
        ZVSpeechKit::shared().setSearchOptions(options.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    const Clock::time_point loginAt = Clock::now();
    const QByteArray login = "appid=b41c7a93,log_output=0";
    if (MSPLogin(nullptr, nullptr, login.constData()) != MSP_SUCCESS)
        return 1;
    while (!ZVSpeechKit::shared().isModelReady() && Clock::now() - loginAt < std::chrono::seconds(300))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    g_totals.loadSeconds = std::chrono::duration<double>(Clock::now() - loginAt).count();

    benchsupport::runRegisteredBenchmarks(argc, argv);

    std::vector<double> latencies = g_totals.latencies;
    std::sort(latencies.begin(), latencies.end());
    std::printf("search options: %s\n", options.isEmpty() ? "the model's own" : qPrintable(options));
    std::printf("words right: %d of %d said (%.1f%%)\n", g_totals.right, g_totals.said,
                g_totals.said ? 100.0 * g_totals.right / g_totals.said : 0.0);
    std::printf("final result after the end of the audio: median %.2f s, slowest %.2f s (goal about 1 s)\n",
                latencies.empty() ? -1.0 : latencies[latencies.size() / 2],
                latencies.empty() ? -1.0 : latencies.back());
    std::printf("processor time per second of audio: %.2f s; model loaded %.1f s after the login\n",
                g_totals.audioSeconds > 0 ? g_totals.cpuSeconds / g_totals.audioSeconds : 0.0, g_totals.loadSeconds);
    return 0;
}
