#pragma once
// A photo on the phone.

#include "zorviacore/ZVVisualFile.h"

class ZVImageFile : public ZVVisualFile
{
public:
    ZVImageFile() { setType(TypeImage); }
    explicit ZVImageFile(const QString &path) : ZVVisualFile(path) { setType(TypeImage); }

    QString className() const override { return QStringLiteral("ZVImageFile"); }
    Kind kind() const override { return Kind::Image; }
    ZVFilePtr copy() const override { return std::make_shared<ZVImageFile>(*this); }

    // The phone's per-photo attributes in the form it stores them.
    static QString imageFileExtDataWithStarredOrientationUpdateTime(bool starred, qint64 orientation,
                                                                    qint64 updateTime);
};
using ZVImageFilePtr = std::shared_ptr<ZVImageFile>;
