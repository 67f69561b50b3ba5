// The module's one entry point: the application resolves it by name after
// loading the module, and owns the view it answers.
#include "ZVWebEngineLoginView.h"

extern "C" Q_DECL_EXPORT ZVLoginWebView *tandemoCreateLoginWebView(const QRect &frame,
                                                                   const QList<QSslCertificate> &trusted)
{
    return new ZVWebEngineLoginView(frame, trusted);
}
