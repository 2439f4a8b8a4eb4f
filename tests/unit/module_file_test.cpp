// The module file on a real file system: what stands under the module's
// name and cannot be read as a module gives the hand-over's file error, a
// part is copied into a descriptor in the kernel, whole or up to the end of
// the file, and a code part copied while the last page waits is started
// only from the very file it was copied from, unchanged.
#include "platform/linux/ModuleFile.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/linux/EmergencyRestore.hpp"
#include "platform/linux/ModuleExec.hpp"
#include "run/ModuleHandOver.hpp"
#include "unit/ProcessDescriptors.hpp"

namespace herd {
namespace {

using Bytes = std::vector<std::uint8_t>;

class ScratchFolder {
 public:
  ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/herd-modfile-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& at, const Bytes& bytes) {
  std::ofstream(at, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A socket bound under `at`, left there once this process closes it.
void bindSocket(const std::filesystem::path& at) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, at.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ::close(fd);
}

struct OpenCase {
  const char* name;
  std::function<void(const std::filesystem::path& folder)> make;
  std::string module;  // the name opened, relative to the folder
  std::uint16_t error;
};

class PosixModuleFileOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(PosixModuleFileOpen, GivesTheFileErrorOfWhatStandsThere) {
  ScratchFolder folder;
  GetParam().make(folder.path());
  PosixModuleFile file;
  const std::string name = (folder.path() / GetParam().module).string();
  const HandOverLimits limits{1 << 20, true, kCompatibilityStamp};
  EXPECT_EQ(loadModule(file, name, limits).error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PosixModuleFileOpen,
    ::testing::Values(
        OpenCase{"MissingFile", [](const auto&) {}, "MENU.TBC", 53},
        OpenCase{"MissingDirectory", [](const auto&) {}, "NODIR/MENU.TBC", 76},
        OpenCase{"AFileWhereADirectoryShouldBe", [](const auto& f) { writeFile(f / "NODIR", Bytes(200, 1)); },
                 "NODIR/MENU.TBC", 76},
        OpenCase{"ADirectory", [](const auto& f) { std::filesystem::create_directory(f / "MENU.TBC"); }, "MENU.TBC",
                 75},
        OpenCase{"AFifo", [](const auto& f) { ::mkfifo((f / "MENU.TBC").c_str(), 0644); }, "MENU.TBC", 75},
        OpenCase{"ASocket", [](const auto& f) { bindSocket(f / "MENU.TBC"); }, "MENU.TBC", 75},
        OpenCase{"ADevice", [](const auto& f) { std::filesystem::create_symlink("/dev/null", f / "MENU.TBC"); },
                 "MENU.TBC", 75},
        OpenCase{"ATextFile", [](const auto& f) { writeFile(f / "MENU.TBC", Bytes(200, 'A')); }, "MENU.TBC", 206}),
    [](const ::testing::TestParamInfo<OpenCase>& c) { return std::string(c.param.name); });

// Under a limit of descriptors, the hand-over's open of the module file
// gives up the descriptors made ahead (the state's, the code's copy), and
// only when no other is left: it opens what it would have opened without
// them.
struct SpareCase {
  const char* name;
  bool withSpare;       // a descriptor made ahead that the open may give up
  bool descriptorLeft;  // one more descriptor free under the limit
  int opened;           // what open returns: 0 or an errno value
  bool spareKept;
  // The spare stands behind one that could not be made (the state's, under
  // the limit): the open goes on to the next.
  bool behindAMissingOne = false;
  friend void PrintTo(const SpareCase& c, std::ostream* out) { *out << c.name; }
};

class PosixModuleFileUnderALimit : public ::testing::TestWithParam<SpareCase> {};

TEST_P(PosixModuleFileUnderALimit, GivesUpTheSpareOnlyWhenNoDescriptorIsLeft) {
  const SpareCase& c = GetParam();
  ScratchFolder folder;
  const std::string name = (folder.path() / "MENU.TBC").string();
  writeFile(name, Bytes(200, 'A'));
  // The limit is set in a child: this process keeps its own.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0) << std::strerror(errno);
  if (child == 0) {
    FileDescriptor spare = c.withSpare ? prepareStateDescriptor() : FileDescriptor();
    if (c.withSpare && !spare.valid()) ::_exit(255);
    PosixModuleFile file;
    FileDescriptor missing;
    if (c.behindAMissingOne)
      file.giveUpWhenNoneIsLeft({&missing, &spare});
    else
      file.giveUpWhenNoneIsLeft({&spare});
    // Every descriptor below the lowest free one is in use.
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (lowestFree < 0) ::_exit(254);
    ::close(lowestFree);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(lowestFree + (c.descriptorLeft ? 1 : 0));
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(253);
    const int opened = file.open(name);
    ::_exit(opened * 2 + (spare.valid() ? 1 : 0));
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) continue;
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_LT(WEXITSTATUS(status), 253) << "the child could not set up the limit (" << WEXITSTATUS(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status) / 2, c.opened) << std::strerror(WEXITSTATUS(status) / 2);
  EXPECT_EQ(WEXITSTATUS(status) % 2 == 1, c.spareKept);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PosixModuleFileUnderALimit,
    ::testing::Values(SpareCase{"NoneLeftTheSpareGivesWay", true, false, 0, false},
                      SpareCase{"NoneLeftTheSpareBehindAMissingOneGivesWay", true, false, 0, false, true},
                      SpareCase{"NoneLeftAndNoSpare", false, false, EMFILE, false},
                      SpareCase{"OneLeftTheSpareStays", true, true, 0, true}),
    [](const ::testing::TestParamInfo<SpareCase>& c) { return std::string(c.param.name); });

// What a memfd holds.
Bytes contentOf(int fd) {
  struct stat st {};
  ::fstat(fd, &st);
  Bytes bytes(static_cast<std::size_t>(st.st_size));
  if (::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) bytes.clear();
  return bytes;
}

TEST(PosixModuleFileCopy, CopiesAPartWholeOrUpToTheEndOfTheFile) {
  ScratchFolder folder;
  // Larger than one step of the kernel copy, and not a multiple of a page.
  Bytes bytes(9 * 1024 * 1024 + 333);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
  writeFile(folder.path() / "MENU.TBC", bytes);
  PosixModuleFile file;
  ASSERT_EQ(file.open((folder.path() / "MENU.TBC").string()), 0);

  const int whole = ::memfd_create("herd-test-copy", MFD_CLOEXEC);
  const ModuleFileAccess::ReadResult copied = file.copyTo(1000, bytes.size() - 2000, whole);
  EXPECT_EQ(copied.error, 0);
  EXPECT_EQ(copied.bytes, bytes.size() - 2000);
  EXPECT_TRUE(contentOf(whole) == Bytes(bytes.begin() + 1000, bytes.end() - 1000));

  const int tail = ::memfd_create("herd-test-copy", MFD_CLOEXEC);
  const ModuleFileAccess::ReadResult cut = file.copyTo(bytes.size() - 10, 100, tail);
  EXPECT_EQ(cut.error, 0);
  EXPECT_EQ(cut.bytes, 10u) << "a part the file ends inside is copied up to the end";
  EXPECT_TRUE(contentOf(tail) == Bytes(bytes.end() - 10, bytes.end()));

  const FilePart beyond{bytes.size() - 10, 100, kErrorPartShort};
  EXPECT_EQ(copyPart(file, beyond, tail), kErrorPartShort);
  const FilePart constants{bytes.size() - 10, 100, kErrorNotAModule};
  EXPECT_EQ(copyPart(file, constants, tail), kErrorNotAModule);
  EXPECT_EQ(copyPart(file, FilePart{0, 10, kErrorPartShort}, -1), fileErrorNumber(EBADF))
      << "a failed write gives its file error";
  ::close(whole);
  ::close(tail);
  EXPECT_EQ(file.close(), 0);
}

// --- the file opened ahead, watched for change until the hand-over

constexpr const char* kCode = "#!/bin/sh\necho prepared\n";

// This process's descriptors whose target names `mark`: the module file,
// and a memfd named after it.
int descriptorsTo(const std::string& mark) { return testing::descriptorsOf("self", mark); }

TEST(PreparedExecutable, HoldsTheCodePartSealed) {
  ScratchFolder folder;
  const std::string code = kCode;
  const std::string file100 = std::string(100, 'H') + code + std::string(50, 'D');
  const Bytes bytes(file100.begin(), file100.end());
  writeFile(folder.path() / "MENU.TBC", bytes);
  PosixModuleFile file;
  ASSERT_EQ(file.open((folder.path() / "MENU.TBC").string()), 0);
  ModuleStart start;
  start.name = (folder.path() / "MENU.TBC").string();
  start.code = FilePart{100, code.size(), kErrorPartShort};
  start.kind = CodeKind::Script;
  FileDescriptor prepared = prepareExecutable(file, start);
  ASSERT_TRUE(prepared.valid());
  EXPECT_TRUE(contentOf(prepared.get()) == Bytes(code.begin(), code.end()));
  EXPECT_EQ(::fcntl(prepared.get(), F_GET_SEALS), F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE)
      << "the module reads exactly what was copied";
  start.code.length = bytes.size();
  EXPECT_FALSE(prepareExecutable(file, start).valid()) << "a code part the file ends inside";
  prepared.close();
  EXPECT_EQ(file.close(), 0);
  EXPECT_EQ(descriptorsTo("MENU.TBC"), 0);
}

// While the watch is open the ending-signal handler is in place, as it is
// while the front-end's last prompt waits; it hears of a lease's break.
class Watching : public ::testing::Test {
 protected:
  void SetUp() override {
    null_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    armEmergencyRestore(null_, nullptr, nullptr, "");
    module_ = folder_.path() / "MENU.TBC";
    writeFile(module_, Bytes(kCode, kCode + std::strlen(kCode)));
    PosixModuleFile probe;
    if (probe.openWatched(module_.string()) == EOPNOTSUPP)
      GTEST_SKIP() << folder_.path() << " lies on a file system whose changes this kernel need not see";
  }
  void TearDown() override {
    disarmEmergencyRestore();
    ::close(null_);
  }
  ScratchFolder folder_;
  std::filesystem::path module_;
  int null_ = -1;
};

// Runs `step` in a child process and waits for it: a writer of the file is
// another process, and this one hears of the lease's break meanwhile.
void inAnotherProcess(const std::function<void()>& step) {
  const pid_t child = ::fork();
  if (child == 0) {
    step();
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) continue;
}

enum class UnderTheName { SameFile, AnotherFile, Nothing };

struct WatchCase {
  const char* name;
  friend void PrintTo(const WatchCase& c, std::ostream* out) { *out << c.name; }
  std::function<void(const std::filesystem::path& module)> change;  // in another process
  bool unchanged;     // what the watch says afterwards
  UnderTheName underTheName;  // what the module's name opens afterwards
};

class WatchedModuleFile : public Watching, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(WatchedModuleFile, SaysWhetherTheFileOpenedAheadIsUnchangedAndNeverKeepsAWriterWaiting) {
  PosixModuleFile ahead;
  ASSERT_EQ(ahead.openWatched(module_.string()), 0);
  ASSERT_TRUE(ahead.unchangedSinceOpened());
  struct stat st {};
  ASSERT_EQ(::stat(module_.c_str(), &st), 0);
  ASSERT_TRUE(testing::leaseListed(st.st_ino)) << "the watch is no lease";
  inAnotherProcess([&] { GetParam().change(module_); });

  EXPECT_EQ(ahead.unchangedSinceOpened(), GetParam().unchanged);
  if (!GetParam().unchanged) {
    EXPECT_FALSE(testing::leaseListed(st.st_ino))
        << "the broken lease was not given up: a writer waits for the kernel's timeout";
  }
  PosixModuleFile now;
  const int opened = now.open(module_.string());
  switch (GetParam().underTheName) {
    case UnderTheName::SameFile: EXPECT_TRUE(opened == 0 && now.key() == ahead.key()); break;
    case UnderTheName::AnotherFile: EXPECT_TRUE(opened == 0 && !(now.key() == ahead.key())); break;
    case UnderTheName::Nothing: EXPECT_EQ(opened, ENOENT); break;
  }
  EXPECT_EQ(ahead.close(), 0);
  EXPECT_FALSE(ahead.unchangedSinceOpened()) << "a closed file is watched no more";
  EXPECT_FALSE(testing::leaseListed(st.st_ino));
}

// The same bytes at the same place, and the times of the file as they were:
// a change that moves no time stamp.
void rewriteWithTheTimesPutBack(const std::filesystem::path& m) {
  struct stat st {};
  ::stat(m.c_str(), &st);
  const int fd = ::open(m.c_str(), O_WRONLY);
  if (::pwrite(fd, "X", 1, 15) != 1) ::_exit(1);
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(fd, times);
  ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WatchedModuleFile,
    ::testing::Values(
        WatchCase{"Unchanged", [](const auto&) {}, true, UnderTheName::SameFile},
        WatchCase{"ReadByAnother",
                  [](const auto& m) {
                    char c;
                    const int fd = ::open(m.c_str(), O_RDONLY);
                    if (::read(fd, &c, 1) != 1) ::_exit(1);
                  },
                  true, UnderTheName::SameFile},
        WatchCase{"RewrittenWithItsTimesPutBack", rewriteWithTheTimesPutBack, false, UnderTheName::SameFile},
        WatchCase{"OpenedForWriting", [](const auto& m) { ::close(::open(m.c_str(), O_WRONLY)); }, false,
                  UnderTheName::SameFile},
        // A writer that does not wait only starts the break: whether the
        // lease is still listed afterwards shows whether it was given up.
        WatchCase{"OpenedForWritingWithoutWaiting",
                  [](const auto& m) {
                    if (::open(m.c_str(), O_WRONLY | O_NONBLOCK) >= 0 || errno != EWOULDBLOCK) ::_exit(1);
                  },
                  false, UnderTheName::SameFile},
        WatchCase{"CutShortByName", [](const auto& m) { (void)::truncate(m.c_str(), 10); }, false,
                  UnderTheName::SameFile},
        WatchCase{"WrittenThroughAnotherName",
                  [](const auto& m) {
                    const std::string link = m.string() + ".link";
                    ::link(m.c_str(), link.c_str());
                    rewriteWithTheTimesPutBack(link);
                  },
                  false, UnderTheName::SameFile},
        WatchCase{"ReplacedUnderItsName",
                  [](const auto& m) {
                    writeFile(m.string() + ".new", Bytes(kCode, kCode + std::strlen(kCode)));
                    std::filesystem::rename(m.string() + ".new", m);
                  },
                  true, UnderTheName::AnotherFile},
        WatchCase{"Removed", [](const auto& m) { std::filesystem::remove(m); }, true, UnderTheName::Nothing}),
    [](const ::testing::TestParamInfo<WatchCase>& c) { return std::string(c.param.name); });

struct RefusedWatchCase {
  const char* name;
  friend void PrintTo(const RefusedWatchCase& c, std::ostream* out) { *out << c.name; }
  // Makes what stands under the name (module_ holds a file already); gives
  // a descriptor to close after the attempt, or -1.
  std::function<int(const std::filesystem::path& module)> make;
  int error;
};

class RefusedWatch : public Watching, public ::testing::WithParamInterface<RefusedWatchCase> {};

TEST_P(RefusedWatch, OpensNothing) {
  const int held = GetParam().make(module_);
  PosixModuleFile ahead;
  EXPECT_EQ(ahead.openWatched(module_.string()), GetParam().error);
  EXPECT_FALSE(ahead.unchangedSinceOpened());
  EXPECT_EQ(descriptorsTo("MENU.TBC"), held >= 0 ? 1 : 0) << "nothing of the attempt stays open";
  if (held >= 0) ::close(held);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedWatch,
    ::testing::Values(
        RefusedWatchCase{"OpenForWriting", [](const auto& m) { return ::open(m.c_str(), O_WRONLY | O_CLOEXEC); },
                         EAGAIN},
        // The mapping keeps the file open for writing after its descriptor
        // is closed, and a write through it moves no time stamp.
        RefusedWatchCase{"MappedForWritingBefore",
                         [](const auto& m) {
                           const int fd = ::open(m.c_str(), O_RDWR | O_CLOEXEC);
                           void* map = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
                           ::close(fd);
                           if (map != MAP_FAILED) static_cast<char*>(map)[0] = '#';
                           return -1;
                         },
                         EAGAIN},
        RefusedWatchCase{"Missing", [](const auto& m) { std::filesystem::remove(m); return -1; }, ENOENT},
        RefusedWatchCase{"AFifo",
                         [](const auto& m) {
                           std::filesystem::remove(m);
                           ::mkfifo(m.c_str(), 0644);
                           return -1;
                         },
                         EACCES},
        RefusedWatchCase{"ADirectory",
                         [](const auto& m) {
                           std::filesystem::remove(m);
                           std::filesystem::create_directory(m);
                           return -1;
                         },
                         EACCES}),
    [](const ::testing::TestParamInfo<RefusedWatchCase>& c) { return std::string(c.param.name); });

TEST_F(Watching, IsNotTakenWhereNoHandlerHearsOfABreak) {
  disarmEmergencyRestore();
  PosixModuleFile ahead;
  EXPECT_EQ(ahead.openWatched(module_.string()), ENOLCK) << "a break would end the process";
  EXPECT_EQ(descriptorsTo("MENU.TBC"), 0);
}

}  // namespace
}  // namespace herd
