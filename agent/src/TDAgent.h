#pragma once
// The login-item agent: watches the USB bus and starts the application when a
// listed phone is plugged in. One agent runs per user; a second start exits at
// once with AgentAlreadyRunning. Answers the process exit code.

namespace tdagent {
inline constexpr int AgentAlreadyRunning = 1;
}

int runTandemoAgent(int argc, char **argv);
