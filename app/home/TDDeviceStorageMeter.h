#pragma once
// Measures what the phone's internal storage holds, by category, from the
// phone's own libraries: photos and videos (the photo library), audio (the
// song library) and downloads (the files below the download folder that
// neither library already counts). Only internal storage is counted, as the
// disk figures it is compared with are internal storage's. A category whose
// listing fails is reported as not known (TDDeviceView::SizeNotKnown), never
// guessed.
//
// measureWithClient() answers exactly once, on the main thread, unless the
// meter is destroyed first (then never). A new measurement supersedes an
// unfinished one: only the latest answers. Sizes are KiB, rounded up.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class ZVDeviceClient;

class TDDeviceStorageMeter : public QObject
{
    Q_OBJECT
public:
    struct Measurement
    {
        qint64 picVideoSize = 0;
        qint64 audioSize = 0;
        qint64 downloadSize = 0;
    };
    using Completion = std::function<void(const Measurement &measurement)>;

    explicit TDDeviceStorageMeter(QObject *parent = nullptr);
    ~TDDeviceStorageMeter() override;

    void measureWithClient(ZVDeviceClient *client, Completion completion);

    // Bytes to KiB, rounded up so that a few bytes never read as nothing.
    static qint64 kibibytesForBytes(qint64 bytes);

private:
    struct Run;
    // The steps, in order; each runs on the main thread for the latest run only.
    void measureAudio(const std::shared_ptr<Run> &run);
    void walkDownloads(const std::shared_ptr<Run> &run);
    void finish(const std::shared_ptr<Run> &run);
    // The steps' answers are bound to the meter, so they come on the main
    // thread and never after it; a superseded run's answers are dropped here.
    bool isLatest(const std::shared_ptr<Run> &run) const { return m_run == run; }

    std::shared_ptr<Run> m_run;
};
