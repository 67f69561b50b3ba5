/*
 * Finds a member of the target by name at run time and calls it through Qt's meta-object system. A
 * member taking the sender is tried first, and one without arguments is the fallback.
 */
#include "Views/ZVTargetAction.h"

#include <QMetaMethod>
#include <QMetaObject>

namespace {

int findMethod(const QObject *target, const QByteArray &name, int parameterCount)
{
    // The action is a bare name without parentheses, compared along with the argument count.
    // Indexes start with the inherited methods, so a base class match is found first.
    const QMetaObject *meta = target->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() == name && method.parameterCount() == parameterCount)
            return i;
    }
    return -1;
}

} // namespace

bool ZVTargetAction::targetAnswersAction() const
{
    if (!m_target || m_action.isEmpty())
        return false;
    return findMethod(m_target, m_action, 1) >= 0 || findMethod(m_target, m_action, 0) >= 0;
}

bool ZVTargetAction::sendFrom(QObject *sender) const
{
    if (!m_target || m_action.isEmpty())
        return false;
    const int withSender = findMethod(m_target, m_action, 1);
    if (withSender >= 0) {
        const QMetaMethod method = m_target->metaObject()->method(withSender);
        const QMetaType parameter = method.parameterMetaType(0);
        // Only a QObject pointer parameter can take the sender; a member taking an int, for
        // example, is passed over for the bare one.
        if (parameter.flags().testFlag(QMetaType::PointerToQObject)) {
            const QByteArray typeName = method.parameterTypes().at(0);
            return method.invoke(m_target.data(), Qt::DirectConnection,
                                 QGenericArgument(typeName.constData(), &sender));
        }
    }
    const int bare = findMethod(m_target, m_action, 0);
    if (bare < 0)
        return false;
    return m_target->metaObject()->method(bare).invoke(m_target.data(), Qt::DirectConnection);
}
