#include "plannerui/qt_korva_program.h"

int main(int argc, char** argv)
{
    return korva::RunKorva2(argc, argv);
}
