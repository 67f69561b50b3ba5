#pragma once
// A folder on the phone. Its children are filled by a listing; it is also the
// form in which callers name a target folder (only the path matters then).

#include "zorviacore/ZVFile.h"

class ZVDirectoryFile : public ZVFile
{
public:
    ZVDirectoryFile() { setType(TypeDirectory); }
    explicit ZVDirectoryFile(const QString &path) : ZVFile(path) { setType(TypeDirectory); }

    static std::shared_ptr<ZVDirectoryFile> directoryWithPath(const QString &path)
    {
        return std::make_shared<ZVDirectoryFile>(path);
    }

    bool isDirectory() const override { return true; }
    QString className() const override { return QStringLiteral("ZVDirectoryFile"); }
    Kind kind() const override { return Kind::Directory; }
    ZVFilePtr copy() const override { return std::make_shared<ZVDirectoryFile>(*this); }
};
using ZVDirectoryFilePtr = std::shared_ptr<ZVDirectoryFile>;
