#pragma once
// Two values attached to any button without subclassing it: a user-info
// value and a selected flag. They live as long as the button.

#include <QAbstractButton>
#include <QVariant>

namespace NSButtonUserInfo {

// An invalid value removes the user info.
void setTdUserInfo(QAbstractButton *button, const QVariant &userInfo);
QVariant tdUserInfo(const QAbstractButton *button);
void setTdIsSelected(QAbstractButton *button, bool selected);
// False when never set.
bool tdIsSelected(const QAbstractButton *button);

} // namespace NSButtonUserInfo
