// herdnote: shows the methods guide's four information pages, then hands
// over to its main-menu module.
#include "frontend/FrontEndMain.hpp"
#include "herdnote/Script.hpp"

namespace {

constexpr herd::FrontEndWords kWords{
    .help =
        "Usage: herdnote [--help | --version]\n"
        "Shows the HERDNOTE methods guide's four information pages on the terminal,\n"
        "then starts the guide's main menu, the module file HRNT40MM.TBC in the\n"
        "current directory. Press Enter at each page to go on; Ctrl+\\ ends the run.\n"
        "Any other argument is ignored. See herdnote(1).",
    .name = "herdnote",
};

}  // namespace

int main(int argc, char** argv) { return herd::frontEndMain(argc, argv, herd::herdnote::script(), kWords); }
