#pragma once
// A controller over one settings store for controls bound to settings: it
// answers a key's value with a fallback to its initial values, writes changes
// to the store at once, can put the initial values back, and tells about every
// change of a key (from this controller or straight through the store).
// Use it from the main thread; the store itself is thread-safe.

#include "platform/UserDefaults.h"

#include <QObject>
#include <QVariant>
#include <QVariantMap>

class ZVUserDefaultsController : public QObject
{
    Q_OBJECT
public:
    explicit ZVUserDefaultsController(platform::UserDefaults &defaults, QObject *parent = nullptr);

    // The controller over the application's standard settings.
    static ZVUserDefaultsController *sharedUserDefaultsController();
    // A controller that lives as long as the process, on the application's
    // thread whichever thread asked first.
    static ZVUserDefaultsController *makeProcessWide(platform::UserDefaults &defaults);

    platform::UserDefaults &defaults() const { return *m_defaults; }

    QVariantMap initialValues() const { return m_initialValues; }
    void setInitialValues(const QVariantMap &values);

    // The store's value (set or registered), else the initial value.
    QVariant value(const QString &key) const;
    void setValue(const QVariant &value, const QString &key);
    // Every key of the store and of the initial values with its current value.
    QVariantMap values() const;

    // Sets every key of the initial values back to its initial value.
    void revertToInitialValues();

Q_SIGNALS:
    void valueChanged(const QString &key);

private:
    platform::UserDefaults *m_defaults;
    QVariantMap m_initialValues;
};
