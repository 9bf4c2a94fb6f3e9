/*
 * Passes the command line to runPexo and returns its result.
 */
#include "pexo/window/pexo_program.h"

int main(int argc, char* argv[])
{
    return NPexo::runPexo(argc, argv);
}
