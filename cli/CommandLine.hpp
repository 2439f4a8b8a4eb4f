#pragma once
// What the four programs say on their command line, in the words every GNU
// tool uses: the --version text with the package and its licence, a usage
// error with the pointer to --help (exit status 2), and an answer written to
// the standard output that reports a failed write (exit status 1).
#include <string>
#include <string_view>

namespace herd::cli {

// The exit statuses the manual pages list for every program.
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsageError = 2;

// "herd-modpack (HERDAN) 4.0", then the copyright and licence lines.
std::string versionText(std::string_view program);

// Writes text to the standard output and flushes it: kSuccess, or kFailure
// after "PROGRAM: write error: REASON" on the standard error.
int answer(std::string_view program, std::string_view text);

// "PROGRAM: MESSAGE" and "Try 'PROGRAM --help' for more information." on
// the standard error; returns kUsageError.
int usageError(std::string_view program, std::string_view message);

// "PROGRAM: MESSAGE" on the standard error; returns kFailure.
int failure(std::string_view program, std::string_view message);

// "WHAT FILE: REASON" for a failed file operation, the reason from errno.
std::string fileError(std::string_view what, std::string_view file, int error);

}  // namespace herd::cli
