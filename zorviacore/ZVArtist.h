#pragma once
// An artist of the phone's music: a name and the songs tagged with it, as
// children. The library makes one per artist tag; pages make their own to
// regroup songs. Nothing of it is sent to the phone.

#include "zorviacore/ZVFile.h"

class ZVArtist : public ZVFile
{
public:
    ZVArtist() = default;
    explicit ZVArtist(const QString &name) { setName(name); }

    QString className() const override { return QStringLiteral("ZVArtist"); }
    ZVFilePtr copy() const override { return std::make_shared<ZVArtist>(*this); }
};
using ZVArtistPtr = std::shared_ptr<ZVArtist>;
