/*
 * Defines the category with info as its lowest level enabled by default.
 */
#include "zorviacore/ZVLogging.h"

Q_LOGGING_CATEGORY(lcZorvia, "zorvia.core", QtInfoMsg)
