#pragma once
// A folder tree that no operation leaves: every path handed to it is resolved
// by the kernel beneath the tree's root (openat2 with RESOLVE_BENEATH), so a
// symbolic link or ".." that leads outside fails instead of reaching the
// host's own files; a link that stays inside is followed. Operations then act
// on the descriptor they resolved (reads, listing) or relative to the
// descriptor of the parent folder (create, rename, delete), so a link swapped
// in between a check and the act cannot redirect it. Where openat2 is missing
// the path is walked one component at a time with O_NOFOLLOW, which refuses
// every link.
//
// Names are carried as bytes. Text that shows them decodes UTF-8 and keeps
// each byte that is not valid UTF-8 as one escape character (U+DC80…U+DCFF),
// so the text turns back into the very same bytes and two names never share
// one text.

#include "platform/FilePlacement.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>
#include <sys/stat.h>

class ZVConfinedTree
{
public:
    // An open descriptor, closed with its holder.
    class Fd
    {
    public:
        Fd() = default;
        explicit Fd(int fd) : m_fd(fd) {}
        ~Fd();
        Fd(Fd &&other) noexcept : m_fd(other.release()) {}
        Fd &operator=(Fd &&other) noexcept;
        Fd(const Fd &) = delete;
        Fd &operator=(const Fd &) = delete;
        int get() const { return m_fd; }
        bool isValid() const { return m_fd >= 0; }
        int release();

    private:
        int m_fd = -1;
    };

    // One item of a listing; st describes what a link inside the tree points to.
    struct Entry
    {
        QByteArray name;
        QString text; // the name as shown
        struct stat st = {};
        bool isLink = false;
    };

    explicit ZVConfinedTree(QString root = {});
    const QString &root() const { return m_root; }

    // The bytes a name's text stands for, and the text for a name's bytes.
    static QByteArray encodeName(const QString &text);
    static QString decodeName(QByteArrayView bytes);
    // Whether a name's text is text through and through: false when it keeps
    // a byte that is not valid UTF-8 (as an escape).
    static bool isText(QStringView text);
    // Joins a relative path and a name ("" is the root).
    static QByteArray join(const QByteArray &relative, const QByteArray &name);

    // Opens relative beneath the root with the open(2) flags; an invalid Fd
    // with errno set when it cannot be reached from inside (EXDEV, ELOOP …).
    Fd open(const QByteArray &relative, int flags, mode_t mode = 0) const;
    // The folder holding relative (a descriptor usable with the *at calls) and
    // the last name; fails for the root itself.
    Fd openParent(const QByteArray &relative, QByteArray *leaf) const;
    // What relative is after resolving it beneath the root.
    bool stat(const QByteArray &relative, struct stat *st) const;
    // What the name itself holds: a link there is not followed, nothing is
    // opened. Fails for the root itself.
    bool linkStat(const QByteArray &relative, struct stat *st) const;
    // Whether the name itself is taken (a link that leads outside takes it too).
    bool nameTaken(const QByteArray &relative) const;

    // The entries of a folder. A link that leads outside or nowhere is left
    // out, and so is a folder that is the listed folder or one of the folders
    // above it, so walking the listing never comes back to where it was.
    bool list(const QByteArray &relative, QList<Entry> *entries) const;
    // Visits every item below relative (links are items, never followed),
    // each folder once by device and inode, in name order, folders breadth
    // first. visit answers whether to go on; enter whether to look inside a
    // folder. False when visit stopped the walk. *complete (when given)
    // turns false when a folder to look inside could not be opened or read
    // (a folder gone meanwhile is not counted): the walk then saw less than
    // there is, and *unread (when given) names the first such folder. The
    // name handed to visit lasts for the call only.
    bool walk(const QByteArray &relative,
              const std::function<bool(const QByteArray &path, QByteArrayView name, const struct stat &st)> &visit,
              const std::function<bool(const QByteArray &folder)> &enter = {}, bool *complete = nullptr,
              QByteArray *unread = nullptr) const;

    // The bytes of every regular file below the root, counted as walk() would
    // visit them (links are not followed, each folder is counted once), but
    // without naming or ordering the entries: what a disk-space figure needs
    // of a tree of 100,000 files.
    qint64 sizeOfFiles() const;

    // mkdir -p beneath the root.
    bool makePath(const QByteArray &relative) const;
    // Removes a file, a link (not what it points to) or a whole folder.
    bool remove(const QByteArray &relative) const;
    // Renames between two places of the same or another tree; never
    // replaces. Across file systems the item first leaves its name in one
    // rename on its own disk (to a hidden name beside it), is copied from
    // there and flushed to the other disk, and only then is what it left
    // removed; a file saved at its name meanwhile is a new file the move
    // never touches (see platform::FilePlacement::moveAside). With a judge,
    // what the move took is judged first, also on one disk, and an item the
    // judge does not expect goes back to its name (or beside it).
    static platform::FilePlacement::MoveResult rename(const ZVConfinedTree &fromTree, const QByteArray &from,
                                                      const ZVConfinedTree &toTree, const QByteArray &to,
                                                      const platform::FilePlacement::Judge &judge = {});
    // The same for two names in open folders (any folders, not only a
    // tree's). On failure errno tells why and the item is at its name, or
    // beside it when another took the name meanwhile; a copy left
    // unfinished is removed again.
    static bool moveAt(int fromDir, const QByteArray &fromLeaf, int toDir, const QByteArray &toLeaf);
    static platform::FilePlacement::MoveResult moveAt(int fromDir, const QByteArray &fromLeaf, int toDir,
                                                      const QByteArray &toLeaf,
                                                      const platform::FilePlacement::Judge &judge);

    // For tests: resolve as on a kernel without openat2.
    static void setOpenat2Disabled(bool disabled);

private:
    // The item set aside, copied whole under its new name on another disk.
    static bool copyAcrossFileSystems(const platform::FilePlacement::Aside &aside, int toDir, const QByteArray &toLeaf);
    Fd openRoot() const;

    QString m_root;
};
