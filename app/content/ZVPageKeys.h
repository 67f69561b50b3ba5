#pragma once
// The modifier rules of the pages' shortcuts. Ctrl plays the part of the
// Command key: "with Ctrl" looks at Ctrl only, "Ctrl alone" means Ctrl with
// none of Shift, Alt and Meta.

#include <QKeyEvent>

namespace ZVPageKeys {

inline bool withCtrl(const QKeyEvent *event)
{
    return event->modifiers() & Qt::ControlModifier;
}

inline bool ctrlAlone(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers others = Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
    return withCtrl(event) && !(event->modifiers() & others);
}

} // namespace ZVPageKeys
