#pragma once
// A certificate and key made for one run of the fake cloud, for the names
// 127.0.0.1 and localhost, valid for two days. Made with the openssl command
// (package openssl), never shipped: the process under test trusts it through
// the trusted-certificate setting, which only adds it to the system's list.

#include <QString>

class ZVFakeCloudCertificate
{
public:
    // Writes "cloud-cert.pem" and "cloud-key.pem" (0600) into the folder;
    // false, with the reason in error, when openssl failed.
    static bool makeInFolder(const QString &folder, QString *error);
    static QString certificatePath(const QString &folder);
    static QString keyPath(const QString &folder);
};
