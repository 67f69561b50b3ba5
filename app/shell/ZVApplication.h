#pragma once
// The application's start-up and quit, run from main(). Answers the process
// exit code.

int runTandemoApplication(int argc, char **argv);
