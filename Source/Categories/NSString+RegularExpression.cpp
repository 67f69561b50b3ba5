/*
 * Checks the form of phone numbers, email addresses and passwords. The patterns are compiled once,
 * on first use, and must cover the whole text; a password is judged by length alone.
 */
#include "Categories/NSString+RegularExpression.h"

#include <QRegularExpression>

namespace NSStringRegularExpression {

namespace {

bool wholeTextMatches(const QString &text, const QRegularExpression &expression)
{
    return !text.isNull() && expression.match(text).hasMatch();
}

QRegularExpression wholeTextExpression(const QString &pattern)
{
    // The anchoring matters because a bare $ also matches before a final line break. With Unicode
    // properties on, \d and \w accept digits and letters beyond ASCII.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::UseUnicodePropertiesOption);
}

} // namespace

// Eleven digits in all: a 1, a digit from 3 to 9, then nine more.
bool isValidPhoneNumber(const QString &text)
{
    static const QRegularExpression expression = wholeTextExpression(QStringLiteral("^(1[3456789])\\d{9}$"));
    return wholeTextMatches(text, expression);
}

bool isValidGlobalPhoneNumber(const QString &text)
{
    static const QRegularExpression expression = wholeTextExpression(QStringLiteral("^\\d{5,11}$"));
    return wholeTextMatches(text, expression);
}

bool isValidEmail(const QString &text)
{
    static const QRegularExpression expression =
        wholeTextExpression(QStringLiteral("^[\\w%+-.]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,25}$"));
    return wholeTextMatches(text, expression);
}

bool isValidPassword(const QString &text)
{
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    return !text.isNull() && text.size() >= 6 && text.size() <= 16;
}

} // namespace NSStringRegularExpression
