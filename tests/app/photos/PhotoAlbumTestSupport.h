#pragma once
// What the album model tests share: photos of the phone's camera folder made
// as the phone lists them, their file models, and readable lists of names.

#include "content/ZVViewModel.h"
#include "zorviacore/ZVImageFile.h"

#include <QDateTime>
#include <QStringList>
#include <initializer_list>

namespace photoalbumtest {

inline const QString CameraPath = QStringLiteral("/storage/emulated/0/DCIM/Camera");
inline const QString CameraUni = QStringLiteral("/ROOT__DIR/DCIM/Camera/");

// A list of texts from literals (the code base allows no implicit conversion).
inline QStringList S(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *text : texts)
        out << QString::fromUtf8(text);
    return out;
}

// Literal texts for table rows.
struct Texts
{
    Texts() = default;
    Texts(std::initializer_list<const char *> texts) : list(S(texts)) {}
    QStringList list;
};

// A photo of the camera folder, with its uniPath.
inline ZVImageFilePtr photo(const QString &name, const QDateTime &created, qint64 size = 10)
{
    auto file = std::make_shared<ZVImageFile>(CameraPath + QLatin1Char('/') + name);
    file->setUniPath(CameraUni + name);
    file->setCreatedDate(created);
    file->setSize(size);
    return file;
}

inline ZVViewModelPtr model(const ZVFilePtr &file)
{
    return ZVViewModel::initWithZVFileWithClient(file, nullptr);
}

inline QStringList names(const ZVViewModelList &items)
{
    QStringList out;
    for (const ZVViewModelPtr &item : items)
        out << (item ? item->zvfile()->name() : QStringLiteral("(null)"));
    return out;
}

inline QStringList names(const ZVFileList &files)
{
    QStringList out;
    for (const ZVFilePtr &file : files)
        out << file->name();
    return out;
}

} // namespace photoalbumtest
