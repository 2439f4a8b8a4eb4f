#pragma once
// Plays a front-end script: the program start, the identity line, every page
// with its prompt, then the hand-over to the main-menu module.
#include "pages/FrontEndScript.hpp"
#include "pages/PackedLines.hpp"
#include "pages/PageLine.hpp"
#include "run/Runtime.hpp"

namespace herd {

class PageRunner {
 public:
  explicit PageRunner(Runtime& runtime) : runtime_(runtime) {}

  // Never returns: the hand-over puts the module in the program's place or
  // reports its failure; a break or a reply that does not convert ends the
  // run on the way.
  [[noreturn]] void run(const FrontEndScript& script);

 private:
  Runtime& runtime_;
};

// Writes one line's items in order, then its line end if it ends. Each text
// and each block character is its own writeText, so a pending break request
// is honoured before every one of them.
void writePageLine(TextConsole& console, const PageLine& line);
// Writes a page's packed lines, each as writePageLine writes it (the runner
// writes its pages this way; writePageLine is the form for one line made
// apart, as tests make them).
void writePageLines(TextConsole& console, const PackedLines& lines);

}  // namespace herd
