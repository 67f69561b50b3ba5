/*
 * Hands the command line to runTandemoApplication() and returns its result as the exit code.
 */
#include "shell/ZVApplication.h"

int main(int argc, char **argv)
{
    return runTandemoApplication(argc, argv);
}
