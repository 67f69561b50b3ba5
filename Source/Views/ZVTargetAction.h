#pragma once
// The target and action of a control that is not a platform button: an
// object held weakly and the name of one of its invokable members, called
// with the sending control (a member taking one QObject* or a subclass) or
// without arguments. A target that has no such member is not called.

#include <QByteArray>
#include <QObject>
#include <QPointer>

class ZVTargetAction
{
public:
    QObject *target() const { return m_target; }
    void setTarget(QObject *target) { m_target = target; }
    QByteArray action() const { return m_action; }
    void setAction(const QByteArray &action) { m_action = action; }

    // Whether a target is set and has a member of the action's name.
    bool targetAnswersAction() const;
    // Calls the action on the target, directly; answers whether it was called.
    bool sendFrom(QObject *sender) const;

private:
    QPointer<QObject> m_target;
    QByteArray m_action;
};
