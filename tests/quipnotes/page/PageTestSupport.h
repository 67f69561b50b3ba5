#pragma once
// What the notes page tests share: the plug-in's own texts and images from the
// built bundle (in English), and a page whose note helper is absent or real.

#include "QNBundle.h"
#include "QNMainViewController.h"
#include "core/QNHelperChannel.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace pagetest {

// The Resources folder of the built plug-in bundle.
inline QString bundleResources()
{
    return testsupport::binaryDir() + QStringLiteral("/../lib/tandemo/plugins/Quipnotes.plugin/Contents/Resources");
}

// Uses the built bundle's texts in English for the test's scope.
class BundleTexts
{
public:
    BundleTexts()
    {
        platform::Localization::setLanguage(QStringLiteral("en"));
        QNBundle::setResourcesPath(bundleResources());
    }
    ~BundleTexts()
    {
        QNBundle::setResourcesPath(QString());
        platform::Localization::setLanguage(QString());
    }
};

// A page whose helper never answers: a socket nobody serves and no program.
inline std::unique_ptr<QNMainViewController> pageWithoutHelper(const testsupport::TempDir &dir)
{
    return std::make_unique<QNMainViewController>(
        nullptr, QNHelperConnection::Endpoint{dir.filePath(QStringLiteral("nobody.sock")), {}, {}});
}

// Counts the posts of one notification while it lives.
class PostCounter
{
public:
    explicit PostCounter(const QString &name)
    {
        platform::NotificationCenter::defaultCenter().addObserver(&m_owner, name, nullptr,
                                                                  [this](const platform::Notification &n) {
                                                                      ++count;
                                                                      last = n;
                                                                  });
    }
    ~PostCounter() { platform::NotificationCenter::defaultCenter().removeObserver(&m_owner); }
    int count = 0;
    platform::Notification last;

private:
    QObject m_owner;
};

// A count record with every field given.
inline QNCountModelPtr counts(qint64 all, qint64 blue = 0, qint64 red = 0, qint64 yellow = 0, qint64 green = 0,
                              qint64 purple = 0, qint64 scheduled = 0, qint64 completed = 0, qint64 trash = 0)
{
    auto c = std::make_shared<QNCountModel>();
    c->count = all;
    c->blue_count = blue;
    c->red_count = red;
    c->yellow_count = yellow;
    c->green_count = green;
    c->purple_count = purple;
    c->scheduled_count = scheduled;
    c->completed_count = completed;
    c->trash_count = trash;
    return c;
}

} // namespace pagetest
