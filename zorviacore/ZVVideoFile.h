/*
 * Gives a visual file the video type in both constructors, so one built without a path is also a
 * video; copies are new ZVVideoFile objects.
 */
#pragma once
// A video on the phone.

#include "zorviacore/ZVVisualFile.h"

class ZVVideoFile : public ZVVisualFile
{
public:
    ZVVideoFile() { setType(TypeVideo); }
    explicit ZVVideoFile(const QString &path) : ZVVisualFile(path) { setType(TypeVideo); }

    QString className() const override { return QStringLiteral("ZVVideoFile"); }
    Kind kind() const override { return Kind::Video; }
    ZVFilePtr copy() const override { return std::make_shared<ZVVideoFile>(*this); }
};
using ZVVideoFilePtr = std::shared_ptr<ZVVideoFile>;
