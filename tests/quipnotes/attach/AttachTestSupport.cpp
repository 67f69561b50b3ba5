/*
 * Gives the widget tests one screenshots folder inside the build folder, creating it when needed.
 */
#include "AttachTestSupport.h"

#include "support/TestSupport.h"

#include <QDir>

namespace attachtest {

QString screenshotFolder()
{
    const QString folder = testsupport::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder;
}

} // namespace attachtest
