// The terminate handler of a statically linked front-end.
//
// The C++ library's own handler names the type of the exception that ended
// the program, through the library's demangler: some 40 KiB of code and its
// tables, which a static program carries and whose pages every launch reads
// in. Nothing escapes a run (Runtime::run catches what is thrown), so this
// handler only ever meets a broken program: it says so in one line on
// standard error and aborts, and the abort gives the terminal back as every
// fatal signal does. The link takes this definition before the library's,
// so the demangler is not linked at all.
#include <unistd.h>

#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  static constexpr char kLine[] = "herd: terminate called\n";
  // Nothing can be done about a standard error that takes nothing.
  (void)!::write(STDERR_FILENO, kLine, sizeof kLine - 1);
  std::abort();
}

}  // namespace __gnu_cxx
