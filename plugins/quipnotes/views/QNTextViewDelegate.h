#pragma once
// What a `QNTextView` asks of its owner (the expanded note editor). Every
// member is optional; the defaults are what an owner without it gets.

#include <QString>

class QKeyEvent;
class QNTextView;

class QNTextViewDelegate
{
public:
    virtual ~QNTextViewDelegate() = default;
    // NO keeps the keyboard in the editor once.
    virtual bool textViewShouldResignFirstRespond(QNTextView *) { return true; }
    virtual void textViewDidBecomeFirstRespond(QNTextView *) {}
    // Return or keypad Enter without modifiers; YES: handled.
    virtual bool textViewDidKeyDownToFinish(QNTextView *) { return false; }
    // Any other key except the reserved Control letters; NO: handled.
    virtual bool textViewDidKeyboardEvent(QNTextView *, QKeyEvent *) { return true; }
    // The text changed (typing, paste, a shortened insertion).
    virtual void textDidChange(QNTextView *) {}
    virtual void textDidEndEditing(QNTextView *) {}
    // The input method's pre-edit text changed (empty: composition ended).
    virtual void textViewMarkedTextDidChange(QNTextView *, const QString &) {}
    // An insertion was refused or shortened by the length limit.
    virtual void textViewDidReachMaxLength(QNTextView *) {}
};
