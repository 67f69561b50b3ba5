#pragma once
// The icons of one file model: the file-type and folder icons of the desktop,
// and for a phone folder that belongs to a known app its app-folder icon,
// either a picture shipped with the application or the app's icon fetched
// once from the icon server and kept in the icon cache. It lives inside its
// model and keeps the downloaded icon, its name and the running download in
// the model's guarded fields, because the download answers on the
// downloader's thread. A running download keeps the model alive.

#include <QImage>
#include <QString>

class ZVDeviceClient;
class ZVViewModel;

class ZVViewModelIcons
{
public:
    explicit ZVViewModelIcons(ZVViewModel &model) : m_model(model) {}

    QImage icon();
    QImage smallIcon() const;
    bool hasAppIcon() const;
    void loadIcon(ZVDeviceClient *client);
    void cancelLoadIcon();
    void cleanupAppIcon();
    QImage specialFolderIconWithName(const QString &name) const;
    void renderAppIconWithName(const QImage &image, const QString &name);

private:
    ZVViewModel &m_model;
    // The desktop's icon, made once on the main thread.
    QImage m_largeIcon;
};
