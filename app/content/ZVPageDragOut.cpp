/*
 * Makes a synchronous answer out of an asynchronous download: the client's callbacks collect the
 * written paths while a local event loop keeps the caller waiting. The finish callback ends the
 * wait, and the collected paths are then cut down to the names directly below the target folder.
 */
#include "content/ZVPageDragOut.h"

#include "Utils/ZVLogger.h"

#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <memory>

namespace ZVPageDragOut {

QStringList topLevelNamesInFolder(const QStringList &writtenPaths, const QString &folder)
{
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList names;
    for (const QString &path : writtenPaths) {
        const QString clean = QDir::cleanPath(QDir(path).absolutePath());
        // The added slash keeps siblings out: for the root /tmp/a, /tmp/ab/x does not match, while
        // /tmp/a/b/c.jpg passes and gives the name b.
        if (!clean.startsWith(root + QLatin1Char('/')))
            continue;
        const QString name = clean.mid(root.size() + 1).section(QLatin1Char('/'), 0, 0);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

QStringList fetchFilesIntoFolder(ZVDeviceClient *client, const ZVFileList &files, const QString &folder)
{
    if (!client || files.isEmpty() || folder.isEmpty() || !QDir(folder).exists())
        return {};
    QEventLoop loop;
    bool finished = false;
    auto written = std::make_shared<QStringList>();
    QPointer<QEventLoop> waiting(&loop);
    client
        ->downloadFilesToHostPathEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
            files, QUrl::fromLocalFile(folder), [](const ZVFilePtr &) { return true; }, [](quint64, quint64) {},
            [](const ZVFilePtr &, const QString &, qint32 *answer) { *answer = ZVConflictAnswerKeepBoth; },
            [](const QString &) {}, [](const ZVFilePtr &, quint64, quint64, quint64) { return true; },
            [written](const QString &hostPath, bool success) {
                // Failed items are left out, so after an error or a stop the answer still names
                // what did arrive.
                if (success)
                    written->append(hostPath);
            },
            [&finished, waiting](const platform::Error &error, bool stopped) {
                if (error || stopped)
                    ZVLogger::error(QStringLiteral("drag out: the dragged files could not all be fetched"));
                finished = true;
                if (waiting)
                    waiting->quit();
            });
    // If the finish callback already ran during the call above, its quit() came too early to end a
    // loop started now, and exec() would wait forever.
    if (!finished)
        loop.exec();
    return topLevelNamesInFolder(*written, folder);
}

} // namespace ZVPageDragOut
