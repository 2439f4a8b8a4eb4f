// The module file on a real file system: what stands under the module's
// name and cannot be read as a module gives the hand-over's file error, and
// a part is copied into a descriptor in the kernel, whole or up to the end
// of the file.
#include "platform/linux/ModuleFile.hpp"

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

#include "run/ModuleHandOver.hpp"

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

}  // namespace
}  // namespace herd
