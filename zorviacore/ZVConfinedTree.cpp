#include "zorviacore/ZVConfinedTree.h"

#include "platform/Dispatch.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVLocalFileSink.h"
#include "zorviacore/ZVLogging.h"
#include "zorviacore/ZVPlacementHook.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<bool> openat2Disabled{false};

using FileId = QPair<quint64, quint64>;

FileId fileId(const struct stat &st)
{
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

QList<QByteArray> components(const QByteArray &relative)
{
    QList<QByteArray> parts;
    for (const QByteArray &part : relative.split('/'))
        if (!part.isEmpty() && part != ".")
            parts.append(part);
    return parts;
}

void appendUtf8(QByteArray *out, char32_t cp)
{
    if (cp < 0x80) {
        out->append(char(cp));
    } else if (cp < 0x800) {
        out->append(char(0xC0 | (cp >> 6)));
        out->append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->append(char(0xE0 | (cp >> 12)));
        out->append(char(0x80 | ((cp >> 6) & 0x3F)));
        out->append(char(0x80 | (cp & 0x3F)));
    } else {
        out->append(char(0xF0 | (cp >> 18)));
        out->append(char(0x80 | ((cp >> 12) & 0x3F)));
        out->append(char(0x80 | ((cp >> 6) & 0x3F)));
        out->append(char(0x80 | (cp & 0x3F)));
    }
}

// Length of the valid UTF-8 sequence at data[i], or 0 when the byte there
// starts none (overlong forms and encoded surrogates are not valid).
int validSequenceLength(QByteArrayView data, qsizetype i)
{
    const auto byte = [&](qsizetype k) { return k < data.size() ? uchar(data.at(k)) : 0; };
    const uchar b = byte(i);
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0;
        if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90;
        if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (int k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}

// The entries of one folder as read: the names side by side in one buffer,
// each with its status (links not followed), and the order that sorts them
// by name as shown. A folder of 100,000 photos is read without an
// allocation per entry.
struct Listing
{
    struct Item
    {
        quint32 offset = 0;
        quint32 length = 0;
        bool ascii = true;
    };
    QByteArray names;
    std::vector<Item> items;
    std::vector<struct stat> stats;
    std::vector<quint32> order;

    QByteArrayView name(quint32 i) const { return {names.constData() + items[i].offset, qsizetype(items[i].length)}; }
};

// Looks at every name of the listing through the open folder, not following
// links; a name gone meanwhile leaves the listing. The kernel's lookups are
// most of a large folder's time (a phone keeps 100,000 photos in one camera
// folder): such a folder is looked at on several threads.
void statListing(int dirFd, Listing *listing)
{
    const size_t count = listing->items.size();
    listing->stats.resize(count);
    std::vector<char> found(count, 0);
    platform::Dispatch::apply(count, 2048, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            found[i] = ::fstatat(dirFd, listing->names.constData() + listing->items[i].offset, &listing->stats[i],
                                 AT_SYMLINK_NOFOLLOW) == 0;
    });
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!found[i])
            continue;
        listing->items[kept] = listing->items[i];
        listing->stats[kept] = listing->stats[i];
        ++kept;
    }
    listing->items.resize(kept);
    listing->stats.resize(kept);
}

// Reads the entries of an open folder into listing, in name order unless
// the caller has no use for an order; false when the folder could not be
// read to its end.
bool readListing(int dirFd, Listing *listing, bool inNameOrder = true)
{
    const int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return false;
    DIR *dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    ::rewinddir(dir);
    bool complete = true;
    for (;;) {
        errno = 0;
        const dirent *d = ::readdir(dir);
        if (!d) {
            complete = errno == 0;
            break;
        }
        const char *name = d->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        const size_t length = std::strlen(name);
        Listing::Item item;
        item.offset = quint32(listing->names.size());
        item.length = quint32(length);
        item.ascii = std::all_of(name, name + length, [](char c) { return uchar(c) < 0x80; });
        // Each name ends with a NUL in the buffer, for the look at it below.
        listing->names.append(name, qsizetype(length)).append('\0');
        listing->items.push_back(item);
    }
    ::closedir(dir);
    statListing(dirFd, listing);
    const auto count = quint32(listing->items.size());
    if (!inNameOrder) {
        listing->order.resize(count);
        for (quint32 i = 0; i < count; ++i)
            listing->order[i] = i;
        return complete;
    }
    // Names compare as their texts do. Where one of two names is plain ASCII
    // their bytes order them the same way (every other character is above
    // ASCII in both forms); only two names with other characters need their
    // texts.
    std::vector<QString> texts(count);
    for (quint32 i = 0; i < count; ++i)
        if (!listing->items[i].ascii)
            texts[i] = ZVConfinedTree::decodeName(listing->name(i));
    listing->order.resize(count);
    for (quint32 i = 0; i < count; ++i)
        listing->order[i] = i;
    std::sort(listing->order.begin(), listing->order.end(), [&](quint32 a, quint32 b) {
        if (listing->items[a].ascii || listing->items[b].ascii) {
            const QByteArrayView x = listing->name(a);
            const QByteArrayView y = listing->name(b);
            return std::string_view(x.data(), size_t(x.size())) < std::string_view(y.data(), size_t(y.size()));
        }
        return texts[a] < texts[b];
    });
    return complete;
}

// Reads the entries of an open folder, not following links, in name order;
// *complete (when given) turns false when the folder could not be read to
// its end.
QList<ZVConfinedTree::Entry> readFolder(int dirFd, bool *complete = nullptr)
{
    Listing listing;
    if (!readListing(dirFd, &listing) && complete)
        *complete = false;
    QList<ZVConfinedTree::Entry> entries;
    entries.reserve(qsizetype(listing.order.size()));
    for (const quint32 i : listing.order) {
        ZVConfinedTree::Entry entry;
        entry.name = listing.name(i).toByteArray();
        entry.text = ZVConfinedTree::decodeName(entry.name);
        entry.st = listing.stats[i];
        entry.isLink = S_ISLNK(entry.st.st_mode);
        entries.append(std::move(entry));
    }
    return entries;
}

// ---- moves across file systems ----

// The owner's bits and the times of the original, on the copy.
void keepModeAndTimes(int fd, const struct stat &st)
{
    ::fchmod(fd, st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(fd, times);
}

// Writes every byte of the open file in to the open file out, gives it the
// mode and times of the original (st) and flushes it to its disk.
bool copyBytesAndFlush(int in, int out, const struct stat &st)
{
    QByteArray buffer;
    bool kernelCopy = true;
    for (;;) {
        ssize_t done = -1;
        if (kernelCopy) {
            done = ::copy_file_range(in, nullptr, out, nullptr, 16 * 1024 * 1024, 0);
            if (done < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            if (buffer.isEmpty())
                buffer.resize(256 * 1024);
            done = ::read(in, buffer.data(), size_t(buffer.size()));
            for (ssize_t written = 0; done > 0 && written < done;) {
                const ssize_t n = ::write(out, buffer.constData() + written, size_t(done - written));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return false;
                written += n;
            }
        }
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return false;
        if (done == 0)
            break;
    }
    keepModeAndTimes(out, st);
    return ::fsync(out) == 0;
}

bool flushFolder(int dirFd)
{
    const int folder = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool flushed = folder >= 0 && ::fsync(folder) == 0;
    const int failed = errno;
    if (folder >= 0)
        ::close(folder);
    errno = failed;
    return flushed;
}

bool copyItemAt(int fromDir, const char *from, int toDir, const char *to, const struct stat &st, int depth);

// The folder's entries, copied one by one into the new folder, which is
// flushed last.
bool copyFolderContents(int from, int to, int depth)
{
    if (depth > 256) {
        errno = ELOOP;
        return false;
    }
    bool complete = true;
    for (const ZVConfinedTree::Entry &entry : readFolder(from, &complete)) {
        if (!copyItemAt(from, entry.name.constData(), to, entry.name.constData(), entry.st, depth + 1))
            return false;
    }
    if (!complete) {
        errno = EIO;
        return false;
    }
    return ::fsync(to) == 0;
}

// One item (a file, a link or a folder with all it holds) copied to a new
// name; st describes the item itself, not what a link points to.
bool copyItemAt(int fromDir, const char *from, int toDir, const char *to, const struct stat &st, int depth)
{
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(qsizetype(st.st_size) + 1, '\0');
        const ssize_t length = ::readlinkat(fromDir, from, target.data(), size_t(target.size()));
        if (length < 0)
            return false;
        target.truncate(length);
        return ::symlinkat(target.constData(), toDir, to) == 0;
    }
    if (S_ISDIR(st.st_mode)) {
        const ZVConfinedTree::Fd source(::openat(fromDir, from, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!source.isValid() || ::mkdirat(toDir, to, 0700) != 0)
            return false;
        const ZVConfinedTree::Fd copy(::openat(toDir, to, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!copy.isValid() || !copyFolderContents(source.get(), copy.get(), depth))
            return false;
        keepModeAndTimes(copy.get(), st);
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = EPERM;
        return false;
    }
    const ZVConfinedTree::Fd source(::openat(fromDir, from, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const ZVConfinedTree::Fd copy(
        source.isValid() ? ::openat(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600) : -1);
    return copy.isValid() && copyBytesAndFlush(source.get(), copy.get(), st);
}

// Removes a name made by a copy that did not finish, whatever it holds.
void discardAt(int dirFd, const QByteArray &name)
{
    const int failed = errno;
    struct stat st = {};
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) {
            const ZVConfinedTree::Fd dir(
                ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (dir.isValid())
                platform::FilePlacement::removeContents(dir.get());
            ::unlinkat(dirFd, name.constData(), AT_REMOVEDIR);
        } else {
            ::unlinkat(dirFd, name.constData(), 0);
        }
    }
    errno = failed;
}

} // namespace

ZVConfinedTree::Fd::~Fd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ZVConfinedTree::Fd &ZVConfinedTree::Fd::operator=(Fd &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

int ZVConfinedTree::Fd::release()
{
    return std::exchange(m_fd, -1);
}

ZVConfinedTree::ZVConfinedTree(QString root) : m_root(std::move(root)) {}

QByteArray ZVConfinedTree::encodeName(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            appendUtf8(&out, QChar::surrogateToUcs4(c, text.at(i + 1).unicode()));
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            out.append(char(c - 0xDC00));
        } else if (QChar::isSurrogate(c)) {
            appendUtf8(&out, 0xFFFD);
        } else {
            appendUtf8(&out, c);
        }
    }
    return out;
}

bool ZVConfinedTree::isText(QStringView text)
{
    return std::none_of(text.cbegin(), text.cend(),
                        [](QChar c) { return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF; });
}

QString ZVConfinedTree::decodeName(QByteArrayView bytes)
{
    // Nearly every name is plain ASCII, which reads the same in every form.
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes.data(), bytes.size());
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar b = uchar(bytes.at(i));
        if (b < 0x80) {
            text.append(QChar(char16_t(b)));
            ++i;
            continue;
        }
        const int length = validSequenceLength(bytes, i);
        if (length == 0) {
            text.append(QChar(char16_t(0xDC00 + b)));
            ++i;
            continue;
        }
        char32_t cp = b & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k)
            cp = (cp << 6) | (uchar(bytes.at(i + k)) & 0x3F);
        const char32_t ucs4[1] = {cp};
        text.append(QString::fromUcs4(ucs4, 1));
        i += length;
    }
    return text;
}

QByteArray ZVConfinedTree::join(const QByteArray &relative, const QByteArray &name)
{
    if (relative.isEmpty())
        return name;
    return relative.endsWith('/') ? QByteArray(relative + name) : QByteArray(relative + '/' + name);
}

void ZVConfinedTree::setOpenat2Disabled(bool disabled)
{
    openat2Disabled = disabled;
}

ZVConfinedTree::Fd ZVConfinedTree::openRoot() const
{
    // The root itself is the phone's own folder, chosen by whoever set it up.
    return Fd(::open(QFile::encodeName(m_root).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

ZVConfinedTree::Fd ZVConfinedTree::open(const QByteArray &relative, int flags, mode_t mode) const
{
    const Fd root = openRoot();
    if (!root.isValid())
        return {};
    if (!openat2Disabled) {
        struct open_how how = {};
        how.flags = quint64(flags | O_CLOEXEC);
        how.mode = (flags & O_CREAT) ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const QByteArray path = relative.isEmpty() ? QByteArray(".") : relative;
        for (int attempt = 0; attempt < 8; ++attempt) {
            const long fd = ::syscall(SYS_openat2, root.get(), path.constData(), &how, sizeof how);
            if (fd >= 0)
                return Fd(int(fd));
            // EAGAIN: a rename elsewhere raced the check; worth another try.
            if (errno != EAGAIN)
                break;
        }
        if (errno != ENOSYS)
            return {};
        openat2Disabled = true;
    }
    // One component at a time; no link is followed, no ".." is taken.
    const QList<QByteArray> parts = components(relative);
    if (parts.contains(QByteArray(".."))) {
        errno = EXDEV;
        return {};
    }
    Fd current(::fcntl(root.get(), F_DUPFD_CLOEXEC, 0));
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        Fd next(::openat(current.get(), parts.at(i).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.isValid())
            return {};
        current = std::move(next);
    }
    const QByteArray last = parts.isEmpty() ? QByteArray(".") : parts.last();
    Fd fd(::openat(current.get(), last.constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
    struct stat st = {};
    if (fd.isValid() && (flags & O_PATH) && ::fstat(fd.get(), &st) == 0 && S_ISLNK(st.st_mode)) {
        errno = ELOOP;
        return {};
    }
    return fd;
}

ZVConfinedTree::Fd ZVConfinedTree::openParent(const QByteArray &relative, QByteArray *leaf) const
{
    QList<QByteArray> parts = components(relative);
    if (parts.isEmpty() || parts.last() == "..") {
        errno = EINVAL;
        return {};
    }
    *leaf = parts.takeLast();
    return open(parts.join('/'), O_PATH | O_DIRECTORY);
}

bool ZVConfinedTree::stat(const QByteArray &relative, struct stat *st) const
{
    const Fd fd = open(relative, O_PATH);
    return fd.isValid() && ::fstat(fd.get(), st) == 0;
}

bool ZVConfinedTree::linkStat(const QByteArray &relative, struct stat *st) const
{
    QByteArray leaf;
    const Fd parent = openParent(relative, &leaf);
    return parent.isValid() && ::fstatat(parent.get(), leaf.constData(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool ZVConfinedTree::nameTaken(const QByteArray &relative) const
{
    struct stat st = {};
    return linkStat(relative, &st) || (components(relative).isEmpty() && openRoot().isValid());
}

bool ZVConfinedTree::list(const QByteArray &relative, QList<Entry> *entries) const
{
    const Fd dir = open(relative, O_RDONLY | O_DIRECTORY);
    if (!dir.isValid())
        return false;
    // The listed folder and every folder above it, as reached by this path.
    QSet<FileId> above;
    QByteArray prefix;
    struct stat st = {};
    if (stat(prefix, &st))
        above.insert(fileId(st));
    for (const QByteArray &part : components(relative)) {
        prefix = join(prefix, part);
        if (stat(prefix, &st))
            above.insert(fileId(st));
    }
    entries->clear();
    for (Entry entry : readFolder(dir.get())) {
        if (entry.isLink && !stat(join(relative, entry.name), &entry.st))
            continue;
        if (S_ISDIR(entry.st.st_mode) && above.contains(fileId(entry.st)))
            continue;
        entries->append(entry);
    }
    return true;
}

bool ZVConfinedTree::walk(
    const QByteArray &relative,
    const std::function<bool(const QByteArray &path, QByteArrayView name, const struct stat &st)> &visit,
    const std::function<bool(const QByteArray &folder)> &enter, bool *complete, QByteArray *unread) const
{
    const auto couldNotRead = [complete, unread](const QByteArray &folder) {
        if (complete && *complete && unread)
            *unread = folder;
        if (complete)
            *complete = false;
    };
    QSet<FileId> seen;
    struct stat st = {};
    if (!stat(relative, &st)) {
        // A start that is not there holds nothing; one that cannot be
        // reached holds what nobody can tell.
        if (errno != ENOENT)
            couldNotRead(relative);
        return true;
    }
    seen.insert(fileId(st));
    QList<QByteArray> pending{relative};
    Listing listing;
    QByteArray path;
    while (!pending.isEmpty()) {
        const QByteArray folder = pending.takeFirst();
        if (enter && !enter(folder))
            continue;
        const Fd dir = open(folder, O_RDONLY | O_DIRECTORY);
        if (!dir.isValid()) {
            // A folder removed since it was listed is simply gone.
            if (errno != ENOENT)
                couldNotRead(folder);
            continue;
        }
        listing.names.clear();
        listing.items.clear();
        listing.stats.clear();
        if (!readListing(dir.get(), &listing))
            couldNotRead(folder);
        // Each item's path is the folder's followed by its name, written
        // into one buffer that is reused from item to item (a visitor that
        // keeps a path keeps its own copy).
        const QByteArray prefix = join(folder, {});
        for (const quint32 i : listing.order) {
            const QByteArrayView name = listing.name(i);
            path.truncate(0);
            path.append(QByteArrayView(prefix)).append(name);
            const struct stat &itemSt = listing.stats[i];
            if (!visit(path, name, itemSt))
                return false;
            if (S_ISDIR(itemSt.st_mode) && !seen.contains(fileId(itemSt))) {
                seen.insert(fileId(itemSt));
                pending.append(path);
            }
        }
    }
    return true;
}

qint64 ZVConfinedTree::sizeOfFiles() const
{
    struct stat st = {};
    if (!stat({}, &st))
        return 0;
    QSet<FileId> seen{fileId(st)};
    std::atomic<qint64> bytes{0};
    QList<QByteArray> pending{QByteArray()};
    // A sum needs neither the names' order nor every entry's facts at once.
    // A camera folder of 100,000 photos is looked at a batch of names at a
    // time, the batch on several threads, keeping only the sizes: the sum is
    // taken while a sync lists both sides, and a listing of the whole folder
    // at once was some 18 MB beside theirs.
    constexpr size_t Batch = 4096;
    QByteArray names;
    std::vector<quint32> offsets;
    offsets.reserve(Batch);
    const auto sumBatch = [&](int dirFd) {
        if (offsets.empty())
            return;
        platform::Dispatch::apply(offsets.size(), 512, [&](size_t from, size_t to) {
            qint64 sum = 0;
            for (size_t i = from; i < to; ++i) {
                struct stat item = {};
                if (::fstatat(dirFd, names.constData() + offsets[i], &item, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISREG(item.st_mode))
                    sum += qint64(item.st_size);
            }
            bytes += sum;
        });
        names.truncate(0);
        offsets.clear();
    };
    while (!pending.isEmpty()) {
        const QByteArray folder = pending.takeLast();
        const Fd dir = open(folder, O_RDONLY | O_DIRECTORY);
        if (!dir.isValid())
            continue;
        const int copy = ::fcntl(dir.get(), F_DUPFD_CLOEXEC, 0);
        DIR *entries = copy >= 0 ? ::fdopendir(copy) : nullptr;
        if (!entries) {
            if (copy >= 0)
                ::close(copy);
            continue;
        }
        while (const dirent *d = ::readdir(entries)) {
            const char *name = d->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            if (d->d_type == DT_REG) {
                offsets.push_back(quint32(names.size()));
                names.append(name, qsizetype(std::strlen(name))).append('\0');
                if (offsets.size() == Batch)
                    sumBatch(dir.get());
                continue;
            }
            // A folder, or an entry its file system does not type: looked
            // at alone. A link is neither counted nor followed.
            if (d->d_type != DT_DIR && d->d_type != DT_UNKNOWN)
                continue;
            struct stat item = {};
            if (::fstatat(dir.get(), name, &item, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISREG(item.st_mode)) {
                bytes += qint64(item.st_size);
            } else if (S_ISDIR(item.st_mode) && !seen.contains(fileId(item))) {
                seen.insert(fileId(item));
                pending.append(join(folder, QByteArray(name)));
            }
        }
        ::closedir(entries);
        sumBatch(dir.get());
    }
    return bytes;
}

bool ZVConfinedTree::makePath(const QByteArray &relative) const
{
    QByteArray prefix;
    for (const QByteArray &part : components(relative)) {
        prefix = join(prefix, part);
        QByteArray leaf;
        const Fd parent = openParent(prefix, &leaf);
        if (!parent.isValid())
            return false;
        if (::mkdirat(parent.get(), leaf.constData(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st = {};
    if (!stat(relative, &st))
        return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool ZVConfinedTree::remove(const QByteArray &relative) const
{
    QByteArray leaf;
    const Fd parent = openParent(relative, &leaf);
    if (!parent.isValid())
        return false;
    struct stat st = {};
    if (::fstatat(parent.get(), leaf.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parent.get(), leaf.constData(), 0) == 0;
    const Fd dir(::openat(parent.get(), leaf.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.isValid() || !platform::FilePlacement::removeContents(dir.get()))
        return false;
    return ::unlinkat(parent.get(), leaf.constData(), AT_REMOVEDIR) == 0;
}

bool ZVConfinedTree::moveAt(int fromDir, const QByteArray &fromLeaf, int toDir, const QByteArray &toLeaf)
{
    // On one disk the rename itself takes whatever stands at the name.
    if (platform::FilePlacement::move(fromDir, fromLeaf.constData(), toDir, toLeaf.constData()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    const platform::FilePlacement::MoveResult moved = moveAt(fromDir, fromLeaf, toDir, toLeaf, {});
    errno = moved.error;
    return moved.moved;
}

platform::FilePlacement::MoveResult ZVConfinedTree::moveAt(int fromDir, const QByteArray &fromLeaf, int toDir,
                                                           const QByteArray &toLeaf,
                                                           const platform::FilePlacement::Judge &judge)
{
    // A copy toward a name already taken would be made for nothing.
    struct stat taken = {};
    if (::fstatat(toDir, toLeaf.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
        platform::FilePlacement::MoveResult refused;
        refused.error = EEXIST;
        return refused;
    }
    return platform::FilePlacement::moveAside(
        fromDir, fromLeaf, judge, [toDir, &toLeaf](const platform::FilePlacement::Aside &aside) {
            if (platform::FilePlacement::place(aside.dir, aside.hidden.constData(), toDir, toLeaf.constData()) == 0)
                return 0;
            if (errno != EXDEV)
                return errno;
            return copyAcrossFileSystems(aside, toDir, toLeaf) ? 0 : errno;
        });
}

platform::FilePlacement::MoveResult ZVConfinedTree::rename(const ZVConfinedTree &fromTree, const QByteArray &from,
                                                           const ZVConfinedTree &toTree, const QByteArray &to,
                                                           const platform::FilePlacement::Judge &judge)
{
    platform::FilePlacement::MoveResult failed;
    QByteArray fromLeaf;
    QByteArray toLeaf;
    const Fd fromParent = fromTree.openParent(from, &fromLeaf);
    const Fd toParent = fromParent.isValid() ? toTree.openParent(to, &toLeaf) : Fd();
    if (!toParent.isValid()) {
        failed.error = errno;
        return failed;
    }
    if (judge)
        return moveAt(fromParent.get(), fromLeaf, toParent.get(), toLeaf, judge);
    platform::FilePlacement::MoveResult moved;
    moved.moved = moveAt(fromParent.get(), fromLeaf, toParent.get(), toLeaf);
    moved.error = moved.moved ? 0 : errno;
    return moved;
}

bool ZVConfinedTree::copyAcrossFileSystems(const platform::FilePlacement::Aside &aside, int toDir,
                                           const QByteArray &toLeaf)
{
    const struct stat &st = aside.st;
    // The copy is made under a temporary name and flushed whole before it
    // takes the name. A file's temporary stays locked while it is written,
    // so no sweep for leftovers takes it.
    QByteArray temporary;
    bool copied = false;
    if (S_ISREG(st.st_mode)) {
        const Fd copy(ZVLocalFileSink::createLockedTemporary(toDir, &temporary));
        if (!copy.isValid())
            return false;
        const Fd source(::openat(aside.dir, aside.hidden.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        copied = source.isValid() && copyBytesAndFlush(source.get(), copy.get(), st);
    } else {
        temporary = encodeName(QStringLiteral(".zvmove-") + NSStringZVPath::stringWithNewUUID());
        copied = copyItemAt(aside.dir, aside.hidden.constData(), toDir, temporary.constData(), st, 0);
    }
    if (!copied || platform::FilePlacement::place(toDir, temporary.constData(), toDir, toLeaf.constData()) != 0) {
        discardAt(toDir, temporary);
        return false;
    }
    if (!flushFolder(toDir)) {
        // The original goes back to its name: the copy leaves the name it
        // took, judged by what the rename takes, so a newer item there stays.
        const int failed = errno;
        struct stat placed = {};
        platform::FilePlacement::Aside copy;
        if (::fstatat(toDir, toLeaf.constData(), &placed, AT_SYMLINK_NOFOLLOW) == 0 &&
            platform::FilePlacement::takeAside(toDir, toLeaf, &copy)) {
            if (copy.st.st_ino == placed.st_ino && copy.st.st_dev == placed.st_dev)
                platform::FilePlacement::drop(copy);
            else
                platform::FilePlacement::giveBack(copy);
        }
        errno = failed;
        return false;
    }
    if (ZVPlacementHook::isSet()) {
        char own[PATH_MAX] = {};
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(aside.dir);
        const ssize_t length = ::readlink(link.constData(), own, sizeof own - 1);
        ZVPlacementHook::call(ZVPlacementMoment::CopiedAcross,
                              QFile::decodeName(QByteArray(own, int(qMax<ssize_t>(length, 0)))) + QLatin1Char('/') +
                                  decodeName(aside.name));
    }
    return true;
}
