// herd-modcheck FILE: prints a module file's header fields, what its code
// part is, and what the hand-over would decide for it, with the same loader
// and the same judge of the code the front-ends run: "ok", or
// "error N: <reason>". A program not built on the runtime is started too,
// and the checker says what that means. The name is completed as the
// hand-over completes it; the checks are made as a program holding the
// memory a front-end takes, with the coprocessor in use unless "87" says no.
//
// herd-modcheck --help and --version answer on the standard output; a file
// whose name begins with a dash is checked after "--" or as ./-name.
//
// Exit status: 0 when the hand-over would start the module, 1 when it would
// report an error, 2 when the command line is wrong.
#include <cstdio>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/CommandLine.hpp"
#include "console/EnvironmentSwitch.hpp"
#include "platform/linux/ModuleFile.hpp"
#include "platform/linux/ProcessServices.hpp"
#include "run/ModuleHandOver.hpp"
#include "run/ModuleName.hpp"
#include "run/MemoryLimits.hpp"

namespace {

constexpr std::string_view kProgram = "herd-modcheck";
constexpr const char* kHelp =
    "Usage: herd-modcheck [--] FILE\n"
    "       herd-modcheck --help | --version\n"
    "Prints a module file's header fields and what the hand-over would decide\n"
    "for it: \"ok\", or \"error N: reason\". A name without a full stop in its\n"
    "last four bytes gets \".TBC\", as the hand-over completes it.\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "Exit status: 0 when the hand-over would start the module, 1 when it would\n"
    "report an error, 2 when the command line is wrong. See herd-modcheck(1).\n";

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

std::string codeWords(const herd::CodeVerdict& code) {
  switch (code.kind) {
    case herd::CodeKind::RuntimeModule:
      return "runtime module: " + code.detail;
    case herd::CodeKind::ForeignProgram:
      return "foreign program: " + code.detail;
    case herd::CodeKind::Script:
      return "script: " + code.detail;
    case herd::CodeKind::NotExecutable:
      break;
  }
  return "not executable: " + code.detail;
}

// What starting a program that is not built on the runtime means for the
// user: it never learns the modes to give back.
constexpr const char* kForeignWarning =
    "ok, but it is not built on the runtime: it gets the terminal in raw mode, and nothing gives the terminal back at its end\n";

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> operand;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (options && argument == "--help") return herd::cli::answer(kProgram, kHelp);
    if (options && argument == "--version") return herd::cli::answer(kProgram, herd::cli::versionText(kProgram));
    if (options && argument == "--") {
      options = false;
      continue;
    }
    if (options && argument.size() > 1 && argument[0] == '-')
      return herd::cli::usageError(kProgram, "unrecognized option '" + std::string(argument) + "'");
    if (operand) return herd::cli::usageError(kProgram, "unexpected argument '" + std::string(argument) + "'");
    operand = argument;
  }
  if (!operand) return herd::cli::usageError(kProgram, "missing module file");
  // The memory a front-end would hold here, under this process's limits.
  herd::ProcessServices process;
  const herd::HandOverLimits limits{process.takeMemory(herd::kProgramMemory),
                                    herd::coprocessorInUse(process.environment()), herd::kCompatibilityStamp};
  const std::string name = herd::completeModuleName(*operand);
  herd::PosixModuleFile file;
  const herd::ModuleLoad load = herd::loadModule(file, name, limits);

  std::cout << "file              " << name << "\n";
  if (load.header) printHeader(load);
  std::cout << "checked against   " << limits.memoryHeld << " bytes held, coprocessor "
            << (limits.coprocessorInUse ? "in use" : "not in use") << ", stamp " << hex(limits.compatibilityStamp, 4)
            << "\n";
  if (load.error == 0 || !load.code.detail.empty()) std::cout << "code              " << codeWords(load.code) << "\n";
  if (load.error == 0) {
    // The loader leaves a module that passes open for the exec.
    file.close();
    std::cout << (load.code.kind == herd::CodeKind::RuntimeModule ? "ok\n" : kForeignWarning);
    return 0;
  }
  std::cout << "error " << load.error << ": " << load.reason << "\n";
  return 1;
}
