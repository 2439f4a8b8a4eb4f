#include "platform/linux/KeyReader.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/linux/EmergencyRestore.hpp"
#include "platform/linux/Signals.hpp"

namespace herd {

KeyWait KeyReader::waitKey() {
  for (;;) {
    Key key;
    if (nextKey(key)) return pressed(key);
    if (terminal_.gone()) return kInputEnded;
    // The wait may block from here: the screen is brought up to date now,
    // once for all the keys read together, not once per key.
    beforeAWait();
    // Showing the display may have waited for the start position, reading
    // keys meanwhile: they are taken before any wait.
    if (!queued_.empty()) continue;
    // A wake that came before this wait, or while the screen was written.
    if (signals_.takeWakes()) return kWoken;
    std::array<pollfd, 2> fds{{{terminal_.inputFd(), POLLIN, 0}, {signals_.wakeFd(), POLLIN, 0}}};
    const nfds_t count = signals_.wakeFd() >= 0 ? 2 : 1;
    const int timeout = decoder_.waitingForMore() ? KeyDecoder::kEscapeTimeoutMs : -1;
    const int ready = ::poll(fds.data(), count, timeout);
    // A signal that came with the bytes (Ctrl+\ and the keys typed right
    // after it) has run its handler by the time poll returns, though poll
    // may report only the terminal: the wake is looked at first, so no key
    // typed after the break key is ever delivered before it.
    if (signals_.takeWakes()) return kWoken;
    if (ready < 0) {
      if (errno != EINTR && errno != EAGAIN) terminal_.markGone();
      continue;
    }
    if (ready == 0) {
      decoder_.timeout();
      continue;
    }
    if (fds[0].revents != 0) readInput();
    if (signals_.takeWakes()) return kWoken;
  }
}

void KeyReader::beforeAWait() {
  showDisplay_();
  if (!atTheNextWait_) return;
  const std::function<void()> work = std::move(atTheNextWait_);
  atTheNextWait_ = nullptr;
  work();
}

bool KeyReader::keyWaiting() {
  for (;;) {
    feedStashedInput();
    if (!queued_.empty() || terminal_.gone()) return true;
    pollfd fd{terminal_.inputFd(), POLLIN, 0};
    const int ready = ::poll(&fd, 1, 0);
    if (ready > 0) {
      readInput();
      continue;
    }
    if (ready < 0 && errno != EINTR && errno != EAGAIN) terminal_.markGone();
    if (ready < 0) continue;
    // Nothing more to read: a sequence that has waited its time is a key now
    // (a lone Esc), as a wait for a key would make it.
    if (decoder_.waitingForMore() &&
        Clock::now() - lastReadAt_ >= std::chrono::milliseconds(KeyDecoder::kEscapeTimeoutMs)) {
      decoder_.timeout();
      continue;
    }
    beforeAWait();
    return false;
  }
}

void KeyReader::discardTypeAhead() {
  // Answers to the start-up query that stand in the terminal's queue are
  // read first, so the flush throws away keys only: the modes they report
  // are still given back at the end.
  if (query_ && !query_->finished()) {
    pollfd fd{terminal_.inputFd(), POLLIN, 0};
    if (::poll(&fd, 1, 0) > 0) readInput();
  }
  if (terminal_.isTerminal()) ::tcflush(terminal_.inputFd(), TCIFLUSH);
  // Answers a stop read are the query's too, not type-ahead.
  feedStashedInput();
  // A control sequence begun while answers are due may be one whose tail is
  // still on its way: it stays begun, so that tail is not taken for keys.
  std::string begun = decoder_.partialBytes();
  if (!query_ || query_->finished() || !begun.starts_with("\x1b[")) begun.clear();
  decoder_.discard();
  queued_.clear();
  decode(begun);
}

void KeyReader::readInput() {
  // While answers are due a stop reads the terminal too: it waits until what
  // it took before is decoded and this read is made, so what it took comes
  // before what the read gets, and what it takes later, after.
  std::optional<SignalsHeld> stopHeld;
  if (query_ && !query_->finished()) {
    stopHeld.emplace(stopSignalSet());
    feedStashedInput();
  }
  std::array<char, 4096> bytes;
  const ssize_t n = ::read(terminal_.inputFd(), bytes.data(), bytes.size());
  if (n > 0) {
    lastReadAt_ = Clock::now();
    decode({bytes.data(), static_cast<std::size_t>(n)});
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // End of input, EIO after a hang-up, or a descriptor that cannot be read:
  // no key will ever come.
  terminal_.markGone();
}

void KeyReader::feedStashedInput() {
  const std::string stashed = takeStashedInput();
  if (stashed.empty()) return;
  lastReadAt_ = Clock::now();
  decode(stashed);
}

void KeyReader::decode(std::string_view bytes) {
  for (const char c : bytes) decoder_.feed(static_cast<std::uint8_t>(c));
  decoder_.setCursorReportExpected(query_ && query_->reportExpected());
}

bool KeyReader::nextKey(Key& key) {
  feedStashedInput();
  if (queued_.empty()) return false;
  key = queued_.take();
  return true;
}

void KeyReader::answer(const InputEvent& event) {
  if (!query_ || query_->finished() || !query_->take(event)) return;
  // The emergency restore hears when the last answer is in.
  if (query_->finished()) queryAnswered();
}

void KeyReader::awaitQueryAnswers(Clock::time_point deadline, bool untilPosition) {
  while (!terminal_.gone()) {
    feedStashedInput();
    if (untilPosition ? query_->positionKnown() : query_->finished()) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    // A lone Esc typed meanwhile still becomes the Esc key after its own
    // wait, not only when the query's time is up.
    const bool escapeWait = decoder_.waitingForMore() && KeyDecoder::kEscapeTimeoutMs < left;
    pollfd fd{terminal_.inputFd(), POLLIN, 0};
    const int ready = ::poll(&fd, 1, escapeWait ? KeyDecoder::kEscapeTimeoutMs : static_cast<int>(left));
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      terminal_.markGone();
    } else if (ready == 0) {
      if (escapeWait) decoder_.timeout();
    } else {
      readInput();
    }
  }
}

void KeyReader::awaitAnswersOnEveryRoad() const {
  const auto sentAt = std::chrono::duration_cast<std::chrono::nanoseconds>(querySentAt_.time_since_epoch()).count();
  expectQueryAnswers(static_cast<std::int64_t>(sentAt), kLateAnswerTimeoutMs);
}

void KeyReader::sendStartUpQuery(int terminalRows, bool sent) {
  query_.emplace();
  querySentAt_ = Clock::now();
  awaitAnswersOnEveryRoad();
  terminalRows_ = terminalRows;
  if (!sent) terminal_.write(CursorQuery::kQueries);
  decoder_.setCursorReportExpected(true);
}

CursorPosition KeyReader::startPosition() {
  if (!query_) return {};
  // The position is known once the report is in (or the attributes answer
  // came without one); the modes' answers may still be on their way.
  awaitQueryAnswers(querySentAt_ + std::chrono::milliseconds(CursorQuery::kAnswerTimeoutMs), true);
  // A query whose wait is over stays outstanding: its late answers are
  // still taken, never delivered as keys.
  const CursorQuery::Position at = query_->position(terminalRows_);
  return {at.row, at.column};
}

void KeyReader::takeLateQueryAnswers() {
  if (!query_ || query_->finished() || !terminal_.isTerminal()) return;
  // What was drawn is on the screen while the answers are waited for.
  showDisplay_();
  awaitQueryAnswers(querySentAt_ + std::chrono::milliseconds(kLateAnswerTimeoutMs));
}

void KeyReader::adoptKeys(const KeyboardState& keys) {
  queued_.append(keys.keys);
  // The query first: an unfinished sequence may be the start of its answer.
  if (keys.queryAnswersDue != 0) {
    query_ = CursorQuery::resumed(keys.queryAnswersDue);
    querySentAt_ = Clock::time_point(std::chrono::milliseconds(keys.querySentAtMs));
    decoder_.setCursorReportExpected(query_->reportExpected());
    awaitAnswersOnEveryRoad();
  }
  decode(keys.partialSequence);
  feedStashedInput();
}

KeyboardState KeyReader::takeKeys() {
  feedStashedInput();
  KeyboardState state;
  const std::span<const Key> waiting = queued_.waiting();
  state.keys.assign(waiting.begin(), waiting.end());
  state.partialSequence = decoder_.partialBytes();
  if (query_ && !query_->finished()) {
    state.queryAnswersDue = query_->answersDue();
    state.querySentAtMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(querySentAt_.time_since_epoch()).count();
  }
  queued_.clear();
  decoder_.discard();
  return state;
}

}  // namespace herd
