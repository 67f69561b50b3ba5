#pragma once
// How the photo-sync views follow the engine's runs: one owner registers what
// it does at a run's start, at each progress ratio (0 to 1), at the free-disk
// result (the bytes the run will exchange) and at the run's end; every part
// is optional. The engine posts its end after every run, finished, failed
// or stopped, so a view that leaves its syncing state there never stays in
// it. All parts run on the main thread: the free-disk result, which may come
// on the thread of the phone's answer, is handed over. Registrations end
// with stop() or with the owner.

#include <QObject>
#include <QVariantMap>
#include <functional>

class ZVPhotoSyncRunObserver
{
public:
    struct Handlers
    {
        std::function<void()> started;
        std::function<void(double ratio)> progressed;
        std::function<void(double exchangedFilesTotalSize)> freeDiskChecked;
        std::function<void()> ended;
        // The end with the complete notification's user info (its error
        // lists), after `ended`.
        std::function<void(const QVariantMap &userInfo)> endedWithUserInfo;
    };

    static void observe(QObject *owner, Handlers handlers);
    static void stop(QObject *owner);
};
