/*
 * Asks a fixed path and adds no user id or parameters.
 */
#include "network/ZVVKFetchEMKRequest.h"

QString ZVVKFetchEMKRequest::url() const
{
    return urlWithHostTypeAndPath(4, QStringLiteral("/v1/user/fetch-info"));
}
