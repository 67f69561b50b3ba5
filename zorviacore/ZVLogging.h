#pragma once
// The framework's log category ("zorvia.core"); the library sits below the
// application's logger, so it logs through Qt's categories, which the
// application routes like any other Qt message.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcZorvia)
