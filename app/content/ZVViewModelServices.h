#pragma once
// What the file and album model needs from the application around it: the
// table of phone folders that belong to known apps, whether the internet is
// reachable, and the image downloader that fetches app icons. The application
// installs its own at start-up; until then the table is empty, the network
// counts as unreachable and nothing is downloaded. Tests install their own.
// Setters are for start-up (and tests); the getters are safe from any thread.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class ZVViewModelServices
{
public:
    // (URL, identifier, downloaded bytes or none); may run on any thread.
    using DownloadCompletion = std::function<void(const QUrl &url, const QString &uuid, const QByteArray &data)>;
    using DownloadFunction =
        std::function<void(const QUrl &url, const QString &uuid, const DownloadCompletion &completion)>;
    using CancelFunction = std::function<void(const QString &uuid)>;

    // Folder key (lower-cased phone path below the storage root) → the app's
    // entry ("id", "imagename", "name_en", "name_ch").
    static QVariantMap appFolderTable();
    static void setAppFolderTableSource(std::function<QVariantMap()> source);
    // The entry of one folder key; empty when there is none.
    static QVariantMap appFolderEntry(const QString &rootRelativePath);

    static bool connectionOK();
    static void setConnectionSource(std::function<bool()> source);

    // False when no downloader is installed (then nothing is started).
    static bool downloadImageWithUUIDCallback(const QUrl &url, const QString &uuid,
                                              const DownloadCompletion &completion);
    static void cancelDownloadImageWithUUID(const QString &uuid);
    static void setImageDownloader(DownloadFunction download, CancelFunction cancel);

    // The maker's app-icon server; the icon of an app lies at
    // "/drawable/<id>/icon_provided_by_orvello.png" below it.
    static QUrl appIconServer();
    static void setAppIconServer(const QUrl &server);
    static QUrl appIconURLForAppId(const QString &appId);

    // Back to the defaults above.
    static void reset();
};
