/*
 * Looks settings up in one store, with a map of initial values held here as the fallback. Writes
 * and reverts go straight to the store, and the store's change signal is passed on as this
 * object's own, so a write made elsewhere is announced the same way.
 */
#include "Utils/ZVUserDefaultsController.h"

#include <QCoreApplication>

ZVUserDefaultsController::ZVUserDefaultsController(platform::UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(&defaults)
{
    connect(m_defaults, &platform::UserDefaults::valueChanged, this, &ZVUserDefaultsController::valueChanged);
}

ZVUserDefaultsController *ZVUserDefaultsController::sharedUserDefaultsController()
{
    static ZVUserDefaultsController *controller = makeProcessWide(platform::UserDefaults::standard());
    return controller;
}

ZVUserDefaultsController *ZVUserDefaultsController::makeProcessWide(platform::UserDefaults &defaults)
{
    auto *controller = new ZVUserDefaultsController(defaults);
    // A thread move is legal only for an object without a parent, called from the thread it lives
    // on, and both hold for one just made here. Without an application object the controller stays
    // on the calling thread.
    if (QCoreApplication *application = QCoreApplication::instance())
        controller->moveToThread(application->thread());
    return controller;
}

void ZVUserDefaultsController::setInitialValues(const QVariantMap &values)
{
    m_initialValues = values;
}

QVariant ZVUserDefaultsController::value(const QString &key) const
{
    const QVariant stored = m_defaults->objectForKey(key);
    // A key found in neither place gives an invalid QVariant.
    return stored.isValid() ? stored : m_initialValues.value(key);
}

void ZVUserDefaultsController::setValue(const QVariant &value, const QString &key)
{
    m_defaults->setObjectForKey(value, key);
}

QVariantMap ZVUserDefaultsController::values() const
{
    // Layers go from weakest to strongest, since insert replaces: a key with initial 1, registered
    // 2 and stored 3 ends as 3.
    QVariantMap result = m_initialValues;
    const QVariantMap registered = m_defaults->registeredDefaults();
    for (auto it = registered.cbegin(); it != registered.cend(); ++it)
        result.insert(it.key(), it.value());
    const QVariantMap stored = m_defaults->persistentDomain();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

void ZVUserDefaultsController::revertToInitialValues()
{
    for (auto it = m_initialValues.cbegin(); it != m_initialValues.cend(); ++it)
        m_defaults->setObjectForKey(it.value(), it.key());
}
