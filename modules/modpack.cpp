// herd-modpack: packs an ELF executable built against the runtime library,
// with optional data and constants parts and a relocation list, into a
// main-menu module file that the hand-over accepts.
//
//   herd-modpack --code EXE [--data FILE] [--constants FILE]
//                [--relocations FILE] [--flags N] [--memory N] --output FILE
//   herd-modpack --help | --version
//
// --flags is the module's flags word (default 0x4000: the break key is
// honoured; 0x8000 says it needs a numeric coprocessor). --memory is the
// memory the module needs, in bytes (default: its data and constants).
// --relocations names a text file of places, one number below 2^24 each.
// Numbers may be decimal or 0x hexadecimal.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "modules/PackInput.hpp"
#include "run/ModuleHeader.hpp"
#include "run/MemoryLimits.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kUsage =
    "usage: herd-modpack --code EXE [--data FILE] [--constants FILE] [--relocations FILE]\n"
    "                    [--flags N] [--memory N] --output FILE\n"
    "       herd-modpack --help | --version\n";
constexpr const char* kHelp =
    "Packs an executable built against the runtime library, with optional data\n"
    "and constants parts and a relocation list, into a main-menu module file.\n"
    "  --flags N   the flags word (default 0x4000: the break key is honoured;\n"
    "              0x8000: the module needs a numeric coprocessor)\n"
    "  --memory N  the memory the module needs in bytes (default: its data and\n"
    "              constants)\n"
    "  --relocations FILE  a text file of places, one number below 2^24 each\n"
    "Numbers are decimal, or hexadecimal after 0x. See herd-modules(1).\n";
constexpr std::array<std::uint8_t, 4> kElfMagic{0x7F, 'E', 'L', 'F'};

using Failure = herd::PackFailure;

Bytes readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure("cannot read " + path + ": " + std::strerror(errno));
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Failure("cannot read " + path);
  return bytes;
}

std::string readText(const std::string& path) {
  const Bytes bytes = readWhole(path);
  return {bytes.begin(), bytes.end()};
}

std::uint32_t partSize(const Bytes& part, const std::string& what) {
  if (part.size() > std::numeric_limits<std::uint32_t>::max()) throw Failure(what + " is larger than 4 GiB");
  return static_cast<std::uint32_t>(part.size());
}

int pack(const std::map<std::string, std::string>& options) {
  auto option = [&options](const char* name) -> std::optional<std::string> {
    const auto it = options.find(name);
    return it == options.end() ? std::nullopt : std::optional(it->second);
  };
  if (!option("--code") || !option("--output")) throw Failure("--code and --output are required");

  const Bytes code = readWhole(*option("--code"));
  if (code.size() < kElfMagic.size() || !std::equal(kElfMagic.begin(), kElfMagic.end(), code.begin()))
    throw Failure(*option("--code") + " is not an ELF executable");
  const Bytes data = option("--data") ? readWhole(*option("--data")) : Bytes{};
  const Bytes constants = option("--constants") ? readWhole(*option("--constants")) : Bytes{};
  if (constants.size() > herd::kTextSpace)
    throw Failure("the constants take " + std::to_string(constants.size()) + " bytes; the text space holds " +
                  std::to_string(herd::kTextSpace));

  herd::ModuleHeader header;
  header.codeSize = partSize(code, "the code");
  header.dataSize = partSize(data, "the data");
  header.constantsSize = partSize(constants, "the constants");
  const Bytes list = option("--relocations")
                         ? herd::relocationList(readText(*option("--relocations")), header.relocationCount)
                         : Bytes{};
  if (auto flags = option("--flags"))
    header.flags = static_cast<std::uint16_t>(herd::parsePackNumber(*flags, 0xFFFF, "--flags"));
  header.memoryNeeded =
      option("--memory")
          ? static_cast<std::uint32_t>(herd::parsePackNumber(*option("--memory"), UINT32_MAX, "--memory"))
          : header.dataSize + header.constantsSize;

  const herd::ModuleHeaderBytes headerBytes = herd::serializeModuleHeader(header);
  std::ofstream out(*option("--output"), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(headerBytes.data()), headerBytes.size());
  for (const Bytes* part : {&code, &data, &constants, &list})
    out.write(reinterpret_cast<const char*>(part->data()), static_cast<std::streamsize>(part->size()));
  out.close();
  if (!out) throw Failure("cannot write " + *option("--output"));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> known{"--code", "--data", "--constants", "--relocations", "--flags", "--memory",
                                       "--output"};
  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--help") {
      std::cout << kUsage << kHelp << std::flush;
      return std::cout ? 0 : 1;
    }
    if (name == "--version") {
      std::cout << "herd-modpack " HERD_VERSION "\n" << std::flush;
      return std::cout ? 0 : 1;
    }
    if (std::find(known.begin(), known.end(), name) == known.end() || i + 1 >= argc || options.count(name) != 0) {
      std::cerr << kUsage;
      return 2;
    }
    options[name] = argv[++i];
  }
  try {
    return pack(options);
  } catch (const Failure& failure) {
    std::cerr << "herd-modpack: " << failure.what() << "\n";
    return 1;
  }
}
