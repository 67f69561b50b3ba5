#pragma once
// A recognition session of the speech kit: one at a time per process.
//
// QISRSessionBegin reads the session parameters ("key = value" items joined
// by commas): "sample_rate" must be 16000 (16-bit mono linear PCM),
// "result_encoding" "gb2312" (the default) or "utf8", "vad_bos" and
// "vad_eos" in milliseconds (5000 by default); "sub", "domain", "accent" and
// "result_type" are accepted, and every session recognizes US English, the
// one model there is. A second begin while a session is open answers
// MSP_ERROR_INVALID_OPERATION; begin before a login MSP_ERROR_NOT_INIT.
//
// QISRAudioWrite queues the bytes and returns at once: a WAV header at the
// start of the session's audio is skipped, the rest is recognized on the
// session's own thread. It answers in epStatus MSP_EP_AFTER_SPEECH once no
// speech began within "vad_bos" ms, or silence has lasted "vad_eos" ms after
// speech; audio written after that is dropped. The closing write (status
// MSP_AUDIO_SAMPLE_LAST) ends the audio; writes after it answer
// MSP_ERROR_INVALID_OPERATION.
//
// Results: one piece per stretch of speech, through the result callback on
// the session's thread, encoded as "result_encoding" asks; every piece but the
// first starts with a blank. After the closing write the last call carries
// MSP_REC_STATUS_COMPLETE, with the last piece or with no bytes. The error
// callback reports a failure of the session (a model that cannot be loaded).
//
// QISRSessionEnd stops the session; once it has returned, none of the
// session's callbacks runs any more. A session id stays a valid text for the
// life of the process, so a write racing with the end is answered
// MSP_ERROR_INVALID_HANDLE rather than reading freed memory.

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*recog_result_ntf_handler)(const char *sessionID, const char *result, int resultLen, int resultStatus,
                                         void *userData);
typedef void (*recog_status_ntf_handler)(const char *sessionID, int type, int status, int param1, const void *param2,
                                         void *userData);
typedef void (*recog_error_ntf_handler)(const char *sessionID, int errorCode, const char *detail, void *userData);

const char *QISRSessionBegin(const char *grammarList, const char *params, int *errorCode);
int QISRRegisterNotify(const char *sessionID, recog_result_ntf_handler rsltCb, recog_status_ntf_handler statusCb,
                       recog_error_ntf_handler errCb, void *userData);
int QISRAudioWrite(const char *sessionID, const void *waveData, unsigned int waveLen, int audioStatus, int *epStatus,
                   int *recogStatus);
int QISRSessionEnd(const char *sessionID, const char *hints);

#ifdef __cplusplus
}
#endif
