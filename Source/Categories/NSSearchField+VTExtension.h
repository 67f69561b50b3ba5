#pragma once
// The one way the application sets a search field's placeholder; a field that
// is gone is logged and left alone.

#include <QLineEdit>
#include <QString>

namespace NSSearchFieldVTExtension {

void setPlaceholderString(QLineEdit *field, const QString &placeholder);

} // namespace NSSearchFieldVTExtension
