// herd-modcheck FILE: prints a module file's header fields and what the
// hand-over would decide for it, with the same loader the front-ends run:
// "ok", or "error N: <reason>". The name is completed as the hand-over
// completes it; the checks are made as a program holding the memory a
// front-end takes, with the coprocessor in use unless "87" says no.
//
// herd-modcheck --help and --version answer on the standard output; a file
// of either name is checked as ./--help.
//
// Exit status: 0 when the hand-over would start the module, 1 when it would
// report an error, 2 when the command line is wrong.
#include <cstdio>
#include <iostream>
#include <span>
#include <string>
#include <string_view>

#include "console/EnvironmentSwitch.hpp"
#include "platform/linux/ModuleFile.hpp"
#include "platform/linux/ProcessServices.hpp"
#include "run/ModuleHandOver.hpp"
#include "run/ModuleName.hpp"
#include "run/MemoryLimits.hpp"

namespace {

constexpr const char* kUsage = "usage: herd-modcheck FILE\n       herd-modcheck --help | --version\n";
constexpr const char* kHelp =
    "Prints a module file's header fields and what the hand-over would decide\n"
    "for it: \"ok\", or \"error N: reason\". A name without a full stop in its\n"
    "last four bytes gets \".TBC\", as the hand-over completes it. Exit status:\n"
    "0 for ok, 1 for an error, 2 for a wrong command line. See herd-modules(1).\n";

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

std::string flagWords(std::uint16_t flags) {
  std::string words;
  if ((flags & herd::kFlagNeedsCoprocessor) != 0) words += " needs-coprocessor";
  if ((flags & herd::kFlagBreakHonoured) != 0) words += " break-honoured";
  return words;
}

void printHeader(const herd::ModuleLoad& load) {
  const herd::ModuleHeader& h = *load.header;
  std::cout << "kind              "
            << (load.headerOffset == 0 ? std::string("module file")
                                       : "program file, module header at offset " + std::to_string(load.headerOffset))
            << "\n"
            << "header format     " << h.format << "\n"
            << "run-time version  " << hex(h.runtimeVersion, 4) << "\n"
            << "run-time edition  " << hex(h.runtimeEdition, 2) << "\n"
            << "flags             " << hex(h.flags, 4) << flagWords(h.flags) << "\n"
            << "compatibility     " << hex(h.compatibilityStamp, 4) << "\n"
            << "code size         " << h.codeSize << "\n"
            << "data size         " << h.dataSize << "\n"
            << "constants size    " << h.constantsSize << "\n"
            << "relocations       " << h.relocationCount << "\n"
            << "memory needed     " << h.memoryNeeded << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string_view argument = argv[1];
  if (argument == "--help" || argument == "--version") {
    std::cout << (argument == "--help" ? std::string(kUsage) + kHelp : "herd-modcheck " HERD_VERSION "\n")
              << std::flush;
    return std::cout ? 0 : 1;
  }
  // The memory a front-end would hold here, under this process's limits.
  herd::ProcessServices process;
  const herd::HandOverLimits limits{process.takeMemory(herd::kProgramMemory),
                                    herd::coprocessorInUse(process.environment()), herd::kCompatibilityStamp};
  const std::string name = herd::completeModuleName(argv[1]);
  herd::PosixModuleFile file;
  const herd::ModuleLoad load = herd::loadModule(file, name, limits);

  std::cout << "file              " << name << "\n";
  if (load.header) printHeader(load);
  std::cout << "checked against   " << limits.memoryHeld << " bytes held, coprocessor "
            << (limits.coprocessorInUse ? "in use" : "not in use") << ", stamp " << hex(limits.compatibilityStamp, 4)
            << "\n";
  if (load.error == 0) {
    std::cout << "ok\n";
    return 0;
  }
  std::cout << "error " << load.error << ": " << load.reason << "\n";
  return 1;
}
