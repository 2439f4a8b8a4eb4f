#include "run/ModuleHandOver.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "base/LittleEndian.hpp"
#include "run/MemoryLimits.hpp"

namespace herd {
namespace {

struct ErrnoMapping {
  int errnoValue;
  std::uint16_t error;
};

// A failed file operation is reported by the system error it meets: a file
// not found 53 (a missing device too, as an invalid drive), a path not found
// 76, too many open files 67, access denied 75, not enough memory 7, not the
// same device 74, and the device errors: drive not ready 71, bad media 72,
// general failure 57. Everything else is 51.
constexpr std::array kFileErrors{
    ErrnoMapping{ENOENT, 53},      ErrnoMapping{ENODEV, 53},   ErrnoMapping{ENXIO, 53},
    ErrnoMapping{ENOTDIR, 76},     ErrnoMapping{ELOOP, 76},    ErrnoMapping{ENAMETOOLONG, 76},
    ErrnoMapping{EMFILE, 67},      ErrnoMapping{ENFILE, 67},   ErrnoMapping{EACCES, 75},
    ErrnoMapping{EPERM, 75},       ErrnoMapping{EISDIR, 75},   ErrnoMapping{ENOMEM, kErrorNoMemory},
    ErrnoMapping{EXDEV, 74},       ErrnoMapping{ENOMEDIUM, 71}, ErrnoMapping{EMEDIUMTYPE, 72},
    ErrnoMapping{EIO, 57},
};

// The program-file kind: its header length in 16-byte paragraphs is the word
// at offset 8; the word at 0xBA into its load image gives the paragraph of
// the module part, counted from 0x84.
constexpr std::uint64_t kParagraphsWordAt = 8;
constexpr std::uint64_t kParagraphSize = 16;
constexpr std::uint64_t kModulePlaceWordAt = 0xBA;
constexpr std::uint32_t kModulePlaceBias = 0x84;
constexpr std::uint32_t kSixteenBits = 0xFFFF;

std::uint16_t wordAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(readLittleEndian(bytes, at, 2));
}

class Loader {
 public:
  Loader(ModuleFileAccess& file, const HandOverLimits& limits, ModuleLoad& result)
      : file_(file), limits_(limits), result_(result) {}

  // Each step gives false when it has set the result's error.
  bool findHeader();
  bool checkHeader();
  bool checkParts();

 private:
  bool fail(std::uint16_t error, std::string reason) {
    result_.error = error;
    result_.reason = std::move(reason);
    return false;
  }
  // Reads exactly into.size() bytes at `at`; a read that comes up short is
  // `shortError`, a failed read its file error.
  bool readExactly(std::uint64_t at, std::span<std::uint8_t> into, std::uint16_t shortError, const char* what);

  ModuleFileAccess& file_;
  const HandOverLimits& limits_;
  ModuleLoad& result_;
  ModuleHeader header_;
  std::uint64_t partsAt_ = 0;
};

bool Loader::readExactly(std::uint64_t at, std::span<std::uint8_t> into, std::uint16_t shortError, const char* what) {
  if (into.empty()) return true;
  const ModuleFileAccess::ReadResult read = file_.readAt(at, into);
  if (read.error != 0)
    return fail(fileErrorNumber(read.error), std::string("reading ") + what + ": " + std::strerror(read.error));
  if (read.bytes < into.size()) return fail(shortError, std::string("the file ends inside ") + what);
  return true;
}

bool Loader::findHeader() {
  ModuleHeaderBytes bytes{};
  if (!readExactly(0, bytes, kErrorNotAModule, "the first 128 bytes")) return false;
  std::uint64_t headerAt = 0;
  if (!startsWithModuleSignature(bytes)) {
    const std::uint64_t imageAt = kParagraphSize * wordAt(bytes, kParagraphsWordAt);
    std::array<std::uint8_t, 2> place{};
    if (!readExactly(imageAt + kModulePlaceWordAt, place, kErrorNotAModule, "the program file's module place"))
      return false;
    // Worked out in 16 bits: the module part of a program file lies within
    // its first 64 KiB, and an offset past that wraps round.
    const std::uint32_t paragraphs = wordAt(place, 0) - kModulePlaceBias;
    headerAt = (static_cast<std::uint32_t>(imageAt) + static_cast<std::uint32_t>(kParagraphSize) * paragraphs) &
               kSixteenBits;
    if (!readExactly(headerAt, bytes, kErrorNotAModule, "the program file's module header")) return false;
    if (!startsWithModuleSignature(bytes)) return fail(kErrorNotAModule, "no module header signature \"mq\"");
  }
  header_ = parseModuleHeader(bytes);
  result_.header = header_;
  result_.headerOffset = headerAt;
  partsAt_ = headerAt + kModuleHeaderSize;
  return true;
}

bool Loader::checkHeader() {
  if (header_.format != kModuleHeaderFormat)
    return fail(kErrorNotAModule, "header format " + std::to_string(header_.format) + ", not 1");
  if (header_.runtimeVersion != kRuntimeVersion || header_.runtimeEdition != kRuntimeEdition)
    return fail(kErrorRuntimeDiffers, "built for another run-time version or edition");
  if ((header_.flags & kFlagNeedsCoprocessor) != 0 && !limits_.coprocessorInUse)
    return fail(kErrorNeedsCoprocessor, "needs a numeric coprocessor and none is in use");
  if (header_.compatibilityStamp != limits_.compatibilityStamp)
    return fail(kErrorStampDiffers, "compatibility stamp differs from the program's own");
  return true;
}

// Every declared size is weighed against the memory held and the file's real
// size, in 64 bits where no sum can overflow, before anything is done with
// it; the checks come in the order the parts are read, so each failure gives
// the number that reading would give. The data part is read into the memory
// the module takes, so a module takes at least its data part's size.
bool Loader::checkParts() {
  const std::uint64_t fileSize = file_.size();
  const std::uint64_t codeEnd = partsAt_ + std::uint64_t{header_.codeSize};
  const std::uint64_t dataEnd = codeEnd + header_.dataSize;
  const std::uint64_t constantsEnd = dataEnd + header_.constantsSize;
  const std::uint64_t entriesEnd = constantsEnd + header_.relocationCount * kRelocationEntrySize;
  const std::uint64_t memoryTaken = moduleMemory(header_);

  if (memoryTaken > limits_.memoryHeld)
    return fail(kErrorModuleTooBig, "needs " + std::to_string(memoryTaken) + " bytes of memory, " +
                                        std::to_string(limits_.memoryHeld) + " are held");
  if (codeEnd > fileSize) return fail(kErrorPartShort, "the file ends inside the code part");
  result_.code = judgeCode(file_, partsAt_, header_.codeSize);
  if (result_.code.readError != 0)
    return fail(fileErrorNumber(result_.code.readError),
                std::string("reading the code part: ") + std::strerror(result_.code.readError));
  // What the exec would refuse as no executable (ENOEXEC) is refused here,
  // with the number that refusal would be reported with.
  if (result_.code.kind == CodeKind::NotExecutable)
    return fail(fileErrorNumber(ENOEXEC), "the code part is not an executable this machine runs: " + result_.code.detail);
  if (dataEnd > fileSize) return fail(kErrorPartShort, "the file ends inside the data part");
  if (header_.constantsSize > kTextSpace) return fail(kErrorNoTextSpace, "the constants do not fit the text space");
  if (constantsEnd > fileSize) return fail(kErrorNotAModule, "the file ends inside the constants");
  if (memoryTaken + relocationListBytes(header_.relocationCount) > limits_.memoryHeld)
    return fail(kErrorNoMemory, "no memory left for the relocation list");
  // The file may end inside the list's last unit, but not before its last
  // entry: a list with entries missing would adjust places at random.
  if (entriesEnd > fileSize) return fail(kErrorNotAModule, "the file ends inside the relocation entries");

  ModuleLayout& layout = result_.layout;
  layout.code = FilePart{partsAt_, header_.codeSize, kErrorPartShort};
  layout.data = FilePart{codeEnd, header_.dataSize, kErrorPartShort};
  layout.constants = FilePart{dataEnd, header_.constantsSize, kErrorNotAModule};
  return true;
}

}  // namespace

std::uint64_t moduleMemory(const ModuleHeader& header) {
  return std::max<std::uint64_t>(header.memoryNeeded, header.dataSize);
}

std::uint16_t fileErrorNumber(int errnoValue) {
  for (const ErrnoMapping& m : kFileErrors)
    if (m.errnoValue == errnoValue) return m.error;
  return kErrorOtherFileFailure;
}

ModuleLoad loadModule(ModuleFileAccess& file, const std::string& completedName, const HandOverLimits& limits) {
  if (const int error = file.open(completedName); error != 0) {
    ModuleLoad result;
    result.error = fileErrorNumber(error);
    result.reason = "cannot open " + completedName + ": " + std::strerror(error);
    return result;
  }
  return checkOpenModule(file, limits);
}

ModuleLoad checkOpenModule(ModuleFileAccess& file, const HandOverLimits& limits) {
  ModuleLoad result;
  Loader loader(file, limits, result);
  if (!(loader.findHeader() && loader.checkHeader() && loader.checkParts())) {
    // The file is closed before the failure is reported; the failure stands
    // whatever the close gives.
    file.close();
    result.layout = {};
  }
  return result;
}

}  // namespace herd
