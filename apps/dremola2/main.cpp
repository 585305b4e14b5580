/*
 * Hands the command line on unchanged and returns RunDremola2's result as the exit code.
 */
#include "substui/qt_dremola2_program.h"

int main(int argc, char** argv)
{
    return korva::RunDremola2(argc, argv);
}
