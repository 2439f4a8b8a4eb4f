#pragma once
// The file a module is loaded from, as the hand-over's loader and the judge
// of its code part see it.
#include <cstdint>
#include <span>
#include <string>

namespace herd {

// Which file is open: two opens that give the same key have the same file
// open, whatever names led to it.
struct FileKey {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileKey&, const FileKey&) = default;
};

// The file a module is loaded from. Failures are errno values.
class ModuleFileAccess {
 public:
  struct ReadResult {
    std::uint64_t bytes = 0;  // fewer than asked only where the file ends
    int error = 0;            // 0, or the errno of a failed read
  };

  virtual ~ModuleFileAccess() = default;
  // Opens `name` for reading only, relative to the current directory: 0 or
  // an errno value. Anything but a regular file is refused without blocking.
  virtual int open(const std::string& name) = 0;
  // Opens `name` as open does, but only a regular file (nothing else is
  // opened at all), and only where the system will tell of every change
  // made to the file's content from now on until it is closed. 0, or an
  // errno value with nothing open: the name is no regular file, someone has
  // the file open for writing, or no such watch can be had on it.
  virtual int openWatched(const std::string& name) = 0;
  // For a file opened with openWatched: true while no change has been made
  // to it since it was opened; false once one has, and for any other file.
  virtual bool unchangedSinceOpened() const = 0;
  // The open file's key.
  virtual FileKey key() const = 0;
  // The open file's size in bytes.
  virtual std::uint64_t size() const = 0;
  virtual ReadResult readAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
  // 0 or an errno value; nothing to do, and 0, when no file is open.
  virtual int close() = 0;
};

}  // namespace herd
