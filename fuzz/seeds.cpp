// Writes the seed corpora below fuzz/corpus/, one folder per target, from
// the project's own encoders where a target reads an encoding, so that every
// target starts from inputs its parser accepts. Run from the tree's root:
//   build-fuzz/fuzz/herd-fuzz-seeds fuzz/corpus
#include <termios.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/LittleEndian.hpp"
#include "platform/protocol/LaunchState.hpp"
#include "run/InheritedState.hpp"
#include "run/MemoryLimits.hpp"
#include "run/ModuleHeader.hpp"

namespace {

using namespace std::string_literals;
using Bytes = std::vector<std::uint8_t>;

// Set once by main before a seed is written; write puts each target's folder below it.
std::filesystem::path root;

// Creates the target's folder on demand, so a corpus can start from nothing. A seed of the same
// name is replaced whole, while files under other names, such as inputs a fuzzer added, stay.
void write(const std::string& target, const std::string& name, const Bytes& bytes) {
  const std::filesystem::path folder = root / target;
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Takes the text by its length, not up to a NUL, so zero bytes inside a seed reach the file and an
// empty text gives an empty file.
void write(const std::string& target, const std::string& name, const std::string& text) {
  write(target, name, Bytes(text.begin(), text.end()));
}

// Filler bytes that step by 7 and wrap at 256: from 1 they run 1, 8, 15 and so on. As 7 is odd, no
// value comes back within 256 bytes, so a part that is shifted or cut short shows up.
Bytes pattern(std::size_t n, std::uint8_t from) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(from + i * 7);
  return b;
}

// A terminal as a front-end finds it at launch: canonical, echoing, 38400 baud.
herd::LaunchState launchState() {
  herd::LaunchState s;
  s.hadTerminal = true;
  s.modes.c_iflag = ICRNL | IXON;
  s.modes.c_oflag = OPOST | ONLCR;
  // Must come before the speeds are set: on Linux the baud rate lives in bits of c_cflag, and a
  // later assignment would wipe it.
  s.modes.c_cflag = CS8 | CREAD;
  s.modes.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
  s.modes.c_cc[VINTR] = 3;
  s.modes.c_cc[VERASE] = 127;
  s.modes.c_cc[VMIN] = 1;
  cfsetispeed(&s.modes, B38400);
  cfsetospeed(&s.modes, B38400);
  return s;
}

// Covers both values of the terminal flag, and with a terminal both cooked and raw modes. The raw
// seed is the cooked one passed through cfmakeraw, so it keeps the same speed.
void launchStates() {
  write("fuzz_launch_state", "no-terminal", herd::encodeLaunchState(herd::LaunchState{}));
  write("fuzz_launch_state", "terminal", herd::encodeLaunchState(launchState()));
  herd::LaunchState raw = launchState();
  cfmakeraw(&raw.modes);
  write("fuzz_launch_state", "raw-terminal", herd::encodeLaunchState(raw));
}

void inheritedStates() {
  const std::string target = "fuzz_inherited_state";
  // Every field at its default.
  herd::InheritedState plain;
  write(target, "plain", herd::encodeInheritedState(plain));

  herd::InheritedState narrow;
  narrow.run.breakRequest = true;
  narrow.run.pendingNumericError = 200;
  narrow.run.errorNumber = 4;
  narrow.run.failingPosition = 17;
  narrow.run.startDisplayMode = 40;
  narrow.run.exitCode = 3;
  narrow.run.handOverStart = true;
  narrow.moduleFlags = 0xC000;
  narrow.memoryHeld = herd::kProgramMemory;
  narrow.coprocessorInUse = false;
  narrow.console.width = herd::kNarrowColumns;
  narrow.console.row = herd::kRows;
  narrow.console.column = herd::kNarrowColumns;
  narrow.console.deferredScroll = true;
  narrow.console.cursorShown = true;
  narrow.console.attribute = 0x1F;
  // Fills only the top row; the letters start again at A after 26 columns.
  for (int c = 0; c < herd::kNarrowColumns; ++c)
    narrow.console.cells[0][c] = {static_cast<std::uint8_t>('A' + c % 26), 0x1F};
  write(target, "narrow-screen", herd::encodeInheritedState(narrow));

  herd::InheritedState handedOver;
  handedOver.run.handOverStart = true;
  handedOver.moduleFlags = herd::kFlagBreakHonoured;
  handedOver.memoryHeld = 1024 * 1024;
  handedOver.console.row = 12;
  handedOver.console.column = 80;
  // An encoding within an encoding: the launch state goes in as its finished bytes.
  handedOver.launchTerminalState = herd::encodeLaunchState(launchState());
  handedOver.keys.keys = {herd::characterKey('y'), herd::kEnterKey, herd::kBackspaceKey, herd::kLeftArrowKey,
                          herd::kEscapeKey, herd::characterKey(0)};
  // An escape sequence broken off before its final byte, as the key decoder holds it when a module
  // hands over in the middle of a key.
  handedOver.keys.partialSequence = "\x1b[1";
  handedOver.parts.data = pattern(100, 1);
  const std::string name = "HRNT40MM.TBC";
  handedOver.parts.constants.assign(name.begin(), name.end());
  write(target, "handed-over", herd::encodeInheritedState(handedOver));

  // Copied after the smaller state is complete, so keys, cursor and terminal state are the same
  // and only the two parts grow.
  herd::InheritedState large = handedOver;
  large.parts.data = pattern(1000, 3);
  large.parts.constants = pattern(300, 5);
  write(target, "large-parts", herd::encodeInheritedState(large));
}

// A module file as herd-modpack writes it.
Bytes module(std::uint16_t flags, std::uint32_t relocations, const Bytes& constants) {
  // Only the first four bytes are a real ELF signature; the rest is filler, since the loader under
  // test reads the code and does not run it.
  const Bytes code = [] {
    Bytes c = pattern(64, 9);
    c[0] = 0x7F, c[1] = 'E', c[2] = 'L', c[3] = 'F';
    return c;
  }();
  const Bytes data = pattern(32, 2);
  herd::ModuleHeader header;
  header.flags = flags;
  header.codeSize = static_cast<std::uint32_t>(code.size());
  header.dataSize = static_cast<std::uint32_t>(data.size());
  header.constantsSize = static_cast<std::uint32_t>(constants.size());
  header.relocationCount = relocations;
  // Data and constants only, without the code: 32 bytes of data and an 8-byte name make 40.
  header.memoryNeeded = header.dataSize + header.constantsSize;
  const herd::ModuleHeaderBytes h = herd::serializeModuleHeader(header);
  Bytes file(h.begin(), h.end());
  // The parts follow the header in this order, with the relocation list last; the sizes in the
  // header are what tells them apart.
  for (const Bytes* part : {&code, &data, &constants}) file.insert(file.end(), part->begin(), part->end());
  Bytes list;
  for (std::uint32_t i = 0; i < relocations; ++i) herd::appendLittleEndian(list, herd::kRelocationEntrySize, i * 16);
  // Pads the list with zeros to whole 16-byte units. Five entries of 3 bytes make 15, so one zero
  // follows; no entries give no list at all.
  list.resize(herd::relocationListBytes(relocations), 0);
  file.insert(file.end(), list.begin(), list.end());
  return file;
}

void modules() {
  const std::string target = "fuzz_module_reader";
  const Bytes name{'H', 'R', 'N', 'T', '4', '0', 'M', 'M'};
  write(target, "module", module(herd::kFlagBreakHonoured, 0, name));
  write(target, "module-relocations", module(herd::kFlagBreakHonoured, 5, name));
  write(target, "module-coprocessor", module(0xC000, 1, {}));

  // The same module inside a program file: the paragraph count at 8 gives
  // the image's start, the word at 0xBA there the header's place.
  constexpr std::uint16_t kParagraphs = 2;
  constexpr std::size_t kImageAt = 16 * kParagraphs;
  constexpr std::uint16_t kHeaderParagraph = 16;
  // The image starts at 32 and the module header 16 paragraphs later, so 32 + 256 = 288 zero bytes
  // come first and the module is appended exactly there.
  Bytes program(kImageAt + 16 * kHeaderParagraph, 0);
  program[0] = 'M', program[1] = 'Z';
  herd::writeLittleEndian(program, 8, 2, kParagraphs);
  // The stored word is the header's paragraph within the image plus 0x84, here 0x94, not a file
  // offset.
  herd::writeLittleEndian(program, kImageAt + 0xBA, 2, 0x84 + kHeaderParagraph);
  const Bytes inner = module(herd::kFlagBreakHonoured, 2, name);
  program.insert(program.end(), inner.begin(), inner.end());
  write(target, "program-file", program);
}

void texts() {
  // The first byte is the fuzz target's selector: its low bit expects a cursor report, the next
  // two bits pick the character set, and later bytes equal to it are timeouts. In lone-escape 0xFF
  // is that marker, so Esc times out alone, then a letter arrives, then an unfinished sequence
  // times out. Literals are split after \x1b where a letter follows, as the escape would swallow a
  // hexadecimal digit.
  const std::vector<std::pair<std::string, std::string>> keys{
      {"letters", "\x01hello"}, {"arrows", "\x02\x1b[D\x1b[A\x1bOD"}, {"cursor-report", "\x01\x1b[12;40R"},
      {"attributes", "\x02\x1b[?62;1;6;22c"}, {"linux-key", "\x02\x1b[[A\x1b[[E"}, {"shift-f3", "\x02\x1bO2R"},
      {"utf8", "\x02\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"}, {"alt", "\x02\x1b" "a\x1b\xc3\xa9"},
      {"lone-escape", "\xff\x1b\xff" "a\x1b[\xff"}, {"controls", "\x02\r\x7f\x08\t\x03"}};
  for (const auto& [name, text] : keys) write("fuzz_key_decoder", name, text);

  const std::vector<std::pair<std::string, std::string>> numbers{
      {"integer", "123"}, {"signed", "-45.5, +7"}, {"exponent", "1.5E+300 2e-306"}, {"radix", "&HFFFF &O777 &B101"},
      {"octal", "&17,&Q8"}, {"blanks", " \t 12 ,\n 13"}, {"long", "123456789012345678.9e10"},
      {"point", ".5 5. -.e3"}};
  for (const auto& [name, text] : numbers) write("fuzz_next_number", name, text);

  // The first four are accepted; the others are refused for being too long or not the usual
  // decimal spelling.
  const std::vector<std::pair<std::string, std::string>> descriptors{
      {"zero", "0"}, {"three", "3"}, {"two-digits", "42"}, {"largest", "999999999"}, {"ten-digits", "1000000000"},
      {"leading-zero", "007"}, {"negative", "-1"}, {"blank", " 5"}, {"plus", "+5"}, {"hexadecimal", "0x5"}};
  for (const auto& [name, text] : descriptors) write("fuzz_state_descriptor", name, text);

  // The s suffix keeps the zero bytes, which a plain literal would end at. In free-name, 0x85
  // takes five bytes as the name, ABCDE; ABCDEF=1 does not match it, 0xFF becomes a null entry,
  // and ABCDE=f decides No. In hincolor-empty-first the empty value decides, so the later Y is not
  // read.
  const std::vector<std::pair<std::string, std::string>> switches{
      {"coprocessor-off", "\x00" "87=N"s},
      {"snow-check", "\x01" "PATH=/bin\0CGASNOWCHK=y"s},
      {"herc-blank", "\x02" "HERC T"s},
      {"hincolor-empty-first", "\x03" "HINCOLOR=\0HINCOLOR=Y"s},
      {"free-name", "\x85" "ABCDEABCDEF=1\0\xff\0ABCDE=f"s}};
  for (const auto& [name, text] : switches) write("fuzz_environment_switch", name, text);

  // In cut-extension the 257 bytes are cut to 255, leaving ".XY" at the end, so nothing is added.
  // In backslash the full stop lies outside the last four bytes, so the extension is added.
  const std::vector<std::pair<std::string, std::string>> names{
      {"front-end", "HRNT40MM"}, {"complete", "HRNT40MM.TBC"}, {"backslash", "MODS.D\\MENU"},
      {"slash", "X.Y/Z"}, {"long", std::string(300, 'A')}, {"cut-extension", std::string(252, 'A') + ".XYZQ"}};
  for (const auto& [name, text] : names) write("fuzz_module_name", name, text);

  // The values sit on both sides of 100000, the last number read exactly; huge does not even fit
  // in 64 bits, and letter has no leading digits and reads as 0.
  const std::vector<std::pair<std::string, std::string>> releases{
      {"debian", "6.1.0-18-amd64"}, {"two", "2"}, {"edge", "100000"}, {"above-edge", "100001.1"},
      {"zeros", "0000000000006.1"}, {"huge", "99999999999999999999999.1"}, {"letter", "x6.1"}};
  for (const auto& [name, text] : releases) write("fuzz_kernel_release", name, text);

  // The first byte picks the limit. The pairs straddle 2^24 - 1 for a relocation place and 2^64 -
  // 1 for the widest limit; 0100 is decimal 100, not octal.
  const std::vector<std::pair<std::string, std::string>> packNumbers{
      {"flags-hex", "\x00" "0x4000"s}, {"memory-leading-zero", "\x01" "0100"}, {"place-largest", "\x02" "16777215"},
      {"place-too-large", "\x02" "0x1000000"}, {"largest", "\x03" "18446744073709551615"},
      {"overflow", "\x03" "18446744073709551616"}, {"upper-hex", "\x01" "0XABCDEF"}};
  for (const auto& [name, text] : packNumbers)
    write("fuzz_pack_number", name, text);

  // No selector byte here: the whole file is the list. The mixed seed separates its places with
  // every kind of white space the parser splits at.
  const std::vector<std::pair<std::string, std::string>> relocations{
      {"decimal", "0 3 16\n"}, {"mixed", "0x10\t0x20\r\n0XFFFFFF 17\v18\f"}, {"too-large", "1 16777216\n"},
      {"one-unit", "1 2 3 4 5 6"}, {"empty", ""}};
  for (const auto& [name, text] : relocations) write("fuzz_relocation_list", name, text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: herd-fuzz-seeds FOLDER\n");
    return 2;
  }
  // Has to be set before the four writers run; among themselves their order does not matter.
  root = argv[1];
  launchStates();
  inheritedStates();
  modules();
  texts();
  return 0;
}
