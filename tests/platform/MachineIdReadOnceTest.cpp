// The machine id is asked for once per file a page shows; asking again must
// not read the machine-id file again. Seen from outside through inotify: the
// kernel reports every open of the file, whoever opens it.

#include "platform/SystemInfo.h"

#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Opens of the file reported since the watch began; the watch reads without
// waiting, since the kernel queues each event when the open happens.
class OpenCounter
{
public:
    explicit OpenCounter(const QString &path)
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            // Closes are watched too: the kernel folds identical events in a
            // row into one, and an open and a close in turn never are.
            m_watch = inotify_add_watch(m_fd, path.toLocal8Bit().constData(), IN_OPEN | IN_CLOSE_NOWRITE);
    }
    ~OpenCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenCounter(const OpenCounter &) = delete;
    OpenCounter &operator=(const OpenCounter &) = delete;

    bool isWatching() const { return m_fd >= 0 && m_watch >= 0; }

    int opens()
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                return count;
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                if (event->mask & IN_OPEN)
                    ++count;
                offset += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
    }

private:
    int m_fd = -1;
    int m_watch = -1;
};

} // namespace

TEST(MachineIdTest, AskingAgainDoesNotReadTheFileAgain)
{
    const QString path = QStringLiteral("/etc/machine-id");
    if (!QFileInfo(path).isReadable())
        GTEST_SKIP() << "this machine has no readable /etc/machine-id";
    const QString first = platform::SystemInfo::platformUUID();
    OpenCounter counter(path);
    if (!counter.isWatching())
        GTEST_SKIP() << "inotify cannot watch /etc/machine-id here";
    constexpr int Asks = 200;
    for (int i = 0; i < Asks; ++i)
        ASSERT_EQ(platform::SystemInfo::platformUUID(), first);
    // Other programs may open the file meanwhile; one open per ask is ours.
    EXPECT_LT(counter.opens(), Asks);
}
