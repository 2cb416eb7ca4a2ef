#include "preset_tool.h"

#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return korvell::runPresetTool(args, std::cout, std::cerr);
}
