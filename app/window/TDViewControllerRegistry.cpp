/*
 * Maps page class names to functions that build a new page, so a page can be opened from a string
 * alone. One hash, filled on first use with the application's own classes, stands behind every
 * function here: registering and unregistering edit it, lookup and creation read it. No lock
 * guards the hash, so calls must stay on one thread.
 */
#include "window/TDViewControllerRegistry.h"

#include "connect/ZVIntroViewController.h"
#include "files/ZVDownloadViewController.h"
#include "files/ZVFileViewController.h"
#include "home/TDDeviceViewController.h"
#include "home/TDMacEntranceViewController.h"
#include "media/ZVAudioViewController.h"
#include "media/clipboard/ZVClipboardController.h"
#include "photos/browser/ZVPhotoLocalViewController.h"
#include "photos/browser/ZVPhotoPhoneViewController.h"
#include "video/ZVVideoViewController.h"

#include <QHash>
#include <QStringList>

namespace {

using TDViewControllerRegistry::Factory;

// T needs a default constructor and QObject as a base. The page is made without a parent, so
// nothing deletes it until the caller takes charge of it.
template <class T>
Factory make()
{
    return [] { return static_cast<QObject *>(new T()); };
}

// A function-local static is built on the first call, so registerClass() works even from another
// file's static initialiser.
QHash<QString, Factory> &table()
{
    // The application's own page classes; each page class adds its line here.
    static QHash<QString, Factory> classes = [] {
        QHash<QString, Factory> t;
        t.insert(QStringLiteral("ZVVideoViewController"), make<ZVVideoViewController>());
        t.insert(QStringLiteral("ZVIntroViewController"), make<ZVIntroViewController>());
        t.insert(QStringLiteral("TDDeviceViewController"), make<TDDeviceViewController>());
        t.insert(QStringLiteral("TDMacEntranceViewController"), make<TDMacEntranceViewController>());
        t.insert(QStringLiteral("ZVPhotoLocalViewController"), make<ZVPhotoLocalViewController>());
        t.insert(QStringLiteral("ZVPhotoPhoneViewController"), make<ZVPhotoPhoneViewController>());
        t.insert(QStringLiteral("ZVClipboardController"), make<ZVClipboardController>());
        t.insert(QStringLiteral("ZVAudioViewController"), make<ZVAudioViewController>());
        t.insert(QStringLiteral("ZVFileViewController"), make<ZVFileViewController>());
        t.insert(QStringLiteral("ZVDownloadViewController"), make<ZVDownloadViewController>());
        return t;
    }();
    return classes;
}

} // namespace

namespace TDViewControllerRegistry {

void registerClass(const QString &name, Factory factory)
{
    // The factory must hold something callable, because create() calls it unchecked. Replacing a
    // built-in entry drops it for good: a later unregisterClass() leaves the name unknown and does
    // not bring the old factory back.
    table().insert(name, std::move(factory));
}

void unregisterClass(const QString &name)
{
    table().remove(name);
}

bool hasClass(const QString &name)
{
    return table().contains(name);
}

QObject *create(const QString &name)
{
    const auto it = table().constFind(name);
    return it == table().constEnd() ? nullptr : (*it)();
}

bool isPlannedButNotBuilt(const QString &name)
{
    // The pages the sidebar's rows name that later versions bring; a class
    // registered under one of these names always wins.
    static const QStringList planned = {
        QStringLiteral("ZVAudioViewController"),    QStringLiteral("ZVVideoViewController"),
        QStringLiteral("ZVDownloadViewController"), QStringLiteral("ZVFileViewController"),
        QStringLiteral("ZVClipboardController"),
    };
    // The starting table holds all five planned names, so this is true only after one of them has
    // been unregistered.
    return !hasClass(name) && planned.contains(name);
}

} // namespace TDViewControllerRegistry
