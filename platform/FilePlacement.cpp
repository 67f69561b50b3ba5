#include "platform/FilePlacement.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::FilePlacement {

namespace {

Q_LOGGING_CATEGORY(lcPlacement, "tandemo.platform.placement")

std::atomic<bool> noReplaceRefused{false};

constexpr QByteArrayView AsidePrefix(".zvaside-");

// A rename that refuses to replace; EINVAL where the file system (or a
// test) cannot refuse.
int renameNoReplace(int fromDir, const char *from, int toDir, const char *to)
{
    if (noReplaceRefused) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE);
}

bool cannotRefuse(int code)
{
    return code == EINVAL || code == ENOSYS;
}

bool sameItem(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

bool removeContentsBelow(int dirFd, int depth)
{
    // Deeper than any real folder: only a mount looping into itself gets here.
    if (depth > 256) {
        errno = ELOOP;
        return false;
    }
    const int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    DIR *dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0)
            ::close(copy);
        return false;
    }
    bool ok = true;
    int failed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        struct stat st = {};
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const bool emptied = sub >= 0 && removeContentsBelow(sub, depth + 1);
            if (sub >= 0)
                ::close(sub);
            if (!emptied || ::unlinkat(dirFd, name, AT_REMOVEDIR) != 0) {
                ok = false;
                failed = errno;
            }
        } else if (::unlinkat(dirFd, name, 0) != 0) {
            ok = false;
            failed = errno;
        }
    }
    ::closedir(dir);
    if (!ok)
        errno = failed;
    return ok;
}

// A fresh hidden name beside the item: the prefix, a random part and the
// item's own name (cut to the file system's limit), so a person who finds
// one left by a killed program knows what it is.
QByteArray newAsideName(const QByteArray &name)
{
    QByteArray hidden = AsidePrefix.toByteArray();
    hidden += QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
    hidden += '-';
    hidden += name;
    return hidden.left(NAME_MAX);
}

// "<stem> (n)<suffix>": the name's last dot starts its suffix, unless it is
// the first byte of a hidden name.
QByteArray numberedName(const QByteArray &name, int n)
{
    const qsizetype dot = name.lastIndexOf('.');
    const qsizetype split = dot > 0 ? dot : name.size();
    const QByteArray suffix = name.mid(split);
    QByteArray stem = name.left(split) + " (" + QByteArray::number(n) + ')';
    stem.truncate(qMax<qsizetype>(1, NAME_MAX - suffix.size()));
    return stem + suffix;
}

// The length of an aside name's own part (prefix, random part, dash).
constexpr qsizetype AsideMarkLength = 9 + 16 + 1;

// Opens an item to hold its lock: files and folders (a link, a fifo's
// reader or a socket take none: such an item is never carried, only given
// back at once).
int openForLock(int dir, const char *name)
{
    return ::openat(dir, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

bool removeContents(int dirFd)
{
    return removeContentsBelow(dirFd, 0);
}

Aside::~Aside()
{
    if (lock >= 0)
        ::close(lock);
}

void setNoReplaceRefused(bool refused)
{
    noReplaceRefused = refused;
}

int place(int fromDir, const char *from, int toDir, const char *to)
{
    if (renameNoReplace(fromDir, from, toDir, to) == 0)
        return 0;
    if (!cannotRefuse(errno))
        return -1;
    struct stat st = {};
    if (::fstatat(fromDir, from, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (!S_ISDIR(st.st_mode)) {
        // The link fails on a taken name whatever took it; the old name is
        // the mover's own (a temporary, an aside), so it may simply go.
        if (::linkat(fromDir, from, toDir, to, 0) != 0)
            return -1;
        ::unlinkat(fromDir, from, 0);
        return 0;
    }
    // A folder cannot be linked: an empty folder of our own claims the
    // name, and a rename takes nothing but an empty folder's place.
    if (::mkdirat(toDir, to, 0700) != 0)
        return -1;
    if (::renameat(fromDir, from, toDir, to) == 0)
        return 0;
    const int failed = errno;
    ::unlinkat(toDir, to, AT_REMOVEDIR);
    errno = failed;
    return -1;
}

int move(int fromDir, const char *from, int toDir, const char *to)
{
    if (renameNoReplace(fromDir, from, toDir, to) == 0)
        return 0;
    if (!cannotRefuse(errno))
        return -1;
    // The aside goes beside the item, in its own folder.
    const char *slash = std::strrchr(from, '/');
    int folder = fromDir;
    if (slash) {
        const QByteArray parent = slash == from ? QByteArray("/") : QByteArray(from, slash - from);
        folder = ::openat(fromDir, parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return -1;
    }
    const MoveResult moved =
        moveAside(folder, QByteArray(slash ? slash + 1 : from), {}, [toDir, to](const Aside &aside) {
            return place(aside.dir, aside.hidden.constData(), toDir, to) == 0 ? 0 : errno;
        });
    if (slash)
        ::close(folder);
    errno = moved.error;
    return moved.moved ? 0 : -1;
}

bool isAsideName(QByteArrayView name)
{
    if (!name.startsWith(AsidePrefix) || name.size() <= AsideMarkLength || name.at(AsideMarkLength - 1) != '-')
        return false;
    const QByteArrayView random = name.sliced(AsidePrefix.size(), 16);
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool takeAside(int dir, const QByteArray &name, Aside *aside)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QByteArray hidden = newAsideName(name);
        int done = renameNoReplace(dir, name.constData(), dir, hidden.constData());
        if (done != 0 && cannotRefuse(errno)) {
            // The fresh name is claimed by an empty item of our own, whose
            // place the rename then takes: the photo's name is read once,
            // by the rename itself.
            struct stat there = {};
            if (::fstatat(dir, name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0)
                return false;
            const bool folder = S_ISDIR(there.st_mode);
            const int claim =
                folder ? ::mkdirat(dir, hidden.constData(), 0700)
                       : ::openat(dir, hidden.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (claim < 0) {
                if (errno == EEXIST)
                    continue;
                return false;
            }
            if (!folder)
                ::close(claim);
            done = ::renameat(dir, name.constData(), dir, hidden.constData());
            if (done != 0) {
                const int failed = errno;
                ::unlinkat(dir, hidden.constData(), folder ? AT_REMOVEDIR : 0);
                errno = failed;
            }
        }
        if (done != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        aside->dir = dir;
        aside->name = name;
        aside->hidden = hidden;
        if (::fstatat(dir, hidden.constData(), &aside->st, AT_SYMLINK_NOFOLLOW) != 0)
            aside->st = {};
        // Held from here on. A sweep that took it first (it found the
        // aside unheld in the moment after the rename) has given it back:
        // nothing stood at the name for this move.
        aside->lock = openForLock(dir, hidden.constData());
        if (aside->lock >= 0 && ::flock(aside->lock, LOCK_EX | LOCK_NB) != 0) {
            // Someone holds the item itself (its program's own lock, or a
            // sweep giving it back this very moment): it goes back as it is.
            const int failed = errno == EWOULDBLOCK ? EBUSY : errno;
            ::close(aside->lock);
            aside->lock = -1;
            giveBack(*aside);
            errno = failed;
            return false;
        }
        if (aside->lock >= 0) {
            struct stat held = {};
            struct stat named = {};
            if (::fstat(aside->lock, &held) != 0 ||
                ::fstatat(dir, hidden.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !sameItem(held, named)) {
                ::close(aside->lock);
                aside->lock = -1;
                errno = ENOENT;
                return false;
            }
        }
        return true;
    }
    errno = EEXIST;
    return false;
}

QByteArray giveBack(const Aside &aside)
{
    if (place(aside.dir, aside.hidden.constData(), aside.dir, aside.name.constData()) == 0)
        return aside.name;
    for (int n = 1; errno == EEXIST && n < 1000; ++n) {
        const QByteArray beside = numberedName(aside.name, n);
        if (place(aside.dir, aside.hidden.constData(), aside.dir, beside.constData()) == 0)
            return beside;
    }
    const int failed = errno;
    qCWarning(lcPlacement, "An item set aside could not go back and stays as %s: %s", aside.hidden.constData(),
              std::strerror(failed));
    errno = failed;
    return {};
}

bool recoverAside(int dir, const QByteArray &hidden)
{
    if (!isAsideName(hidden))
        return false;
    Aside aside;
    aside.dir = dir;
    aside.hidden = hidden;
    aside.name = hidden.mid(AsideMarkLength);
    aside.lock = openForLock(dir, hidden.constData());
    if (aside.lock >= 0 && ::flock(aside.lock, LOCK_EX | LOCK_NB) != 0)
        return false; // a move holds it
    struct stat named = {};
    if (::fstatat(dir, hidden.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (aside.lock >= 0 && (::fstat(aside.lock, &aside.st) != 0 || !sameItem(aside.st, named)))
        return false;
    aside.st = named;
    const QByteArray keptAs = giveBack(aside);
    if (!keptAs.isEmpty())
        qCInfo(lcPlacement, "An item a stopped move had set aside is back as %s", keptAs.constData());
    return !keptAs.isEmpty();
}

bool drop(const Aside &aside)
{
    if (!S_ISDIR(aside.st.st_mode))
        return ::unlinkat(aside.dir, aside.hidden.constData(), 0) == 0;
    const int folder = ::openat(aside.dir, aside.hidden.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const bool emptied = folder >= 0 && removeContents(folder);
    if (folder >= 0)
        ::close(folder);
    return emptied && ::unlinkat(aside.dir, aside.hidden.constData(), AT_REMOVEDIR) == 0;
}

MoveResult moveAside(int dir, const QByteArray &name, const Judge &judge, const Carry &carry)
{
    MoveResult result;
    Aside aside;
    if (!takeAside(dir, name, &aside)) {
        result.error = errno;
        return result;
    }
    if (judge && !judge(aside)) {
        result.unexpected = true;
        result.error = EEXIST;
        result.keptAs = giveBack(aside);
        return result;
    }
    if (const int failed = carry(aside); failed != 0) {
        result.error = failed;
        result.keptAs = giveBack(aside);
        return result;
    }
    // A copy leaves its original at the aside's name: only now, with the
    // copy whole where it went, does that go.
    struct stat left = {};
    if (::fstatat(dir, aside.hidden.constData(), &left, AT_SYMLINK_NOFOLLOW) == 0 && sameItem(left, aside.st) &&
        !drop(aside))
        qCWarning(lcPlacement, "The original of an item copied to another disk stays as %s: %s",
                  aside.hidden.constData(), std::strerror(errno));
    result.moved = true;
    return result;
}

} // namespace platform::FilePlacement
