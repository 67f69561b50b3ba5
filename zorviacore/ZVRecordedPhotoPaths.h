#pragma once
// The phone paths of the photos a computer recorded after its last sync with
// the phone, handed to a photo-sync listing that may already be under way.
// Reading a large record takes as long as the phone's scan, and the scan
// needs the paths only at its end (to find recorded photos the media scan
// passes over): the listing starts at once and waits for them there. The
// computer gives them once, or withdraws them when its run stops first; the
// listing then ends as cancelled. Any thread.

#include <QMutex>
#include <QStringList>
#include <QWaitCondition>

#include <functional>
#include <optional>

class ZVRecordedPhotoPaths
{
public:
    struct Paths
    {
        // Phone paths as recorded; empty ones are left out.
        QStringList paths;
        // How many files the record held, with or without a path.
        qint64 recordedCount = 0;
    };

    // The first of provide and withdraw counts; a later one changes nothing.
    void provide(Paths paths);
    void withdraw();
    // Whether provide or withdraw has been called.
    bool isSettled() const;
    // Waits until the paths are given or withdrawn, or until cancelled
    // answers true (asked a few times a second); nothing unless given. The
    // paths are handed over, not copied: the one listing that waits lets go
    // of them before its files go to the sync, and a later wait gets the
    // count with no paths.
    std::optional<Paths> wait(const std::function<bool()> &cancelled);

private:
    enum class State { Waiting, Provided, Withdrawn };
    mutable QMutex m_mutex;
    QWaitCondition m_settled;
    State m_state = State::Waiting;
    Paths m_paths;
};
