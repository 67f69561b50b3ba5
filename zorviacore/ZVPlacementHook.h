#pragma once
// The moments between the steps of a photo sync's placement of a file, where
// a camera, an editor's safe save or the user may write at the very name the
// sync is about to take: a placement moves what stands at the name aside in
// one rename, judges what it moved, and then places its file with a rename
// that never replaces. A test sets the hook to write a file in exactly such
// a moment; unset, it costs one check.

#include <QString>

#include <functional>

enum class ZVPlacementMoment {
    // A copy is about to look at the name it goes to (after the run's
    // listing, before the transfer asks whether the name is taken), or a
    // sync's delete at the name of the file it deletes.
    BeforeLook,
    // A replace is about to move what stands at the name aside.
    BeforeSetAside,
    // What stood at the name has been moved aside, and is not judged yet.
    AfterSetAside,
    // The file is whole under its temporary name; the final rename is next.
    BeforePlace,
    // An item going to another disk is whole and flushed there; what it
    // left on its own disk is removed next. Named by the path the item had
    // on this computer.
    CopiedAcross,
};

namespace ZVPlacementHook {

// Called on the thread that places, with the place's path as the side names
// it (a phone path on the phone, a file path on this computer).
using Hook = std::function<void(ZVPlacementMoment moment, const QString &path)>;

void set(Hook hook);
void call(ZVPlacementMoment moment, const QString &path);
// Whether a hook is set: a caller whose path costs work to make asks first.
bool isSet();

} // namespace ZVPlacementHook
