/*
 * Returns the stored address unchanged, with no protocol or configured host added.
 */
#include "network/ZVFetchAvatarRequest.h"

ZVFetchAvatarRequest::ZVFetchAvatarRequest(const QString &avatarURL) : m_avatarURL(avatarURL) {}

QString ZVFetchAvatarRequest::url() const
{
    return m_avatarURL;
}
