/*
 * Finds the Resources folder and serves texts and images from it. The folder is an override set by
 * setResourcesPath() or else the one beside the loaded library, which is looked up once.
 * localizedString() fills a shared text table on first use and again when the language or the
 * override has changed. One mutex guards the override and the table; image() reads its files
 * afresh on every call.
 */
#include "QNBundle.h"

#include "platform/Localization.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>
#include <dlfcn.h>

namespace {

// The mutex covers the other fields. The texts are valid for the stored language only while loaded
// is true.
struct Tables
{
    QMutex mutex;
    QString overridePath;
    QString language;
    QHash<QString, QString> texts;
    bool loaded = false;
};

Tables &tables()
{
    static Tables t;
    return t;
}

// The folder of the library (or program) this code was linked into.
QString ownLibraryFolder()
{
    // dladdr names the file that contains a given address; passing a function of this code yields
    // the plug-in library instead of the host program.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&ownLibraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

QHash<QString, QString> readTable(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Unparsable JSON gives an empty object and so an empty table; a value that is not a string
    // becomes an empty text.
    const QJsonObject object = QJsonDocument::fromJson(f.readAll()).object();
    QHash<QString, QString> texts;
    for (auto it = object.begin(); it != object.end(); ++it)
        texts.insert(it.key(), it.value().toString());
    return texts;
}

} // namespace

namespace QNBundle {

QString resourcesPath()
{
    {
        // The lock ends with this block, before the folder lookup below.
        QMutexLocker lock(&tables().mutex);
        if (!tables().overridePath.isEmpty())
            return tables().overridePath;
    }
    static const QString bundled = [] {
        const QString path = ownLibraryFolder() + QStringLiteral("/Resources");
        return QFileInfo(path).isDir() ? path : QString();
    }();
    return bundled;
}

void setResourcesPath(const QString &path)
{
    QMutexLocker lock(&tables().mutex);
    tables().overridePath = path;
    // Forces a reload even when the language stays the same.
    tables().loaded = false;
}

QString localizedString(const QString &key)
{
    // Called before the lock is taken: resourcesPath() locks the same non-recursive mutex, and
    // calling it below would deadlock.
    const QString folder = resourcesPath();
    const QString language = platform::Localization::language();
    QMutexLocker lock(&tables().mutex);
    Tables &t = tables();
    if (!t.loaded || t.language != language) {
        // English is the base table; the language's own table goes over it.
        t.texts = readTable(folder + QStringLiteral("/en/Localizable.json"));
        if (language != QLatin1String("en")) {
            const QString short_ = language.section(QLatin1Char('_'), 0, 0);
            // The first file found wins and the search stops: for "pt_BR" that is the folder
            // pt_BR, and pt only if the first has no table.
            for (const QString &candidate : {language, short_}) {
                const QString file = folder + QLatin1Char('/') + candidate + QStringLiteral("/Localizable.json");
                if (QFileInfo::exists(file)) {
                    const auto own = readTable(file);
                    for (auto it = own.begin(); it != own.end(); ++it)
                        t.texts.insert(it.key(), it.value());
                    break;
                }
            }
        }
        t.language = language;
        t.loaded = true;
    }
    const auto it = t.texts.constFind(key);
    // An entry with an empty text counts as missing and shows its key.
    return it == t.texts.constEnd() || it->isEmpty() ? key : *it;
}

QPixmap image(const QString &name, qreal devicePixelRatio)
{
    const QString base = resourcesPath() + QStringLiteral("/images/") + name;
    if (QFileInfo::exists(base + QStringLiteral(".svg"))) {
        QSvgRenderer renderer(base + QStringLiteral(".svg"));
        if (!renderer.isValid())
            return {};
        // A 24 x 24 image at ratio 2 is painted on 48 x 48 pixels. The ratio is set after
        // painting, so the painter works in real pixels.
        QPixmap pixmap(renderer.defaultSize() * devicePixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        pixmap.setDevicePixelRatio(devicePixelRatio);
        return pixmap;
    }
    return QPixmap(base + QStringLiteral(".png"));
}

} // namespace QNBundle
