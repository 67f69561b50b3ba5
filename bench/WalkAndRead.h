#pragma once
// The yardstick of the benchmarks that list photos and read their facts: the
// folders walked and each file's first bytes (up to 64 KiB) read once, on a
// few threads, with nothing made of them. A listing that reads a photo's
// size, turn and date from its head cannot do much less; how far it is from
// this is what it spends beside the reading.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace benchsupport {

namespace walkdetail {

inline void walk(const QByteArray &folder, std::vector<QByteArray> &files)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        if (entry->d_type == DT_DIR)
            walk(path, files);
        else if (entry->d_type == DT_REG)
            files.push_back(path);
    }
    ::closedir(dir);
}

} // namespace walkdetail

// Walks the folders and reads the head of every regular file below them on
// `threads` threads; the seconds it took. `filesRead` (when given) gets the
// number of files read.
inline double timeWalkAndHeadRead(const QStringList &folders, int threads = 4, qint64 *filesRead = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<QByteArray> files;
    for (const QString &folder : folders)
        walkdetail::walk(QFile::encodeName(folder), files);
    std::atomic<size_t> next{0};
    std::atomic<qint64> read{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            constexpr size_t HeadBytes = 64 * 1024;
            const std::unique_ptr<char[]> buffer(new char[HeadBytes]);
            for (size_t i = next++; i < files.size(); i = next++) {
                const int fd = ::open(files[i].constData(), O_RDONLY | O_CLOEXEC);
                if (fd < 0)
                    continue;
                struct stat st = {};
                if (::fstat(fd, &st) == 0 && ::pread(fd, buffer.get(), HeadBytes, 0) >= 0)
                    ++read;
                ::close(fd);
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    if (filesRead)
        *filesRead = read;
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace benchsupport
