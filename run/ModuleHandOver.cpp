#include "run/ModuleHandOver.hpp"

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
  bool readParts();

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
// size, in 64 bits where no sum can overflow, before anything is allocated;
// the checks come in the order the parts are read, so each failure gives the
// number that reading would give.
bool Loader::checkParts() {
  const std::uint64_t fileSize = file_.size();
  const std::uint64_t dataEnd = partsAt_ + std::uint64_t{header_.codeSize} + header_.dataSize;
  const std::uint64_t constantsEnd = dataEnd + header_.constantsSize;
  const std::uint64_t entriesEnd = constantsEnd + header_.relocationCount * kRelocationEntrySize;

  if (header_.memoryNeeded > limits_.memoryHeld)
    return fail(kErrorModuleTooBig, "needs " + std::to_string(header_.memoryNeeded) + " bytes of memory, " +
                                        std::to_string(limits_.memoryHeld) + " are held");
  if (dataEnd > fileSize) return fail(kErrorPartShort, "the file ends inside the code or data part");
  if (header_.constantsSize > kTextSpace) return fail(kErrorNoTextSpace, "the constants do not fit the text space");
  if (constantsEnd > fileSize) return fail(kErrorNotAModule, "the file ends inside the constants");
  if (std::uint64_t{header_.memoryNeeded} + relocationListBytes(header_.relocationCount) > limits_.memoryHeld)
    return fail(kErrorNoMemory, "no memory left for the relocation list");
  // The file may end inside the list's last unit, but not before its last
  // entry: a list with entries missing would adjust places at random.
  if (entriesEnd > fileSize) return fail(kErrorNotAModule, "the file ends inside the relocation entries");
  return true;
}

bool Loader::readParts() {
  ModuleImage& image = result_.image;
  std::uint64_t at = partsAt_;
  image.code.resize(header_.codeSize);
  if (!readExactly(at, image.code, kErrorPartShort, "the code part")) return false;
  at += header_.codeSize;
  image.parts.data.resize(header_.dataSize);
  if (!readExactly(at, image.parts.data, kErrorPartShort, "the data part")) return false;
  at += header_.dataSize;
  image.parts.constants.resize(header_.constantsSize);
  if (!readExactly(at, image.parts.constants, kErrorNotAModule, "the constants")) return false;
  at += header_.constantsSize;

  // The list is read in whole units; a unit cut short by the end of the
  // file is no error once its entries are all there.
  if (header_.relocationCount == 0) return true;
  std::vector<std::uint8_t> list(relocationListBytes(header_.relocationCount));
  const ModuleFileAccess::ReadResult read = file_.readAt(at, list);
  if (read.error != 0)
    return fail(fileErrorNumber(read.error), std::string("reading the relocation list: ") + std::strerror(read.error));
  if (read.bytes < header_.relocationCount * kRelocationEntrySize)
    return fail(kErrorNotAModule, "the file ends inside the relocation entries");
  return true;
}

}  // namespace

std::uint16_t fileErrorNumber(int errnoValue) {
  for (const ErrnoMapping& m : kFileErrors)
    if (m.errnoValue == errnoValue) return m.error;
  return kErrorOtherFileFailure;
}

ModuleLoad loadModule(ModuleFileAccess& file, const std::string& completedName, const HandOverLimits& limits) {
  ModuleLoad result;
  if (const int error = file.open(completedName); error != 0) {
    result.error = fileErrorNumber(error);
    result.reason = "cannot open " + completedName + ": " + std::strerror(error);
    return result;
  }
  Loader loader(file, limits, result);
  const bool loaded = loader.findHeader() && loader.checkHeader() && loader.checkParts() && loader.readParts();
  // The file is closed before any failure is reported; a failure to close
  // counts only when nothing failed before it.
  const int closeError = file.close();
  if (!loaded) {
    result.image = {};
  } else if (closeError != 0) {
    result.error = fileErrorNumber(closeError);
    result.reason = std::string("closing the file: ") + std::strerror(closeError);
    result.image = {};
  }
  return result;
}

}  // namespace herd
