/*
 * Forwards each call to the speech kit's C function of the same name and returns its answer
 * unchanged, so replacing this object replaces the whole kit for its user.
 */
#include "engine/QNSpeechKitCalls.h"

#include "speechkit/msp_cmn.h"

#include <QThread>

std::shared_ptr<QNSpeechKitCalls> QNSpeechKitCalls::kit()
{
    // One object for the process, built on the first call; C++ makes that first call thread-safe.
    static const std::shared_ptr<QNSpeechKitCalls> calls = std::make_shared<QNSpeechKitCalls>();
    return calls;
}

int QNSpeechKitCalls::MSPLogin(const char *usr, const char *pwd, const char *params)
{
    // The leading :: picks the kit's C function. Without it this member would call itself without
    // end, here and in the members below.
    return ::MSPLogin(usr, pwd, params);
}

const char *QNSpeechKitCalls::QISRSessionBegin(const char *grammarList, const char *params, int *errorCode)
{
    return ::QISRSessionBegin(grammarList, params, errorCode);
}

int QNSpeechKitCalls::QISRRegisterNotify(const char *sessionID, recog_result_ntf_handler rsltCb,
                                         recog_status_ntf_handler statusCb, recog_error_ntf_handler errCb,
                                         void *userData)
{
    return ::QISRRegisterNotify(sessionID, rsltCb, statusCb, errCb, userData);
}

int QNSpeechKitCalls::QISRAudioWrite(const char *sessionID, const void *waveData, unsigned int waveLen, int audioStatus,
                                     int *epStatus, int *recogStatus)
{
    return ::QISRAudioWrite(sessionID, waveData, waveLen, audioStatus, epStatus, recogStatus);
}

int QNSpeechKitCalls::QISRSessionEnd(const char *sessionID, const char *hints)
{
    return ::QISRSessionEnd(sessionID, hints);
}

void QNSpeechKitCalls::pauseAfterWrite()
{
    // Blocks the calling thread.
    QThread::msleep(10);
}
