// The hand-over from the last page to the main-menu module, on module files
// in memory that each case makes: every check failing in turn, in its order,
// with exactly the report line the user sees; and the modules that start,
// with what they inherit and what their code part is.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "CaseNames.hpp"
#include "run/InheritedState.hpp"
#include "run/ModuleHeader.hpp"
#include "run/Runtime.hpp"
#include "unit/FakePlatform.hpp"

namespace herd {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FakePlatform;
using testing::MemoryFolder;
using testing::ModuleStarted;
using testing::ProcessExit;

// What the program holds in every case, so that the memory checks have a
// known bound.
constexpr std::uint64_t kHeld = 1024 * 1024;

// This machine's ELF identification and machine number, as the test binary
// itself carries them.
Bytes thisExecutableStart() {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  // Sixty-four bytes is the length of a 64-bit ELF header. elfCode takes the first 16, the
  // identification, and the two at 18, the machine number, so the code parts it makes pass for
  // native programs on the 64-bit little-endian machine that runs the tests.
  Bytes start(64);
  in.read(reinterpret_cast<char*>(start.data()), static_cast<std::streamsize>(start.size()));
  return start;
}

// Writes the low `width` bytes of `value`, least significant first: 0x0102 in two bytes becomes 02
// 01. It neither grows `b` nor checks the range, so `at + width` must lie within it, and `width`
// may be 8 at most, since a shift by 64 bits is undefined.
void put(Bytes& b, std::size_t at, std::size_t width, std::uint64_t value) {
  for (std::size_t i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A 64-bit ELF executable of this machine of the given type, with one note
// segment holding `note` (none when empty), padded to `size` bytes.
Bytes elfCode(std::uint16_t type = 2, const Bytes& note = {}, std::size_t size = 200) {
  // The offsets are those of the ELF file header: type at 16, machine at 18, version at 20, the
  // header's own size at 52. `size` must be at least 54, and with a note at least 104, because the
  // program header is written before the buffer grows.
  const Bytes self = thisExecutableStart();
  Bytes code(size, 0);
  std::copy(self.begin(), self.begin() + 16, code.begin());
  put(code, 16, 2, type);
  std::copy(self.begin() + 18, self.begin() + 20, code.begin() + 18);
  put(code, 20, 4, 1);
  put(code, 52, 2, 64);
  if (!note.empty()) {
    // The one program header follows the file header directly and the note follows that, at 64 +
    // 56 = 120. The words at 32, 54 and 56 give the table's place, its entry size and its entry
    // count; left at zero, they make a program without segments and so without notes.
    constexpr std::size_t kTableAt = 64;
    constexpr std::size_t kNoteAt = kTableAt + 56;
    put(code, 32, 8, kTableAt);
    put(code, 54, 2, 56);
    put(code, 56, 2, 1);
    put(code, kTableAt, 4, 4);  // a note segment
    // In a program header the place in the file stands at 8 and the length in the file at 32. The
    // remaining fields stay zero, as nothing here maps the segment.
    put(code, kTableAt + 8, 8, kNoteAt);
    put(code, kTableAt + 32, 8, note.size());
    // Grows the code only for a note that does not fit. The runtime's note takes 12 + 8 + 4 = 24
    // bytes and ends at 144, so the code keeps its 200 bytes and ends in zero padding, which
    // otherBuildCode relies on.
    code.resize(std::max(code.size(), kNoteAt + note.size()));
    std::copy(note.begin(), note.end(), code.begin() + kNoteAt);
  }
  return code;
}

// A note: owner size, description size, type, then the padded owner and
// description.
Bytes note(const std::string& owner, std::uint32_t type, const Bytes& description) {
  // The owner counts with its closing zero and is padded to a multiple of four: "HERD" makes 5
  // bytes and takes 8, "GNU" makes 4 and takes 4. The size words below hold the unpadded counts,
  // so a reader has to round up itself to find the description.
  const std::size_t ownerBytes = (owner.size() + 1 + 3) / 4 * 4;
  Bytes n(12 + ownerBytes + (description.size() + 3) / 4 * 4, 0);
  put(n, 0, 4, owner.size() + 1);
  put(n, 4, 4, description.size());
  put(n, 8, 4, type);
  std::copy(owner.begin(), owner.end(), n.begin() + 12);
  std::copy(description.begin(), description.end(), n.begin() + 12 + static_cast<std::ptrdiff_t>(ownerBytes));
  return n;
}

// Globals in one source are initialised in the order they are written. Parts takes this note as
// its default and kGood is built from Parts, so this line must stay above kGood.
const Bytes kRuntimeNote = note("HERD", kRuntimeNoteType, {0x10, 0x01, 0x41, 0});
// Well formed, but with another owner and type: code that carries it runs on this machine and is
// still judged a ForeignProgram.
const Bytes kOtherNote = note("GNU", 3, Bytes(20, 0xAB));

Bytes text(const std::string& t) { return Bytes(t.begin(), t.end()); }

// Serves twice: as the parts a module file is made of, and as HandOverCase::expected, what a
// started module must have received. Only code, data and constants are compared then, so an
// expected value may leave the relocation fields alone.
struct Parts {
  Bytes code = elfCode(2, kRuntimeNote);
  Bytes data{'d', 'a', 't', 'a', 0};
  Bytes constants{'K', 'O', 'N', 'S'};
  // Nothing derives this from the length of relocationList, so a case that empties one must clear
  // the other too. An entry takes three bytes: two entries match the six bytes below, while a
  // declared count of 3 needs nine and runs past the end of the file.
  std::uint32_t relocationCount = 2;
  // The list as it stands in the file: two entries, the file ending inside
  // the list's only unit.
  Bytes relocationList{1, 0, 0, 2, 0, 0};
};

// A module file: the header with the sizes of `parts`, changed by `tweak`
// (which may make it lie), then the parts.
Bytes moduleFile(const std::function<void(ModuleHeader&)>& tweak = {}, const Parts& parts = {}) {
  // The fields not set here keep the defaults of ModuleHeader. The header checks must accept
  // those, or the plain good module would not start.
  ModuleHeader h;
  h.codeSize = static_cast<std::uint32_t>(parts.code.size());
  h.dataSize = static_cast<std::uint32_t>(parts.data.size());
  h.constantsSize = static_cast<std::uint32_t>(parts.constants.size());
  h.relocationCount = parts.relocationCount;
  // Far below kHeld, which leaves room for the relocation list, weighed in units of 16 bytes. Two
  // entries are 6 bytes and so take 16: with kHeld - 16 needed they just fit, with kHeld - 15 only
  // 15 bytes are left and Error 7 follows. A data part larger than this figure counts in its
  // place, so kHeld - 15 bytes of data end the same way.
  h.memoryNeeded = 64 * 1024;
  // Comes after the sizes so that `tweak` has the last word on them. The test for an empty
  // function is needed, as calling one throws.
  if (tweak) tweak(h);
  const ModuleHeaderBytes header = serializeModuleHeader(h);
  Bytes file(header.begin(), header.end());
  // This order is the layout of the file, without gaps. Behind the code stand only 5 + 4 + 6 = 15
  // bytes, and fewer behind the later parts, so the 40 bytes some cases add to a declared size are
  // sure to run off the end.
  for (const Bytes* part : {&parts.code, &parts.data, &parts.constants, &parts.relocationList})
    file.insert(file.end(), part->begin(), part->end());
  return file;
}

// The sizes are counted after `change`, so the header describes the altered parts truthfully. A
// case that wants it to lie does so through `tweak`, which runs later still.
Bytes withParts(const std::function<void(Parts&)>& change, const std::function<void(ModuleHeader&)>& tweak = {}) {
  Parts parts;
  change(parts);
  return moduleFile(tweak, parts);
}

// A program file of the front-ends' own kind: the header length in
// paragraphs at offset 8, the module place word at 16 * paragraphs + 0xBA,
// and `module` at `moduleAt`.
Bytes programFile(std::uint16_t paragraphs, std::uint16_t place, std::size_t moduleAt, const Bytes& module) {
  // The file reaches at least to the end of the place word, 0xBA + 2 = 0xBC past the header, even
  // if the module ends sooner, as it does with 32 paragraphs and the module at 192.
  Bytes file(std::max<std::size_t>(moduleAt + module.size(), 16u * paragraphs + 0xBC), 0x90);
  file[0] = 'M';
  file[1] = 'Z';
  file[8] = static_cast<std::uint8_t>(paragraphs);
  file[9] = static_cast<std::uint8_t>(paragraphs >> 8);
  // The place counts units of 16 bytes from 0x84, which stands for the end of the header. Four
  // paragraphs with 0x84 + 20 lead to 64 + 320 = 384. Two paragraphs with 0x84 + 4096 + 30 make 32
  // + 65536 + 480, which wraps to 512. Thirty-two paragraphs with 0x84 - 20 lead back to 512 - 320
  // = 192.
  const std::size_t placeAt = 16u * paragraphs + 0xBA;
  file[placeAt] = static_cast<std::uint8_t>(place);
  file[placeAt + 1] = static_cast<std::uint8_t>(place >> 8);
  // The module is copied last and would replace the place word if it lay over it, so `moduleAt`
  // must keep the module clear of those two bytes.
  std::copy(module.begin(), module.end(), file.begin() + static_cast<std::ptrdiff_t>(moduleAt));
  return file;
}

using MakeFiles = std::function<void(MemoryFolder&)>;

// The maker owns its name and bytes, since it runs inside the test, long after the table was
// built. It copies them into the folder and so stays usable for another call.
MakeFiles file(std::string name, Bytes bytes) {
  return [name = std::move(name), bytes = std::move(bytes)](MemoryFolder& folder) { folder.files[name] = bytes; };
}
// Stores the file under the name that HandOverCase asks for by default. The parts are the default
// ones, so whatever goes wrong comes from the header.
MakeFiles headerModule(const std::function<void(ModuleHeader&)>& tweak = {}) {
  return file("HRNT40MM.TBC", moduleFile(tweak));
}
// The code size in the header is counted from the given code, so unless `tweak` changes it, a
// refusal comes from what the bytes are and not from a short read. Capturing by reference is
// enough, because withParts calls the lambda before it returns.
MakeFiles codeModule(Bytes code, const std::function<void(ModuleHeader&)>& tweak = {}) {
  return file("HRNT40MM.TBC", withParts([&code](Parts& p) { p.code = code; }, tweak));
}
// The counterpart of codeModule for HandOverCase::expected. Both must be given the same bytes, as
// the started executable is compared with these one by one.
Parts withCode(Bytes code) {
  Parts p;
  p.code = std::move(code);
  return p;
}
// Every read of the file fails with `error` once its header is read.
MakeFiles failingReads(int error) {
  // The file itself is good, so the failing read alone stops the hand-over. The EIO row expects
  // Error 57, which keeps it apart from the Error 5 of a short code part and the Error 51 of code
  // that will not run.
  return [error](MemoryFolder& folder) {
    folder.files["HRNT40MM.TBC"] = moduleFile();
    folder.readError = error;
  };
}

// The rows give the first three fields by position or by name and the later ones by name.
// Designated initialisers must follow the order of declaration, so moving a field breaks rows.
// `report` chooses the road: when it is empty the module must start, and only then are `expected`,
// `moduleFlags`, `kind` and `completedName` looked at.
struct HandOverCase {
  const char* what;
  MakeFiles make;      // fills the folder the hand-over opens its file in
  std::string report;  // the report line; empty when the module starts
  std::string name = "HRNT40MM.TBC";
  std::uint32_t position = 1106;
  std::vector<std::string> env = {};
  // Zero lets the exec succeed. Another value is the error number it fails with, which the report
  // then shows: 75 gives "Error 75".
  std::uint16_t execResult = 0;
  Parts expected = {};  // what a module that starts is given
  std::uint16_t moduleFlags = kFlagBreakHonoured;
  CodeKind kind = CodeKind::RuntimeModule;
  std::string completedName = "HRNT40MM.TBC";
};

// GoogleTest finds this by the type of its argument and prints it with a failure; without it the
// message would show the raw bytes of the case.
void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.what; }

class ModuleHandOverTest : public ::testing::TestWithParam<HandOverCase> {
 protected:
  // Columns count from 1 and both ends are included. A `toColumn` below `fromColumn` gives an
  // empty string.
  std::string rowText(int row, int fromColumn, int toColumn) {
    std::string text;
    for (int c = fromColumn; c <= toColumn; ++c) text += static_cast<char>(runtime.console().cell(row, c).character);
    return text;
  }

  // Declared before `runtime`, which is constructed with it: members are built in this order and
  // destroyed in the reverse one, so the platform outlives its user.
  FakePlatform platform;
  Runtime runtime{platform, ProgramIdentity{}};
};

// A hand-over ends in one of two exceptions that stand for the end of the process image:
// ProcessExit after a report, ModuleStarted when the exec took place. Each catch first asserts
// that the row wanted this road and then checks what was left behind. A plain return is a failure.
TEST_P(ModuleHandOverTest, ReportsOrStartsTheModule) {
  const HandOverCase& c = GetParam();
  c.make(platform.moduleFolder);
  // The environment and the memory limit are set before startUp, where the memory is taken. The
  // assertion after it makes sure that exactly kHeld is held; otherwise the rows at kHeld - 16 or
  // kHeld + 1 would not stand at the edge they are meant for.
  platform.env = c.env;
  platform.memoryLimit = kHeld;
  platform.execResult = c.execResult;
  runtime.startUp();
  ASSERT_EQ(runtime.memoryHeld(), kHeld);
  // The last page's prompt line with its reply, ended, as the runner leaves it.
  runtime.console().putText("Key ENTER to continue 7");
  runtime.console().endLine();
  // A copy made before the hand-over: a started module must inherit exactly this, and a report may
  // change one row of it.
  const ConsoleState lastPage = runtime.console().state();
  // Keys typed ahead, one of them still a partial sequence; a break made
  // during the last reply's line end.
  platform.pendingKeys.partialSequence = "\x1b[";
  platform.typeText("m1");
  platform.typeKey(kEnterKey);
  // Set directly in the run's state, so that the request is already pending when the hand-over
  // begins.
  runtime.state().breakRequest.store(true);

  try {
    runtime.handOver(c.name, c.position);
    FAIL() << "the hand-over returned";
  } catch (const ProcessExit& exit) {
    ASSERT_FALSE(c.report.empty()) << "the run ended instead of starting the module";
    // An error is told on the screen and not by the exit status, so every report row ends with 0.
    EXPECT_EQ(exit.code, 0);
    EXPECT_FALSE(platform.breakSignalsHeldBeforeTheLastHold) << "a failed exec gives the break signals back";
    EXPECT_TRUE(platform.breakSignalsHeld) << "a request to end during the end would change its exit code";
    const int row = runtime.console().row();
    const int column = runtime.console().column();
    EXPECT_EQ(row, lastPage.row + 1) << "one empty line above the report";
    // The cursor stands right behind the report, its closing blank included, so `column - 1` is
    // the last character. "Error 258 " has ten, which puts the cursor in column 11 and leaves
    // kMaxColumns - 10 blanks for the next check.
    EXPECT_EQ(rowText(row, 1, column - 1), c.report);
    EXPECT_EQ(rowText(row, column, kMaxColumns), std::string(kMaxColumns - column + 1, ' '));
    // Rows count from 1 while `cells` is indexed from 0. A report that scrolled the page or wrote
    // over it would show here as a changed row.
    for (int r = 1; r <= kRows; ++r) {
      if (r == row) continue;
      EXPECT_EQ(runtime.console().state().cells[r - 1], lastPage.cells[r - 1]) << "row " << r;
    }
  } catch (const ModuleStarted& started) {
    ASSERT_TRUE(c.report.empty()) << "the module started instead of " << c.report;
    const Parts& parts = c.expected;
    EXPECT_EQ(started.executable, parts.code);
    EXPECT_EQ(started.start.kind, c.kind);
    EXPECT_EQ(started.start.name, c.completedName) << "the process is known by the module's name";
    // The state crosses the exec as encoded bytes, and decoding them may yield nothing. The ASSERT
    // must therefore come before the first use of the optional.
    const auto state = decodeInheritedState(started.state);
    ASSERT_TRUE(state.has_value());
    EXPECT_TRUE(state->run.handOverStart);
    EXPECT_TRUE(state->run.breakRequest) << "a pending break is honoured at the module's start";
    EXPECT_EQ(state->run.startDisplayMode, 80);
    EXPECT_EQ(state->moduleFlags, c.moduleFlags);
    EXPECT_EQ(state->memoryHeld, kHeld);
    // Holds because the rows use `env` only to switch the coprocessor off. A starting row with
    // some other variable would need a field of its own for this.
    EXPECT_EQ(state->coprocessorInUse, c.env.empty());
    EXPECT_EQ(state->console, lastPage) << "the module continues the screen as the last page left it";
    EXPECT_EQ(state->launchTerminalState, platform.launchStateBytes);
    // Finished keys and the unfinished sequence travel apart. The sequence stays in raw bytes, so
    // that it can still be completed when its rest arrives.
    const KeyboardState typed{{characterKey('m'), characterKey('1'), kEnterKey}, "\x1b["};
    EXPECT_EQ(state->keys, typed);
    // The relocation list is not compared, which is why the rows with changed data or constants
    // can leave it at its default in `expected`.
    EXPECT_EQ(state->parts.data, parts.data);
    EXPECT_EQ(state->parts.constants, parts.constants);
    EXPECT_GE(platform.flushes, 1) << "the screen is written out before the exec";
    EXPECT_TRUE(platform.breakSignalsHeldAtExec) << "a break made during the exec would be lost";
  }
  // Reached after either catch, unless a FAIL or a fatal assertion has already left the test.
  EXPECT_EQ(platform.moduleFolder.openFiles, 0) << "the module file is closed on every road";
}

// For the rows that need the bytes themselves: stored under another name, set inside a program
// file, or cut to 127 bytes.
const Bytes kGood = moduleFile();

// Rows with two faults pin the order of the checks, as the report must name the earlier one. In
// the header that is the format (206), the version and edition (205), the coprocessor (204) and
// the stamp (203). Loading goes on with the memory (258), a short code part (5), what the code is
// (51), a short data part (5) and the text space (14).
std::vector<HandOverCase> cases() {
  // The two blanks before and the one behind are part of the line compared. The Error 258 rows do
  // without this text, since that report carries no position.
  const std::string at1106 = "  at pgm-ctr: 1106 ";
  return {
      // The module starts.
      {"a good module", headerModule(), ""},
      {.what = "the bare name opens the .TBC file", .make = headerModule(), .report = "", .name = "HRNT40MM"},
      {.what = "an empty name opens .TBC", .make = file(".TBC", kGood), .report = "", .name = "",
       .completedName = ".TBC"},
      {.what = "a name with a path", .make = file("mods/MENU.TBC", kGood), .report = "", .name = "mods/MENU",
       .completedName = "mods/MENU.TBC"},
      {.what = "bit 15 while a coprocessor is in use",
       .make = headerModule([](auto& h) { h.flags |= kFlagNeedsCoprocessor; }),
       .report = "",
       .moduleFlags = kFlagBreakHonoured | kFlagNeedsCoprocessor},
      {.what = "bit 14 clear", .make = headerModule([](auto& h) { h.flags = 0; }), .report = "", .moduleFlags = 0},
      {"the memory needed is all that is held",
       headerModule([](auto& h) { h.memoryNeeded = kHeld; h.relocationCount = 0; }), ""},
      {"the relocation list fills what is left", headerModule([](auto& h) { h.memoryNeeded = kHeld - 16; }), ""},
      {"the relocation list padded to its whole unit",
       file("HRNT40MM.TBC", withParts([](Parts& p) { p.relocationList.resize(16, 0xEE); })), ""},
      {.what = "a data part filling the memory held",
       .make = file("HRNT40MM.TBC", withParts([](Parts& p) { p.data.assign(kHeld, 'd'); p.relocationCount = 0; p.relocationList = {}; },
                                             [](auto& h) { h.memoryNeeded = 100; })),
       .report = "",
       .expected = [] { Parts p; p.data.assign(kHeld, 'd'); return p; }()},
      {"a program file", file("HRNT40MM.TBC", programFile(4, 0x84 + 20, 64 + 320, kGood)), ""},
      {"a program file whose place wraps past 64 KiB",
       file("HRNT40MM.TBC", programFile(2, 0x84 + 4096 + 30, 512, kGood)), ""},
      {"a program file whose place lies below its image",
       file("HRNT40MM.TBC", programFile(32, 0x84 - 20, 512 - 320, kGood)), ""},

      // What the code part is: what will not run is refused as the exec
      // would refuse it (ENOEXEC, error 51); what runs starts, judged.
      {.what = "a program of this machine not built on the runtime", .make = codeModule(elfCode(2, kOtherNote)),
       .report = "", .expected = withCode(elfCode(2, kOtherNote)), .kind = CodeKind::ForeignProgram},
      {.what = "a position-independent program built on the runtime", .make = codeModule(elfCode(3, kRuntimeNote)),
       .report = "", .expected = withCode(elfCode(3, kRuntimeNote))},
      {.what = "a program with no notes", .make = codeModule(elfCode(2)), .report = "",
       .expected = withCode(elfCode(2)), .kind = CodeKind::ForeignProgram},
      {.what = "a note of another owner with the runtime's type",
       .make = codeModule(elfCode(2, note("HERB", kRuntimeNoteType, {0x10, 0x01, 0x41, 0}))), .report = "",
       .expected = withCode(elfCode(2, note("HERB", kRuntimeNoteType, {0x10, 0x01, 0x41, 0}))),
       .kind = CodeKind::ForeignProgram},
      {.what = "a script", .make = codeModule(text("#!/bin/sh\necho menu\n")), .report = "",
       .expected = withCode(text("#!/bin/sh\necho menu\n")), .kind = CodeKind::Script},
      {"junk", codeModule(text("this is no program at all")), "Error 51" + at1106},
      {"an empty code part", codeModule({}), "Error 51" + at1106},
      {"an ELF header cut short", codeModule([] { Bytes c = elfCode(); c.resize(40); return c; }()), "Error 51" + at1106},
      {"an ELF object file", codeModule(elfCode(1)), "Error 51" + at1106},
      {"an ELF core file", codeModule(elfCode(4)), "Error 51" + at1106},
      {"an ELF file for another machine",
       codeModule([] { Bytes c = elfCode(); c[18] ^= 0x40; return c; }()), "Error 51" + at1106},
      {"an ELF file of the other word size",
       codeModule([] { Bytes c = elfCode(); c[4] = c[4] == 2 ? 1 : 2; return c; }()), "Error 51" + at1106},
      {"a big-endian ELF file", codeModule([] { Bytes c = elfCode(); c[5] = 2; return c; }()), "Error 51" + at1106},
      {"a script line longer than the kernel reads", codeModule(text("#!/bin/" + std::string(300, 's'))),
       "Error 51" + at1106},
      {"a read that fails while the code is judged", failingReads(EIO), "Error 57" + at1106},

      // The file cannot be opened (what needs a real file system is in
      // module_file_test).
      {"a missing file", [](MemoryFolder&) {}, "Error 53" + at1106},
      {.what = "the bare name of herdan's module", .make = file("HRDN40MM.XMN", kGood), .report = "Error 53" + at1106,
       .name = "HRDN40MM"},

      // The header checks, each failing in turn, and in their order.
      {"fewer than 128 bytes", file("HRNT40MM.TBC", Bytes(kGood.begin(), kGood.begin() + 127)), "Error 206" + at1106},
      {"a short text file", file("HRNT40MM.TBC", text("menu\n")), "Error 206" + at1106},
      {"a long text file", file("HRNT40MM.TBC", Bytes(200, 'A')), "Error 206" + at1106},
      {"header format 2", headerModule([](auto& h) { h.format = 2; }), "Error 206" + at1106},
      {"run-time version 0x0111", headerModule([](auto& h) { h.runtimeVersion = 0x0111; }), "Error 205" + at1106},
      {"run-time edition 0x42", headerModule([](auto& h) { h.runtimeEdition = 0x42; }), "Error 205" + at1106},
      {.what = "bit 15 with the coprocessor set to no",
       .make = headerModule([](auto& h) { h.flags |= kFlagNeedsCoprocessor; }), .report = "Error 204" + at1106,
       .env = {"87=N"}},
      {"compatibility stamp 0x0441", headerModule([](auto& h) { h.compatibilityStamp = 0x0441; }),
       "Error 203" + at1106},
      {"format before version", headerModule([](auto& h) { h.format = 0; h.runtimeVersion = 0; }),
       "Error 206" + at1106},
      {"version before stamp", headerModule([](auto& h) { h.runtimeEdition = 0; h.compatibilityStamp = 0; }),
       "Error 205" + at1106},
      {.what = "coprocessor before stamp",
       .make = headerModule([](auto& h) { h.flags |= kFlagNeedsCoprocessor; h.compatibilityStamp = 0; }),
       .report = "Error 204" + at1106,
       .env = {"87=F"}},
      {.what = "the position of herdnote's step", .make = headerModule([](auto& h) { h.compatibilityStamp = 0; }),
       .report = "Error 203  at pgm-ctr: 1402 ", .position = 1402},

      // The program-file kind that leads nowhere.
      {"a program file whose place word lies past its end",
       file("HRNT40MM.TBC", [] { Bytes b(128, 0); b[0] = 'M'; b[1] = 'Z'; b[9] = 0x10; return b; }()),
       "Error 206" + at1106},
      {"a program file whose place points past its end",
       file("HRNT40MM.TBC", programFile(4, 0x84 + 1000, 64 + 320, kGood)), "Error 206" + at1106},
      {"a program file whose place has no signature",
       file("HRNT40MM.TBC", programFile(4, 0x84 + 21, 64 + 320, kGood)), "Error 206" + at1106},

      // Loading: every part weighed against the memory held and the file.
      {"more memory than is held", headerModule([](auto& h) { h.memoryNeeded = kHeld + 1; }), "Error 258 "},
      {"a data part larger than the memory held",
       file("HRNT40MM.TBC", withParts([](Parts& p) { p.data.assign(kHeld + 1, 'd'); }, [](auto& h) { h.memoryNeeded = 100; })),
       "Error 258 "},
      {"a data part declared far beyond the file and the memory",
       headerModule([](auto& h) { h.dataSize = 1u << 30; h.memoryNeeded = 100; }), "Error 258 "},
      {"no memory left for the relocation list", headerModule([](auto& h) { h.memoryNeeded = kHeld - 15; }),
       "Error 7" + at1106},
      {"a data part leaving no memory for the relocation list",
       file("HRNT40MM.TBC", withParts([](Parts& p) { p.data.assign(kHeld - 15, 'd'); }, [](auto& h) { h.memoryNeeded = 100; })),
       "Error 7" + at1106},
      {"a huge relocation count", headerModule([](auto& h) { h.relocationCount = UINT32_MAX; }), "Error 7" + at1106},
      {"constants beyond the text space",
       file("HRNT40MM.TBC", withParts([](Parts& p) { p.constants.assign(65536, 'k'); })), "Error 14" + at1106},
      {.what = "the text space filled",
       .make = file("HRNT40MM.TBC", withParts([](Parts& p) { p.constants.assign(65535, 'k'); })),
       .report = "",
       .expected = [] { Parts p; p.constants.assign(65535, 'k'); return p; }()},
      {"huge declared constants", headerModule([](auto& h) { h.constantsSize = UINT32_MAX; }), "Error 14" + at1106},
      {"the file ends inside the code", headerModule([](auto& h) { h.codeSize += 40; h.dataSize = 0; h.constantsSize = 0; h.relocationCount = 0; }),
       "Error 5" + at1106},
      {"the file ends inside the data", headerModule([](auto& h) { h.dataSize += 40; h.relocationCount = 0; }),
       "Error 5" + at1106},
      {"huge declared code", headerModule([](auto& h) { h.codeSize = UINT32_MAX; }), "Error 5" + at1106},
      {"huge declared data within the memory", headerModule([](auto& h) { h.dataSize = kHeld; h.memoryNeeded = 100; h.relocationCount = 0; }),
       "Error 5" + at1106},
      {"the file ends inside the constants", headerModule([](auto& h) { h.constantsSize += 40; h.relocationCount = 0; }),
       "Error 206" + at1106},
      {"the file ends before the last relocation entry", headerModule([](auto& h) { h.relocationCount = 3; }),
       "Error 206" + at1106},
      {"memory before a short code part", headerModule([](auto& h) { h.memoryNeeded = kHeld + 1; h.codeSize = 1000; }),
       "Error 258 "},
      {"a short code part before the text space",
       headerModule([](auto& h) { h.codeSize = UINT32_MAX; h.constantsSize = UINT32_MAX; }), "Error 5" + at1106},
      {"junk code before a short data part",
       codeModule(text("this is no program"), [](auto& h) { h.dataSize += 1000; }), "Error 51" + at1106},
      {"a short data part before the text space",
       headerModule([](auto& h) { h.dataSize += 1000; h.constantsSize = UINT32_MAX; }), "Error 5" + at1106},

      // The exec itself fails: its number is reported.
      {.what = "the exec fails", .make = headerModule(), .report = "Error 75" + at1106, .execResult = 75},
  };
}

// The test names are made from `what`. GoogleTest needs them to be unique within the suite, so no
// two rows may have wordings that come out alike.
INSTANTIATE_TEST_SUITE_P(Table, ModuleHandOverTest, ::testing::ValuesIn(cases()),
    herd::test::CaseNamedBy<&HandOverCase::what>());

// --- the code part copied while the last prompt waits, at Enter

// The code of another build of the same module: the same size, other bytes.
Bytes otherBuildCode() {
  // The last byte is zero padding behind the note, so changing it leaves the ELF header and the
  // note whole. The code still runs as a runtime module and still has the size the header
  // declares; nothing but its content tells the two builds apart.
  Bytes code = Parts{}.code;
  code.back() ^= 0x5A;
  return code;
}

// One thing that can happen between the copy made at the prompt and Enter. `what` becomes the test
// name as it stands, so it may hold only letters, digits and underscores.
struct AheadCase {
  const char* what;
  friend void PrintTo(const AheadCase& c, std::ostream* os) { *os << c.what; }
  // Runs before startUp, so a refusal is already in force when the copy is attempted.
  std::function<void(FakePlatform&)> before;  // what the platform allows ahead
  // The rows that rewrite or shorten the file under a watch also raise `changes`. The row without
  // a watch leaves that counter alone, and the new build must be started all the same.
  std::function<void(MemoryFolder&)> change;  // what happens to the file before Enter
  // Looked at only when the module starts: true when the copy made ahead was run, false when the
  // code was taken from the file at Enter.
  bool startedPrepared;
  std::string report;  // empty: the module starts
};

class CodeCopiedAhead : public ::testing::TestWithParam<AheadCase> {
 protected:
  FakePlatform platform;
  Runtime runtime{platform, ProgramIdentity{}};
};

TEST_P(CodeCopiedAhead, IsStartedOnlyWhileTheFileIsUnchangedAndElseTheFileAtEnterIs) {
  const AheadCase& c = GetParam();
  platform.moduleFolder.files["HRNT40MM.TBC"] = moduleFile();
  platform.memoryLimit = kHeld;
  c.before(platform);
  runtime.startUp();
  runtime.prepareHandOver("HRNT40MM");
  // The last prompt's wait, where the copy is made.
  platform.typeKey(kEnterKey);
  // Enter is already queued, so the wait has a key to return once the copy has been dealt with.
  platform.waitKey();
  // Fatal because the next line indexes the list. One attempt is expected in each row, including
  // those where the platform refuses the watch or the copy.
  ASSERT_EQ(platform.modulesPrepared.size(), 1u);
  EXPECT_EQ(platform.modulesPrepared[0].name, "HRNT40MM.TBC");
  c.change(platform.moduleFolder);

  try {
    runtime.handOver("HRNT40MM", 1106);
    FAIL() << "the hand-over returned";
  } catch (const ProcessExit&) {
    ASSERT_FALSE(c.report.empty()) << "the run ended instead of starting the module";
    const int row = runtime.console().row();
    std::string line;
    for (int col = 1; col < runtime.console().column(); ++col)
      line += static_cast<char>(runtime.console().cell(row, col).character);
    EXPECT_EQ(line, c.report);
  } catch (const ModuleStarted& started) {
    ASSERT_TRUE(c.report.empty()) << "the module started instead of " << c.report;
    EXPECT_EQ(started.startedPrepared, c.startedPrepared);
    // Looked up after the change, so the comparison is with the bytes the file holds now. The
    // length of the default code serves for both builds, as otherBuildCode keeps it.
    const Bytes& file = platform.moduleFolder.files.at("HRNT40MM.TBC");
    const Bytes atEnter(file.begin() + kModuleHeaderSize,
                        file.begin() + kModuleHeaderSize + static_cast<std::ptrdiff_t>(Parts{}.code.size()));
    EXPECT_EQ(started.executable, atEnter) << "the code part the file holds at Enter";
  }
  // Checked on both roads: a copy that went unused because the file changed or vanished has to be
  // dropped as well.
  EXPECT_FALSE(platform.preparedExecutable.has_value()) << "nothing copied ahead is kept";
  EXPECT_EQ(platform.moduleFolder.openFiles, 0) << "neither file stays open";
}

void nothingRefused(FakePlatform&) {}

// CutShort keeps the header and ten bytes of code, so the header checks pass and the code falls
// short: Error 5 and not 206. Removed fails at the opening with Error 53. A finished copy rescues
// neither, because the file at Enter decides.
INSTANTIATE_TEST_SUITE_P(
    Table, CodeCopiedAhead,
    ::testing::Values(
        AheadCase{"Unchanged", nothingRefused, [](MemoryFolder&) {}, true, ""},
        AheadCase{"RewrittenByAnotherBuild", nothingRefused,
                  [](MemoryFolder& f) {
                    f.files["HRNT40MM.TBC"] = withParts([](Parts& p) { p.code = otherBuildCode(); });
                    ++f.changes;
                  },
                  false, ""},
        AheadCase{"CutShort", nothingRefused,
                  [](MemoryFolder& f) {
                    f.files["HRNT40MM.TBC"].resize(kModuleHeaderSize + 10);
                    ++f.changes;
                  },
                  false, "Error 5  at pgm-ctr: 1106 "},
        AheadCase{"Removed", nothingRefused, [](MemoryFolder& f) { f.files.erase("HRNT40MM.TBC"); }, false,
                  "Error 53  at pgm-ctr: 1106 "},
        AheadCase{"NoWatchToBeHad", [](FakePlatform& p) { p.moduleFolder.watchError = EAGAIN; },
                  [](MemoryFolder& f) {
                    f.files["HRNT40MM.TBC"] = withParts([](Parts& p) { p.code = otherBuildCode(); });
                  },
                  false, ""},
        AheadCase{"NoCopyToBeMade", [](FakePlatform& p) { p.executableCanBePrepared = false; },
                  [](MemoryFolder&) {}, false, ""}),
    [](const ::testing::TestParamInfo<AheadCase>& c) { return std::string(c.param.what); });

}  // namespace
}  // namespace herd
