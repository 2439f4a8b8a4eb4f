/*
 * Builds the programs' command-line messages and pairs them with exit statuses, which callers get
 * back as return values; nothing here exits. Both error reporters go through writeError, as does
 * answer when standard output fails.
 */
#include "cli/CommandLine.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace herd::cli {

namespace {

// The message is joined first so that it goes out in one fwrite. `more` follows the newline and
// must bring its own.
void writeError(std::string_view program, std::string_view message, std::string_view more = {}) {
  std::string line(program);
  line += ": ";
  line += message;
  line += '\n';
  line += more;
  // Nothing more can be said when the standard error itself fails.
  (void)std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

std::string versionText(std::string_view program) {
  std::string text(program);
  text +=
      " (HERDAN) " HERD_VERSION
      "\n"
      "Copyright (C) 2026 HERDAN team\n"
      "License Expat: <https://spdx.org/licenses/MIT.html>.\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n";
  return text;
}

int answer(std::string_view program, std::string_view text) {
  // Cleared so that a stale errno isn't reported as the reason; if it is still 0 after a failure,
  // the message names none.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // The flush runs even after a short write, and brings out errors that buffering hid from fwrite.
  if (std::fflush(stdout) == 0 && written) return kSuccess;
  const int error = errno;
  writeError(program, error != 0 ? std::string("write error: ") + std::strerror(error) : "write error");
  return kFailure;
}

int usageError(std::string_view program, std::string_view message) {
  std::string more = "Try '";
  more += program;
  more += " --help' for more information.\n";
  writeError(program, message, more);
  return kUsageError;
}

int failure(std::string_view program, std::string_view message) {
  writeError(program, message);
  return kFailure;
}

std::string fileError(std::string_view what, std::string_view file, int error) {
  std::string text(what);
  text += ' ';
  text += file;
  text += ": ";
  text += std::strerror(error);
  return text;
}

}  // namespace herd::cli
