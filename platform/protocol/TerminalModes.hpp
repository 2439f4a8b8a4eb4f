#pragma once
// The terminal modes a console runs in, computed from the modes found at
// launch, and the console width a terminal's size calls for.
#include <termios.h>

#include <optional>

namespace herd {

// The raw modes: keys arrive one by one, unechoed and untranslated, 8 bits
// wide; only the quit character (Ctrl+\) still raises a signal. Everything
// the console does not need changed is kept as found.
termios rawModesFrom(const termios& launch);

// Ordinary line-at-a-time modes made from `modes`: what the end of a run
// gives back when the modes found at launch are not known (a hand-over
// whose launch state could not be read). Echo, line editing, output
// processing, CR to LF, flow control and the interrupt, quit and suspend
// characters are on again.
termios cookedModesFrom(const termios& modes);

// The modes the end of a run started by a hand-over gives back: the launch
// modes the front-end handed on, or, when none were, ordinary line modes made
// from the present ones. The handed modes are not checked against the
// present ones: the raw modes overwrite exactly the bits that matter (echo,
// line editing), so no comparison could tell a forged state from a true one,
// and the state comes from the same user's front-end through a sealed
// descriptor, across no boundary of trust.
termios modesToGiveBack(const std::optional<termios>& handedLaunch, const termios& present);

// The quit character the break key is: Ctrl+\.
inline constexpr cc_t kBreakCharacter = 0x1C;
// The usual interrupt (Ctrl+C) and suspend (Ctrl+Z) characters.
inline constexpr cc_t kInterruptCharacter = 0x03;
inline constexpr cc_t kSuspendCharacter = 0x1A;

// W: 40 when the terminal is 40 to 79 columns wide when the console opens,
// 80 for every other width (narrower terminals show what fits).
int consoleWidthFor(int terminalColumns);

}  // namespace herd
