// herdan: shows the package's three information pages, then hands over to
// its main-menu module.
#include "frontend/FrontEndMain.hpp"
#include "herdan/Script.hpp"

namespace {

constexpr herd::FrontEndWords kWords{
    .help =
        "Usage: herdan [--help | --version]\n"
        "Shows HERDAN's three information pages on the terminal, then starts the\n"
        "package's main menu, the module file HRDN40MM.XMN in the current directory.\n"
        "Press Enter at each page to go on; Ctrl+\\ ends the run.\n"
        "Any other argument is ignored. See herdan(1).",
    .name = "herdan",
};

}  // namespace

int main(int argc, char** argv) { return herd::frontEndMain(argc, argv, herd::herdan::script(), kWords); }
