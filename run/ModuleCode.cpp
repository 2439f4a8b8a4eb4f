#include "run/ModuleCode.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "base/LittleEndian.hpp"

namespace herd {
namespace {

static_assert(std::endian::native == std::endian::little, "the module file and ELF fields are read as little-endian");

// The ELF identification and the header fields the exec looks at.
constexpr std::array<std::uint8_t, 4> kElfMagic{0x7F, 'E', 'L', 'F'};
constexpr std::size_t kClassAt = 4;
constexpr std::size_t kDataAt = 5;
constexpr std::size_t kIdentVersionAt = 6;
constexpr std::uint8_t kClass32 = 1;
constexpr std::uint8_t kClass64 = 2;
constexpr std::uint8_t kLittleEndianData = 1;
constexpr std::uint8_t kCurrentVersion = 1;
constexpr std::size_t kTypeAt = 16;
constexpr std::size_t kMachineAt = 18;
constexpr std::uint16_t kTypeExecutable = 2;
constexpr std::uint16_t kTypeShared = 3;
constexpr std::uint32_t kSegmentNote = 4;

// The layout of the two ELF classes: where the program header table is
// given, and where a program header holds its type, offset and size.
struct ElfLayout {
  std::size_t headerSize;
  std::size_t tableOffsetAt, tableOffsetWidth, entrySizeAt, entryCountAt;
  std::size_t segmentOffsetAt, segmentSizeAt, segmentFieldWidth;
};
constexpr ElfLayout kElf64{64, 32, 8, 54, 56, 8, 32, 8};
constexpr ElfLayout kElf32{52, 28, 4, 42, 44, 4, 16, 4};

// The machine this program was built for: the only one whose programs the
// exec runs here.
#if defined(__x86_64__)
constexpr std::uint16_t kThisMachine = 62;
#elif defined(__aarch64__)
constexpr std::uint16_t kThisMachine = 183;
#elif defined(__riscv)
constexpr std::uint16_t kThisMachine = 243;
#elif defined(__i386__)
constexpr std::uint16_t kThisMachine = 3;
#elif defined(__arm__)
constexpr std::uint16_t kThisMachine = 40;
#else
#error "the ELF machine number of this machine is not known"
#endif
constexpr std::uint8_t kThisClass = sizeof(void*) == 8 ? kClass64 : kClass32;
constexpr const ElfLayout& kThisLayout = sizeof(void*) == 8 ? kElf64 : kElf32;

// Bounds on what is read to find the note, far above what a linker writes,
// so that a forged table never makes the judge read without end.
constexpr std::uint64_t kMaxTableBytes = 64 * 1024;
constexpr std::uint64_t kMaxNoteSegmentBytes = 64 * 1024;
// The interpreter line of a script: the kernel reads at most this much.
constexpr std::size_t kScriptLineBytes = 256;
constexpr std::uint32_t kNoteAlignment = 4;

class Judge {
 public:
  Judge(ModuleFileAccess& file, std::uint64_t offset, std::uint64_t length)
      : file_(file), offset_(offset), length_(length) {}

  CodeVerdict judge();

 private:
  // Reads `into.size()` bytes at `at` within the code part; false when they
  // are not all there (a read error is kept in the verdict).
  bool read(std::uint64_t at, std::span<std::uint8_t> into) {
    if (at > length_ || into.size() > length_ - at) return false;
    const ModuleFileAccess::ReadResult r = file_.readAt(offset_ + at, into);
    if (r.error != 0) verdict_.readError = r.error;
    return r.error == 0 && r.bytes == into.size();
  }
  CodeVerdict& result(CodeKind kind, std::string detail) {
    verdict_.kind = verdict_.readError != 0 ? CodeKind::NotExecutable : kind;
    verdict_.detail = std::move(detail);
    return verdict_;
  }
  bool carriesRuntimeNote(std::span<const std::uint8_t> header);
  static bool notesHoldRuntime(std::span<const std::uint8_t> notes);

  ModuleFileAccess& file_;
  std::uint64_t offset_;
  std::uint64_t length_;
  CodeVerdict verdict_;
};

CodeVerdict Judge::judge() {
  std::array<std::uint8_t, kScriptLineBytes> start{};
  const std::size_t startBytes = static_cast<std::size_t>(std::min<std::uint64_t>(length_, start.size()));
  if (!read(0, std::span(start).first(startBytes))) return result(CodeKind::NotExecutable, "the code part cannot be read");
  const std::span<const std::uint8_t> head(start.data(), startBytes);

  if (head.size() >= 2 && head[0] == '#' && head[1] == '!') {
    const auto end = std::find(head.begin(), head.end(), '\n');
    if (end == head.end()) return result(CodeKind::NotExecutable, "a script whose first line is longer than 255 bytes");
    return result(CodeKind::Script, "a script for \"" + std::string(head.begin() + 2, end) + "\"");
  }
  if (head.size() < kThisLayout.headerSize || !std::equal(kElfMagic.begin(), kElfMagic.end(), head.begin()))
    return result(CodeKind::NotExecutable, "neither an ELF executable nor a script");
  if (head[kClassAt] != kThisClass || head[kDataAt] != kLittleEndianData || head[kIdentVersionAt] != kCurrentVersion)
    return result(CodeKind::NotExecutable, "an ELF file of another word size or byte order");
  const auto type = static_cast<std::uint16_t>(readLittleEndian(head, kTypeAt, 2));
  const auto machine = static_cast<std::uint16_t>(readLittleEndian(head, kMachineAt, 2));
  if (machine != kThisMachine)
    return result(CodeKind::NotExecutable, "an ELF file for another machine (machine " + std::to_string(machine) + ")");
  if (type != kTypeExecutable && type != kTypeShared)
    return result(CodeKind::NotExecutable, "an ELF file that is not an executable (type " + std::to_string(type) + ")");
  if (carriesRuntimeNote(head)) return result(CodeKind::RuntimeModule, "an executable built on the runtime");
  return result(CodeKind::ForeignProgram, "an executable of this machine not built on the runtime");
}

bool Judge::carriesRuntimeNote(std::span<const std::uint8_t> header) {
  const ElfLayout& l = kThisLayout;
  const std::uint64_t tableAt = readLittleEndian(header, l.tableOffsetAt, l.tableOffsetWidth);
  const std::uint64_t entrySize = readLittleEndian(header, l.entrySizeAt, 2);
  const std::uint64_t entries = readLittleEndian(header, l.entryCountAt, 2);
  if (entrySize < l.segmentSizeAt + l.segmentFieldWidth || entrySize * entries > kMaxTableBytes) return false;
  std::vector<std::uint8_t> table(entrySize * entries);
  if (!read(tableAt, table)) return false;
  for (std::uint64_t e = 0; e < entries; ++e) {
    const std::span<const std::uint8_t> entry = std::span(table).subspan(e * entrySize, entrySize);
    if (readLittleEndian(entry, 0, 4) != kSegmentNote) continue;
    const std::uint64_t at = readLittleEndian(entry, l.segmentOffsetAt, l.segmentFieldWidth);
    const std::uint64_t size = readLittleEndian(entry, l.segmentSizeAt, l.segmentFieldWidth);
    if (size > kMaxNoteSegmentBytes) continue;
    std::vector<std::uint8_t> notes(size);
    if (read(at, notes) && notesHoldRuntime(notes)) return true;
  }
  return false;
}

// Each note: owner size, description size, type (u32 each), then the owner
// and the description, each padded to 4 bytes.
bool Judge::notesHoldRuntime(std::span<const std::uint8_t> notes) {
  auto padded = [](std::uint64_t n) { return (n + kNoteAlignment - 1) / kNoteAlignment * kNoteAlignment; };
  std::uint64_t at = 0;
  while (notes.size() - at >= 12) {
    const std::uint64_t ownerSize = readLittleEndian(notes, at, 4);
    const std::uint64_t descriptionSize = readLittleEndian(notes, at + 4, 4);
    const std::uint64_t type = readLittleEndian(notes, at + 8, 4);
    const std::uint64_t ownerAt = at + 12;
    const std::uint64_t next = ownerAt + padded(ownerSize) + padded(descriptionSize);
    if (next > notes.size()) return false;
    if (type == kRuntimeNoteType && ownerSize == sizeof kRuntimeNoteOwner &&
        descriptionSize == kRuntimeNoteDescriptionSize &&
        std::memcmp(notes.data() + ownerAt, kRuntimeNoteOwner, sizeof kRuntimeNoteOwner) == 0)
      return true;
    at = next;
  }
  return false;
}

}  // namespace

CodeVerdict judgeCode(ModuleFileAccess& file, std::uint64_t offset, std::uint64_t length) {
  return Judge(file, offset, length).judge();
}

}  // namespace herd
