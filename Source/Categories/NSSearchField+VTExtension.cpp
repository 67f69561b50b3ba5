/*
 * Sets a search field's placeholder text; a null field is logged at debug level and the call
 * returns before using it.
 */
#include "Categories/NSSearchField+VTExtension.h"

#include "Utils/ZVLogger.h"

namespace NSSearchFieldVTExtension {

void setPlaceholderString(QLineEdit *field, const QString &placeholder)
{
    if (!field) {
        ZVLogger::debug(QStringLiteral("setPlaceholderString e=%1").arg(QStringLiteral("no search field")));
        return;
    }
    field->setPlaceholderText(placeholder);
}

} // namespace NSSearchFieldVTExtension
