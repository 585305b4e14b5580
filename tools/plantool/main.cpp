// plantool: checks, rewrites and summarises plan files without a display.
#include "plantool/plan_tool.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return korva::plantool::RunPlanTool(arguments, std::cout, std::cerr);
}
