#pragma once
// The two moves every writer of this code base makes when a name another
// program may use at any moment is involved, written once:
//
// place: an item (a finished temporary, an item set aside) takes a name
// with a rename that never replaces anything standing there. On a file
// system whose rename cannot refuse (no RENAME_NOREPLACE) a file takes the
// name as a hard link, which fails on a taken name just as the rename
// would, and its old name (the mover's own) goes; a folder first claims the
// name with an empty folder of its own, whose place the rename then takes
// (a rename takes only an empty folder's place). Nothing is looked at
// first and renamed after: whatever takes the name meanwhile stays.
//
// moveAside: the item at a name leaves it in one rename on its own disk, to
// a fresh hidden name beside it; what the rename took is then judged (the
// caller knows what it expects to find), carried on (renamed, or copied
// whole to another disk and flushed) and only then is its aside dropped.
// A save at the name meanwhile is a new item that no step touches again;
// an item judged to be another than the expected one, or one that could
// not be carried, goes back to its name, or beside it under a free name
// when something took the name meanwhile.

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <sys/stat.h>

namespace platform::FilePlacement {

// Gives the item fromDir/from the name toDir/to without replacing anything
// there: 0, or -1 with errno (EEXIST when the name is taken, EXDEV when the
// two lie on different file systems).
int place(int fromDir, const char *from, int toDir, const char *to);

// Moves the item fromDir/from, a name others use too (a user's file), to
// toDir/to without replacing anything: one rename where the file system can
// refuse a replacement; elsewhere the item first leaves its name in one
// rename (moveAside), so the fallback of place never removes a name that is
// not its own. 0, or -1 with errno as place.
int move(int fromDir, const char *from, int toDir, const char *to);

// Removes everything below an open folder (its links as links, nothing
// followed): false, with errno, when some of it stayed.
bool removeContents(int dirFd);

// For tests: every rename acts as on a file system that refuses
// RENAME_NOREPLACE, so the fallbacks run.
void setNoReplaceRefused(bool refused);

// What a move aside took. While it lives it holds a lock on the item (a
// file or a folder), so a sweep after a killed program tells an aside in
// use from a leftover (recoverAside).
struct Aside
{
    int dir = -1;        // the folder of both names (borrowed, not closed)
    QByteArray name;     // where the item stood
    QByteArray hidden;   // the name it stands under now
    struct stat st = {}; // the item itself (a link is not followed)
    int lock = -1;       // a descriptor holding the item's lock

    Aside() = default;
    Aside(const Aside &) = delete;
    Aside &operator=(const Aside &) = delete;
    ~Aside();
};

// Whether a name is one an aside takes (".zvaside-", 16 random hexadecimal
// digits, "-" and the item's own name).
bool isAsideName(QByteArrayView name);

// Takes the item at dir/name aside in one rename to a fresh hidden name in
// the same folder. False with errno (ENOENT when nothing stood there).
bool takeAside(int dir, const QByteArray &name, Aside *aside);
// Puts what was taken aside back at its name; when something took the name
// meanwhile, beside it under the first free name "<stem> (n)<suffix>". The
// name it stands under now; empty with errno when it stays aside.
QByteArray giveBack(const Aside &aside);
// Removes the aside for good (a folder with all it holds).
bool drop(const Aside &aside);
// What a killed program left aside in the folder under hidden: when no move
// holds it, it goes back to its name (or beside it). Whether it went back.
bool recoverAside(int dir, const QByteArray &hidden);

// Whether what was taken is the item the caller expected there.
using Judge = std::function<bool(const Aside &aside)>;
// Carries the aside on to where it goes (a rename, or a whole copy flushed
// to its disk): 0, or an errno. What is left at the aside's name after a
// carry that succeeded is a copy's original and is dropped.
using Carry = std::function<int(const Aside &aside)>;

struct MoveResult
{
    bool moved = false;
    int error = 0;           // why not, an errno (ENOENT: nothing stood there)
    bool unexpected = false; // the judge found another item than the expected one
    QByteArray keptAs;       // when not moved: the name the item stands under

    explicit operator bool() const { return moved; }
};
// Takes dir/name aside, judges it (no judge: any item is expected), carries
// it on and drops what is left of it; an unexpected item or a carry that
// failed goes back (giveBack).
MoveResult moveAside(int dir, const QByteArray &name, const Judge &judge, const Carry &carry);

} // namespace platform::FilePlacement
