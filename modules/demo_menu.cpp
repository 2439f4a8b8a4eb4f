// herd-demo-menu: the demo main-menu module, packed as both front-ends'
// module files. It continues the screen the front-end left, says under the
// last page that it took over, in which process and with which keys typed
// ahead, waits for Enter and ends the run.
#include <unistd.h>

#include <string>

#include "herdan/Module.hpp"

namespace {

constexpr herd::Text kTookOver = "Demo main menu: took over the screen";
constexpr herd::Text kModuleFile = "Module file: ";
// A module run directly, not started by a front-end, carries no constants.
constexpr herd::Text kRunDirectly = "(none, run directly)";
constexpr herd::Text kProcessId = "Process id: ";
constexpr herd::Text kKeysTypedAhead = "Keys typed ahead:";
constexpr herd::Text kNoKeys = " none";
constexpr herd::Text kPromptText = "Key ENTER to end the demo";
// The places of the prompt's two conversions in this module.
constexpr herd::PromptPositions kPromptPositions{2101, 2102};

void writeLine(herd::TextConsole& console, herd::Text text) {
  console.writeText(text);
  console.endLine();
}

}  // namespace

int main() {
  herd::LinuxPlatform platform;
  herd::Runtime runtime(platform, herd::ProgramIdentity{});
  runtime.startUp();
  runtime.programStart();

  herd::TextConsole& console = runtime.console();
  writeLine(console, kTookOver);
  // The packer stores the module's own file name as its constants part.
  const auto& constants = runtime.moduleParts().constants;
  const std::string moduleFile(constants.begin(), constants.end());
  console.writeText(kModuleFile);
  writeLine(console, moduleFile.empty() ? kRunDirectly : herd::Text(moduleFile));
  std::string processLine(kProcessId);
  processLine += std::to_string(::getpid());
  writeLine(console, processLine);
  // Each code a text of its own, so a long list wraps between codes.
  console.writeText(kKeysTypedAhead);
  const auto& keys = runtime.inheritedKeys().keys;
  if (keys.empty()) console.writeText(kNoKeys);
  for (const herd::Key& key : keys) {
    std::string code(" ");
    code += std::to_string(key.code);
    console.writeText(code);
  }
  console.endLine();

  runtime.prompt().run(kPromptText, kPromptPositions);
  runtime.programEnd();
}
