#pragma once
// Logging in to the speech kit. One login serves the process; it reads its
// parameters ("key=value" items joined by commas: "appid" is required,
// "work_dir", "log" (the kit's own log file), "log_output" (0 none, 1 the
// file) and "log_level" are read) and starts loading the recognition model on
// a thread of its own, so the call returns at once.
//
// Answers MSP_SUCCESS, or MSP_ERROR_INVALID_PARA when the parameters are
// missing or name no "appid". A second login answers MSP_SUCCESS and changes
// nothing. User and password are not used.

#ifdef __cplusplus
extern "C" {
#endif

int MSPLogin(const char *usr, const char *pwd, const char *params);
// Ends the login; a session still open is ended first.
int MSPLogout(void);

#ifdef __cplusplus
}
#endif
