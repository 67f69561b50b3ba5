/*
 * Checks the built plug-in bundle on disk, found relative to the test binary: its Info.json must
 * carry the bundle's name, and the library it names must exist under Contents.
 */
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

TEST(QuipnotesBundleTest, BundleIsLaidOutWithMetadataAndModule)
{
    const QString contents =
        testsupport::binaryDir() + QStringLiteral("/../lib/tandemo/plugins/Quipnotes.plugin/Contents");
    const QJsonObject info =
        QJsonDocument::fromJson(testsupport::readFile(contents + QStringLiteral("/Info.json"))).object();
    EXPECT_EQ(info.value(QStringLiteral("CFBundleName")).toString(), QStringLiteral("Quipnotes"));
    EXPECT_TRUE(QFileInfo::exists(contents + QLatin1Char('/') + info.value(QStringLiteral("Library")).toString()));
}
