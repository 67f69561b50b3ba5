#pragma once
// The login-item agent: watches the USB bus and starts the application when a
// listed phone is plugged in. Answers the process exit code.

int runTandemoAgent(int argc, char **argv);
