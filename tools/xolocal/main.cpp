// xolocal: the command-line tool. Everything it does lives in Commands.h.
#include "tools/xolocal/Commands.h"

#include <iostream>

int main(int argc, char** argv) {
    return xo::xolocal::Run(argc, argv, std::cout, std::cerr);
}
