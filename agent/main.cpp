/*
 * Hands the command line to runTandemoAgent and returns its exit code.
 */
#include "TDAgent.h"

int main(int argc, char **argv)
{
    return runTandemoAgent(argc, argv);
}
