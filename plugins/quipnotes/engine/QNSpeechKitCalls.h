#pragma once
// The speech kit's calls as the recognizer makes them: one object, so a test
// can stand a scripted kit in for the real one. The default members call the
// kit's C functions; pauseAfterWrite() is the 10 ms pause that follows every
// audio write, which a test may count instead of waiting.

#include "speechkit/qisr.h"

#include <memory>

class QNSpeechKitCalls
{
public:
    virtual ~QNSpeechKitCalls() = default;

    // The real kit of the process.
    static std::shared_ptr<QNSpeechKitCalls> kit();

    virtual int MSPLogin(const char *usr, const char *pwd, const char *params);
    virtual const char *QISRSessionBegin(const char *grammarList, const char *params, int *errorCode);
    virtual int QISRRegisterNotify(const char *sessionID, recog_result_ntf_handler rsltCb,
                                   recog_status_ntf_handler statusCb, recog_error_ntf_handler errCb, void *userData);
    virtual int QISRAudioWrite(const char *sessionID, const void *waveData, unsigned int waveLen, int audioStatus,
                               int *epStatus, int *recogStatus);
    virtual int QISRSessionEnd(const char *sessionID, const char *hints);
    virtual void pauseAfterWrite();
};
