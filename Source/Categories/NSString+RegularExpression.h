#pragma once
// Checks of the cloud login form's account and password fields. Each pattern
// must match the whole text. As in the ICU expressions the server side was
// written against, "\d" admits every Unicode decimal digit (Arabic-Indic,
// full-width …), not only 0-9. A missing (null) text is invalid.

#include <QString>

namespace NSStringRegularExpression {

// An 11-digit mainland mobile number: "1", one of 3-9, nine more digits.
bool isValidPhoneNumber(const QString &text);
// 5 to 11 decimal digits.
bool isValidGlobalPhoneNumber(const QString &text);
bool isValidEmail(const QString &text);
// 6 to 16 UTF-16 code units.
bool isValidPassword(const QString &text);

} // namespace NSStringRegularExpression
