// The module the C++ main menu starts for "About": it writes its constants
// part (what the module file says of itself) in colour under the menu and
// hands back to the menu at the next key.
#include <string>

#include <herdan/Module.hpp>

int main() {
  herdan::runModule([](herdan::Module& module) {
    const auto about = module.constants();
    module.moveTo(12, 1);
    module.setAttribute(0x0A);  // light green on black
    module.writeText(std::string(about.begin(), about.end()));
    module.setAttribute(0x07);
    module.moveTo(13, 1);
    module.writeText("Any key goes back to the menu");
    module.readKey();
    module.handOver("HRDN40MM.XMN", 3201);
  });
}
