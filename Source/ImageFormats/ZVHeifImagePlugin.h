#pragma once
// The Qt image plug-in for HEIC/HEIF photos, the format phones save by
// default. Answers for the "heic" and "heif" formats and for any device whose
// content is a HEIF file, whatever its name says.

#include <QImageIOPlugin>

class ZVHeifImagePlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "ZVHeifImagePlugin.json")

public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override;
    QImageIOHandler *create(QIODevice *device, const QByteArray &format = QByteArray()) const override;
};
