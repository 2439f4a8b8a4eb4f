// herd-modpack: packs an ELF executable built against the runtime library
// (or any program or script the front-end can start),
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
//
// Exit status: 0 when the module file is written, 1 when a part cannot be
// read or written or does not fit, 2 when the command line is wrong.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.hpp"
#include "modules/PackInput.hpp"
#include "run/ModuleHeader.hpp"
#include "run/MemoryLimits.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kProgram = "herd-modpack";
constexpr const char* kHelp =
    "Usage: herd-modpack --code EXE [--data FILE] [--constants FILE] [--relocations FILE]\n"
    "                    [--flags N] [--memory N] --output FILE\n"
    "       herd-modpack --help | --version\n"
    "Packs an executable built against the runtime library, with optional data\n"
    "and constants parts and a relocation list, into a main-menu module file.\n"
    "  --code EXE          the module's program (an ELF executable or a script)\n"
    "  --data FILE         the data part\n"
    "  --constants FILE    the constants part, at most 65,535 bytes\n"
    "  --relocations FILE  a text file of places, one number below 2^24 each\n"
    "  --flags N           the flags word (default 0x4000: the break key is\n"
    "                      honoured; 0x8000: the module needs a numeric coprocessor)\n"
    "  --memory N          the memory the module needs in bytes (default: its data\n"
    "                      and constants)\n"
    "  --output FILE       the module file to write\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "Numbers are decimal, or hexadecimal after 0x. An option's value follows it\n"
    "or is joined to it with '=' (--output=HRDN40MM.XMN).\n"
    "Exit status: 0 when the module file is written, 1 when a part cannot be\n"
    "read or written or does not fit, 2 when the command line is wrong.\n"
    "See herd-modpack(1).\n";
constexpr std::array<std::uint8_t, 4> kElfMagic{0x7F, 'E', 'L', 'F'};

using Failure = herd::PackFailure;

Bytes readWhole(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) throw Failure(herd::cli::fileError("cannot read", path, errno));
  Bytes bytes;
  std::array<std::uint8_t, 65536> block;
  std::size_t got = 0;
  while ((got = std::fread(block.data(), 1, block.size(), in)) > 0) bytes.insert(bytes.end(), block.data(), block.data() + got);
  const int error = errno;
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);  // read only: nothing is lost when the close fails
  if (failed) throw Failure(herd::cli::fileError("cannot read", path, error));
  return bytes;
}

void writeWhole(const std::string& path, const std::vector<const Bytes*>& parts) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) throw Failure(herd::cli::fileError("cannot write", path, errno));
  bool written = true;
  for (const Bytes* part : parts)
    written = written && std::fwrite(part->data(), 1, part->size(), out) == part->size();
  int error = errno;
  if (std::fclose(out) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) throw Failure(herd::cli::fileError("cannot write", path, error));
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

  const Bytes code = readWhole(*option("--code"));
  // A script is started by its interpreter, as the front-end starts it.
  const bool script = code.size() >= 2 && code[0] == '#' && code[1] == '!';
  if (!script && (code.size() < kElfMagic.size() || !std::equal(kElfMagic.begin(), kElfMagic.end(), code.begin())))
    throw Failure(*option("--code") + " is neither an ELF executable nor a script");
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
  const Bytes headerPart(headerBytes.begin(), headerBytes.end());
  writeWhole(*option("--output"), {&headerPart, &code, &data, &constants, &list});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> known{"--code",  "--data",   "--constants", "--relocations",
                                            "--flags", "--memory", "--output"};
  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help") return herd::cli::answer(kProgram, kHelp);
    if (argument == "--version") return herd::cli::answer(kProgram, herd::cli::versionText(kProgram));
    const std::size_t equals = argument.find('=');
    const std::string name(argument.substr(0, equals));
    if (!name.starts_with("--")) return herd::cli::usageError(kProgram, "unexpected argument '" + std::string(argument) + "'");
    if (std::find(known.begin(), known.end(), name) == known.end())
      return herd::cli::usageError(kProgram, "unrecognized option '" + name + "'");
    if (options.count(name) != 0) return herd::cli::usageError(kProgram, "option '" + name + "' given twice");
    if (equals != std::string_view::npos) {
      options[name] = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      options[name] = argv[++i];
    } else {
      return herd::cli::usageError(kProgram, "option '" + name + "' requires an argument");
    }
  }
  for (const char* required : {"--code", "--output"})
    if (options.count(required) == 0)
      return herd::cli::usageError(kProgram, std::string("option '") + required + "' is required");
  try {
    return pack(options);
  } catch (const Failure& failure) {
    return herd::cli::failure(kProgram, failure.what());
  }
}
