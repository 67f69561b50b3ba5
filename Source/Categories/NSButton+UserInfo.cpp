/*
 * Keeps both values as dynamic properties on the button itself, keyed by the two strings below, so
 * setters and getters meet only through those names. Setters ignore a null button; getters answer
 * as if nothing was stored.
 */
#include "Categories/NSButton+UserInfo.h"

namespace NSButtonUserInfo {

namespace {
constexpr const char *kTdUserInfoKey = "kTdUserInfoKey";
constexpr const char *kTdIsSelectedKey = "kTdIsSelectedKey";
} // namespace

void setTdUserInfo(QAbstractButton *button, const QVariant &userInfo)
{
    if (button)
        button->setProperty(kTdUserInfoKey, userInfo);
}

QVariant tdUserInfo(const QAbstractButton *button)
{
    return button ? button->property(kTdUserInfoKey) : QVariant();
}

void setTdIsSelected(QAbstractButton *button, bool selected)
{
    if (button)
        button->setProperty(kTdIsSelectedKey, selected);
}

bool tdIsSelected(const QAbstractButton *button)
{
    return button && button->property(kTdIsSelectedKey).toBool();
}

} // namespace NSButtonUserInfo
